# Settings every target of the project shares, as an interface target rather
# than directory-wide flags.
include(GNUInstallDirs)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

add_library(digitsum_options INTERFACE)
add_library(digitsum::options ALIAS digitsum_options)
target_compile_features(digitsum_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
# File offsets and sizes are 64-bit in 32-bit builds too.
if(NOT WIN32)
  target_compile_definitions(digitsum_options INTERFACE _FILE_OFFSET_BITS=64)
endif()

# The conversions library is static unless BUILD_SHARED_LIBS is on. The
# library target, its install rules and the packages all follow this one
# answer.
if(BUILD_SHARED_LIBS)
  set(DIGITSUM_LIBRARY_TYPE SHARED)
else()
  set(DIGITSUM_LIBRARY_TYPE STATIC)
endif()
