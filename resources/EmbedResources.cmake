# Script mode: writes OUTPUT, a C++ source holding every resource of LIST
# (files relative to ROOT) as a byte array and the built-in resource table.
file(STRINGS ${LIST} lines REGEX "^[^#]")
set(arrays "")
set(entries "")
set(index 0)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^ ]+) +([^ ]+) +([^ ]+) +(.+)$" _ "${line}")
  set(type "${CMAKE_MATCH_1}")
  set(id "${CMAKE_MATCH_2}")
  set(name "${CMAKE_MATCH_3}")
  set(path "${ROOT}/${CMAKE_MATCH_4}")
  string(LENGTH "${type}" type_length)
  if(NOT type_length EQUAL 4)
    message(FATAL_ERROR "resource type '${type}' is not four characters")
  endif()
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND arrays "const unsigned char kResource${index}[] = {\n${bytes}0};\n")
  string(SUBSTRING "${type}" 0 1 c0)
  string(SUBSTRING "${type}" 1 1 c1)
  string(SUBSTRING "${type}" 2 1 c2)
  string(SUBSTRING "${type}" 3 1 c3)
  string(APPEND entries "    {FourCC('${c0}', '${c1}', '${c2}', '${c3}'), ${id}, \"${name}\", kResource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated from resources/Resources.list; do not edit.
#include \"resources/BuiltinResources.h\"

namespace Tarvo {
namespace {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint8_t(d);
}

${arrays}
const CBuiltinResource kResources[] = {
${entries}    {0, 0, nullptr, nullptr, 0},
};
constexpr unsigned long kCount = sizeof kResources / sizeof kResources[0] - 1;

} // namespace

unsigned long BuiltinResourceCount(uint32_t type) {
  unsigned long n = 0;
  for (unsigned long i = 0; i < kCount; ++i)
    if (kResources[i].type == type)
      ++n;
  return n;
}

const CBuiltinResource* BuiltinResourceByIndex(uint32_t type, unsigned long index) {
  for (unsigned long i = 0; i < kCount; ++i)
    if (kResources[i].type == type && index-- == 0)
      return &kResources[i];
  return nullptr;
}

} // namespace Tarvo
")
file(WRITE ${OUTPUT}.new "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
