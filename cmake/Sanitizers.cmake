# AddressSanitizer and UndefinedBehaviorSanitizer, or ThreadSanitizer, for
# every target that links digitsum::options. Any report aborts the process,
# so a test that triggers one fails. The fuzzers' build runs every target
# under the first two as well, and instruments it for coverage; the fuzz
# executables add libFuzzer's driver themselves. DIGITSUM_SANITIZED says
# whether a sanitizer's run time is linked in, which the C++ run time must
# then be too.
if(DIGITSUM_SANITIZE AND DIGITSUM_SANITIZE_THREADS)
  message(FATAL_ERROR "ThreadSanitizer cannot run with AddressSanitizer: pick one")
endif()
set(_digitsum_sanitizers "")
if(DIGITSUM_SANITIZE)
  set(_digitsum_sanitizers address,undefined)
endif()
if(DIGITSUM_SANITIZE_THREADS)
  set(_digitsum_sanitizers thread)
endif()
if(DIGITSUM_BUILD_FUZZERS)
  set(_digitsum_sanitizers fuzzer-no-link,address,undefined)
endif()
set(DIGITSUM_SANITIZED OFF)
if(_digitsum_sanitizers)
  set(DIGITSUM_SANITIZED ON)
  set(_digitsum_sanitize_flags -fsanitize=${_digitsum_sanitizers} -fno-sanitize-recover=all
                               -fno-omit-frame-pointer)
  target_compile_options(digitsum_options INTERFACE ${_digitsum_sanitize_flags})
  target_link_options(digitsum_options INTERFACE ${_digitsum_sanitize_flags})
endif()
