# Read by CPack for each generator it runs (CPACK_PROJECT_CONFIG_FILE), with
# the variables of CPackConfig.cmake.

# Every file in a package is dated by the release, and the archives carry
# no time of their own (CPack, like makensis and the linker, honours
# SOURCE_DATE_EPOCH), so the same sources give the same bytes. The package
# presets set it for the whole workflow; this covers a plain `cpack`.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_DIGITSUM_RELEASE_EPOCH}")
endif()
