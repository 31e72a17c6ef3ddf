# Shared precompiled headers: one set for the libraries and programs, one with
# GoogleTest added for the tests. Targets reuse them (REUSE_FROM), so each is
# compiled once per build. Only headers every layer may see go in here
# (standard library, nlohmann-json and the lowest engine layers), so the
# layering check still sees each file's own includes.
#
# A compiler cache cannot store results made with a precompiled header unless
# told to be sloppy about it, so the default is off when ccache launches the
# compiler and on otherwise (CI machines have no cache).
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(vell_pch_default OFF)
else()
  set(vell_pch_default ON)
endif()
option(VELL_PCH "Precompile the heavy shared headers" ${vell_pch_default})

set(VELL_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <deque> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <sstream> <string> <string_view>
  <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>
  "${PROJECT_SOURCE_DIR}/src/engine/json/Json.h"
  "${PROJECT_SOURCE_DIR}/src/engine/log/Log.h")

if(VELL_PCH)
  # A precompiled header is used only where the macros it saw are the same:
  # -pthread (which defines _REENTRANT, as SDL's and GLib's flags do) goes to
  # every target, so one header set fits all of them. A header that still does
  # not fit is compiled normally, with a warning rather than a failed build.
  add_compile_options(-pthread $<$<COMPILE_LANGUAGE:CXX>:-Wno-error=invalid-pch>)
  add_library(vell_pch_code OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/Empty.cpp)
  target_include_directories(vell_pch_code PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vell_pch_code PRIVATE nlohmann_json::nlohmann_json)
  target_precompile_headers(vell_pch_code PRIVATE ${VELL_PCH_HEADERS})
  vell_warnings(vell_pch_code)

  if(VELL_BUILD_TESTS)
    add_library(vell_pch_tests OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch/Empty.cpp)
    target_include_directories(vell_pch_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vell_pch_tests PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
    target_precompile_headers(vell_pch_tests PRIVATE ${VELL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
    vell_warnings(vell_pch_tests)
  endif()
endif()

# vell_use_pch(TARGET [TESTS]) — the target's sources start with the shared headers.
function(vell_use_pch target)
  if(NOT VELL_PCH)
    return()
  endif()
  if("TESTS" IN_LIST ARGN AND TARGET vell_pch_tests)
    target_precompile_headers(${target} REUSE_FROM vell_pch_tests)
  else()
    target_precompile_headers(${target} REUSE_FROM vell_pch_code)
  endif()
endfunction()
