# Declares the project's components the same way everywhere.
#
# kelvra_component(NAME
#     SOURCES  a.cpp b.cpp ...        # the static library's sources
#     [DEPS    other_component ...]   # PUBLIC link dependencies
#     [PRIVATE_DEPS Qt6::Core ...]    # PRIVATE link dependencies
#     [INCLUDE_DIRS dir ...]          # extra PUBLIC include folders
#     [TESTS   tests/x.cpp ...]       # GoogleTest sources, each listed
#     [TESTING XTesting.cpp ...]      # test seams: the tests' alone
#     [TEST_DEPS ...])                # extra link dependencies of the tests
#
# Makes the static library NAME, whose public include root is the source
# root (so headers are included as "framework/text/CString.h"), and, when
# tests are on and there are test sources, the executable NAME_tests linked
# with GoogleTest and registered with CTest. The TESTING sources (the seams
# beside their *Testing.h headers) make the library NAME_testing, which
# NAME_tests links and the tests of other components may name in TEST_DEPS;
# the programs never link it. Tests run with their working
# folder set to the component's folder, each test process in a private
# temporary folder of its own (tools/testing/PrivateTestFolder.h).
#
# Test sources are listed, not globbed, so that a build never re-runs CMake
# to look for new files. Configuring stops with an error when tests/ holds a
# .cpp file that TESTS does not name.
include_guard(GLOBAL)

