# AddressSanitizer and UndefinedBehaviorSanitizer for every target that links
# digitsum::options. Any report aborts the process, so a test that triggers
# one fails. The fuzzers' build runs every target under both as well, and
# instruments it for coverage; the fuzz executables add libFuzzer's driver
# themselves.
set(_digitsum_sanitizers "")
if(DIGITSUM_SANITIZE)
  set(_digitsum_sanitizers address,undefined)
endif()
if(DIGITSUM_BUILD_FUZZERS)
  set(_digitsum_sanitizers fuzzer-no-link,address,undefined)
endif()
if(_digitsum_sanitizers)
  set(_digitsum_sanitize_flags -fsanitize=${_digitsum_sanitizers} -fno-sanitize-recover=all
                               -fno-omit-frame-pointer)
  target_compile_options(digitsum_options INTERFACE ${_digitsum_sanitize_flags})
  target_link_options(digitsum_options INTERFACE ${_digitsum_sanitize_flags})
endif()
