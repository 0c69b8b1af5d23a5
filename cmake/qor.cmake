# Helpers shared by every folder's CMakeLists.txt.

# qor_test(NAME SOURCES... LIBS ...): one GoogleTest binary, run by ctest as one test.
# Tests that need the database get QOR_TEST_* variables from scripts/test's environment.
function(qor_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QOR_SOURCE_DIR=${PROJECT_SOURCE_DIR};QOR_BINARY_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 600)
endfunction()

# qor_library(TARGET [LIBS ...] [TEST_LIBS ...]): the folder's library from every *.cpp at its root,
# plus one test binary per tests/test_*.cpp (named after the file). Adding a source file needs no edit here.
function(qor_library target)
  cmake_parse_arguments(L "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  target_link_libraries(${target} PUBLIC ${L_LIBS})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp)
  file(GLOB test_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support_*.cpp)
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name ${test_source} NAME_WE)
    string(REPLACE "/" "_" prefix ${target})
    qor_test(${prefix}_${test_name} SOURCES ${test_source} ${test_support} LIBS ${target} ${L_TEST_LIBS})
  endforeach()
endfunction()
