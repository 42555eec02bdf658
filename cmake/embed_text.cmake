# Writes a C++ source file defining one NUL-terminated char array that holds
# the bytes of a file exactly: every byte is a hex escape, so no text in the
# file can end the literal early.
# cmake -DINPUT=<file> -DOUTPUT=<source> -DNAMESPACE=<a::b> -DSYMBOL=<name>
#       -P embed_text.cmake
get_filename_component(input_name ${INPUT} NAME)
set(text "// Made at build time from ${input_name}; not edited by hand.\n")
string(APPEND text "namespace ${NAMESPACE} {\n\n")
string(APPEND text "extern const char ${SYMBOL}[];\n")
string(APPEND text "const char ${SYMBOL}[] =\n")

file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" length)
set(lines)
set(offset 0)
# Sixteen bytes (32 hex digits) a line.
while(offset LESS length)
  string(SUBSTRING "${hex}" ${offset} 32 chunk)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${chunk}")
  list(APPEND lines "    \"${escaped}\"")
  math(EXPR offset "${offset} + 32")
endwhile()
if(NOT lines)
  set(lines "    \"\"")
endif()
list(JOIN lines "\n" body)
string(APPEND text "${body};\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUTPUT} "${text}")
