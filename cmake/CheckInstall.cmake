# Installs the build into a fresh prefix and checks what came: the programs
# with what they load beside them, the registry entries and desktop files
# naming the programs under the prefix, valid desktop entries, and the
# icons. Run by CTest: cmake -DBUILD=... -DPREFIX=... -DVALIDATE=desktop-file-validate
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()

foreach(file
    bin/kelvra bin/fetchora bin/fetchora_vqpluginsupport.so
    lib/kelvra/qxfhook.so lib/kelvra/libkobrel.so lib/kelvra/kobrel-render lib/kelvra/Ostrevan
    lib/kelvra/libkelvra-stage.so
    share/kelvra/LegalText.utxt share/kelvra/CreditsText.utxt share/kelvra/HTMLHarness/index.html
    share/kelvra/Help/Kelvra_4.0/en_US/HV_HOME.html share/kelvra/Help/Kelvra_4.0/en_US/HV_RESOURCES.html
    share/fetchora/shared_assets/bitmaps/widgets/C_SliderGrip_S.png
    share/icons/hicolor/16x16/apps/com.tovik.Kelvra.png
    share/icons/hicolor/48x48/apps/com.tovik.Fetchora.png
    share/icons/hicolor/256x256/apps/com.tovik.Kelvra.png)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "missing ${file}")
  endif()
endforeach()
foreach(program bin/kelvra bin/fetchora lib/kelvra/kobrel-render lib/kelvra/Ostrevan)
  execute_process(COMMAND test -x "${PREFIX}/${program}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${program} is not executable")
  endif()
endforeach()
file(GLOB plugins "${PREFIX}/lib/kelvra/plugins/*")
file(GLOB staged "${BUILD}/lib/kelvra/plugins/*")
list(LENGTH plugins have)
list(LENGTH staged want)
if(NOT have EQUAL want)
  message(FATAL_ERROR "${have} plug-ins installed of ${want}")
endif()
if(EXISTS "${PREFIX}/share/kelvra/kelvratalk/kelvra-4.0.xml.in")
  message(FATAL_ERROR "a template was installed")
endif()

foreach(check
    "share/kelvra/kelvratalk/kelvra-4.0.xml|<Data key=\"Path\">${PREFIX}/bin/kelvra</Data>"
    "share/kelvra/kelvratalk/kelvra-4.0.xml|<Data key=\"Specifier\">kelvra-4.0</Data>"
    "share/kelvra/kelvratalk/fetchora-4.0.xml|<Data key=\"Path\">${PREFIX}/bin/fetchora</Data>"
    "share/applications/com.tovik.Kelvra.desktop|Exec=\"${PREFIX}/bin/kelvra\" %F"
    "share/applications/com.tovik.Kelvra.desktop|MimeType=inode/directory;image/jpeg;"
    "share/applications/com.tovik.Fetchora.desktop|Exec=\"${PREFIX}/bin/fetchora\""
    "share/applications/com.tovik.Fetchora.desktop|Icon=com.tovik.Fetchora"
    "share/icons/hicolor/scalable/apps/com.tovik.Kelvra.svg|<svg"
    "share/icons/hicolor/scalable/apps/com.tovik.Fetchora.svg|<svg")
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

if(NOT VALIDATE OR NOT EXISTS "${VALIDATE}")
  message(FATAL_ERROR "desktop-file-validate is missing (tools/dev.sh deps installs it)")
endif()
foreach(id com.tovik.Kelvra com.tovik.Fetchora)
  execute_process(COMMAND "${VALIDATE}" "${PREFIX}/share/applications/${id}.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "${id}.desktop does not validate:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
