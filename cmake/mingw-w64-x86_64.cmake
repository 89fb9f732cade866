# Cross-compilation for 64-bit Windows with Debian's MinGW-w64 toolchain, posix
# threads flavour: its libstdc++ has std::thread, and it turns on MinGW's own
# printf (__USE_MINGW_ANSI_STDIO), which prints the 80-bit long double.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVELIN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVELIN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVELIN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVELIN_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KORVELIN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
