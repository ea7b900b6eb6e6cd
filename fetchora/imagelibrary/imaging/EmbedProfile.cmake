# Script mode: writes OUTPUT, a C++ source holding the ICC profile INPUT as
# the byte array NAME and its size NAMESize.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.new "// Generated from ${INPUT}; do not edit.
#include <cstdint>
extern const unsigned char ${NAME}[];
extern const uint32_t ${NAME}Size;
const unsigned char ${NAME}[] = {
${bytes}};
const uint32_t ${NAME}Size = ${size};
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
