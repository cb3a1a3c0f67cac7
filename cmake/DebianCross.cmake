# What the toolchain files for Debian's Linux cross compilers share. The
# including file sets CMAKE_SYSTEM_PROCESSOR, DIGITSUM_CROSS_TRIPLET (the GNU
# triplet of g++-<triplet>) and DIGITSUM_CROSS_QEMU (the qemu-user program
# that runs the target's code).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${DIGITSUM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${DIGITSUM_CROSS_TRIPLET}-g++)

# Libraries and headers of the target only, from its sysroot; programs (such
# as Python for the tests) are the machine's own. The library architecture
# lets the searches look in lib/<triplet> folders too; GNUInstallDirs does
# not follow it when cross-compiling, so an install puts the library in lib/.
set(DIGITSUM_CROSS_SYSROOT /usr/${DIGITSUM_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${DIGITSUM_CROSS_SYSROOT})
set(CMAKE_LIBRARY_ARCHITECTURE ${DIGITSUM_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the target's programs under qemu-user, which loads their C
# library and dynamic loader from the sysroot.
find_program(DIGITSUM_QEMU ${DIGITSUM_CROSS_QEMU})
if(DIGITSUM_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DIGITSUM_QEMU} -L ${DIGITSUM_CROSS_SYSROOT})
endif()
