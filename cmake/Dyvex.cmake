# The one place where libraries, programs and test executables are declared.
#
#   dyvex_add_library(<name> [SHARED|STATIC|OBJECT] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#       target dyvex_<name>; its folder's parent (the repository root) is on the
#       include path, so headers are included as "platform/base/String.h".
#   dyvex_add_program(<target> SOURCES ... [DEPS ...])
#   dyvex_add_tests(<label> [TARGET <name>] SOURCES ... [DEPS ...]
#                   [LAUNCHER <program> <args>...] [PROPERTIES <name> <value>...])
#       executable <label>_tests (or <name>, when two libraries share a label),
#       discovered by CTest, every test labelled <label> and run through
#       cmake/test-env.sh in a fresh home of its own. LAUNCHER comes between the
#       home's launcher and the executable (a virtual display, say); PROPERTIES are
#       further CTest properties of every test.

set(DYVEX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(DYVEX_TEST_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/test-env.sh")

function(_dyvex_common target)
  target_compile_options(${target} PRIVATE ${DYVEX_WARNINGS})
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(DYVEX_SANITIZE)
    # GCC 12 reports false "may be used uninitialized" warnings inside std::regex once
    # the sanitizers instrument optimised code; the release build keeps the warning.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                           -Wno-maybe-uninitialized)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

function(dyvex_add_library name)
  cmake_parse_arguments(A "SHARED;STATIC;OBJECT" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  elseif(A_OBJECT)
    set(kind OBJECT)
  endif()
  add_library(dyvex_${name} ${kind} ${A_SOURCES})
  target_include_directories(dyvex_${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(dyvex_${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  _dyvex_common(dyvex_${name})
endfunction()

function(dyvex_add_program target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  _dyvex_common(${target})
endfunction()

function(dyvex_add_tests label)
  cmake_parse_arguments(A "" "TARGET" "SOURCES;DEPS;LAUNCHER;PROPERTIES" ${ARGN})
  if(NOT DYVEX_BUILD_TESTS)
    return()
  endif()
  set(target ${label}_tests)
  if(A_TARGET)
    set(target ${A_TARGET})
  endif()
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${target} PRIVATE DYVEX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  _dyvex_common(${target})
  # CTest starts the executable through the launcher, both when it lists the tests and
  # when it runs each one, so no test ever sees the real home or the real temp folder.
  set(launcher "${DYVEX_TEST_LAUNCHER}" ${A_LAUNCHER})
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${label} ${A_PROPERTIES}
    DISCOVERY_TIMEOUT 60)
endfunction()

#   dyvex_add_benchmark(<name> SOURCES ... [DEPS ...])
#       Google Benchmark executable bench_<name>; never part of the test run.
function(dyvex_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${A_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  _dyvex_common(bench_${name})
endfunction()

#   dyvex_embed_files(<target> <TYPE> <id> <file> [<TYPE> <id> <file> ...])
#       embeds each file's bytes in <target> as the resource (TYPE, id) of the module
#       the target builds, for FindResourceW/LoadResource/LockResource. TYPE is a name
#       ("PNG"), a number, or an RT_ constant (RT_BITMAP, RT_RCDATA, ...); id is a
#       number or an id macro of res/Resource.h. The generated source is rebuilt when a
#       file changes.
set(DYVEX_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedFiles.cmake")
function(dyvex_embed_files target)
  set(args ${ARGN})
  list(LENGTH args count)
  math(EXPR remainder "${count} % 3")
  if(count EQUAL 0 OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "dyvex_embed_files(${target} ...): expected TYPE id file triples")
  endif()
  set(entries "")
  set(files "")
  while(args)
    list(POP_FRONT args type id file)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND files "${file}")
    string(APPEND entries "${type}|${id}|${file};")
  endwhile()
  # Each call for a target gets a source of its own. (The count's name must not be one
  # of if()'s false constants such as "n", which it would read as itself.)
  get_property(calls TARGET ${target} PROPERTY DYVEX_EMBED_COUNT)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR next "${calls} + 1")
  set_property(TARGET ${target} PROPERTY DYVEX_EMBED_COUNT ${next})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_${calls}.cpp")
  # The list goes through a file: a command line would split it at its semicolons.
  set(entries_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_${calls}.list")
  file(WRITE "${entries_file}" "${entries}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${out}" "-DENTRIES_FILE=${entries_file}" -P "${DYVEX_EMBED_SCRIPT}"
    DEPENDS ${files} "${DYVEX_EMBED_SCRIPT}" "${entries_file}"
    COMMENT "Embedding resources in ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()

#   dyvex_add_plugin(<target> SOURCES ... [DEPS ...] [HIDDEN])
#       A loadable module (a plug-in as a host loads it with LoadLibraryW), built with
#       the project's warnings and sanitizers. HIDDEN exports only what is marked.
function(dyvex_add_plugin target)
  cmake_parse_arguments(A "HIDDEN" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} MODULE ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  if(A_HIDDEN)
    target_compile_options(${target} PRIVATE -fvisibility=hidden)
  endif()
  _dyvex_common(${target})
endfunction()
