# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the core's sources include only what their part may use:
#   cmake -DGRAFIKI_SOURCE_DIR=<tree> -P IncludeDirections.cmake
# Every #include "..." under the core's folders is read; one a part may not use fails the check,
# named by file and line. Includes in <...> are other people's and not ours to check.
cmake_minimum_required(VERSION 3.25)

if(NOT GRAFIKI_SOURCE_DIR)
    message(FATAL_ERROR "GRAFIKI_SOURCE_DIR is not set")
endif()

# The part a path belongs to: its folder, with each folder under db/ apart from db/.
function(grafiki_part path out)
    if(path MATCHES "^db/([^/]+)/")
        set(${out} "db/${CMAKE_MATCH_1}" PARENT_SCOPE)
    elseif(path MATCHES "^([^/]+)/")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# What each part of the core may include. The window (app/, chart/) is never among them.
set(allowed_base base)
set(allowed_model base model)
set(allowed_generators base model generators)
set(allowed_db base model db)
set(allowed_db/sqlite base model db db/sqlite)
set(allowed_db/postgres base model db db/postgres)
set(allowed_export base model generators export)
set(allowed_analysis base model generators analysis)
set(core_parts base model generators db db/sqlite db/postgres export analysis)

file(GLOB_RECURSE sources RELATIVE ${GRAFIKI_SOURCE_DIR}
    ${GRAFIKI_SOURCE_DIR}/base/*.h ${GRAFIKI_SOURCE_DIR}/base/*.cpp
    ${GRAFIKI_SOURCE_DIR}/model/*.h ${GRAFIKI_SOURCE_DIR}/model/*.cpp
    ${GRAFIKI_SOURCE_DIR}/generators/*.h ${GRAFIKI_SOURCE_DIR}/generators/*.cpp
    ${GRAFIKI_SOURCE_DIR}/db/*.h ${GRAFIKI_SOURCE_DIR}/db/*.cpp
    ${GRAFIKI_SOURCE_DIR}/export/*.h ${GRAFIKI_SOURCE_DIR}/export/*.cpp
    ${GRAFIKI_SOURCE_DIR}/analysis/*.h ${GRAFIKI_SOURCE_DIR}/analysis/*.cpp)
list(SORT sources)
if(NOT sources)
    message(FATAL_ERROR "No sources of the core under ${GRAFIKI_SOURCE_DIR}")
endif()

set(wrong 0)
set(checked 0)
foreach(source IN LISTS sources)
    grafiki_part(${source} from)
    if(NOT from IN_LIST core_parts)
        message(NOTICE "${source}: a folder the table does not know")
        math(EXPR wrong "${wrong} + 1")
        continue()
    endif()
    file(READ ${GRAFIKI_SOURCE_DIR}/${source} text)
    # One list element a line: what a list would take apart or join is put out of its way first.
    string(REPLACE "\\" "/" text "${text}")
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "[" "(" text "${text}")
    string(REPLACE "]" ")" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(number 0)
    foreach(line IN LISTS text)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set(target ${CMAKE_MATCH_1})
        math(EXPR checked "${checked} + 1")
        grafiki_part(${target} to)
        if(to STREQUAL "")
            set(reason "names no folder of the program")
        elseif(NOT to IN_LIST allowed_${from})
            set(reason "${from}/ may not include ${to}/")
        else()
            continue()
        endif()
        message(NOTICE "${source}:${number}: #include \"${target}\": ${reason}")
        math(EXPR wrong "${wrong} + 1")
    endforeach()
endforeach()

if(wrong GREATER 0)
    message(FATAL_ERROR "${wrong} include(s) against the core's directions")
endif()
message(STATUS "${checked} includes of the core follow its directions")
