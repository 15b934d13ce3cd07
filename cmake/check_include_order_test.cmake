# The include-order check judges what the compiler would open, whatever the spelling: each case puts one
# include line into core/a.cpp of a small source tree (core sits below hud; hud/x.h and platform/p.h
# exist) and runs the check on it. Run as a test:
#   cmake -DCHECK=<check_include_order.cmake> -DWORK_DIR=<scratch folder> -P check_include_order_test.cmake
if(NOT CHECK OR NOT WORK_DIR)
  message(FATAL_ERROR "CHECK and WORK_DIR must be set")
endif()

# "<include line>|<fails>" per case.
set(cases
  "#include \"hud/x.h\"|1"
  "#include <hud/x.h>|1"
  "#include \"../hud/x.h\"|1"
  "#include \"platform/../hud/x.h\"|1"
  "  #  include <hud/../hud/x.h>|1"
  "#include \"platform/p.h\"|0"
  "#include \"../platform/p.h\"|0"
  "#include \"b.h\"|0"
  "#include <vector>|0"
  "#include <glm/glm.hpp>|0"
  "#include \"hud/../core/b.h\"|0")

set(failures "")
set(index 0)
foreach(entry IN LISTS cases)
  string(FIND "${entry}" "|" bar REVERSE)
  string(SUBSTRING "${entry}" 0 ${bar} line)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${entry}" ${after} -1 shouldFail)
  set(tree "${WORK_DIR}/case${index}")
  math(EXPR index "${index} + 1")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/hud/x.h" "#pragma once\n")
  file(WRITE "${tree}/platform/p.h" "#pragma once\n")
  file(WRITE "${tree}/core/b.h" "#pragma once\n")
  file(WRITE "${tree}/core/a.cpp" "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    set(failed 0)
  else()
    set(failed 1)
  endif()
  if(NOT failed EQUAL shouldFail)
    if(shouldFail)
      string(APPEND failures "  '${line}': passed, but it includes hud from core\n")
    else()
      string(APPEND failures "  '${line}': failed, but the include is allowed\n${err}\n")
    endif()
  elseif(failed AND NOT err MATCHES "core/a.cpp: core includes")
    string(APPEND failures "  '${line}': failed without naming core/a.cpp and its include\n${err}\n")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()

if(failures)
  message(FATAL_ERROR "The include-order check judged wrongly:\n${failures}")
endif()
message(STATUS "Include-order check: ${index} cases judged as expected")
