# Cross build for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64): native
# console programs, linked statically so that they need no DLL beyond those of Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROSTERPREP_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model gives the complete C++ thread library; -static links it in.
set(CMAKE_C_COMPILER ${ROSTERPREP_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROSTERPREP_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ROSTERPREP_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ROSTERPREP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
