# Removes what the installs from one build tree wrote, into every prefix
# they went to: each file listed in its install_record_*.txt
# (cmake/InstallDirs.cmake writes them), then each folder those installs
# created once it is empty, the deepest first. A folder that holds anything
# else stays, and so does every folder the installs did not create. As for
# the install, DESTDIR from the environment comes in front of every path,
# and only the records of installs made with the same DESTDIR are undone;
# the others are left, and named. Fails if a file cannot be removed.
# Usage (the `uninstall` target): cmake -D DIGITSUM_BINARY_DIR=DIR -P Uninstall.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB records "${DIGITSUM_BINARY_DIR}/install_record_*.txt")
set(files "")
set(dirs "")
set(undone "")
foreach(record IN LISTS records)
  file(STRINGS "${record}" lines)
  list(POP_FRONT lines destdir)
  if(NOT destdir STREQUAL "DESTDIR=$ENV{DESTDIR}")
    message(STATUS "Left for the install with ${destdir}: ${record}")
    continue()
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES "^file (.*)$")
      list(APPEND files "$ENV{DESTDIR}${CMAKE_MATCH_1}")
    elseif(line MATCHES "^dir (.*)$")
      list(APPEND dirs "$ENV{DESTDIR}${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(APPEND undone "${record}")
endforeach()
if(NOT undone)
  message(STATUS "Nothing to uninstall: no install_record_*.txt for DESTDIR=$ENV{DESTDIR}"
                 " in ${DIGITSUM_BINARY_DIR}")
  return()
endif()

list(REMOVE_DUPLICATES files)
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

# A folder sorts after its parents, so the descending order empties the
# children first, whichever install created them.
list(REMOVE_DUPLICATES dirs)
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
file(REMOVE ${undone})
# CMake's own manifests list the last install only; with the records gone
# they would only mislead.
if(records STREQUAL undone)
  file(GLOB manifests "${DIGITSUM_BINARY_DIR}/install_manifest*.txt")
  if(manifests)
    file(REMOVE ${manifests})
  endif()
endif()
