# The Windows build: GoogleTest built from Debian's sources (there is no mingw package of it),
# the tests of a cross build run under wine, and the programs' Windows names.

set(ROSTERPREP_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest sources built for the Windows tests (Debian package googletest)")

# Test programs of a cross build run through wine, in a wine prefix of the build folder.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run.sh
    ${CMAKE_BINARY_DIR}/wine)
endif()

# GoogleTest and GoogleMock, as GTest::gtest_main and GTest::gmock like find_package(GTest).
function(rosterprep_windows_googletest)
  set(INSTALL_GTEST OFF)
  # Built as it comes, without the suite's whole-program optimisation.
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)
  add_subdirectory(${ROSTERPREP_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endfunction()

# The programs as Windows users know them: TUNEPICK.EXE, ADJUSTER.EXE and EVENER.EXE.
function(rosterprep_windows_programs)
  foreach(program TUNEPICK adjuster evener)
    string(TOUPPER ${program} name)
    set_target_properties(${program} PROPERTIES OUTPUT_NAME ${name} SUFFIX .EXE)
  endforeach()
endfunction()
