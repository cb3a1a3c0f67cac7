# 64-bit little-endian POWER Linux (Debian's ppc64el, POWER8 and newer) with
# Debian's cross compiler (g++-powerpc64le-linux-gnu); the tests run under
# qemu-ppc64le (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR powerpc64le)
set(DIGITSUM_CROSS_TRIPLET powerpc64le-linux-gnu)
set(DIGITSUM_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
