# 32-bit little-endian MIPS Linux (Debian's mipsel, the o32 ABI; char is
# signed) with Debian's cross compiler (g++-mipsel-linux-gnu); the tests run
# under qemu-mipsel (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(DIGITSUM_CROSS_TRIPLET mipsel-linux-gnu)
set(DIGITSUM_CROSS_QEMU qemu-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
