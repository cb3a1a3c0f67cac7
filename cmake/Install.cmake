# What `cmake --install` puts where, by component:
#   runtime      the program, its man page and documentation
#   development  the header, the library, the CMake package and digitsum.pc
#   library      the shared library, when BUILD_SHARED_LIBS is on
# On Windows the program and its two text files go to the top of the
# prefix, the way the ZIP holds them.
include(CMakePackageConfigHelpers)

if(WIN32)
  install(TARGETS digitsum RUNTIME DESTINATION . COMPONENT runtime)
  install(FILES ${PROJECT_BINARY_DIR}/docs/README.txt ${PROJECT_BINARY_DIR}/docs/LICENSE.txt
          DESTINATION . COMPONENT runtime)
else()
  install(TARGETS digitsum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(FILES ${PROJECT_BINARY_DIR}/docs/digitsum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT runtime)
  # Each package's documentation folder: its copyright and changelog as
  # Debian wants them, whichever way the files are installed.
  set(_digitsum_doc_packages runtime digitsum development libdigitsum-dev)
  if(DIGITSUM_LIBRARY_TYPE STREQUAL "SHARED")
    list(APPEND _digitsum_doc_packages library libdigitsum${PROJECT_VERSION_MAJOR})
  endif()
  while(_digitsum_doc_packages)
    list(POP_FRONT _digitsum_doc_packages component package)
    install(FILES ${PROJECT_BINARY_DIR}/docs/copyright ${PROJECT_BINARY_DIR}/docs/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endwhile()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT runtime)
endif()

set(_digitsum_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/digitsum)
# A DLL goes next to the program, as the ZIP holds them.
if(WIN32)
  set(_digitsum_dll_dir .)
else()
  set(_digitsum_dll_dir ${CMAKE_INSTALL_BINDIR})
endif()
install(
  TARGETS digitsum_conversions
  EXPORT digitsumTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${_digitsum_dll_dir} COMPONENT library
  FILE_SET HEADERS COMPONENT development)
# A stripped install (CPack's, or `cmake --install --strip`) also does what
# Debian's dh_strip does beyond a plain strip: it drops the compiler's
# .comment and .note sections, and keeps a static library's symbols but not
# its debug information.
function(digitsum_install_strip target dir component)
  if(IS_ABSOLUTE "${dir}")
    set(path "\$ENV{DESTDIR}${dir}/$<TARGET_FILE_NAME:${target}>")
  else()
    set(path "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/$<TARGET_FILE_NAME:${target}>")
  endif()
  list(JOIN ARGN " " options)
  install(
    CODE "if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND [[${CMAKE_STRIP}]] --remove-section=.comment
                                    --remove-section=.note ${options} \"${path}\"
                            COMMAND_ERROR_IS_FATAL ANY)
          endif()"
    COMPONENT ${component})
endfunction()
if(CMAKE_STRIP AND NOT WIN32 AND NOT APPLE)
  digitsum_install_strip(digitsum ${CMAKE_INSTALL_BINDIR} runtime)
  if(DIGITSUM_LIBRARY_TYPE STREQUAL "STATIC")
    digitsum_install_strip(digitsum_conversions ${CMAKE_INSTALL_LIBDIR} development --strip-debug
                           --enable-deterministic-archives)
  else()
    digitsum_install_strip(digitsum_conversions ${CMAKE_INSTALL_LIBDIR} library --strip-unneeded)
  endif()
endif()

install(EXPORT digitsumTargets NAMESPACE digitsum:: DESTINATION ${_digitsum_cmake_dir}
        COMPONENT development)
configure_package_config_file(cmake/digitsumConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/cmake/digitsumConfig.cmake
                              INSTALL_DESTINATION ${_digitsum_cmake_dir})
# A newer minor version still offers everything an older one did.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/digitsumConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/digitsumConfig.cmake
              ${PROJECT_BINARY_DIR}/cmake/digitsumConfigVersion.cmake
        DESTINATION ${_digitsum_cmake_dir} COMPONENT development)

# digitsum.pc finds the prefix from its own folder (${pcfiledir}), so the
# installed tree works wherever it lands: the Debian package, the tarball,
# `cmake --install --prefix`. Absolute install folders stay absolute.
set(_digitsum_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${_digitsum_pc_dir}")
  set(DIGITSUM_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _digitsum_pc_up /${_digitsum_pc_dir} /)
  string(REGEX REPLACE "/$" "" _digitsum_pc_up "${_digitsum_pc_up}")
  set(DIGITSUM_PC_PREFIX "\${pcfiledir}/${_digitsum_pc_up}")
endif()
foreach(dir IN ITEMS LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(DIGITSUM_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(DIGITSUM_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
if(DIGITSUM_LIBRARY_TYPE STREQUAL "STATIC")
  set(DIGITSUM_PC_CFLAGS " -DDIGITSUM_CONVERSIONS_STATIC_DEFINE")
else()
  set(DIGITSUM_PC_CFLAGS "")
endif()
configure_file(cmake/digitsum.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/digitsum.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/digitsum.pc DESTINATION ${_digitsum_pc_dir}
        COMPONENT development)
