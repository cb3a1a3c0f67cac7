# 32-bit ARM Linux with hardware floating point (Debian's armhf: ARMv7,
# VFPv3-D16, Thumb-2; NEON optional) with Debian's cross compiler
# (g++-arm-linux-gnueabihf); the tests run under qemu-arm (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(DIGITSUM_CROSS_TRIPLET arm-linux-gnueabihf)
set(DIGITSUM_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
