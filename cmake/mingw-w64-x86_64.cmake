# Cross toolchain: Windows x86-64 with MinGW-w64 GCC, POSIX thread model,
# static runtime, and Wine to run the built programs (tests included).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLET_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLET_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLET_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLET_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILLET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW runtime DLLs beside the binaries: libgcc, libstdc++ and winpthread
# are linked in. Sections are aligned to pages in the file as well, so the
# loader can map images instead of copying every section (Wine copies
# sections of images with the default 512-byte file alignment, which costs
# about 8 ms per library at start-up).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--file-alignment=0x1000")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--file-alignment=0x1000")

find_program(QUILLET_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLET_WINE})
