# Removes what the installs from one build tree wrote: each file listed in
# its install_manifest*.txt, then each folder of the matching
# install_created_dirs*.txt once it is empty, the deepest first. A folder
# that holds anything else stays, and so does every folder the install did
# not create. As for the install, DESTDIR from the environment comes in
# front of every path. Fails if a file cannot be removed.
# Usage (the `uninstall` target): cmake -D DIGITSUM_BINARY_DIR=DIR -P Uninstall.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB manifests "${DIGITSUM_BINARY_DIR}/install_manifest*.txt")
if(NOT manifests)
  message(STATUS "Nothing to uninstall: no install_manifest*.txt in ${DIGITSUM_BINARY_DIR}")
  return()
endif()

foreach(manifest IN LISTS manifests)
  file(STRINGS "${manifest}" files)
  list(TRANSFORM files PREPEND "$ENV{DESTDIR}")
  foreach(file IN LISTS files)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      message(STATUS "Removing: ${file}")
      file(REMOVE "${file}")
      if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(FATAL_ERROR "Cannot remove ${file}")
      endif()
    else()
      message(STATUS "Already gone: ${file}")
    endif()
  endforeach()

  string(REGEX REPLACE "install_manifest([^/]*)$" "install_created_dirs\\1" dirs_file "${manifest}")
  set(dirs "")
  if(EXISTS "${dirs_file}")
    file(STRINGS "${dirs_file}" dirs)
    list(TRANSFORM dirs PREPEND "$ENV{DESTDIR}")
  endif()
  # A folder sorts after its parents, so the descending order empties the
  # children first.
  list(SORT dirs ORDER DESCENDING)
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
      file(GLOB entries LIST_DIRECTORIES true "${dir}/*")
      if(entries)
        message(STATUS "Keeping, not empty: ${dir}")
      else()
        message(STATUS "Removing folder: ${dir}")
        file(REMOVE_RECURSE "${dir}")
      endif()
    endif()
  endforeach()
  file(REMOVE "${manifest}" "${dirs_file}")
endforeach()
