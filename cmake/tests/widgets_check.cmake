# Runs the root-library check on the tiny project of widgets_check/: the configure must pass when only
# a window library links Widgets, and must fail, naming the chain, when a root library reaches it.
# Usage: cmake -DQOR_CMAKE_DIR=<cmake folder> -DWORK_DIR=<scratch folder> -P widgets_check.cmake
file(REMOVE_RECURSE "${WORK_DIR}")

function(configure_demo name bad result output)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${QOR_CMAKE_DIR}/tests/widgets_check -B ${WORK_DIR}/${name}
            -DQOR_CMAKE_DIR=${QOR_CMAKE_DIR} -DBAD=${bad}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

configure_demo(good OFF code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "A project whose only Widgets user is a *_ui library was refused:\n${out}")
endif()

configure_demo(bad ON code out)
if(code EQUAL 0)
  message(FATAL_ERROR "A root library that reaches Qt6::Widgets was accepted:\n${out}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
foreach(expected "demo_engine -> Qt6::PrintSupport" "demo_data -> demo_engine -> Qt6::PrintSupport")
  string(FIND "${flat}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The refusal does not name the chain \"${expected}\":\n${out}")
  endif()
endforeach()
string(FIND "${flat}" "demo_data_ui" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "The window library was reported as a root library:\n${out}")
endif()
message(STATUS "Root-library check: accepted the good project, refused the bad one")
