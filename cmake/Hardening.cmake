# Hardening flags, as an interface target that digitsum::options carries to
# every target of the project. The first four are what Debian 12's
# dpkg-buildflags gives with hardening=+all; the last two go beyond it:
#   -D_FORTIFY_SOURCE=2            checked string and memory functions (needs
#                                  optimisation, so only in optimised builds)
#   -fstack-protector-strong       stack canaries
#   PIE                            position-independent executables (Debian's
#                                  GCC makes them by default; dpkg adds no flag)
#   -Wl,-z,relro -Wl,-z,now        read-only relocations, immediate binding
#   -fstack-clash-protection       stack probes for large frames
#   -fcf-protection                CET branch and return tracking (x86)
# Each flag is used only where the compiler and linker accept it, so targets
# that lack one (mingw-w64 has no ELF linker options) still build.
add_library(digitsum_hardening INTERFACE)
add_library(digitsum::hardening ALIAS digitsum_hardening)
target_link_libraries(digitsum_options INTERFACE digitsum_hardening)

if(NOT DIGITSUM_HARDENING)
  return()
endif()
if(MSVC)
  message(STATUS "Hardening: MSVC has its own defaults (/GS, /DYNAMICBASE); nothing to add")
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

set(_digitsum_hardening_flags -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  list(APPEND _digitsum_hardening_flags -fcf-protection)
endif()
set(_digitsum_hardening_used "")
foreach(flag IN LISTS _digitsum_hardening_flags)
  string(MAKE_C_IDENTIFIER "DIGITSUM_HAS${flag}" var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    list(APPEND _digitsum_hardening_used ${flag})
  endif()
endforeach()
# At link time too: there the stack protector brings in its run time where
# the C library lacks one (libssp on mingw-w64).
target_compile_options(digitsum_hardening INTERFACE ${_digitsum_hardening_used})
target_link_options(digitsum_hardening INTERFACE ${_digitsum_hardening_used})
# Whether code is built with stack canaries: on Windows the program then
# brings its own guard, seeded without ADVAPI32.dll (src/runtime/).
if("-fstack-protector-strong" IN_LIST _digitsum_hardening_used)
  set(DIGITSUM_STACK_PROTECTOR ON)
endif()

# _FORTIFY_SOURCE does nothing without optimisation and warns about it.
# Undefining it first replaces a level the compiler may predefine.
set(_digitsum_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
target_compile_options(digitsum_hardening INTERFACE $<${_digitsum_optimised}:-U_FORTIFY_SOURCE>
                                                    $<${_digitsum_optimised}:-D_FORTIFY_SOURCE=2>)

# PIE: position-independent code everywhere, and executables linked as PIE
# where the toolchain supports it.
check_pie_supported(OUTPUT_VARIABLE _digitsum_pie_output LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
else()
  message(STATUS "Hardening: the linker cannot make position-independent executables")
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" DIGITSUM_HAS_relro_now)
if(DIGITSUM_HAS_relro_now)
  target_link_options(digitsum_hardening INTERFACE "LINKER:-z,relro,-z,now")
endif()

list(JOIN _digitsum_hardening_used " " _digitsum_hardening_summary)
foreach(feature IN ITEMS CMAKE_CXX_LINK_PIE_SUPPORTED DIGITSUM_HAS_relro_now)
  if(${feature})
    set(_digitsum_${feature} yes)
  else()
    set(_digitsum_${feature} no)
  endif()
endforeach()
message(STATUS "Hardening: ${_digitsum_hardening_summary}, _FORTIFY_SOURCE=2 when optimised, "
               "PIE ${_digitsum_CMAKE_CXX_LINK_PIE_SUPPORTED}, "
               "-z relro,now ${_digitsum_DIGITSUM_HAS_relro_now}")
