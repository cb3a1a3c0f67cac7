# The Debian source package in packaging/debian/ and this build share their
# facts: the descriptions come from its control file (CPack's Debian
# packages read them there), and the rest is checked here to agree, so that
# neither can drift: the Maintainer and the upstream version, the copyright
# file's contact, and its licence text, which must be LICENSE's.
set(DIGITSUM_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
file(READ ${DIGITSUM_DEBIAN_DIR}/control _digitsum_control)

# The paragraph of debian/control that begins with FIRST_FIELD (such as
# "Source: digitsum" or "Package: libdigitsum-dev").
function(_digitsum_control_paragraph first_field out)
  set(text "\n${_digitsum_control}\n")
  string(FIND "${text}" "\n${first_field}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "packaging/debian/control has no paragraph '${first_field}'")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${text}" ${start} -1 text)
  string(FIND "${text}" "\n\n" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  set(${out} "\n${text}\n" PARENT_SCOPE)
endfunction()

# FIELD of a paragraph, with its continuation lines, each without the one
# space that marks it: the form CPack takes a description in.
function(_digitsum_control_field paragraph field out)
  if(NOT paragraph MATCHES "\n${field}: ([^\n]*(\n [^\n]*)*)\n")
    message(FATAL_ERROR "packaging/debian/control lacks ${field} in:${paragraph}")
  endif()
  string(REPLACE "\n " "\n" value "${CMAKE_MATCH_1}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# digitsum_debian_description(PACKAGE OUT): the package's Description.
function(digitsum_debian_description package out)
  _digitsum_control_paragraph("Package: ${package}" paragraph)
  _digitsum_control_field("${paragraph}" Description value)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(_digitsum_expect what got expected)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "packaging/debian: ${what} is '${got}', but the build has '${expected}'")
  endif()
endfunction()

_digitsum_control_paragraph("Source: digitsum" _digitsum_source)
_digitsum_control_field("${_digitsum_source}" Maintainer _digitsum_value)
_digitsum_expect("control's Maintainer" "${_digitsum_value}" "${DIGITSUM_MAINTAINER}")
digitsum_debian_description(digitsum _digitsum_value)
string(REGEX REPLACE "\n.*" "" _digitsum_value "${_digitsum_value}")
_digitsum_expect("the program's synopsis" "${_digitsum_value}" "${PROJECT_DESCRIPTION}")

# The newest changelog entry: "digitsum (VERSION-REVISION) ...", then its
# trailer line " -- NAME <EMAIL>  DATE".
file(STRINGS ${DIGITSUM_DEBIAN_DIR}/changelog _digitsum_changelog)
list(GET _digitsum_changelog 0 _digitsum_value)
if(NOT _digitsum_value MATCHES "^digitsum \\(([^)]+)-[^-)]+\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with '${_digitsum_value}'")
endif()
_digitsum_expect("changelog's upstream version" "${CMAKE_MATCH_1}" "${PROJECT_VERSION}")
foreach(_digitsum_value IN LISTS _digitsum_changelog)
  if(_digitsum_value MATCHES "^ -- (.*)  ")
    _digitsum_expect("changelog's maintainer" "${CMAKE_MATCH_1}" "${DIGITSUM_MAINTAINER}")
    break()
  endif()
endforeach()

# copyright: its contact, and its Expat paragraph against LICENSE from the
# permission notice on, each line indented by one space, blank lines " .".
file(READ ${DIGITSUM_DEBIAN_DIR}/copyright _digitsum_copyright)
if(NOT _digitsum_copyright MATCHES "\nUpstream-Contact: ([^\n]*)\n")
  message(FATAL_ERROR "packaging/debian/copyright has no Upstream-Contact")
endif()
_digitsum_expect("copyright's Upstream-Contact" "${CMAKE_MATCH_1}" "${DIGITSUM_MAINTAINER}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _digitsum_license)
string(FIND "${_digitsum_license}" "Permission is hereby granted" _digitsum_notice)
string(SUBSTRING "${_digitsum_license}" ${_digitsum_notice} -1 _digitsum_license)
string(STRIP "${_digitsum_license}" _digitsum_license)
string(REPLACE "\n\n" "\n.\n" _digitsum_license "${_digitsum_license}")
string(REPLACE "\n" "\n " _digitsum_license " ${_digitsum_license}")
string(FIND "${_digitsum_copyright}" "\nLicense: Expat\n${_digitsum_license}\n" _digitsum_notice)
if(_digitsum_notice EQUAL -1)
  message(FATAL_ERROR "packaging/debian/copyright's Expat text differs from LICENSE's")
endif()
