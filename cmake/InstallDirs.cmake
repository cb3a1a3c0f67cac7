# Install-time helpers, included by the install script (cmake/Install.cmake):
# they find the folders an install creates, so that `uninstall` can remove
# those again and leave every other folder alone. Variables of the install
# script last from one rule to the next, so the folders found missing before
# a component's first file are still known after its last.

# Where DIR, relative to the install prefix or absolute, is installed to,
# normalised and without a trailing slash. Like the paths in CMake's
# manifests, it leaves out DESTDIR, which comes in front of it on disk.
function(_digitsum_install_path dir out)
  if(IS_ABSOLUTE "${dir}")
    set(path "${dir}")
  else()
    set(path "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  cmake_path(NORMAL_PATH path)
  if(path MATCHES "^(.+[^/])/$")
    set(path "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# Notes, in _digitsum_missing_dirs, each of DIRS and each of their parents
# that does not exist yet (under DESTDIR, up to DESTDIR itself).
function(digitsum_note_missing_dirs dirs)
  foreach(dir IN LISTS dirs)
    _digitsum_install_path("${dir}" path)
    while(NOT EXISTS "$ENV{DESTDIR}${path}" AND NOT IS_SYMLINK "$ENV{DESTDIR}${path}")
      list(APPEND _digitsum_missing_dirs "${path}")
      cmake_path(GET path PARENT_PATH parent)
      if(parent STREQUAL path)
        break()
      endif()
      set(path "${parent}")
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES _digitsum_missing_dirs)
  set(_digitsum_missing_dirs "${_digitsum_missing_dirs}" PARENT_SCOPE)
endfunction()

# Writes down, in BINARY_DIR, what this install wrote: the files installed
# so far (CMake's CMAKE_INSTALL_MANIFEST_FILES) and the noted folders that
# exist now. Each install destination (DESTDIR, prefix and component) has
# a record of its own, install_record_<hash>.txt, joined with what an
# earlier install there wrote, so that installs into several prefixes are
# all undone by `uninstall` (cmake/Uninstall.cmake), not only the last.
# Its first line is the DESTDIR; then "file PATH" and "dir PATH" lines,
# the paths without DESTDIR, as in CMake's manifests.
function(digitsum_write_install_record binary_dir)
  set(files ${CMAKE_INSTALL_MANIFEST_FILES})
  set(dirs "")
  foreach(path IN LISTS _digitsum_missing_dirs)
    if(IS_DIRECTORY "$ENV{DESTDIR}${path}")
      list(APPEND dirs "${path}")
    endif()
  endforeach()
  string(MD5 key "$ENV{DESTDIR}\n${CMAKE_INSTALL_PREFIX}\n${CMAKE_INSTALL_COMPONENT}")
  set(record "${binary_dir}/install_record_${key}.txt")
  if(EXISTS "${record}")
    file(STRINGS "${record}" earlier)
    foreach(line IN LISTS earlier)
      if(line MATCHES "^file (.*)$")
        list(APPEND files "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^dir (.*)$")
        list(APPEND dirs "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES dirs)
  set(text "DESTDIR=$ENV{DESTDIR}\n")
  foreach(path IN LISTS files)
    string(APPEND text "file ${path}\n")
  endforeach()
  foreach(path IN LISTS dirs)
    string(APPEND text "dir ${path}\n")
  endforeach()
  file(WRITE "${record}" "${text}")
endfunction()
