# Run at install time: installs the translation files Pixlane.<language> found in the
# build tree PIXLANE_QM_SEARCH into PIXLANE_QM_DESTINATION (relative to the prefix).
# Only real Qt translation files count (their magic number), so a stray Pixlane.ZIP of
# a test is never shipped; the staging trees of CPack and CMake's own files are skipped.
# Install scripts run without the project's policies.
cmake_policy(VERSION 3.25)
file(GLOB_RECURSE candidates LIST_DIRECTORIES false "${PIXLANE_QM_SEARCH}/Pixlane.*")
list(SORT candidates)
set(chosen)
set(names)
foreach(file IN LISTS candidates)
  if(file MATCHES "/(CMakeFiles|_CPack_Packages)/")
    continue()
  endif()
  get_filename_component(name "${file}" NAME)
  if(NOT name MATCHES "^Pixlane\\.[A-Za-z]+$" OR name IN_LIST names)
    continue()
  endif()
  file(READ "${file}" magic LIMIT 8 HEX)
  if(magic STREQUAL "3cb86418caef9c95")
    list(APPEND chosen "${file}")
    list(APPEND names "${name}")
  endif()
endforeach()
set(destination "${CMAKE_INSTALL_PREFIX}")
if(NOT PIXLANE_QM_DESTINATION STREQUAL ".")
  string(APPEND destination "/${PIXLANE_QM_DESTINATION}")
endif()
if(chosen)
  file(INSTALL ${chosen} DESTINATION "${destination}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
