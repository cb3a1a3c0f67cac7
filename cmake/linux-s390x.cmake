# 64-bit IBM Z Linux (Debian's s390x), a big-endian machine, with Debian's
# cross compiler (g++-s390x-linux-gnu); the tests run under qemu-s390x
# (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DIGITSUM_CROSS_TRIPLET s390x-linux-gnu)
set(DIGITSUM_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
