# The flatbuffers library (JSON parser, builder, verifier), compiled for the
# target from Debian's source package, which the set-up script unpacks beside
# the build folders. The schema compiler is Debian's flatc on the build machine.
# Set-up unpacks it where scripts/preset.sh says (QUILLET_DEPS_DIR, else
# build-deps/ beside the build folders), and the scripts pass its folder
# in; the same default serves a by-hand `cmake --preset`.
if(DEFINED ENV{QUILLET_DEPS_DIR})
  set(quillet_deps_dir "$ENV{QUILLET_DEPS_DIR}")
else()
  set(quillet_deps_dir "${CMAKE_SOURCE_DIR}/build-deps")
endif()
set(QUILLET_FLATBUFFERS_SOURCE "${quillet_deps_dir}/flatbuffers-src"
    CACHE PATH "Unpacked flatbuffers source")
if(NOT EXISTS "${QUILLET_FLATBUFFERS_SOURCE}/src/idl_parser.cpp")
  message(FATAL_ERROR "flatbuffers source not found in ${QUILLET_FLATBUFFERS_SOURCE}; run scripts/setup.sh")
endif()

# flatbuffers_runtime: the header-only builder and verifier, all that
# reading and writing a binary buffer needs (the heartbeat file).
add_library(flatbuffers_runtime INTERFACE)
target_include_directories(flatbuffers_runtime SYSTEM INTERFACE ${QUILLET_FLATBUFFERS_SOURCE}/include)
# Number parsing follows the C locale of the process; the locale-independent
# variants are not available with every C runtime.
target_compile_definitions(flatbuffers_runtime INTERFACE FLATBUFFERS_LOCALE_INDEPENDENT=0)

# flatbuffers: the runtime plus the compiled JSON parser (the configuration
# file).
add_library(flatbuffers STATIC
  ${QUILLET_FLATBUFFERS_SOURCE}/src/idl_parser.cpp
  ${QUILLET_FLATBUFFERS_SOURCE}/src/idl_gen_text.cpp
  ${QUILLET_FLATBUFFERS_SOURCE}/src/reflection.cpp
  ${QUILLET_FLATBUFFERS_SOURCE}/src/util.cpp)
target_link_libraries(flatbuffers PUBLIC flatbuffers_runtime)
target_compile_options(flatbuffers PRIVATE -w)
# Built by GCC for Windows it ships, and in the fuzzing build the fuzzers
# run it: both keep their build's flags. The other trees (the second
# compiler's, ThreadSanitizer's, the plain native one) only run tests
# through it, and compile this third-party parser for a quick build, as
# test code is (quillet_test_code): its one large file took a tenth of
# their compile time.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QUILLET_FUZZ)
  target_compile_options(flatbuffers PRIVATE -O1)
endif()
if(WIN32)
  # Its source is outside the checkout: no path of this machine in the
  # symbols (see the top-level CMakeLists.txt).
  target_compile_options(flatbuffers_runtime INTERFACE
    -ffile-prefix-map=${QUILLET_FLATBUFFERS_SOURCE}=flatbuffers-src)
endif()

find_program(QUILLET_FLATC flatc REQUIRED)

# quillet_flatc_header(<out-var> <schema>): generates <schema>_generated.h
# in the current binary folder and returns its path.
function(quillet_flatc_header out schema)
  get_filename_component(name ${schema} NAME_WE)
  set(header ${CMAKE_CURRENT_BINARY_DIR}/${name}_generated.h)
  add_custom_command(OUTPUT ${header}
    COMMAND ${QUILLET_FLATC} --cpp -o ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${schema}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${schema}
    COMMENT "flatc ${schema}")
  set(${out} ${header} PARENT_SCOPE)
endfunction()

# quillet_flatc_schema_text(<out-var> <schema> <namespace> <symbol>):
# generates <schema>_text.cpp in the current binary folder, defining
# `const char <namespace>::<symbol>[]` as the schema's bytes and a NUL, for
# flatbuffers' JSON parser at run time; returns its path.
function(quillet_flatc_schema_text out schema namespace symbol)
  get_filename_component(name ${schema} NAME_WE)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}_text.cpp)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embed_text.cmake)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${schema}
            -DOUTPUT=${source} -DNAMESPACE=${namespace} -DSYMBOL=${symbol}
            -P ${script}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${schema} ${script}
    COMMENT "Embedding ${schema}"
    VERBATIM)
  set(${out} ${source} PARENT_SCOPE)
endfunction()
