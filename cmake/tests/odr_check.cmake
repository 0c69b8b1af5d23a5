# Runs the one-definition check on the tiny project of odr_check/: the check target must link when
# both libraries define the struct alike, and must fail, naming the struct, when one of them defines it
# with another layout.
# Usage: cmake -DQOR_CMAKE_DIR=<cmake folder> -DWORK_DIR=<scratch folder> -P odr_check.cmake
file(REMOVE_RECURSE "${WORK_DIR}")

function(build_demo name planted result output)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${QOR_CMAKE_DIR}/tests/odr_check -B ${WORK_DIR}/${name} -G Ninja
            -DQOR_CMAKE_DIR=${QOR_CMAKE_DIR} -DPLANTED=${planted}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(code EQUAL 0)
    execute_process(
      COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/${name} --target qor_odr_check
      RESULT_VARIABLE code OUTPUT_VARIABLE build_out ERROR_VARIABLE build_err)
    string(APPEND out "${err}${build_out}")
    set(err "${build_err}")
  endif()
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

build_demo(alike OFF code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "Two identical definitions of one struct were refused:\n${out}")
endif()

build_demo(planted ON code out)
if(code EQUAL 0)
  message(FATAL_ERROR "Two definitions of one struct with different layouts were accepted:\n${out}")
endif()
string(FIND "${out}" "struct TValeurSelection" named)
string(FIND "${out}" "violates the C++ One Definition Rule" rule)
if(named EQUAL -1 OR rule EQUAL -1)
  message(FATAL_ERROR "The link failed, but not on the planted struct:\n${out}")
endif()
message(STATUS "One-definition check: linked the alike definitions, refused the planted one")
