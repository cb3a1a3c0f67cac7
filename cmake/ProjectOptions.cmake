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
