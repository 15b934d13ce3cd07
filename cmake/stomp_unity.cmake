# Batched compiles: stomp_unity_build(target size) compiles the target's .cpp files `size` at a time,
# each batch one generated file in build/<preset>/unity/ that includes its members. The common headers
# (the JSON reader, spdlog, glm, gtest) are then parsed and their templates compiled once per batch
# instead of once per file: a cold build costs about half. The members are named by paths relative to
# the batch file, so a checkout in another folder makes the same batch files and the compiler cache
# serves it (CMake's own UNITY_BUILD names them by absolute path). A file whose names clash with
# another's in one batch is a fault to mend (distinct names in its anonymous namespace), not to skip;
# a file that needs its own compile options says so with SKIP_UNITY_BUILD_INCLUSION.
# STOMP_UNITY=OFF compiles file by file (an edit then rebuilds one file, not its batch).
option(STOMP_UNITY "Compile the libraries and tests in batches of files" ON)

function(stomp_unity_build target size)
  if(NOT STOMP_UNITY)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_members)
  set(_kept)
  foreach(_src IN LISTS _sources)
    get_filename_component(_abs "${_src}" ABSOLUTE BASE_DIR "${_dir}")
    get_source_file_property(_skip "${_abs}" DIRECTORY "${CMAKE_SOURCE_DIR}" SKIP_UNITY_BUILD_INCLUSION)
    string(FIND "${_abs}" "${CMAKE_BINARY_DIR}/" _generated)
    if(_abs MATCHES "\\.cpp$" AND NOT _skip AND NOT _generated EQUAL 0)
      list(APPEND _members "${_abs}")
    else()
      list(APPEND _kept "${_src}")
    endif()
  endforeach()
  list(SORT _members)
  list(LENGTH _members _count)
  if(_count LESS 2)
    return()
  endif()
  set(_out "${CMAKE_BINARY_DIR}/unity")
  set(_batches)
  set(_text "")
  set(_in 0)
  set(_index 0)
  foreach(_abs IN LISTS _members)
    file(RELATIVE_PATH _rel "${_out}" "${_abs}")
    string(APPEND _text "#include \"${_rel}\"\n")
    math(EXPR _in "${_in} + 1")
    if(_in EQUAL size)
      file(CONFIGURE OUTPUT "${_out}/${target}_${_index}.cpp" CONTENT "${_text}")
      list(APPEND _batches "${_out}/${target}_${_index}.cpp")
      math(EXPR _index "${_index} + 1")
      set(_text "")
      set(_in 0)
    endif()
  endforeach()
  if(_in GREATER 0)
    file(CONFIGURE OUTPUT "${_out}/${target}_${_index}.cpp" CONTENT "${_text}")
    list(APPEND _batches "${_out}/${target}_${_index}.cpp")
  endif()
  # The members stay in the target's list (editors and `ninja -t` see them) but are not compiled alone.
  set_source_files_properties(${_members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes an included .cpp for a header and warns of a test fixture in an anonymous namespace
    # as if more than one file could see it; each member is still included once.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${_kept} ${_members} ${_batches})
endfunction()
