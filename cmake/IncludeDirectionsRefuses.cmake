# SPDX-License-Identifier: GPL-3.0-or-later
# Runs IncludeDirections.cmake over cmake/wrong-includes, whose wrong includes it must name by
# file and line and whose right ones it must let pass.
cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND ${CMAKE_COMMAND} -DGRAFIKI_SOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/wrong-includes
            -P ${CMAKE_CURRENT_LIST_DIR}/IncludeDirections.cmake
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "The check passed a tree with wrong includes:\n${output}")
endif()

set(expected
    "db/files/Unknown.cpp: a folder the table does not know"
    "db/postgres/BorrowedRules.cpp:2: #include \"db/sqlite/GraphLibrary.h\": db/postgres/ may not include db/sqlite/"
    "db/sqlite/Window.cpp:2: #include \"app/Unit_Glavn.h\": db/sqlite/ may not include app/"
    "export/StoreWriter.cpp:3: #include \"db/GraphStore.h\": export/ may not include db/"
    "generators/Local.cpp:1: #include \"Local.h\": names no folder of the program"
    "model/WindowModel.h:6: #include \"chart/GrafikChart.h\": model/ may not include chart/"
    "6 include(s) against the core's directions")
foreach(line IN LISTS expected)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "Not reported: ${line}")
    endif()
endforeach()

set(allowed
    "db/LibraryRules.h" "db/postgres/PostgresStore.h" "db/sqlite/GraphDatabase.h" "export/StoreWriter.h"
    "generators/Formulas.h" "model/StoredGraph.h" "base/GrafikiError.h")
foreach(target IN LISTS allowed)
    string(FIND "${output}" "\"${target}\"" at)
    if(NOT at EQUAL -1)
        message(SEND_ERROR "Reported although allowed: ${target}")
    endif()
endforeach()
message(STATUS "Output of the check:\n${output}")
