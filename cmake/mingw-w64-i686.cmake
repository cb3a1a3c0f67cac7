# Cross build for 32-bit Windows with mingw-w64; CTest runs the results
# under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_digitsum_mingw_prefix i686-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${_digitsum_mingw_prefix}-g++-posix ${_digitsum_mingw_prefix}-g++
             REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${_digitsum_mingw_prefix}-gcc-posix ${_digitsum_mingw_prefix}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_digitsum_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_digitsum_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The run time goes into each executable, so it runs without mingw DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the tests, in a prefix of the build's own and without its debug
# chatter on standard error.
find_program(DIGITSUM_WINE NAMES wine wine-stable)
if(DIGITSUM_WINE)
  set(DIGITSUM_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${DIGITSUM_WINEPREFIX} WINEDEBUG=-all
                                    ${DIGITSUM_WINE})
endif()
