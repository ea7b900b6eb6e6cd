# The install step, and the messaging registry's entries of the suite's
# programs.
#
# A prefix holds the programs laid out as platform/app/PlatBundle.h says:
# bin/ (the programs, Fetchora's quixplugins and its raw-reading module),
# lib/kelvra/ (frameworks, plug-ins, the PDF engine, the companion's hook),
# share/kelvra/ (resources, with kelvratalk/ holding the registry entries of
# kelvra and fetchora), share/fetchora/shared_assets/ (Fetchora's bitmaps),
# the desktop files share/applications/com.tovik.Kelvra.desktop and
# com.tovik.Fetchora.desktop, and the icons in share/icons/hicolor/ at the
# theme's fixed sizes and scalable. The build tree is staged the same way
# (Fetchora's assets beside bin/): its entries name the programs in
# build/<preset>/bin.
#
# Components: "programs" (what the build made) and "desktop" (entries,
# desktop files, icons). tools/dev.sh install PREFIX installs both.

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
if(TARGET fetchora_vqpluginsupport)
  install(TARGETS fetchora_vqpluginsupport LIBRARY DESTINATION bin COMPONENT programs)
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/quixplugins DESTINATION bin COMPONENT programs OPTIONAL
        USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${CMAKE_BINARY_DIR}/shared_assets/ DESTINATION share/fetchora/shared_assets
        COMPONENT programs OPTIONAL)
install(DIRECTORY ${CMAKE_BINARY_DIR}/lib/kelvra/ DESTINATION lib/kelvra COMPONENT programs OPTIONAL
        USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/kelvra/ DESTINATION share/kelvra COMPONENT programs OPTIONAL
        PATTERN kelvratalk EXCLUDE)

# The installed entries and the desktop files name the installed programs.
install(CODE "
  set(KELVRA_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
  set(KELVRA_SUITE_ENTRIES \"${KELVRA_SUITE_ENTRIES}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/InstallEntries.cmake\")
" COMPONENT desktop)
set(KELVRA_ICON_DIR ${CMAKE_SOURCE_DIR}/resources/linux/icons)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${KELVRA_ICON_DIR}/${size}/com.tovik.Kelvra.png ${KELVRA_ICON_DIR}/${size}/com.tovik.Fetchora.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT desktop)
endforeach()
install(FILES ${KELVRA_ICON_DIR}/com.tovik.Kelvra.svg ${KELVRA_ICON_DIR}/com.tovik.Fetchora.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT desktop)

if(KELVRA_BUILD_TESTS)
  # desktop-file-validate is one of tools/packages.txt: without it the test
  # fails rather than pass unchecked.
  find_program(KELVRA_DESKTOP_FILE_VALIDATE desktop-file-validate)
  add_test(NAME install.prefix
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_BINARY_DIR}/install-test
                   -DVALIDATE=${KELVRA_DESKTOP_FILE_VALIDATE} -P ${CMAKE_SOURCE_DIR}/cmake/CheckInstall.cmake)
endif()
