# What the install rules of every folder share: the release's date from the
# changelog, compression without a time stamp, and files written at install
# time for the prefix they are installed under.

# The release's date: the newest entry of the changelog, its trailer line
# " -- NAME <MAIL>  Thu, 24 Dec 2026 08:00:00 +0000". It dates the manual
# pages and the metainfo; the package build takes SOURCE_DATE_EPOCH from it.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog release_trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" MOSSGLEN_RELEASE_STAMP "${release_trailer}")
execute_process(COMMAND date -u -d "${MOSSGLEN_RELEASE_STAMP}" +%s
  OUTPUT_VARIABLE MOSSGLEN_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d @${MOSSGLEN_RELEASE_EPOCH} +%Y-%m-%d
  OUTPUT_VARIABLE MOSSGLEN_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)

find_program(GZIP_PROGRAM gzip REQUIRED)

# The manual pages and the documents are installed compressed, without a
# name or time stamp in the gzip header, so the same sources give the same
# bytes.
function(mossglen_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" sh ${GZIP_PROGRAM} ${source} ${target}
    DEPENDS ${source}
    VERBATIM)
endfunction()

# mossglen_install_configured(TEMPLATE FILE DESTINATION DIR [RENAME NAME]
#   [GZIP] [PROGRAM] [COMPONENT NAME] [EXCLUDE_FROM_ALL] VARIABLES NAME...)
#
# Installs a file made from TEMPLATE (configure_file, @ONLY) when it is
# installed, not when the build is configured: every path among VARIABLES
# that lies under the configured CMAKE_INSTALL_PREFIX is moved under the
# prefix of the install, so that `cmake --install BUILD --prefix P` gives
# files that name P. GZIP installs it compressed, as NAME.gz; PROGRAM makes
# it executable.
function(mossglen_install_configured)
  cmake_parse_arguments(PARSE_ARGV 0 arg "GZIP;PROGRAM;EXCLUDE_FROM_ALL" "TEMPLATE;DESTINATION;RENAME;COMPONENT" "VARIABLES")
  get_filename_component(template "${arg_TEMPLATE}" ABSOLUTE)
  # A name of the template left out of VARIABLES would be written empty.
  file(READ "${template}" text)
  string(REGEX MATCHALL "@[A-Za-z_][A-Za-z0-9_]*@" names "${text}")
  foreach(name IN LISTS names)
    string(REGEX REPLACE "^@(.*)@$" "\\1" name "${name}")
    if(NOT name IN_LIST arg_VARIABLES)
      message(FATAL_ERROR "${arg_TEMPLATE} names @${name}@, which is not among its VARIABLES")
    endif()
  endforeach()
  if(arg_RENAME)
    set(name "${arg_RENAME}")
  else()
    get_filename_component(name "${template}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
  endif()
  set(code "set(configured_prefix [==[${CMAKE_INSTALL_PREFIX}]==])\n")
  foreach(variable IN LISTS arg_VARIABLES)
    string(APPEND code "set(${variable} [==[${${variable}}]==])\n")
  endforeach()
  string(APPEND code
    "set(configured_variables [==[${arg_VARIABLES}]==])\n"
    "set(configured_template [==[${template}]==])\n"
    "set(configured_output [==[${CMAKE_CURRENT_BINARY_DIR}/installed]==])\n"
    "set(configured_name [==[${name}]==])\n"
    "set(configured_destination [==[${arg_DESTINATION}]==])\n"
    "set(configured_gzip [==[${arg_GZIP}]==])\n"
    "set(configured_program [==[${arg_PROGRAM}]==])\n"
    "set(configured_gzip_program [==[${GZIP_PROGRAM}]==])\n"
    "include([==[${PROJECT_SOURCE_DIR}/packaging/configure_installed.cmake]==])\n")
  set(options)
  if(arg_COMPONENT)
    list(APPEND options COMPONENT ${arg_COMPONENT})
  endif()
  if(arg_EXCLUDE_FROM_ALL)
    list(APPEND options EXCLUDE_FROM_ALL)
  endif()
  install(CODE "${code}" ${options})
endfunction()
