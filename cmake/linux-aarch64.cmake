# 64-bit ARM Linux (Debian's arm64) with Debian's cross compiler
# (g++-aarch64-linux-gnu); the tests run under qemu-aarch64 (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DIGITSUM_CROSS_TRIPLET aarch64-linux-gnu)
set(DIGITSUM_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
