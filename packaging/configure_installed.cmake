# Run by the install step (see mossglen_install_configured in
# install_helpers.cmake): writes one file from its template for the prefix
# being installed to, then installs it. A path under the prefix the build was
# configured with is moved under the install's prefix; any other value (a
# version, a date, /etc/... of a /usr build) is kept as it is.
string(LENGTH "${configured_prefix}" prefix_length)
foreach(variable IN LISTS configured_variables)
  set(value "${${variable}}")
  string(LENGTH "${value}" value_length)
  if(value_length GREATER_EQUAL prefix_length)
    string(SUBSTRING "${value}" 0 ${prefix_length} head)
    string(SUBSTRING "${value}" ${prefix_length} -1 rest)
    if(head STREQUAL configured_prefix AND (rest STREQUAL "" OR rest MATCHES "^/"))
      set(${variable} "${CMAKE_INSTALL_PREFIX}${rest}")
    endif()
  endif()
endforeach()

# One folder a prefix, so that installs to two prefixes at once do not
# write each other's file.
string(MD5 prefix_hash "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(output "${configured_output}/${prefix_hash}/${configured_name}")
configure_file("${configured_template}" "${output}" @ONLY)
if(configured_gzip)
  execute_process(COMMAND "${configured_gzip_program}" -9nf "${output}" COMMAND_ERROR_IS_FATAL ANY)
  set(output "${output}.gz")
endif()

if(IS_ABSOLUTE "${configured_destination}")
  set(destination "${configured_destination}")
else()
  set(destination "${CMAKE_INSTALL_PREFIX}/${configured_destination}")
endif()
if(configured_program)
  file(INSTALL DESTINATION "${destination}" TYPE PROGRAM FILES "${output}")
else()
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${output}")
endif()
