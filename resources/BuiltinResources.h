//===- resources/BuiltinResources.h - Resources compiled into the program -===//
//
// The program's built-in resources (dictionaries and the like) are listed
// in resources/Resources.list and compiled into the program as byte arrays
// by the build (BuiltinResources.cmake); this is their lookup. The bytes
// are constant and live for the whole run.
//
//===----------------------------------------------------------------------===//
#ifndef RESOURCES_BUILTINRESOURCES_H
#define RESOURCES_BUILTINRESOURCES_H

#include <cstdint>

namespace Tarvo {

struct CBuiltinResource {
  uint32_t type; // four-character code, first character in the high byte
  int16_t id;
  const char* name;
  const unsigned char* bytes;
  unsigned long size;
};

/// The number of built-in resources of a type.
unsigned long BuiltinResourceCount(uint32_t type);
/// The index-th (0-based, in list order) built-in resource of a type, or
/// null.
const CBuiltinResource* BuiltinResourceByIndex(uint32_t type, unsigned long index);

} // namespace Tarvo

#endif
