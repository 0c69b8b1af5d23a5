# Helpers shared by every folder's CMakeLists.txt.

# ---- Shared precompiled headers ----
# Most of a unit's compile time went into reading the Qt and GoogleTest headers again. Four kinds of
# units share one precompiled header each, built once per build by a carrier target: the root
# libraries (Qt Core), the window libraries (Qt Widgets), and the tests of each (the same plus
# GoogleTest). A reused header is only valid under the same flags: each carrier links what its users
# link, and the tests' carriers take the tests' options (-Og); Qt asks position-independent code of
# every target, so a folder's test support (a library) shares its tests' header. A root library never
# gets the Widgets header: its units must not see what it may not link. A header that does not fit
# its user is a build error, not a silent slow path (CMake adds -Winvalid-pch, warnings are errors).
option(QOR_PCH "Share precompiled headers of Qt and GoogleTest between targets" ON)
if(NOT PROJECT_NAME STREQUAL "QOR")
  # The build checks' tiny projects include this file without Qt or GoogleTest.
  set(QOR_PCH OFF)
endif()
set(QOR_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/pch" CACHE INTERNAL "")
# Test code is optimised for its debugger and its compile time (-Og: a third less time than -O2 on
# a test unit); the libraries it tests, which ship, keep the build type's optimisation.
set(QOR_TEST_COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-Og> CACHE INTERNAL "")
if(QOR_PCH)
  add_library(qor_pch_core OBJECT "${QOR_PCH_DIR}/carrier.cpp")
  target_link_libraries(qor_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(qor_pch_core PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${QOR_PCH_DIR}/core.h>")
  add_library(qor_pch_ui OBJECT "${QOR_PCH_DIR}/carrier.cpp")
  target_link_libraries(qor_pch_ui PRIVATE Qt6::Widgets)
  target_precompile_headers(qor_pch_ui PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${QOR_PCH_DIR}/ui.h>")
  add_executable(qor_pch_core_testing "${QOR_PCH_DIR}/carrier_main.cpp")
  target_link_libraries(qor_pch_core_testing PRIVATE Qt6::Core GTest::gtest GTest::gmock)
  target_precompile_headers(qor_pch_core_testing PRIVATE
                            "$<$<COMPILE_LANGUAGE:CXX>:${QOR_PCH_DIR}/core.h;${QOR_PCH_DIR}/testing.h>")
  add_executable(qor_pch_ui_testing "${QOR_PCH_DIR}/carrier_main.cpp")
  target_link_libraries(qor_pch_ui_testing PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
  target_precompile_headers(qor_pch_ui_testing PRIVATE
                            "$<$<COMPILE_LANGUAGE:CXX>:${QOR_PCH_DIR}/ui.h;${QOR_PCH_DIR}/testing.h>")
  target_compile_options(qor_pch_core_testing PRIVATE ${QOR_TEST_COMPILE_OPTIONS})
  target_compile_options(qor_pch_ui_testing PRIVATE ${QOR_TEST_COMPILE_OPTIONS})
  set_target_properties(qor_pch_core qor_pch_ui qor_pch_core_testing qor_pch_ui_testing PROPERTIES AUTOMOC OFF)
endif()

# qor_use_pch(TARGET KIND): TARGET's units start from the shared header of KIND (core, ui,
# core_testing or ui_testing).
function(qor_use_pch target kind)
  if(QOR_PCH)
    target_precompile_headers(${target} REUSE_FROM qor_pch_${kind})
  endif()
endfunction()

# qor_test(NAME SOURCES... LIBS ... [PCH KIND]): one GoogleTest binary, run by ctest as one test.
# Tests that need the database get QOR_TEST_* variables from scripts/test's environment. KIND is the
# shared precompiled header: ui_testing for the tests of window libraries, core_testing otherwise.
function(qor_test name)
  cmake_parse_arguments(T "" "PCH" "SOURCES;LIBS" ${ARGN})
  if(NOT T_PCH)
    set(T_PCH core_testing)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${QOR_TEST_COMPILE_OPTIONS})
  qor_use_pch(${name} ${T_PCH})
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QOR_SOURCE_DIR=${PROJECT_SOURCE_DIR};QOR_BINARY_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 600)
endfunction()
# A test that runs for a minute and more gives its seconds on an idle machine as its COST: ctest -j
# starts the costliest first, so that no long test is left running alone at the end of the run (a
# fresh build keeps no record of the tests' past times).

# qor_library(TARGET [LIBS ...] [TEST_LIBS ...]): the folder's library from every *.cpp at its root,
# plus one test binary per tests/test_*.cpp (named after the file). Adding a source file needs no edit here.
function(qor_library target)
  cmake_parse_arguments(L "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  target_link_libraries(${target} PUBLIC ${L_LIBS})
  if(target MATCHES "_ui$")
    set(kind ui)
  else()
    set(kind core)
  endif()
  qor_use_pch(${target} ${kind})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp)
  file(GLOB test_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support_*.cpp)
  # The folder's test support is compiled once and its objects linked into each of its test binaries.
  # An object library, not an archive: support files register test environments through static
  # objects that nothing references, which an archive's link would drop.
  set(support_libs)
  if(tests AND test_support)
    add_library(${target}_support_testing OBJECT ${test_support})
    target_link_libraries(${target}_support_testing PUBLIC ${target} ${L_TEST_LIBS} GTest::gtest GTest::gmock)
    target_compile_options(${target}_support_testing PRIVATE ${QOR_TEST_COMPILE_OPTIONS})
    qor_use_pch(${target}_support_testing ${kind}_testing)
    set(support_libs ${target}_support_testing)
  endif()
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name ${test_source} NAME_WE)
    string(REPLACE "/" "_" prefix ${target})
    qor_test(${prefix}_${test_name} SOURCES ${test_source} LIBS ${support_libs} ${target} ${L_TEST_LIBS}
             PCH ${kind}_testing)
  endforeach()
endfunction()

# ---- Root libraries never reach Qt Widgets ----
# A folder's root library (data modules, report definitions) is tested headless and must never pull
# Qt Widgets in, directly or through another library: Qt PrintSupport brings Widgets along, so it is
# refused as well. Windows and printing belong to the `*_ui` libraries. The check runs once every
# folder has been added (a deferred call at the end of the top directory) and stops the configure
# with the offending chain. Test support libraries (`*_testing`) and executables are not root
# libraries.
set(QOR_FORBIDDEN_IN_ROOT Qt6::Widgets Qt6::PrintSupport CACHE INTERNAL "")

# Every target defined under `dir`, its subdirectories included.
function(qor_all_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    qor_all_targets("${sub}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# True for a library of ours that is neither a window library nor test support.
function(qor_is_root_library target out)
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  set(root FALSE)
  if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$" AND NOT imported
     AND NOT target MATCHES "_ui$" AND NOT target MATCHES "_testing$")
    set(root TRUE)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# The targets `target` links (privately or publicly), as target names; generator expressions other
# than $<LINK_ONLY:...> cannot be evaluated at configure time and are skipped.
function(qor_linked_targets target out)
  set(entries)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${target} ${property})
    if(value)
      list(APPEND entries ${value})
    endif()
  endforeach()
  set(linked)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
      set(entry "${CMAKE_MATCH_1}")
    endif()
    if(entry MATCHES "^\\$<" OR entry MATCHES "^::@")
      continue()
    endif()
    if(TARGET "${entry}")
      get_target_property(aliased "${entry}" ALIASED_TARGET)
      if(aliased)
        set(entry "${aliased}")
      endif()
      list(APPEND linked "${entry}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES linked)
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

# The chain "a -> b -> Qt6::Widgets" from `start` to the first forbidden target it reaches, or empty.
function(qor_forbidden_chain start out)
  set(queue ${start})
  set(seen ${start})
  string(MAKE_C_IDENTIFIER "${start}" key)
  set(chain_${key} ${start})
  while(queue)
    list(POP_FRONT queue current)
    string(MAKE_C_IDENTIFIER "${current}" key)
    if(NOT current STREQUAL start AND current IN_LIST QOR_FORBIDDEN_IN_ROOT)
      string(REPLACE ";" " -> " text "${chain_${key}}")
      set(${out} "${text}" PARENT_SCOPE)
      return()
    endif()
    qor_linked_targets(${current} next)
    foreach(n IN LISTS next)
      if(NOT n IN_LIST seen)
        list(APPEND seen ${n})
        list(APPEND queue ${n})
        string(MAKE_C_IDENTIFIER "${n}" next_key)
        set(chain_${next_key} ${chain_${key}} ${n})
      endif()
    endforeach()
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Fails the configure when a root library reaches Widgets or PrintSupport, naming every offender.
function(qor_check_root_libraries)
  qor_all_targets("${CMAKE_SOURCE_DIR}" targets)
  set(faults)
  foreach(target IN LISTS targets)
    qor_is_root_library(${target} root)
    if(root)
      qor_forbidden_chain(${target} chain)
      if(chain)
        list(APPEND faults "  ${chain}")
      endif()
    endif()
  endforeach()
  if(faults)
    string(REPLACE ";" "\n" text "${faults}")
    message(FATAL_ERROR "Root libraries must not reach Qt Widgets (windows and printing belong to a "
                        "*_ui library):\n${text}")
  endif()
endfunction()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL qor_check_root_libraries)

# ---- Moc only where there is something to moc ----
# CMAKE_AUTOMOC gives every target a moc step and a unit gathering its output. For a target with
# nothing to moc (most tests and data libraries) that unit is empty, yet it still loads the target's
# precompiled header: some 800 empty units took a ninth of the build. A target keeps AUTOMOC when one
# of its sources, or the header beside a source (the only headers AUTOMOC looks at besides the
# listed ones), names one of its moc macros or includes a moc output; a source that does not exist
# yet (generated) or is given by an expression keeps it too.
function(qor_automoc_where_needed)
  qor_all_targets("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(macros ${target} AUTOMOC_MACRO_NAMES)
    if(NOT macros)
      set(macros Q_OBJECT Q_GADGET Q_NAMESPACE Q_NAMESPACE_EXPORT)
    endif()
    string(JOIN "|" pattern ${macros})
    set(pattern "(${pattern}|#include[ \t]*[\"<][^\">]*(\\.moc|moc_[^\">]*\\.cpp)[\">])")
    set(needed FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<TARGET_OBJECTS:")
        continue()
      endif()
      if(source MATCHES "^\\$<")
        set(needed TRUE)
        break()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" OUTPUT_VARIABLE file)
      if(NOT EXISTS "${file}")
        set(needed TRUE)
        break()
      endif()
      set(candidates "${file}")
      if(file MATCHES "^(.*)\\.(cpp|cc|cxx|c\\+\\+)$")
        foreach(ext .h .hpp .hh .hxx .h++ _p.h)
          if(EXISTS "${CMAKE_MATCH_1}${ext}")
            list(APPEND candidates "${CMAKE_MATCH_1}${ext}")
          endif()
        endforeach()
      endif()
      foreach(candidate IN LISTS candidates)
        file(STRINGS "${candidate}" hit REGEX "${pattern}" LIMIT_COUNT 1)
        if(hit)
          set(needed TRUE)
          break()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL qor_automoc_where_needed)

# ---- One definition per name ----
# Two classes, structs or enums of one name in one namespace, defined differently in two translation
# units, link without a word: the linker keeps one definition and the other's users read the wrong
# layout. With QOR_ODR_CHECK on (scripts/check-odr, in its own build folder), every unit is compiled
# for link-time optimisation and `qor_odr_check` links every static library of ours whole into one
# relocatable object; at that link GCC compares the definitions of every type of one name and fails
# on two that differ (-Werror=odr), and the linker on two definitions of one symbol. The link is
# incremental (-r, -flinker-output=rel): the comparison is made as the units' intermediate code is
# merged, and the merged code is written out as it is, not compiled again (a shared library made the
# link compile the whole project a second time). Only the libraries are built there, not the tests.
# Unresolved symbols are allowed in a relocatable object, so nothing outside ours needs linking.
option(QOR_ODR_CHECK "Build for the link-time one-definition check (target qor_odr_check)" OFF)
set(QOR_ODR_COMPILE_FLAGS -flto=auto -fno-fat-lto-objects CACHE INTERNAL "")
set(QOR_ODR_LINK_FLAGS -r -nostdlib -flto=auto -fuse-linker-plugin -flinker-output=rel -Wodr -Werror=odr CACHE INTERNAL "")
if(QOR_ODR_CHECK)
  add_compile_options(${QOR_ODR_COMPILE_FLAGS})
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # Archives of link-time objects need the plugin's symbol index.
  find_program(QOR_GCC_AR gcc-ar REQUIRED)
  find_program(QOR_GCC_RANLIB gcc-ranlib REQUIRED)
  set(CMAKE_AR "${QOR_GCC_AR}")
  set(CMAKE_CXX_COMPILER_AR "${QOR_GCC_AR}")
  set(CMAKE_RANLIB "${QOR_GCC_RANLIB}")
  set(CMAKE_CXX_COMPILER_RANLIB "${QOR_GCC_RANLIB}")
endif()

# The target `name` that links every static library defined under the source folder whole.
function(qor_odr_check_target name)
  qor_all_targets("${CMAKE_SOURCE_DIR}" targets)
  set(archives)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
      list(APPEND archives ${target})
    endif()
  endforeach()
  set(whole)
  foreach(archive IN LISTS archives)
    list(APPEND whole "$<TARGET_FILE:${archive}>")
  endforeach()
  set(output "${CMAKE_BINARY_DIR}/${name}.o")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_CXX_COMPILER} ${QOR_ODR_LINK_FLAGS} -o "${output}" "-Wl,--whole-archive" ${whole}
            "-Wl,--no-whole-archive"
    DEPENDS ${archives} ${whole}
    COMMENT "Linking every library whole for the one-definition check"
    VERBATIM COMMAND_EXPAND_LISTS)
  add_custom_target(${name} DEPENDS "${output}")
endfunction()
if(QOR_ODR_CHECK)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL qor_odr_check_target qor_odr_check)
endif()

# Both checks are tested on tiny projects, one of them with a bad root library, the other with one
# struct name of two layouts in two libraries.
if(PROJECT_NAME STREQUAL "QOR")
  add_test(NAME qor_widgets_check
           COMMAND ${CMAKE_COMMAND} -DQOR_CMAKE_DIR=${CMAKE_CURRENT_LIST_DIR}
                   -DWORK_DIR=${PROJECT_BINARY_DIR}/widgets_check -P ${CMAKE_CURRENT_LIST_DIR}/tests/widgets_check.cmake)
  add_test(NAME qor_odr_check
           COMMAND ${CMAKE_COMMAND} -DQOR_CMAKE_DIR=${CMAKE_CURRENT_LIST_DIR}
                   -DWORK_DIR=${PROJECT_BINARY_DIR}/odr_check -P ${CMAKE_CURRENT_LIST_DIR}/tests/odr_check.cmake)
  add_test(NAME qor_file_writers_check COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/tests/file_writers_check.py ${PROJECT_SOURCE_DIR})
endif()
