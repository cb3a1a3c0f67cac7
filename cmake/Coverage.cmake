# Source-based code coverage with clang (-fprofile-instr-generate
# -fcoverage-mapping) for every target that links digitsum::options: each
# instrumented process writes a raw profile where LLVM_PROFILE_FILE says
# (the coverage test preset sets it). tools/coverage.sh merges the profiles
# and prints the report; tools/untested-branches.py lists what no test took.
option(DIGITSUM_COVERAGE "Instrument for source-based code coverage (needs clang)" OFF)
if(DIGITSUM_COVERAGE)
  # The program is linked by the C driver, so both must be clang.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DIGITSUM_COVERAGE needs clang as the C and the C++ compiler; "
                        "the coverage preset sets both")
  endif()
  target_compile_options(digitsum_options INTERFACE -fprofile-instr-generate -fcoverage-mapping)
  target_link_options(digitsum_options INTERFACE -fprofile-instr-generate)
endif()
