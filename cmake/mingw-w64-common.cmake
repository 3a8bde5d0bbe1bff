# Debian names the cross compilers with a -posix (or -win32) suffix, MSYS2 and most other
# distributions without one; the posix thread variant comes first where both are there.
find_program(CMAKE_C_COMPILER NAMES ${KELVO_MINGW_PREFIX}-gcc-posix ${KELVO_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KELVO_MINGW_PREFIX}-g++-posix ${KELVO_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KELVO_MINGW_PREFIX}-windres REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-find-root.cmake)
