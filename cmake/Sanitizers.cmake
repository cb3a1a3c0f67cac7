# AddressSanitizer and UndefinedBehaviorSanitizer for every target that links
# digitsum::options. Any report aborts the process, so a test that triggers
# one fails.
if(DIGITSUM_SANITIZE)
  set(_digitsum_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                               -fno-omit-frame-pointer)
  target_compile_options(digitsum_options INTERFACE ${_digitsum_sanitize_flags})
  target_link_options(digitsum_options INTERFACE ${_digitsum_sanitize_flags})
endif()

# The fuzzers' build instruments every target for coverage and runs it under
# both sanitizers; the fuzz executables add libFuzzer's driver themselves.
if(DIGITSUM_BUILD_FUZZERS)
  set(_digitsum_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(digitsum_options INTERFACE ${_digitsum_fuzz_flags})
  target_link_options(digitsum_options INTERFACE ${_digitsum_fuzz_flags})
endif()
