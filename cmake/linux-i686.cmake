# 32-bit Linux on an x86-64 Debian machine. Debian's i686 cross compiler
# (g++-i686-linux-gnu) is preferred: it installs beside the other cross
# compilers, which g++-multilib conflicts with. Without it, the machine's
# GCC is told to make i386 code (-m32, from g++-multilib). Either way the
# programs run natively, with the i386 C library (libc6:i386).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

find_program(_digitsum_i686_gxx i686-linux-gnu-g++)
if(_digitsum_i686_gxx)
  set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
  set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
  set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
else()
  set(CMAKE_C_COMPILER gcc)
  set(CMAKE_CXX_COMPILER g++)
  foreach(kind C CXX EXE_LINKER SHARED_LINKER MODULE_LINKER)
    set(CMAKE_${kind}_FLAGS_INIT -m32)
  endforeach()
endif()

# Libraries and packages of the i386 architecture (Debian's multiarch
# folders), never the machine's own 64-bit ones.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
