# Whether this toolchain links a static, position-independent program
# (-static-pie): the C library goes into the program, which then runs with no
# loader and no library at all, on any Linux kernel, in an empty root, and is
# loaded at a random address like any PIE. The generic Linux archives carry
# such a program (src/CMakeLists.txt, cmake/CPackStaged.cmake); the Debian
# packages keep the dynamic one.
#
# DIGITSUM_STATIC_PIE is ON where it links. It is not where the C library has
# no start file for it (rcrt1.o: of Debian 12's architectures only amd64,
# i386 and arm64 have one), nor in sanitized or fuzzing builds, whose run
# times are linked as shared libraries, nor on Windows.
if(WIN32 OR MSVC OR DIGITSUM_SANITIZED)
  set(DIGITSUM_STATIC_PIE OFF)
  return()
endif()

include(CheckCSourceCompiles)
include(CMakePushCheckState)
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_FLAGS -fPIE)
set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
set(CMAKE_REQUIRED_QUIET ON)
check_c_source_compiles("int main(void) { return 0; }" DIGITSUM_STATIC_PIE)
cmake_pop_check_state()
if(DIGITSUM_STATIC_PIE)
  message(STATUS "Static program: digitsum_static, linked -static-pie")
else()
  message(STATUS "Static program: none, the toolchain cannot link -static-pie")
endif()

# Links TARGET static and position-independent. Its objects must be
# position-independent too: Debian's compilers make every object so by
# default, and the hardening flags ask for it everywhere.
function(digitsum_link_static_pie target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_options(${target} PRIVATE -static-pie)
endfunction()
