# What `cmake --install` puts where, by component:
#   runtime      the program, its man page and documentation
#   development  the header, the library, the CMake package and digitsum.pc
#   library      the shared library, when BUILD_SHARED_LIBS is on
#   archive      what development and library install, into lib/: only the
#                generic Linux archive takes it (cmake/Packaging.cmake)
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
# The generic Linux archive is unpacked anywhere, on any distribution, so
# its library, CMake package and digitsum.pc are in lib/, where
# find_package (with CMAKE_PREFIX_PATH) and pkg-config (with
# PKG_CONFIG_PATH=DIR/lib/pkgconfig) find them on every one; a multiarch
# folder such as lib/x86_64-linux-gnu is searched on Debian's alone. Where
# this build installs the library elsewhere (under /usr on Debian, for its
# packages), it installs it a second time, into lib/, as the component
# archive, which no install takes unless it names it.
if(NOT WIN32 AND NOT CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(_digitsum_archive_component archive)
endif()

if(WIN32)
  set(_digitsum_text_dir .)
else()
  set(_digitsum_text_dir ${CMAKE_INSTALL_DOCDIR})
endif()
# Every folder the rules below install into; `uninstall` depends on the
# list being complete (tools/check-install.sh tests that it leaves nothing).
set(_digitsum_install_dirs ${CMAKE_INSTALL_BINDIR} ${_digitsum_text_dir}
                           ${CMAKE_INSTALL_INCLUDEDIR}/digitsum)
set(_digitsum_libdirs ${CMAKE_INSTALL_LIBDIR})
if(_digitsum_archive_component)
  list(APPEND _digitsum_libdirs lib)
endif()
foreach(libdir IN LISTS _digitsum_libdirs)
  list(APPEND _digitsum_install_dirs ${libdir} ${libdir}/cmake/digitsum ${libdir}/pkgconfig)
endforeach()
if(NOT WIN32)
  list(APPEND _digitsum_install_dirs ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Adds CODE to every component's install, as its next rule.
function(digitsum_install_code_in_each_component code)
  foreach(component IN LISTS _digitsum_components)
    install(CODE "${code}" COMPONENT ${component})
  endforeach()
  if(_digitsum_archive_component)
    install(CODE "${code}" COMPONENT ${_digitsum_archive_component} EXCLUDE_FROM_ALL)
  endif()
endfunction()

# Before a component's first file goes in, note which of those folders (and
# their parents) are missing; cmake/InstallDirs.cmake has the details.
digitsum_install_code_in_each_component(
  "include([[${PROJECT_SOURCE_DIR}/cmake/InstallDirs.cmake]])
   digitsum_note_missing_dirs([[${_digitsum_install_dirs}]])")

install(TARGETS digitsum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
if(WIN32)
  install(FILES ${PROJECT_BINARY_DIR}/docs/README.txt ${PROJECT_BINARY_DIR}/docs/LICENSE.txt
          DESTINATION ${_digitsum_text_dir} COMPONENT runtime)
else()
  install(FILES ${PROJECT_BINARY_DIR}/docs/digitsum.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT runtime)
  install(FILES ${PROJECT_BINARY_DIR}/docs/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          DESTINATION ${_digitsum_text_dir} COMPONENT runtime)
endif()

# A stripped install (CPack's, or `cmake --install --strip`) also does what
# Debian's dh_strip does beyond a plain strip: it drops the compiler's
# .comment and .note sections, and keeps a static library's symbols but not
# its debug information. OPTIONS are strip's; other arguments
# (EXCLUDE_FROM_ALL) go to the rule.
function(digitsum_install_strip target dir component options)
  if(IS_ABSOLUTE "${dir}")
    set(path "\$ENV{DESTDIR}${dir}/$<TARGET_FILE_NAME:${target}>")
  else()
    set(path "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/$<TARGET_FILE_NAME:${target}>")
  endif()
  list(JOIN options " " options)
  install(
    CODE "if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND [[${CMAKE_STRIP}]] --remove-section=.comment
                                    --remove-section=.note ${options} \"${path}\"
                            COMMAND_ERROR_IS_FATAL ANY)
          endif()"
    COMPONENT ${component} ${ARGN})
endfunction()
if(CMAKE_STRIP AND NOT WIN32 AND NOT APPLE)
  digitsum_install_strip(digitsum ${CMAKE_INSTALL_BINDIR} runtime "")
endif()

# The version file is the same wherever the CMake package goes. A newer
# minor version still offers everything an older one did.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/digitsumConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
if(DIGITSUM_LIBRARY_TYPE STREQUAL "STATIC")
  set(DIGITSUM_PC_CFLAGS " -DDIGITSUM_CONVERSIONS_STATIC_DEFINE")
else()
  set(DIGITSUM_PC_CFLAGS "")
endif()

# Installs the library for other projects: the header, and in LIBDIR the
# library, its CMake package (exported as EXPORT) and digitsum.pc, as
# COMPONENT, the shared library itself as LIBRARY_COMPONENT. Other
# arguments (EXCLUDE_FROM_ALL) go to every rule.
function(digitsum_install_development libdir component library_component export)
  set(cmake_dir ${libdir}/cmake/digitsum)
  # A DLL goes next to the program, in bin\.
  install(
    TARGETS digitsum_conversions
    EXPORT ${export}
    ARCHIVE DESTINATION ${libdir} COMPONENT ${component} ${ARGN}
    LIBRARY DESTINATION ${libdir} COMPONENT ${library_component}
            NAMELINK_COMPONENT ${component} ${ARGN}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${library_component} ${ARGN}
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ${component} ${ARGN})
  if(CMAKE_STRIP AND NOT WIN32 AND NOT APPLE)
    if(DIGITSUM_LIBRARY_TYPE STREQUAL "STATIC")
      digitsum_install_strip(digitsum_conversions ${libdir} ${component}
                             "--strip-debug;--enable-deterministic-archives" ${ARGN})
    else()
      digitsum_install_strip(digitsum_conversions ${libdir} ${library_component} --strip-unneeded
                             ${ARGN})
    endif()
  endif()

  install(EXPORT ${export} FILE digitsumTargets.cmake NAMESPACE digitsum::
          DESTINATION ${cmake_dir} COMPONENT ${component} ${ARGN})
  set(config ${PROJECT_BINARY_DIR}/cmake/${component}/digitsumConfig.cmake)
  configure_package_config_file(cmake/digitsumConfig.cmake.in ${config}
                                INSTALL_DESTINATION ${cmake_dir})
  install(FILES ${config}
                ${PROJECT_BINARY_DIR}/cmake/digitsumConfigVersion.cmake
          DESTINATION ${cmake_dir} COMPONENT ${component} ${ARGN})

  # digitsum.pc names the prefix it is installed to, as plain paths, so that
  # pkg-config can drop the system folders (-I/usr/include) from its
  # answers. The prefix is known only when installing (`cmake --install
  # --prefix`), so the file is written then, from a template made now that
  # keeps the prefix open. An archive meant to be unpacked anywhere (CPack's
  # TGZ) gets a prefix relative to the file's own folder instead
  # (cmake/CPackStaged.cmake). Absolute install folders stay absolute.
  set(DIGITSUM_PC_LIBDIR "${libdir}")
  set(DIGITSUM_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
  foreach(var IN ITEMS DIGITSUM_PC_LIBDIR DIGITSUM_PC_INCLUDEDIR)
    if(NOT IS_ABSOLUTE "${${var}}")
      set(${var} "\${prefix}/${${var}}")
    endif()
  endforeach()
  set(DIGITSUM_PC_PREFIX "@DIGITSUM_PC_PREFIX@")
  set(pc ${PROJECT_BINARY_DIR}/pkgconfig/${component}/digitsum.pc)
  configure_file(cmake/digitsum.pc.in ${pc}.in @ONLY)
  install(CODE "set(DIGITSUM_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
                configure_file([[${pc}.in]] [[${pc}]] @ONLY)"
          COMPONENT ${component} ${ARGN})
  install(FILES ${pc} DESTINATION ${libdir}/pkgconfig COMPONENT ${component}
          ${ARGN})
endfunction()

digitsum_install_development(${CMAKE_INSTALL_LIBDIR} development library digitsumTargets)
if(_digitsum_archive_component)
  # Only CPack's archive takes these (cmake/Packaging.cmake).
  digitsum_install_development(lib ${_digitsum_archive_component} ${_digitsum_archive_component}
                               digitsumArchiveTargets EXCLUDE_FROM_ALL)
endif()

# After a component's last file: write down the files it wrote and the
# folders it created.
digitsum_install_code_in_each_component("digitsum_write_install_record([[${PROJECT_BINARY_DIR}]])")

# Removes what the installs from this build tree wrote, by their records.
add_custom_target(
  uninstall
  COMMAND ${CMAKE_COMMAND} -D DIGITSUM_BINARY_DIR=${PROJECT_BINARY_DIR} -P
          ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)
