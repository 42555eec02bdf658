# Second cross toolchain: the same Windows x86-64 programs built by Debian's
# clang instead of MinGW-w64 GCC, so that the Windows code has two compilers
# to answer to. It takes everything else from the MinGW-w64 GCC
# installation: its POSIX-thread libstdc++ headers and libraries, the
# MinGW runtime and headers, windres. Linked by lld, as statically as the
# GCC build (libgcc, libstdc++ and winpthread linked in), and run on Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLET_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${QUILLET_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${QUILLET_TRIPLE})
set(CMAKE_RC_COMPILER ${QUILLET_TRIPLE}-windres)

# The POSIX-thread variant of the MinGW-w64 GCC, whose libstdc++ the GCC
# build uses too ("<version>-posix").
file(GLOB QUILLET_GCC_DIRS /usr/lib/gcc/${QUILLET_TRIPLE}/*-posix)
list(SORT QUILLET_GCC_DIRS)
list(GET QUILLET_GCC_DIRS -1 QUILLET_GCC_DIR)
if(NOT IS_DIRECTORY "${QUILLET_GCC_DIR}/include/c++")
  message(FATAL_ERROR "no POSIX-thread MinGW-w64 GCC in /usr/lib/gcc/${QUILLET_TRIPLE}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC's libstdc++ headers in place of the build machine's own. The compile
# options go in through the compile rule, not the flags, which the link
# lines repeat (where -nostdinc++ would warn at every link). The headers
# are read as MinGW-w64's GCC reads them: it predefines
# __GXX_TYPEINFO_EQUALITY_INLINE to 0, so the library defines
# type_info::operator== out of line; clang does not, and would otherwise
# compile its own inline copy, which at -O0 lands beside the library's and
# lld refuses the pair.
set(QUILLET_LIBSTDCXX_INCLUDES
    "-nostdinc++ -isystem ${QUILLET_GCC_DIR}/include/c++ -isystem ${QUILLET_GCC_DIR}/include/c++/${QUILLET_TRIPLE} -isystem ${QUILLET_GCC_DIR}/include/c++/backward -D__GXX_TYPEINFO_EQUALITY_INLINE=0")
set(CMAKE_CXX_COMPILE_OBJECT
    "<CMAKE_CXX_COMPILER> ${QUILLET_LIBSTDCXX_INCLUDES} <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE>")

# As the GCC build links (see mingw-w64-x86_64.cmake), with GCC's libraries
# and winpthread, which GCC's own driver adds for the POSIX thread model.
set(QUILLET_LINK_FLAGS
    "-fuse-ld=lld -static -L${QUILLET_GCC_DIR} -pthread -Wl,--file-alignment=0x1000")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${QUILLET_LINK_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${QUILLET_LINK_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${QUILLET_LINK_FLAGS}")

find_program(QUILLET_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLET_WINE})
