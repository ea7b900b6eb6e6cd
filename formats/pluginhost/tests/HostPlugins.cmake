# The host's test plug-ins, built like the runtime's (see
# formats/pluginruntime/tests/plugins/TestPlugins.cmake) into
# qz-test-plugins/ of the build tree.
set(QZ_TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/qz-test-plugins)
set(HOST_PLUGIN_SRC ${CMAKE_CURRENT_LIST_DIR}/plugins)
kelvra_qz_test_plugin(qz-host-format SOURCES ${HOST_PLUGIN_SRC}/HostFormat.c
  PIPL pipl kind=QZEA ivrs=2 "pinm=Host Format" mi32=HostFormatMain)
kelvra_qz_test_plugin(qz-killer SOURCES ${HOST_PLUGIN_SRC}/Killer.c
  PIPL pipl kind=QZEA ivrs=2 pinm=Killer mi32=KillerMain StsP=1)
kelvra_qz_test_plugin(qz-failer SOURCES ${HOST_PLUGIN_SRC}/Failer.c
  PIPL pipl kind=QZEA ivrs=2 pinm=Failer mi32=FailerMain StsP=1)
foreach(p qz-host-format qz-killer qz-failer)
  add_dependencies(formats_pluginhost_tests ${p})
endforeach()
target_compile_definitions(formats_pluginhost_tests PRIVATE QZ_TEST_PLUGIN_DIR="${QZ_TEST_PLUGIN_DIR}")
target_link_libraries(formats_pluginhost_tests PRIVATE ${CMAKE_DL_LIBS})

# The PNG plug-in the program ships (formats/plugins/png).
add_dependencies(formats_pluginhost_tests kelvra-png-format)
target_compile_definitions(formats_pluginhost_tests PRIVATE
                           KELVRA_PNG_PLUGIN="$<TARGET_FILE:kelvra-png-format>")
