# Run by CPack once every component is installed in its staging folder and
# before the packages are made (CPACK_PRE_BUILD_SCRIPTS): each program of the
# game's package is split as Debian's dh_strip does. Its debug information
# goes into the debug package's staging folder as
# /usr/lib/debug/.build-id/XX/YYYY.debug (named by its build id, where gdb
# and debuginfod look), the program is stripped of it, of its symbol table
# and of the compiler's .comment, and keeps a link to the debug file.
set(game "${CPACK_TEMPORARY_DIRECTORY}/game")
set(debug "${CPACK_TEMPORARY_DIRECTORY}/debug")
file(GLOB_RECURSE files LIST_DIRECTORIES false "${game}/*")
list(SORT files)
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND readelf --notes "${file}" OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
  if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
    message(FATAL_ERROR "${file} has no build id to name its debug file by")
  endif()
  set(debug_file "${debug}${CPACK_PACKAGING_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
  get_filename_component(debug_folder "${debug_file}" DIRECTORY)
  file(MAKE_DIRECTORY "${debug_folder}")
  execute_process(COMMAND objcopy --only-keep-debug --compress-debug-sections "${file}" "${debug_file}" COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${file}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND objcopy --add-gnu-debuglink=${debug_file} "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
