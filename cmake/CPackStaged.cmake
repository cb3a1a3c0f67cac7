# Run by CPack after it has installed a package's files into its staging
# folder and before it makes the package (CPACK_PRE_BUILD_SCRIPTS), with
# the variables of CPackConfig.cmake.
#  - A Debian package gets Debian's own files, which an install does not
#    write: /usr/share/doc/PACKAGE/copyright (the copyright file of
#    packaging/debian, which holds the licence, so LICENSE goes) and
#    changelog.gz.
#  - An archive is unpacked wherever its user likes, so its digitsum.pc
#    finds the prefix from its own folder (${pcfiledir}).
#  - The generic Linux archive (TGZ) runs wherever Linux does, so its
#    program is the static one (digitsum_static, stripped as an install
#    strips) in place of the dynamic one the install staged.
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
elseif(CPACK_INSTALL_CMAKE_PROJECTS)
  # A binary archive; a source archive installs no project.
  if(CPACK_GENERATOR STREQUAL "TGZ")
    if(NOT CPACK_DIGITSUM_STATIC_PROGRAM)
      message(FATAL_ERROR "The Linux archive carries the static program, and this toolchain "
                          "cannot link one (-static-pie)")
    endif()
    set(program "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_DIGITSUM_BINDIR}/digitsum")
    if(NOT EXISTS "${program}")
      message(FATAL_ERROR "The install staged no program at ${program}")
    endif()
    if(CPACK_STRIP_FILES)
      execute_process(
        COMMAND "${CPACK_DIGITSUM_STRIP}" --strip-all --remove-section=.comment
                --remove-section=.note -o "${program}" "${CPACK_DIGITSUM_STATIC_PROGRAM}"
        COMMAND_ERROR_IS_FATAL ANY)
    else()
      file(COPY_FILE "${CPACK_DIGITSUM_STATIC_PROGRAM}" "${program}")
    endif()
    # As an install sets them, whatever the umask.
    file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                        GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  if(CPACK_DIGITSUM_PC_RELOCATABLE)
    # The prefix as the way up from the file's folder to the top of the
    # archive, however deep the file lies.
    set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
    file(GLOB_RECURSE pc_files "${root}/*.pc")
    foreach(pc IN LISTS pc_files)
      cmake_path(GET pc PARENT_PATH pc_dir)
      file(RELATIVE_PATH up "${pc_dir}" "${root}")
      string(REGEX REPLACE "/$" "" up "${up}")
      file(READ "${pc}" text)
      string(REGEX REPLACE "(^|\n)prefix=[^\n]*" "\\1prefix=\${pcfiledir}/${up}" text "${text}")
      file(WRITE "${pc}" "${text}")
    endforeach()
  endif()
endif()
