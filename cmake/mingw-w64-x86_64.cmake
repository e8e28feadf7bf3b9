# Cross-builds the engine and dhbatch for 64-bit Windows with Debian's MinGW-w64 toolchain:
#   cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# It takes the POSIX-threads variant of the compiler: the win32-threads one has no std::thread.
# The windowed programs need a Qt for MinGW, which Debian does not ship (see docs/windows.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The program carries its C++ runtime and the threads library, so dhbatch.exe runs on its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(DH_BUILD_GUI OFF CACHE BOOL "No Qt for MinGW on this system")
set(DH_BUILD_TESTS OFF CACHE BOOL "The tests run on the build machine against dhbatch.exe")
