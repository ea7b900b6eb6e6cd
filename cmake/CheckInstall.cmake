# Installs the "desktop" component into a fresh prefix and checks what
# came: the registry entries naming the programs under the prefix, the
# desktop file and the icon. Run by CTest: cmake -DBUILD=... -DPREFIX=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}" --component desktop
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(check
    "share/kelvra/kelvratalk/kelvra-4.0.xml|<Data key=\"Path\">${PREFIX}/bin/kelvra</Data>"
    "share/kelvra/kelvratalk/kelvra-4.0.xml|<Data key=\"Specifier\">kelvra-4.0</Data>"
    "share/kelvra/kelvratalk/fetchora-4.0.xml|<Data key=\"Path\">${PREFIX}/bin/fetchora</Data>"
    "share/applications/com.tovik.Kelvra.desktop|Exec=\"${PREFIX}/bin/kelvra\" %F"
    "share/icons/hicolor/scalable/apps/com.tovik.Kelvra.svg|<svg")
  string(REPLACE "|" ";" parts "${check}")
  list(GET parts 0 file)
  list(GET parts 1 wanted)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "missing ${file}")
  endif()
  file(READ "${PREFIX}/${file}" text)
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks ${wanted}:\n${text}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
