# cmake -DCHECK=<cmake/check_layers.cmake> -DWORK=<a folder of its own> -P check_layers_test.cmake
# The layers' check over a small tree of its own, one include line in one feature's source at a
# time: a header of the project named beside the file, relatively or in angle brackets is
# refused with the file and the line; the same header named in quotes from src/ or the
# generated folder, and a system header in angle brackets, pass.
cmake_policy(VERSION 3.25)

set(tree ${WORK}/tree)
file(REMOVE_RECURSE ${tree})
file(WRITE ${tree}/allowed.cmake
     "set(BROVIK_LAYERS base app)\n"
     "set(BROVIK_MAY_INCLUDE_base base)\nset(BROVIK_HEADERS_MAY_INCLUDE_base base)\n"
     "set(BROVIK_MAY_INCLUDE_app app base)\nset(BROVIK_HEADERS_MAY_INCLUDE_app app base)\n")
file(WRITE ${tree}/src/app/floors.cmake "set(BROVIK_APP_FEATURE_CALLS)\n")
foreach(header src/app/core/app_state.hpp src/app/window/session.hpp src/app/sign_in/texts.hpp src/base/secret.hpp
               generated/base/service_origin.hpp)
  file(WRITE ${tree}/${header} "#pragma once\n")
endforeach()

# Each case: the line, then whether the check refuses it.
set(cases
    "#include \"app/core/app_state.hpp\"|passes"
    "#include \"app/sign_in/texts.hpp\"|passes"
    "#include \"base/secret.hpp\"|passes"
    "#include \"base/service_origin.hpp\"|passes"
    "#include <imgui.h>|passes"
    "#include <sqlite3.h>|passes"
    "#include <gtest/gtest.h>|passes"
    "#include <string>|passes"
    "#include \"texts.hpp\"|refused"
    "#include \"../core/app_state.hpp\"|refused"
    "#include \"../window/session.hpp\"|refused"
    "#include \"../../base/secret.hpp\"|refused"
    "#include \"app/./core/app_state.hpp\"|refused"
    "#  include \"../core/app_state.hpp\"|refused"
    "#include <app/core/app_state.hpp>|refused"
    "#include <app/window/session.hpp>|refused"
    "#include <base/service_origin.hpp>|refused"
    "#include \"app/window/session.hpp\"|refused"
    "#include <unistd.h>|refused")

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 line)
  list(GET case 1 expected)
  file(WRITE ${tree}/src/app/sign_in/sign_in.cpp "// One include under test.\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DALLOWED=${tree}/allowed.cmake
                          -DGENERATED_DIR=${tree}/generated -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE said)
  # CMake folds a long message over several lines.
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  string(REGEX REPLACE "[ ]+" " " named "src/app/sign_in/sign_in.cpp: ${line} (")
  string(FIND "${said}" "${named}" at)
  if(expected STREQUAL "passes" AND NOT code EQUAL 0)
    list(APPEND failures "${line}: refused, expected to pass:\n${said}")
  elseif(expected STREQUAL "refused" AND (code EQUAL 0 OR at EQUAL -1))
    list(APPEND failures "${line}: expected refused with \"${named}\", the check said:\n${said}")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH cases count)
message(STATUS "${count} includes judged as expected")