function(kelvra_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    # GCC takes a file that a batch includes for a header, and so warns of
    # every class of it that holds a type of the file's own anonymous
    # namespace; the files build alone without the warning.
    if(KELVRA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Stops the configure when the calling folder's tests/ holds a .cpp file
# that the component's TESTS list does not name. Looked at when CMake runs,
# never during a build.
function(kelvra_check_listed_tests name listed)
  file(GLOB present RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  set(named)
  foreach(f IN LISTS listed)
    cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE abs)
    cmake_path(RELATIVE_PATH abs BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE rel)
    list(APPEND named "${rel}")
  endforeach()
  if(named)
    list(REMOVE_ITEM present ${named})
  endif()
  if(present)
    list(JOIN present "\n    " missing)
    message(FATAL_ERROR "kelvra_component(${name}): these test sources are not listed under TESTS in "
                        "${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt:\n    ${missing}")
  endif()
endfunction()

# Batches: a component's sources, and its test program's, compiled several to
# a translation unit, so the headers they share are read and their inline
# code generated once per batch instead of once per file. Each file still
# compiles on its own (the asan, tsan and release presets build without
# batches and prove it), so a file never relies on what another file of its
# batch declares, and the private names of a component's files (anonymous
# namespaces, static functions and constants) are its own: two files of one
# component never give a private name to two things. A file that cannot join
# a batch is marked where its target is declared, with the reason beside it:
#   set_source_files_properties(tests/X.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Files with compile settings of their own and generated files stay alone.
option(KELVRA_UNITY "Compile the components and their tests in batches" ON)
set(KELVRA_UNITY_TEST_BATCH_SIZE 16 CACHE STRING "Sources in one batch of a component's tests")
set(KELVRA_UNITY_LIBRARY_BATCH_SIZE 8 CACHE STRING "Sources in one batch of a component's library")
# kelvra_batch_sources(OUT NAME SIZE sources...)
#
# Sets OUT to SOURCES with the files that may join batches replaced by batch
# files of at most SIZE each, made in the build tree. A batch names its files by
# their path from the source root, so its text is the same in every clone
# and ccache finds it again from another folder.
function(kelvra_batch_sources out name size)
  set(kept)
  set(batched)
  foreach(src IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE abs)
    cmake_path(GET abs EXTENSION LAST_ONLY ext)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${abs}" NORMALIZE in_tree)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${abs}" NORMALIZE in_build)
    set(alone FALSE)
    if(NOT ext MATCHES "^\\.(cpp|cc|cxx)$" OR NOT in_tree OR in_build)
      set(alone TRUE)
    else()
      foreach(prop SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
                   INCLUDE_DIRECTORIES)
        get_source_file_property(value "${abs}" ${prop})
        if(value)
          set(alone TRUE)
        endif()
      endforeach()
    endif()
    if(alone)
      list(APPEND kept "${src}")
    else()
      cmake_path(RELATIVE_PATH abs BASE_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE rel)
      list(APPEND batched "${rel}")
      # The file's own header stays among the target's sources, where the
      # meta-object compiler looks for the classes it must process.
      cmake_path(REPLACE_EXTENSION abs LAST_ONLY ".h" OUTPUT_VARIABLE header)
      if(EXISTS "${header}")
        list(APPEND kept "${header}")
      endif()
    endif()
  endforeach()
  # A batch holds files of one folder only: a folder's files share their
  # headers, and the headers of two folders may declare the same names.
  set(folders)
  foreach(rel IN LISTS batched)
    cmake_path(GET rel PARENT_PATH dir)
    string(MAKE_C_IDENTIFIER "dir_${dir}" key)
    if(NOT DEFINED files_${key})
      list(APPEND folders ${key})
      set(files_${key})
    endif()
    list(APPEND files_${key} "${rel}")
  endforeach()
  set(number 0)
  foreach(key IN LISTS folders)
    list(LENGTH files_${key} count)
    if(count LESS 2)
      list(APPEND kept "${CMAKE_SOURCE_DIR}/${files_${key}}")
      continue()
    endif()
    set(index 0)
    set(text "")
    set(filled 0)
    foreach(rel IN LISTS files_${key})
      string(APPEND text "#include \"${rel}\"\n")
      math(EXPR filled "${filled} + 1")
      math(EXPR index "${index} + 1")
      if(filled EQUAL size OR index EQUAL count)
        set(file "${CMAKE_CURRENT_BINARY_DIR}/${name}_batches/batch${number}.cpp")
        file(CONFIGURE OUTPUT "${file}" CONTENT "// Made by CMake: sources of ${name} compiled together.\n${text}" @ONLY)
        list(APPEND kept "${file}")
        set(text "")
        set(filled 0)
        math(EXPR number "${number} + 1")
      endif()
    endforeach()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Precompiled headers: the test programs share one, made once per build from
# GoogleTest and the parts of the standard library it and the tests use. It
# holds system headers only, so it never changes with the project's own. The
# owner target and the test programs compile with -fPIC, as GCC takes a
# precompiled header only under the options it was made with; -Winvalid-pch
# says so when a target's options drift from them. The libraries have none:
# reading a precompiled header of the standard library costs their small
# files more than parsing the few headers they include.
option(KELVRA_PCH "Use a precompiled header for the test programs" ON)

# Test programs and the fuzz targets' replay builds are compiled without
# optimisation: their own code is seldom hot (the libraries they test keep the
# build type's flags), and -O0 takes about 40 % less time to compile. The
# precompiled header of the tests is made with the same option, as GCC uses one
# only under the optimisation level it was made with.
set(KELVRA_TEST_OPTIMIZATION "-O0" CACHE STRING "Optimisation option of the test programs (empty: the build type's)")
function(kelvra_test_optimization target)
  if(KELVRA_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE ${KELVRA_TEST_OPTIMIZATION})
  endif()
endfunction()
set(KELVRA_TEST_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <mutex> <set> <sstream> <string> <string_view> <thread>
    <vector> <gtest/gtest.h> <gmock/gmock.h>)

# The sanitizer settings of the programs that run the embedded web engine
# (ENVIRONMENT_MODIFICATION of their tests). The engine's library deletes some
# of its own objects through a pointer of another size (reported by
# AddressSanitizer as new-delete-type-mismatch, allocated and freed inside
# the library), so that check is off for these programs alone; every other
# check stays on. Its leaks are suppressed by tools/lsan-webengine.supp.
set(KELVRA_WEB_ENGINE_SANITIZER_ENV
    "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tools/lsan-webengine.supp"
    "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0")

# kelvra_pch_owner(NAME [OPTIMIZED] LINKS targets... HEADERS headers...)
#
# OPTIMIZED: made with the build type's optimisation, for programs compiled
# so, instead of the test programs' (KELVRA_TEST_OPTIMIZATION).
function(kelvra_pch_owner name)
  if(TARGET ${name})
    return()
  endif()
  cmake_parse_arguments(KP "OPTIMIZED" "" "LINKS;HEADERS" ${ARGN})
  set(src "${CMAKE_BINARY_DIR}/pch/${name}.cpp")
  file(CONFIGURE OUTPUT "${src}" CONTENT "// Made by CMake: the owner of a precompiled header.\n" @ONLY)
  add_library(${name} OBJECT "${src}")
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  kelvra_warnings(${name})
  target_compile_options(${name} PRIVATE -fPIC)
  target_link_libraries(${name} PRIVATE ${KP_LINKS})
  if(NOT KP_OPTIMIZED)
    kelvra_test_optimization(${name})
  endif()
  target_precompile_headers(${name} PRIVATE ${KP_HEADERS})
endfunction()

# Gives TARGET the precompiled header that OWNER builds.
function(kelvra_use_pch target owner)
  if(NOT KELVRA_PCH)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
  target_compile_options(${target} PRIVATE -fPIC -Winvalid-pch)
endfunction()

# CTest runs each GoogleTest case as a process of its own, in a private
# folder of its own, so that `ctest -R` picks single cases. With this off,
# each component's test program is one CTest test that runs all its cases in
# one process: about 0.1 s of start-up (its libraries, Qt, its static
# initializers) is then paid once a program instead of once a case, some
# 5,000 times in all; CI builds so (the ci preset). Every case must pass
# either way.
option(KELVRA_TEST_EACH_CASE "Register each GoogleTest case as a CTest test of its own" ON)

function(kelvra_component name)
  cmake_parse_arguments(KC "" "" "SOURCES;DEPS;PRIVATE_DEPS;INCLUDE_DIRS;TESTS;TESTING;TEST_DEPS" ${ARGN})
  if(NOT KC_SOURCES)
    message(FATAL_ERROR "kelvra_component(${name}) needs SOURCES")
  endif()
  set(sources ${KC_SOURCES})
  if(KELVRA_UNITY)
    kelvra_batch_sources(sources ${name} ${KELVRA_UNITY_LIBRARY_BATCH_SIZE} ${KC_SOURCES})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${KC_INCLUDE_DIRS})
  target_link_libraries(${name} PUBLIC ${KC_DEPS} PRIVATE ${KC_PRIVATE_DEPS})
  kelvra_warnings(${name})

  if((KELVRA_BUILD_TESTS OR KELVRA_BUILD_BENCH) AND KC_TESTING)
    add_library(${name}_testing STATIC ${KC_TESTING})
    target_link_libraries(${name}_testing PUBLIC ${name})
    kelvra_warnings(${name}_testing)
  endif()

  if(KELVRA_BUILD_TESTS)
    kelvra_check_listed_tests(${name} "${KC_TESTS}")
    if(KC_TESTS)
      set(tests ${KC_TESTS})
      if(KELVRA_UNITY)
        kelvra_batch_sources(tests ${name}_tests ${KELVRA_UNITY_TEST_BATCH_SIZE} ${KC_TESTS})
      endif()
      add_executable(${name}_tests ${tests})
      # The platform's test seams (platform/CMakeLists.txt) are the tests' alone.
      target_link_libraries(${name}_tests PRIVATE ${name} ${KC_TEST_DEPS} GTest::gtest GTest::gmock kelvra_test_main
                            platform_testing)
      if(KC_TESTING)
        target_link_libraries(${name}_tests PRIVATE ${name}_testing)
      endif()
      kelvra_warnings(${name}_tests)
      kelvra_test_optimization(${name}_tests)
      if(KELVRA_PCH)
        kelvra_pch_owner(kelvra_test_pch LINKS GTest::gtest GTest::gmock HEADERS ${KELVRA_TEST_PCH_HEADERS})
        kelvra_use_pch(${name}_tests kelvra_test_pch)
      endif()
      if(KELVRA_TEST_EACH_CASE)
        gtest_discover_tests(${name}_tests
          WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
          DISCOVERY_TIMEOUT 60
          PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                     ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp")
      else()
        add_test(NAME ${name}_tests COMMAND ${name}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
        set_tests_properties(${name}_tests PROPERTIES
          ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
          ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp")
      endif()
    endif()
  endif()
endfunction()

# kelvra_fuzz_target(NAME SOURCES ... [DEPS ...])
#
# A libFuzzer target. In the fuzz preset (clang) it links libFuzzer; in every
# other build it links a driver that replays the inputs kept in
# fuzz/inputs/NAME/ (each once made the target fail), and CTest runs it.
# Sources are given relative to the calling folder; a component usually keeps
# its targets in the top-level fuzz/ folder and passes
# ${CMAKE_SOURCE_DIR}/fuzz/X.cpp.
function(kelvra_fuzz_target name)
  cmake_parse_arguments(KF "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${KF_SOURCES})
  target_link_libraries(${name} PRIVATE ${KF_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  kelvra_warnings(${name})
  if(KELVRA_BUILD_FUZZ)
    # Not position-independent: a target that links the application's
    # libraries has some 700,000 instrumented edges, and as a PIE their
    # tables' relocations alone (43 MB) were read and their pages written
    # at start, 15-42 MB of the resident limit gone before the first input.
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -no-pie)
  else()
    kelvra_test_optimization(${name})
    target_link_libraries(${name} PRIVATE fuzz_replay)
    if(KELVRA_BUILD_TESTS)
      add_test(NAME fuzz.${name} COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzz/inputs/${name})
      # The replay's allocation limit (fuzz/ReplayMain.cpp) under a sanitizer.
      set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT_MODIFICATION
        "ASAN_OPTIONS=string_append::max_allocation_size_mb=256:allocator_may_return_null=0;TSAN_OPTIONS=string_append::max_allocation_size_mb=256:allocator_may_return_null=0")
    endif()
  endif()
endfunction()
