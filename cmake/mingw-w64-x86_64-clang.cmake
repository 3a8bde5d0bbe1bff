# Cross build for 64-bit Windows with the build machine's Clang and lld, against the MinGW-w64
# headers and import libraries and the C++ library of the MinGW-w64 GCC (as on Debian: the
# packages g++-mingw-w64-x86-64-posix, clang and lld).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KELVO_MINGW_PREFIX x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++ REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${KELVO_MINGW_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${KELVO_MINGW_PREFIX})
find_program(CMAKE_RC_COMPILER NAMES ${KELVO_MINGW_PREFIX}-windres REQUIRED)
set(CMAKE_SYSROOT /usr/${KELVO_MINGW_PREFIX})

# Clang does not recognise a GCC folder named like Debian's "12-posix", so the C++ headers and
# the GCC runtime libraries are named here, taken from where the MinGW-w64 GCC keeps them.
if(NOT KELVO_MINGW_GCC_LIB)
  find_program(kelvo_mingw_gxx NAMES ${KELVO_MINGW_PREFIX}-g++-posix ${KELVO_MINGW_PREFIX}-g++ REQUIRED)
  execute_process(COMMAND ${kelvo_mingw_gxx} -print-libgcc-file-name
                  OUTPUT_VARIABLE kelvo_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  get_filename_component(kelvo_gcc_lib ${kelvo_libgcc} DIRECTORY)
  set(KELVO_MINGW_GCC_LIB ${kelvo_gcc_lib} CACHE PATH "GCC runtime folder of the MinGW-w64 GCC")
endif()
set(kelvo_cxx_headers ${KELVO_MINGW_GCC_LIB}/include/c++)
string(JOIN " " CMAKE_CXX_FLAGS_INIT
  -isystem ${kelvo_cxx_headers} -isystem ${kelvo_cxx_headers}/${KELVO_MINGW_PREFIX}
  -isystem ${kelvo_cxx_headers}/backward)
# -pthread: the posix-thread C++ library needs winpthread, which the driver then links in its group.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${KELVO_MINGW_GCC_LIB} -pthread")

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-find-root.cmake)
