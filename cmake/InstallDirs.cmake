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

# Writes the noted folders that exist now, one a line, to BINARY_DIR's
# install_created_dirs.txt (install_created_dirs_COMPONENT.txt for
# `--component`), the way CMake names its install manifests.
function(digitsum_write_created_dirs binary_dir)
  set(created "")
  foreach(path IN LISTS _digitsum_missing_dirs)
    if(IS_DIRECTORY "$ENV{DESTDIR}${path}")
      string(APPEND created "${path}\n")
    endif()
  endforeach()
  if(CMAKE_INSTALL_COMPONENT)
    set(name "install_created_dirs_${CMAKE_INSTALL_COMPONENT}.txt")
  else()
    set(name "install_created_dirs.txt")
  endif()
  file(WRITE "${binary_dir}/${name}" "${created}")
endfunction()
