# 64-bit RISC-V Linux (Debian's riscv64, RV64GC) with Debian's cross compiler
# (g++-riscv64-linux-gnu); the tests run under qemu-riscv64 (qemu-user).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(DIGITSUM_CROSS_TRIPLET riscv64-linux-gnu)
set(DIGITSUM_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
