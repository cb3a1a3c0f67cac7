# The program needs the C library alone: no C++ run time, neither shared nor
# linked in. Its code uses only the header-only parts of the standard
# library, with no exceptions, no RTTI and no allocation, and it is linked
# by the C compiler driver, which adds no libstdc++: anything that still
# needs the C++ run time fails to link. digitsum::runtime_free carries the
# compile flags to the program and the core library.
#
# The sanitizers' run times are C++ themselves, so sanitized builds link
# the program as C++.
add_library(digitsum_runtime_free INTERFACE)
add_library(digitsum::runtime_free ALIAS digitsum_runtime_free)

if(MSVC)
  target_compile_options(digitsum_runtime_free INTERFACE /GR-)
else()
  target_compile_options(digitsum_runtime_free INTERFACE -fno-exceptions -fno-rtti)
endif()

# Links the targets named with the C driver unless a sanitizer needs the
# C++ one. It is a macro so that it can clear, in the caller's directory,
# the libraries CMake would otherwise add for C++ objects in a C link.
macro(digitsum_link_without_cxx_runtime)
  if(NOT (DIGITSUM_SANITIZED OR MSVC))
    set_target_properties(${ARGN} PROPERTIES LINKER_LANGUAGE C)
    set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")
    set(CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "")
  endif()
endmacro()
