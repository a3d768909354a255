# Warnings and options shared by every target of the suite. Warnings are errors only when
# asked for (the test command does), so that a newer compiler's new warning never stops a
# user's build.
# tools/test.sh sets ROSTERPREP_WERROR=ON in the environment of every build it configures.
option(ROSTERPREP_WERROR "Treat every compiler warning as an error" OFF)
if(DEFINED ENV{ROSTERPREP_WERROR})
  set(ROSTERPREP_WERROR "$ENV{ROSTERPREP_WERROR}" CACHE BOOL "Treat every compiler warning as an error" FORCE)
endif()
function(rosterprep_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(ROSTERPREP_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A test binary of one subsystem: its sources, the libraries it tests, discovered by CTest.
function(rosterprep_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  rosterprep_set_options(${name})
  # Whole-program optimisation buys the tests nothing and makes g++ warn falsely on them.
  set_property(TARGET ${name} PROPERTY INTERPROCEDURAL_OPTIMIZATION OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest_main GTest::gmock)
  if(CMAKE_CROSSCOMPILING)
    # One run of the whole binary through the emulator, rather than one per test case.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# The programs start faster when the C++ runtime is linked in: release builds link libstdc++
# and libgcc statically. The C library stays shared, so that a preloaded libfaketime can still
# stand in for its clock (sanitizer and fuzzing builds use other build types).
option(ROSTERPREP_STATIC_RUNTIME "Link the C++ runtime statically in release builds" ON)
function(rosterprep_link_like_programs target)
  rosterprep_set_options(${target})
  if(ROSTERPREP_STATIC_RUNTIME AND CMAKE_BUILD_TYPE STREQUAL "Release")
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()

# One of the suite's programs: linked as above and installed (on Windows at the top of the
# package, beside the user guide).
function(rosterprep_program target)
  rosterprep_link_like_programs(${target})
  if(WIN32)
    install(TARGETS ${target} RUNTIME DESTINATION .)
  else()
    install(TARGETS ${target})
  endif()
endfunction()
