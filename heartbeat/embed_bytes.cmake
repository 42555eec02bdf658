# Writes the bytes of files into a C++ header for the tests, one array per
# file named flatc_<file name without extension>.
# cmake -DOUTPUT=<header> -DINPUTS=<file,file...> -P embed_bytes.cmake
set(text "// Made at build time from files that flatc built; not edited by hand.\n")
string(APPEND text "#pragma once\n\nnamespace firebase {\nnamespace heartbeat {\nnamespace testdata {\n")
string(REPLACE "," ";" inputs "${INPUTS}")
foreach(input ${inputs})
  get_filename_component(stem ${input} NAME_WE)
  file(READ ${input} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND text "\nconstexpr unsigned char flatc_${stem}[] = {${bytes}};\n")
endforeach()
string(APPEND text "\n}  // namespace testdata\n}  // namespace heartbeat\n}  // namespace firebase\n")
file(WRITE ${OUTPUT} "${text}")
