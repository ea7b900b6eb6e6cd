//===- application/browser/ExportServiceNames.cpp - Export name rules ------===//
//
// The text rules of export services and presets, apart from the folders
// they are read from (the fuzz target takes them alone).
//
//===----------------------------------------------------------------------===//
#include "application/browser/ExportServices.h"

#include <algorithm>

namespace KelvraUI {

namespace {

/// The name without the text from its last ".".
std::string WithoutExtension(std::string name) {
  if (const size_t dot = name.rfind('.'); dot != std::string::npos)
    name.resize(dot);
  return name;
}

} // namespace

std::vector<std::string> ParseDisabledExportServices(std::string_view text) {
  std::vector<std::string> out;
  static constexpr std::string_view kWord = "_disabled_modules";
  // The word, then 9 characters of markup before the list.
  static constexpr size_t kListOffset = 26;
  const size_t at = text.find(kWord);
  if (at == std::string_view::npos || text.size() - at < kListOffset)
    return out;
  std::string_view list = text.substr(at + kListOffset);
  if (const size_t quote = list.find('"'); quote != std::string_view::npos)
    list = list.substr(0, quote);
  for (;;) {
    const size_t comma = list.find(',');
    out.push_back(WithoutExtension(std::string(list.substr(0, comma))));
    if (comma == std::string_view::npos)
      break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

std::string ExportServiceName(const std::string& base, const std::vector<std::string>& disabled) {
  if (std::find(disabled.begin(), disabled.end(), base) != disabled.end())
    return std::string();
  return base.substr(0, base.find("_Upload"));
}

bool SplitExportPresetName(const std::string& base, std::string& preset, std::string& service) {
  const size_t mark = base.rfind("[&]");
  if (mark == std::string::npos)
    return false;
  preset = base.substr(0, mark);
  service = base.substr(mark + 3);
  return true;
}

std::string ExportFileBaseName(const std::string& name) { return WithoutExtension(name); }

} // namespace KelvraUI
