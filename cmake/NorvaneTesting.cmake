# norvane_gtest(<name> LABEL <layer> [COST <seconds>] SOURCES <files>... LIBS <targets>...)
# One GoogleTest executable whose cases CTest runs with the layer's label, so
# that `ctest -L <layer>` runs that layer's tests. COST tells CTest that each
# case takes about that long, so that a fresh build, which has no timings of
# its own yet, starts the long cases first instead of at the end of the run.
#
# GoogleTest's and GoogleMock's headers are about a third of a test's compile
# time, so every test executable reuses one precompiled copy of them
# (norvane_test_pch in tests/), except where a compiler launcher such as
# ccache is set: it cannot cache a compile that reads a precompiled header,
# and a developer's rebuilds gain more from the cache. NORVANE_TEST_PCH
# overrides the choice.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(_norvane_pch_default OFF)
else()
  set(_norvane_pch_default ON)
endif()
option(NORVANE_TEST_PCH "Precompile GoogleTest's headers once for every test" ${_norvane_pch_default})

function(norvane_gtest name)
  cmake_parse_arguments(ARG "" "LABEL;COST" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  norvane_system_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(TARGET norvane_test_pch)
    target_precompile_headers(${name} REUSE_FROM norvane_test_pch)
  endif()
  include(GoogleTest)
  set(cost)
  if(ARG_COST)
    set(cost COST ${ARG_COST})
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} ${cost} DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST)
endfunction()
