# The native build (Linux, Debian's clang) of the portable code, for
# sanitizer and fuzzing runs; the product itself is the Windows build.
#
# QUILLET_SANITIZER picks the run: "address" (AddressSanitizer with
# UndefinedBehaviorSanitizer, every report fatal), "thread"
# (ThreadSanitizer) or empty (a plain build). The flags apply to every
# target, GoogleTest and flatbuffers included, so the runtime sees all the
# code that runs.
#
# QUILLET_FUZZ builds the libFuzzer targets (quillet_add_fuzzer): it implies
# "address" and adds libFuzzer's coverage instrumentation to every library
# the targets link.
set(QUILLET_SANITIZER "" CACHE STRING
    "Native sanitizer build: address (with undefined), thread, or empty")
set_property(CACHE QUILLET_SANITIZER PROPERTY STRINGS "" address thread)
option(QUILLET_FUZZ "Build the libFuzzer targets (native build only)" OFF)

if(QUILLET_FUZZ)
  if(QUILLET_SANITIZER STREQUAL "thread")
    message(FATAL_ERROR "QUILLET_FUZZ needs QUILLET_SANITIZER=address or empty")
  endif()
  set(QUILLET_SANITIZER address)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(QUILLET_SANITIZER STREQUAL "address")
  set(QUILLET_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(QUILLET_SANITIZER STREQUAL "thread")
  set(QUILLET_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT QUILLET_SANITIZER STREQUAL "")
  message(FATAL_ERROR "QUILLET_SANITIZER must be address, thread or empty, not ${QUILLET_SANITIZER}")
endif()

if(QUILLET_SANITIZER_FLAGS)
  # Frame pointers and line tables make the reports' stacks readable.
  add_compile_options(${QUILLET_SANITIZER_FLAGS} -fno-omit-frame-pointer -g)
  add_link_options(${QUILLET_SANITIZER_FLAGS})
endif()
