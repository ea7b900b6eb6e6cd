// Typed resources out of the program's built-in resource file.
#include "framework/files/CResourcePort.h"

#include <cstring>
#include <string_view>

#include "framework/support/CBlock.h"
#include "resources/BuiltinResources.h"

namespace Tarvo {

unsigned long CResourcePort::ResourceCount(uint32_t type) const {
  return Searches() ? BuiltinResourceCount(type) : 0;
}

bool CResourcePort::CopyOut(CBlock& out, const CBuiltinResource* resource) {
  if (resource == nullptr) {
    out.BaseFree();
    return false;
  }
  out.BaseAlloc(resource->size, false);
  if (resource->size != 0)
    std::memcpy(out.Data(), resource->bytes, resource->size);
  return true;
}

bool CResourcePort::GetByID(CBlock& out, uint32_t type, short id, bool) const {
  const CBuiltinResource* found = nullptr;
  if (Searches())
    for (unsigned long i = 0, n = BuiltinResourceCount(type); i < n && found == nullptr; ++i) {
      const CBuiltinResource* r = BuiltinResourceByIndex(type, i);
      if (r != nullptr && r->id == id)
        found = r;
    }
  return CopyOut(out, found);
}

bool CResourcePort::GetByName(CBlock& out, uint32_t type, const char* name, bool) const {
  const CBuiltinResource* found = nullptr;
  if (Searches() && name != nullptr) {
    std::string_view wanted(name);
    wanted = wanted.substr(0, 255);
    for (unsigned long i = 0, n = BuiltinResourceCount(type); i < n && found == nullptr; ++i) {
      const CBuiltinResource* r = BuiltinResourceByIndex(type, i);
      if (r != nullptr && r->name != nullptr && std::string_view(r->name) == wanted)
        found = r;
    }
  }
  return CopyOut(out, found);
}

bool CResourcePort::GetByIndex(CBlock& out, uint32_t type, unsigned long index, bool) const {
  return CopyOut(out, Searches() ? BuiltinResourceByIndex(type, index) : nullptr);
}

} // namespace Tarvo
