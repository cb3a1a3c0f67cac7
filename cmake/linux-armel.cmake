# 32-bit ARM Linux with software floating point (Debian's armel: ARMv5TE)
# with Debian's cross compiler (g++-arm-linux-gnueabi); the tests run under
# qemu-arm (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(DIGITSUM_CROSS_TRIPLET arm-linux-gnueabi)
set(DIGITSUM_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
