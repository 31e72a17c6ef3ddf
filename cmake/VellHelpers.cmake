# Shared build helpers: warnings, library layers, tests and benchmarks.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# -Werror is opt-in (on in every preset, so in CI): a newer or older compiler's
# new warning must not stop a plain user build.
option(VELL_WERROR "Treat compiler warnings as errors" OFF)
function(vell_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  # GCC 12 warns falsely about "text" + std::string at -O3 (-Wrestrict inside
  # libstdc++'s operator+, GCC bug 105651, fixed in GCC 13).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VELL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vell_library(NAME SOURCES ... [DEPS ...])
# One library per layer; headers are included as "engine/core/GameObject.h" from src/.
function(vell_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vell_warnings(${name})
  vell_use_pch(${name})
endfunction()

# vell_test(NAME SOURCES ... [DEPS ...]) — a GoogleTest program registered with CTest.
# Tests run with VELL_RESOURCES pointing at the source tree's resources/ and
# VELL_TEST_DATA at tests/data/.
# With -DVELL_STRICT=OFF (work in progress in a shared tree) a test whose
# sources are not all there yet is skipped with a warning instead of failing
# the configure step.
option(VELL_STRICT "Fail configuring when a test source is missing" ON)
function(vell_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT VELL_STRICT)
    foreach(source IN LISTS ARG_SOURCES)
      if(NOT IS_ABSOLUTE ${source})
        set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
      endif()
      if(NOT EXISTS ${source})
        message(WARNING "${name}: ${source} is missing; test skipped")
        return()
      endif()
    endforeach()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vell_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VELL_SOURCE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
    VELL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  vell_warnings(${name})
  vell_use_pch(${name} TESTS)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VELL_RESOURCES=${PROJECT_SOURCE_DIR}/resources")
endfunction()

# vell_bench(AREA SOURCES ... [DEPS ...]) — builds vell-bench-AREA.
function(vell_bench area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(name vell-bench-${area})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    VELL_SOURCE_RESOURCES="${PROJECT_SOURCE_DIR}/resources"
    VELL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  vell_warnings(${name})
  vell_use_pch(${name})
endfunction()
