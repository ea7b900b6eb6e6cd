# Compiles the built-in resources listed in Resources.list into the program:
# one generated source holds every file as a byte array, with the lookup
# that BuiltinResources.h declares. Sets KELVRA_BUILTIN_RESOURCES_SOURCE for
# the target that links them in.
include_guard(GLOBAL)

set(_kelvra_resource_list ${CMAKE_SOURCE_DIR}/resources/Resources.list)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_kelvra_resource_list})
file(STRINGS ${_kelvra_resource_list} _kelvra_resource_lines REGEX "^[^#]")
set(_kelvra_resource_inputs)
foreach(_line IN LISTS _kelvra_resource_lines)
  string(REGEX REPLACE "^[^ ]+ +[^ ]+ +[^ ]+ +" "" _file "${_line}")
  list(APPEND _kelvra_resource_inputs ${CMAKE_SOURCE_DIR}/resources/${_file})
endforeach()

set(KELVRA_BUILTIN_RESOURCES_SOURCE ${CMAKE_BINARY_DIR}/resources/BuiltinResources.cpp)
add_custom_command(
  OUTPUT ${KELVRA_BUILTIN_RESOURCES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DLIST=${_kelvra_resource_list} -DROOT=${CMAKE_SOURCE_DIR}/resources
          -DOUTPUT=${KELVRA_BUILTIN_RESOURCES_SOURCE} -P ${CMAKE_SOURCE_DIR}/resources/EmbedResources.cmake
  DEPENDS ${_kelvra_resource_list} ${_kelvra_resource_inputs} ${CMAKE_SOURCE_DIR}/resources/EmbedResources.cmake
  COMMENT "Embedding the built-in resources"
  VERBATIM)
