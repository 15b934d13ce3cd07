# Fails when a source file includes against the order of the game's folders, or when the engine layer
# includes game code. Run as a test: cmake -DSOURCE_DIR=<src> -P check_include_order.cmake
#
# A folder may include itself, the engine layer and the folders before it in this list. docs/ARCHITECTURE.md
# explains the order; keep the two in step.
#
# Both include forms are read, and each names the file the compiler would open: a quoted name is looked
# up beside the including file first, then below the source folder; an angle name below the source
# folder. The path is normalised before its folder is taken, so "../hud/x.h" or "platform/../hud/x.h"
# counts as hud/x.h. Names that lead out of the source folder or into no folder of ours (library headers)
# are not judged.
set(GAME_FOLDER_ORDER core services sound screens hud city monster abilities enemies loot look app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# The folder rank of a path below SOURCE_DIR: -1 the engine layer, 0.. the game order, "" not ours.
function(folder_rank relative out)
  string(REGEX MATCH "^[^/]+" folder "${relative}")
  if(folder STREQUAL "platform")
    set(${out} -1 PARENT_SCOPE)
    return()
  endif()
  list(FIND GAME_FOLDER_ORDER "${folder}" rank)
  if(rank EQUAL -1)
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} ${rank} PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(violations "")
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  folder_rank("${source}" rank)
  if(rank STREQUAL "")
    string(APPEND violations "  ${source}: folder '${folder}' has no place in the order\n")
    continue()
  endif()
  get_filename_component(sourceDir "${SOURCE_DIR}/${source}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]+[\">]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*" "\\1;\\2" parts "${line}")
    list(GET parts 0 form)
    list(GET parts 1 name)
    set(resolved "")
    if(form STREQUAL "\"")
      cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${sourceDir}" NORMALIZE OUTPUT_VARIABLE besides)
      if(EXISTS "${besides}")
        set(resolved "${besides}")
      endif()
    endif()
    if(resolved STREQUAL "")
      cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY "${SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE resolved)
    endif()
    cmake_path(IS_PREFIX SOURCE_DIR "${resolved}" NORMALIZE inside)
    if(NOT inside)
      continue() # outside the source folder: a library header or a test's own file
    endif()
    file(RELATIVE_PATH target "${SOURCE_DIR}" "${resolved}")
    if(NOT target MATCHES "/")
      continue() # a file at the top of the source folder belongs to no folder
    endif()
    string(REGEX MATCH "^[^/]+" targetFolder "${target}")
    folder_rank("${target}" targetRank)
    if(targetRank STREQUAL "" OR targetFolder STREQUAL folder OR targetFolder STREQUAL "platform")
      continue() # not one of ours (a library header), the folder itself, or the engine layer
    endif()
    if(rank EQUAL -1)
      string(APPEND violations "  ${source}: the engine layer includes game code (${name}, that is ${target})\n")
    elseif(targetRank GREATER rank)
      string(APPEND violations "  ${source}: ${folder} includes ${name} (${target}), which sits above it\n")
    endif()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the folder order:\n${violations}")
endif()
message(STATUS "Include order: ${CMAKE_CURRENT_LIST_FILE} found no violation")
