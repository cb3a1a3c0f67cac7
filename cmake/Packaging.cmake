# Packages: on Linux one Debian package per component and a tarball of the
# whole install with the static program and the library in lib/; for
# Windows a ZIP of the program and its two text files, and an installer
# (NSIS) of the same files.
# `package_source` makes a source tarball of the tree without build output.
set(CPACK_PACKAGE_NAME digitsum)
set(CPACK_PACKAGE_VENDOR "The digitsum authors")
set(CPACK_PACKAGE_CONTACT "${DIGITSUM_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# Values reach CPack's configuration exactly as written here.
set(CPACK_VERBATIM_VARIABLES ON)
include(cmake/DebianSource.cmake)

# Source tarball: the tracked tree, without build folders, Git's data,
# Python caches, fuzzer findings or editor files.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" _digitsum_source_re "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES
    "^${_digitsum_source_re}/build/"
    "^${_digitsum_source_re}/\\.git/"
    "^${_digitsum_source_re}/\\.git$"
    "/__pycache__/"
    "\\.pyc$"
    "^${_digitsum_source_re}/(crash|leak|timeout)-"
    "/\\.cache/"
    "/\\.vscode/"
    "/\\.idea/"
    "~$"
    "\\.swp$")

if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_SYSTEM_NAME win32)
  # The ZIP and the installer are for running the program: the runtime
  # component (and a DLL build's DLL); the development files stay out.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL runtime)
  if(DIGITSUM_LIBRARY_TYPE STREQUAL "SHARED")
    list(APPEND CPACK_COMPONENTS_ALL library)
  endif()
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)

  # The installer: packaging/windows/NSIS.template.in, with the PATH editor
  # built beside the program. It installs into $PROGRAMFILES\digitsum.
  set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY digitsum)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY digitsum)
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/docs/LICENSE.txt)
  set(CPACK_DIGITSUM_PATH_TOOL ${PROJECT_BINARY_DIR}/digitsum-path.exe)
else()
  # The generic Linux archive is named by the processor it runs on,
  # digitsum-VERSION-linux-ARCH.tar.gz, and carries the static program
  # (cmake/CPackStaged.cmake). A cross build makes the archive alone: the
  # distribution builds its Debian packages from the source package.
  set(DIGITSUM_ARCHIVE_ARCH "${CMAKE_SYSTEM_PROCESSOR}"
      CACHE STRING "The processor in the generic Linux archive's name (uname -m)")
  set(CPACK_SYSTEM_NAME linux-${DIGITSUM_ARCHIVE_ARCH})
  if(CMAKE_CROSSCOMPILING)
    set(CPACK_GENERATOR TGZ)
  else()
    set(CPACK_GENERATOR DEB TGZ)
  endif()
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime development)
  if(DIGITSUM_LIBRARY_TYPE STREQUAL "SHARED")
    list(APPEND CPACK_COMPONENTS_ALL library)
  endif()
  # The archive holds the library in lib/ (cmake/Install.cmake): where the
  # build installs it elsewhere, its copy there, the archive component.
  if(_digitsum_archive_component)
    set(CPACK_DIGITSUM_ARCHIVE_COMPONENTS runtime ${_digitsum_archive_component})
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Each package's synopsis is the first line of its own description, so
  # the project-wide summary must not be put in front of it.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
  # The descriptions are the source package's (packaging/debian/control).
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME digitsum)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
  digitsum_debian_description(digitsum CPACK_DEBIAN_RUNTIME_DESCRIPTION)

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libdigitsum-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  digitsum_debian_description(libdigitsum-dev CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION)

  # The shared library's package, which the source package does not build:
  # its description begins with the first paragraph of libdigitsum-dev's.
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libdigitsum${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  string(REGEX REPLACE "^[^\n]*\n" "" _digitsum_library_paragraph
                       "${CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION}")
  string(REGEX REPLACE "\n\\.\n.*" "" _digitsum_library_paragraph "${_digitsum_library_paragraph}")
  set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
      "text and integer conversions of digitsum (shared library)
${_digitsum_library_paragraph}")
  # A shlibs file for each package with a shared library, and ldconfig
  # run by trigger rather than by maintainer scripts.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
  if(DIGITSUM_LIBRARY_TYPE STREQUAL "SHARED")
    # The development files need the shared library of the same build (the
    # program needs the C library alone); dpkg-shlibdeps finds it in the
    # build tree.
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
        "libdigitsum${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
    get_target_property(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS digitsum_conversions
                        BINARY_DIR)
  endif()
endif()


# Files CPack adds to or changes in what the install staged, for each kind
# of package (cmake/CPackStaged.cmake): the Debian packages' copyright and
# changelog; in a Linux archive the static program and a relocatable
# digitsum.pc.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CPackStaged.cmake)
set(CPACK_DIGITSUM_COPYRIGHT ${DIGITSUM_DEBIAN_DIR}/copyright)
set(CPACK_DIGITSUM_CHANGELOG ${PROJECT_BINARY_DIR}/docs/changelog.gz)
set(CPACK_DIGITSUM_DATAROOTDIR ${CMAKE_INSTALL_DATAROOTDIR})
set(CPACK_DIGITSUM_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_DIGITSUM_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_DIGITSUM_BUILD_DIR ${PROJECT_BINARY_DIR})
if(TARGET digitsum_static)
  set(CPACK_DIGITSUM_STATIC_PROGRAM ${PROJECT_BINARY_DIR}/digitsum_static${CMAKE_EXECUTABLE_SUFFIX})
  set(CPACK_DIGITSUM_STRIP ${CMAKE_STRIP})
endif()
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(CPACK_DIGITSUM_PC_RELOCATABLE ON)
endif()
# Settings by generator, read when CPack runs (cmake/CPackOptions.cmake); it
# also dates every file by the release.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackOptions.cmake)
set(CPACK_DIGITSUM_RELEASE_EPOCH ${DIGITSUM_RELEASE_EPOCH})

include(CPack)
