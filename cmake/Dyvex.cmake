# The one place where libraries, programs and test executables are declared.
#
#   dyvex_add_library(<name> [SHARED|STATIC] SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#       target dyvex_<name>; its folder's parent (the repository root) is on the
#       include path, so headers are included as "platform/base/String.h".
#   dyvex_add_program(<target> SOURCES ... [DEPS ...])
#   dyvex_add_tests(<label> [TARGET <name>] SOURCES ... [DEPS ...])
#       executable <label>_tests (or <name>, when two libraries share a label),
#       discovered by CTest, every test labelled <label> and run through
#       cmake/test-env.sh in a fresh home of its own.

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
  cmake_parse_arguments(A "SHARED;STATIC" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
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
  cmake_parse_arguments(A "" "TARGET" "SOURCES;DEPS" ${ARGN})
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
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${DYVEX_TEST_LAUNCHER}")
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${label}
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
