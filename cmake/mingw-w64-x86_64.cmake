# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads), run under Wine.
# The programs carry their C and C++ runtimes (no DLLs beside them), and libraries are linked
# statically: libarchive and GoogleTest from scripts/windows-deps (GOBSHELF_WINDOWS_DEPS), Qt
# from scripts/windows-qt (GOBSHELF_WINDOWS_QT), zlib from libz-mingw-w64-dev.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GOBSHELF_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GOBSHELF_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GOBSHELF_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GOBSHELF_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GOBSHELF_MINGW_TRIPLE})
if(GOBSHELF_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${GOBSHELF_WINDOWS_DEPS})
endif()
if(GOBSHELF_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${GOBSHELF_WINDOWS_QT})
  # The Qt for Windows was built with this machine's Qt tools (moc, uic, rcc), and a cross build
  # against it runs them from here.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
# Passed on to the test projects CMake builds while it looks at the compilers.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GOBSHELF_WINDOWS_DEPS GOBSHELF_WINDOWS_QT)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)

# Tests run under Wine. Every run is bounded: a Wine that hangs ends with the test instead of
# stalling the whole suite.
find_program(GOBSHELF_WINE wine)
find_program(GOBSHELF_TIMEOUT timeout)
if(GOBSHELF_WINE AND GOBSHELF_TIMEOUT)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${GOBSHELF_TIMEOUT} --kill-after=10 300 ${GOBSHELF_WINE})
endif()

if(GOBSHELF_WINDOWS_DEPS AND NOT EXISTS "${GOBSHELF_WINDOWS_DEPS}/lib/libarchive.a")
  message(FATAL_ERROR "libarchive for Windows is missing from ${GOBSHELF_WINDOWS_DEPS}: "
    "run scripts/windows-deps first (it builds libarchive and GoogleTest with mingw-w64).")
endif()
if(GOBSHELF_WINDOWS_QT AND NOT EXISTS "${GOBSHELF_WINDOWS_QT}/.complete")
  message(FATAL_ERROR "Qt for Windows is missing from ${GOBSHELF_WINDOWS_QT}: run "
    "scripts/windows-deps first (it builds Qt with mingw-w64, through scripts/windows-qt), or "
    "configure with -DGOBSHELF_BUILD_UI=OFF.")
endif()
