//===- fuzz/PanelRegistryFile.cpp -----------------------------------------===//
//
// Fuzzes the inspector panel registry file reader: any bytes either fail
// to parse or give entries that, written as a file and read back, are the
// same entries (names without the control characters no XML file holds).
//
//===----------------------------------------------------------------------===//
#include <cstdint>
#include <cstdlib>
#include <string>

#include "application/panels/PanelRegistry.h"

using namespace KelvraUI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<PanelSettings> entries;
  if (!ParsePanelRegistry(bytes, entries))
    return 0;
  std::list<PanelModelRef> panels;
  for (const PanelSettings& entry : entries) {
    PanelModelRef panel = PanelModel::MakeDefault();
    panel->name = entry.name;
    panel->displayInInspectorView = entry.displayInInspectorView;
    panel->wide = entry.wide;
    panel->orderID = entry.orderID;
    panels.push_back(panel);
  }
  std::vector<PanelSettings> again;
  const std::string text = PanelRegistryText(panels);
  if (!ParsePanelRegistry(text, again) || again.size() != entries.size())
    std::abort();
  auto printable = [](const Tarvo::CString& name) {
    std::string out;
    for (char c : name.UTF8String())
      if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
        out += c;
    return out;
  };
  for (size_t i = 0; i < entries.size(); ++i)
    if (again[i].name.UTF8String() != printable(entries[i].name) || again[i].wide != entries[i].wide ||
        again[i].orderID != entries[i].orderID ||
        again[i].displayInInspectorView != entries[i].displayInInspectorView)
      std::abort();
  return 0;
}
