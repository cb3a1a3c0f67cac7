# GoogleTest: the installed package where it fits the target, otherwise built
# from the source the machine ships (for 32-bit and cross builds, which the
# installed 64-bit libraries cannot serve).
option(DIGITSUM_GTEST_FROM_SOURCE "Build GoogleTest from DIGITSUM_GTEST_SOURCE_DIR" OFF)
set(DIGITSUM_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest source tree")

if(DIGITSUM_GTEST_FROM_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  if(WIN32)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(${DIGITSUM_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
                   SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
