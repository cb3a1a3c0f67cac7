# Read by CPack for each generator it runs (CPACK_PROJECT_CONFIG_FILE), with
# the variables of CPackConfig.cmake.

# Every file in a package is dated by the release, and the archives carry
# no time of their own (CPack, like makensis and the linker, honours
# SOURCE_DATE_EPOCH), so the same sources give the same bytes. The package
# presets set it for the whole workflow; this covers a plain `cpack`.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_DIGITSUM_RELEASE_EPOCH}")
endif()

# The installer holds the components of the ZIP, as one installation with
# no choice of parts: CPack's component sections are not wanted.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_MONOLITHIC_INSTALL ON)
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_DIGITSUM_BUILD_DIR}" digitsum "${component}" /)
  endforeach()
endif()

# The generic Linux archive takes its own components, when the build names
# them (cmake/Packaging.cmake): the program's, and the library's in lib/.
if(CPACK_GENERATOR STREQUAL "TGZ" AND CPACK_DIGITSUM_ARCHIVE_COMPONENTS)
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
  foreach(component IN LISTS CPACK_DIGITSUM_ARCHIVE_COMPONENTS)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_DIGITSUM_BUILD_DIR}" digitsum "${component}" /)
  endforeach()
endif()
