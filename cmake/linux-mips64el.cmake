# 64-bit little-endian MIPS Linux (Debian's mips64el, the n64 ABI) with
# Debian's cross compiler (g++-mips64el-linux-gnuabi64); the tests run under
# qemu-mips64el (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(DIGITSUM_CROSS_TRIPLET mips64el-linux-gnuabi64)
set(DIGITSUM_CROSS_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
