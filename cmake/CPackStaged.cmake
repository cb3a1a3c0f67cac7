# Run by CPack after it has installed a package's files into its staging
# folder and before it makes the package (CPACK_PRE_BUILD_SCRIPTS), with
# the variables of CPackConfig.cmake.
#  - A Debian package gets Debian's own files, which an install does not
#    write: /usr/share/doc/PACKAGE/copyright (the copyright file of
#    packaging/debian, which holds the licence, so LICENSE goes) and
#    changelog.gz.
#  - An archive is unpacked wherever its user likes, so its digitsum.pc
#    finds the prefix from its own folder (${pcfiledir}).
if(CPACK_GENERATOR STREQUAL "DEB")
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER "${component}" upper)
    set(package "${CPACK_DEBIAN_${upper}_PACKAGE_NAME}")
    set(root "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
    file(REMOVE "${root}/${CPACK_DIGITSUM_DOCDIR}/LICENSE")
    file(COPY "${CPACK_DIGITSUM_COPYRIGHT}" "${CPACK_DIGITSUM_CHANGELOG}"
         DESTINATION "${root}/${CPACK_DIGITSUM_DATAROOTDIR}/doc/${package}")
  endforeach()
  # A folder the removal may have left empty.
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    set(docdir "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_DIGITSUM_DOCDIR}")
    file(GLOB entries "${docdir}/*")
    if(IS_DIRECTORY "${docdir}" AND NOT entries)
      file(REMOVE_RECURSE "${docdir}")
    endif()
  endforeach()
elseif(DEFINED CPACK_DIGITSUM_PC_RELOCATABLE_PREFIX)
  file(GLOB_RECURSE pc_files "${CPACK_TEMPORARY_DIRECTORY}/*.pc")
  foreach(pc IN LISTS pc_files)
    file(READ "${pc}" text)
    string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=${CPACK_DIGITSUM_PC_RELOCATABLE_PREFIX}"
                         text "${text}")
    file(WRITE "${pc}" "${text}")
  endforeach()
endif()
