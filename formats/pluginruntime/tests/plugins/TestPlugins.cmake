# The test plug-ins: small shared objects written against the plug-in
# interface, each with a ".kelvra_rsrc" section made from a PiPL
# description (see tools/MakeResources.cpp). They land in qz-test-plugins/
# of the build tree; the tests copy the ones they need into a private folder.

set(QZ_TEST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/qz-test-plugins)

# kelvra_qz_test_plugin(NAME SOURCES a.c ... [PIPL pipl KEY=VALUE ... pipl ...])
function(kelvra_qz_test_plugin name)
  cmake_parse_arguments(P "" "" "SOURCES;PIPL" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${QZ_TEST_PLUGIN_DIR})
  if(P_PIPL)
    set(image ${CMAKE_CURRENT_BINARY_DIR}/${name}.rsrc)
    add_custom_command(OUTPUT ${image}
                       COMMAND qz-make-resources ${image} ${P_PIPL}
                       DEPENDS qz-make-resources VERBATIM)
    add_custom_target(${name}_rsrc DEPENDS ${image})
    add_dependencies(${name} ${name}_rsrc)
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${image})
    add_custom_command(TARGET ${name} POST_BUILD
                       COMMAND ${CMAKE_OBJCOPY} --add-section .kelvra_rsrc=${image}
                               $<TARGET_FILE:${name}>
                       VERBATIM)
  endif()
  add_dependencies(formats_pluginruntime_tests ${name})
endfunction()

set(QZ_PLUGIN_SRC ${CMAKE_CURRENT_LIST_DIR})
kelvra_qz_test_plugin(qz-twin SOURCES ${QZ_PLUGIN_SRC}/Twin.c
  PIPL pipl kind=QZEA ivrs=2 "pinm=Twin A" mi32=TwinMain
       pipl kind=QZEA ivrs=2 "pinm=Twin B" mi32=TwinMain
       pipl version=1 kind=QZEA "pinm=Twin Old" mi32=TwinMain)
kelvra_qz_test_plugin(qz-provider SOURCES ${QZ_PLUGIN_SRC}/Provider.c
  PIPL pipl kind=QZEA pinm=Provider mi32=ProviderMain)
kelvra_qz_test_plugin(qz-waiter SOURCES ${QZ_PLUGIN_SRC}/Waiter.c
  PIPL pipl kind=QZEA pinm=Waiter mi32= StsP=1 "expt=Test Waiter Export:2")
kelvra_qz_test_plugin(qz-releaser SOURCES ${QZ_PLUGIN_SRC}/Releaser.c
  PIPL pipl kind=QZEA pinm=Releaser mi32=ReleaserMain RelP=1)
kelvra_qz_test_plugin(qz-purger SOURCES ${QZ_PLUGIN_SRC}/Purger.c
  PIPL pipl kind=QZEA pinm=Purger mi32=PurgerMain AcpM=4)
kelvra_qz_test_plugin(qz-noentry SOURCES ${QZ_PLUGIN_SRC}/NoEntry.c
  PIPL pipl kind=QZEA "pinm=No Entry Name")
kelvra_qz_test_plugin(qz-nosection SOURCES ${QZ_PLUGIN_SRC}/NoEntry.c)

target_compile_definitions(formats_pluginruntime_tests PRIVATE
                           QZ_TEST_PLUGIN_DIR="${QZ_TEST_PLUGIN_DIR}")
target_link_libraries(formats_pluginruntime_tests PRIVATE ${CMAKE_DL_LIBS})
