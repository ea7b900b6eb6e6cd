# The install step, and the messaging registry's entries of the suite's
# programs.
#
# A prefix holds the program laid out as platform/app/PlatBundle.h says:
# bin/ (the programs, Fetchora's quixplugins), lib/kelvra/ (frameworks and
# plug-ins), share/kelvra/ (resources, with kelvratalk/ holding the
# registry entries of kelvra and fetchora), the desktop file
# share/applications/com.tovik.Kelvra.desktop and the icon in
# share/icons/hicolor/scalable/apps/. The build tree is staged the same
# way: its entries name the programs in build/<preset>/bin.
#
# Components: "programs" (what the build made) and "desktop" (entries,
# desktop file, icon).

set(KELVRA_ENTRY_TEMPLATE ${CMAKE_SOURCE_DIR}/resources/linux/kelvratalk-entry.xml.in)
set(KELVRA_SUITE_ENTRIES "kelvra-4.0|Kelvra|kelvra" "fetchora-4.0|Fetchora|fetchora")

# Escapes the XML-special characters of a path.
function(kelvra_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The staged entries, written when CMake runs.
foreach(entry IN LISTS KELVRA_SUITE_ENTRIES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 KT_SPECIFIER)
  list(GET fields 1 KT_DISPLAY_NAME)
  list(GET fields 2 program)
  kelvra_xml_escape(KT_PATH "${CMAKE_BINARY_DIR}/bin/${program}")
  configure_file(${KELVRA_ENTRY_TEMPLATE} ${CMAKE_BINARY_DIR}/share/kelvra/kelvratalk/${KT_SPECIFIER}.xml @ONLY)
endforeach()

foreach(program kelvra fetchora)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin COMPONENT programs)
  endif()
endforeach()
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/quixplugins DESTINATION bin COMPONENT programs OPTIONAL
        USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${CMAKE_BINARY_DIR}/lib/kelvra/ DESTINATION lib/kelvra COMPONENT programs OPTIONAL
        USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/kelvra/ DESTINATION share/kelvra COMPONENT programs OPTIONAL
        PATTERN kelvratalk EXCLUDE)

# The installed entries and the desktop file name the installed programs.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  foreach(entry ${KELVRA_SUITE_ENTRIES})
    string(REPLACE \"|\" \";\" fields \"\${entry}\")
    list(GET fields 0 KT_SPECIFIER)
    list(GET fields 1 KT_DISPLAY_NAME)
    list(GET fields 2 program)
    set(KT_PATH \"\${prefix}/bin/\${program}\")
    string(REPLACE \"&\" \"&amp;\" KT_PATH \"\${KT_PATH}\")
    string(REPLACE \"<\" \"&lt;\" KT_PATH \"\${KT_PATH}\")
    string(REPLACE \">\" \"&gt;\" KT_PATH \"\${KT_PATH}\")
    string(REPLACE \"\\\"\" \"&quot;\" KT_PATH \"\${KT_PATH}\")
    configure_file(\"${KELVRA_ENTRY_TEMPLATE}\"
                   \"\$ENV{DESTDIR}\${prefix}/share/kelvra/kelvratalk/\${KT_SPECIFIER}.xml\" @ONLY)
  endforeach()
  set(KELVRA_EXEC \"\${prefix}/bin/kelvra\")
  configure_file(\"${CMAKE_SOURCE_DIR}/resources/linux/com.tovik.Kelvra.desktop.in\"
                 \"\$ENV{DESTDIR}\${prefix}/share/applications/com.tovik.Kelvra.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${prefix}/share/kelvra/kelvratalk and the desktop file\")
" COMPONENT desktop)
install(FILES ${CMAKE_SOURCE_DIR}/resources/linux/com.tovik.Kelvra.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT desktop)

if(KELVRA_BUILD_TESTS)
  add_test(NAME install.desktop-component
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckInstall.cmake)
endif()
