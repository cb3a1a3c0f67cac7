# What `cmake --install` puts where, by component:
#   runtime      the program, its man page and documentation
#   development  the header, the library, the CMake package and digitsum.pc
#   library      the shared library, when BUILD_SHARED_LIBS is on
# On Windows the program (and a DLL) go to bin\, and the two text files to
# the top of the prefix, the way the ZIP and the installer hold them.
#
# The Debian packages' own files, each package's copyright and changelog,
# are no part of an install: CPack adds them to its Debian packages
# (cmake/CPackStaged.cmake), and in a Debian source package debhelper
# writes them.
include(CMakePackageConfigHelpers)

set(_digitsum_components runtime development)
if(DIGITSUM_LIBRARY_TYPE STREQUAL "SHARED")
  list(APPEND _digitsum_components library)
endif()

if(WIN32)
  set(_digitsum_text_dir .)
else()
  set(_digitsum_text_dir ${CMAKE_INSTALL_DOCDIR})
endif()
set(_digitsum_header_dir ${CMAKE_INSTALL_INCLUDEDIR}/digitsum)
set(_digitsum_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/digitsum)
set(_digitsum_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# Every folder the rules below install into; `uninstall` depends on the
# list being complete (tools/check-install.sh tests that it leaves nothing).
set(_digitsum_install_dirs ${CMAKE_INSTALL_BINDIR} ${_digitsum_text_dir} ${_digitsum_header_dir}
                           ${CMAKE_INSTALL_LIBDIR} ${_digitsum_cmake_dir} ${_digitsum_pc_dir})
if(NOT WIN32)
  list(APPEND _digitsum_install_dirs ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Before a component's first file goes in, note which of those folders (and
# their parents) are missing; cmake/InstallDirs.cmake has the details.
foreach(component IN LISTS _digitsum_components)
  install(CODE "include([[${PROJECT_SOURCE_DIR}/cmake/InstallDirs.cmake]])
                digitsum_note_missing_dirs([[${_digitsum_install_dirs}]])"
          COMPONENT ${component})
endforeach()

install(TARGETS digitsum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
if(WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/docs/README.txt ${PROJECT_BINARY_DIR}/docs/LICENSE.txt
          DESTINATION ${_digitsum_text_dir} COMPONENT runtime)
else()
  install(FILES ${PROJECT_BINARY_DIR}/docs/digitsum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION ${_digitsum_text_dir} COMPONENT runtime)
endif()

# A DLL goes next to the program, in bin\.
install(
  TARGETS digitsum_conversions
  EXPORT digitsumTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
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

# digitsum.pc names the prefix it is installed to, as plain paths, so that
# pkg-config can drop the system folders (-I/usr/include) from its answers.
# The prefix is known only when installing (`cmake --install --prefix`), so
# the file is written then, from a template made now that keeps the prefix
# open. An archive meant to be unpacked anywhere (CPack's TGZ) gets a prefix
# relative to the file's own folder instead (cmake/CPackStaged.cmake).
# Absolute install folders stay absolute.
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
set(DIGITSUM_PC_PREFIX "@DIGITSUM_PC_PREFIX@")
configure_file(cmake/digitsum.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/digitsum.pc.in @ONLY)
install(CODE "set(DIGITSUM_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
              configure_file([[${PROJECT_BINARY_DIR}/pkgconfig/digitsum.pc.in]]
                             [[${PROJECT_BINARY_DIR}/pkgconfig/digitsum.pc]] @ONLY)"
        COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/digitsum.pc DESTINATION ${_digitsum_pc_dir}
        COMPONENT development)

# After a component's last file: write down the files it wrote and the
# folders it created.
foreach(component IN LISTS _digitsum_components)
  install(CODE "digitsum_write_install_record([[${PROJECT_BINARY_DIR}]])" COMPONENT ${component})
endforeach()

# Removes what the installs from this build tree wrote, by their records.
add_custom_target(
  uninstall
  COMMAND ${CMAKE_COMMAND} -D DIGITSUM_BINARY_DIR=${PROJECT_BINARY_DIR} -P
          ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)
