# Packages: on Linux one Debian package per component and a tarball of the
# whole install; for Windows a ZIP of the program and its two text files.
# `package_source` makes a source tarball of the tree without build output.
set(CPACK_PACKAGE_NAME digitsum)
set(CPACK_PACKAGE_VENDOR "The digitsum authors")
set(CPACK_PACKAGE_CONTACT "${DIGITSUM_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
# Values reach CPack's configuration exactly as written here.
set(CPACK_VERBATIM_VARIABLES ON)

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
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win32)
  # The ZIP is for running the program: one archive of the runtime
  # component (and a DLL build's DLL); the development files stay out.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL runtime)
  if(DIGITSUM_LIBRARY_TYPE STREQUAL "SHARED")
    list(APPEND CPACK_COMPONENTS_ALL library)
  endif()
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL runtime development)
  if(DIGITSUM_LIBRARY_TYPE STREQUAL "SHARED")
    list(APPEND CPACK_COMPONENTS_ALL library)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # Each package's synopsis is the first line of its own description, so
  # the project-wide summary must not be put in front of it.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME digitsum)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
      "${PROJECT_DESCRIPTION}
digitsum reads two tokens from standard input and adds the digit values of
their bytes position by position: the shorter token forward, the longer one
backward from the shorter one's length. It prints the number those sums
spell, as a 32-bit integer (12 and 34 print 55), then waits for one more
number. Tokens of any length are read as a stream, in constant memory.")

  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libdigitsum-dev)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  # What the library does, in the descriptions of both its packages.
  set(_digitsum_library_paragraph
      "The digitsum library's two conversions: strtoint reads a decimal integer
the way atoi does in the C locale, clamping values outside the range of
int, and inttostr writes an int in decimal.")
  set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
      "text and integer conversions of digitsum (development files)
${_digitsum_library_paragraph}
.
This package holds the header <digitsum/conversions.hpp>, the static
library, a CMake package (find_package(digitsum CONFIG), target
digitsum::conversions) and the pkg-config file digitsum.pc.")

  set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libdigitsum${PROJECT_VERSION_MAJOR})
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
      "text and integer conversions of digitsum (shared library)
${_digitsum_library_paragraph}")
  # A shlibs file for each package with a shared library, and ldconfig
  # run by trigger rather than by maintainer scripts.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/triggers)
  if(DIGITSUM_LIBRARY_TYPE STREQUAL "SHARED")
    # The program and the development files need the shared library of the
    # same build; dpkg-shlibdeps finds it in the build tree.
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
        "libdigitsum${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION})")
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS}")
    get_target_property(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS digitsum_conversions
                        BINARY_DIR)
  endif()
endif()

include(CPack)
