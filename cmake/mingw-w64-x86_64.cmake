# Cross-compiling the Windows programs with MinGW-w64. The -posix compilers
# are required: the win32 thread model has no std::mutex or std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MVT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MVT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MVT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${MVT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MVT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Every test program runs through Wine; the wrapper sets up the prefix.
get_filename_component(_mvt_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_mvt_root}/scripts/wine-run")
