// Fuzzes the PiPL reader: the input is one big-endian PiPL resource. It is
// checked and converted, copied into a property list, and its export list
// and plug-in name are walked as the runtime walks them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/pluginruntime/RuntimeInternal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Velmira::qz;
  // Resources are at most 16 MiB; keep inputs small for speed.
  if (size > (1u << 20))
    return 0;
  std::vector<uint32_t> words((size + 3) / 4 + 1);
  if (size)
    std::memcpy(words.data(), data, size);
  if (!SwapPiPL(words.data(), size))
    return 0;
  QZPropertyList* list = nullptr;
  if (AllocatePropertyList(&list) != 0)
    return 0;
  AddPiPLProperties(list, reinterpret_cast<const PIPropertyList*>(words.data()), nullptr, 1);
  QZProperty* p = nullptr;
  FindProperty(list, kQZVendorTovik, kQZPropExports, 0, &p);
  std::size_t total = 0;
  if (p)
    ForEachExport(p->data, [&](const std::string& name, int32_t) {
      total += name.size();
      return false;
    });
  FindProperty(list, kQZVendorTovik, kQZPropPluginName, 0, &p);
  if (p)
    total += PropertyString(p->data).size();
  FindProperty(list, kQZVendorTovik, kQZPropKind, 0, &p);
  if (p)
    total += FirstDataWord(p->data);
  if (total == size_t(-1))
    __builtin_trap();
  FreePropertyList(list);
  return 0;
}
