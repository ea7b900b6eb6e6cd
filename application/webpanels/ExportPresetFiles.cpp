//===- application/webpanels/ExportPresetFiles.cpp ------------------------===//
#include "application/webpanels/ExportPresetFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "application/browser/ExportServices.h"

namespace KelvraUI {

namespace fs = std::filesystem;

namespace {

// Stores each export preset as its own file, with name and service carried by the file name and
// the settings as the whole content, and keeps the disabled modules in one XML file. Reading and
// removing walk the folder through EachPresetFile, which takes name and service back out of the
// file names; saving builds that file name with PresetFileName. Both writers make the folder first
// and then go through WriteWhole. Nothing is cached between calls, so each call works from what is
// on disk at that moment.
constexpr const char kSeparator[] = "[&]";
constexpr const char kExtension[] = ".preset";
constexpr const char kModulesFile[] = "Export Panel.xml";

bool UsableLeafPart(const std::string& text) {
  if (text.empty() || text == "." || text == "..")
    return false;
  // The bytes are taken as unsigned so that those of multi-byte UTF-8 characters, 0x80 and up, do
  // not turn negative and fall under the 0x20 test.
  for (const unsigned char c : text)
    if (c == '/' || c < 0x20 || c == 0x7F)
      return false;
  return true;
}

std::string PresetFileName(const std::string& name, const std::string& service) {
  // Only the service is searched for the separator. A name may hold it: "a[&]b" with the service
  // "Mail" becomes "a[&]b[&]Mail.preset".
  if (!UsableLeafPart(name) || !UsableLeafPart(service) || service.find(kSeparator) != std::string::npos)
    return std::string();
  std::string leaf = name + kSeparator + service + kExtension;
  return leaf.size() <= 255 ? leaf : std::string();
}

// A file that cannot be opened reads as empty text, which callers cannot tell from an empty file.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : std::string();
}

/// Writes the text beside the file, then over it, so that a reader never
/// sees half of it.
bool WriteWhole(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".new";
  {
    // The enclosing block ends the stream's life, so the file is closed before it is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered text out here, so a write that fails late is noticed before the
    // old file is replaced.
    if (!out || !(out << text) || !out.flush())
      return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error)
    fs::remove(temporary, error);
  return !error;
}

/// Calls each(leaf, preset, service) for the preset files of the folder.
template <typename Each>
void EachPresetFile(const std::string& folder, Each each) {
  std::error_code error;
  if (folder.empty() || !fs::is_directory(folder, error))
    return;
  fs::directory_iterator it(folder, error);
  // The walk uses the error_code forms, which do not throw; a read error part way just ends it,
  // after the files already handed on.
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    // Each entry has its own error code, so one whose kind cannot be read is skipped without
    // stopping the walk.
    std::error_code kind;
    if (it->is_directory(kind) || kind)
      continue;
    std::string preset;
    std::string service;
    const std::string leaf = it->path().filename().string();
    if (SplitExportPresetName(ExportFileBaseName(leaf), preset, service))
      each(it->path(), preset, service);
  }
}

} // namespace

std::vector<ExportPresetFile> ReadExportPresetFiles(const std::string& folder) {
  std::vector<ExportPresetFile> out;
  EachPresetFile(folder, [&](const fs::path& path, const std::string& name, const std::string& service) {
    // A preset file that cannot be read is still listed, with empty settings.
    out.push_back({name, service, ReadWhole(path)});
  });
  return out;
}

bool SaveExportPresetFile(const std::string& folder, const ExportPresetFile& preset) {
  const std::string leaf = PresetFileName(preset.name, preset.service);
  // Checked before the folder is made, so a refused name leaves no new folder behind.
  if (folder.empty() || leaf.empty())
    return false;
  std::error_code error;
  fs::create_directories(folder, error);
  return !error && WriteWhole(fs::path(folder) / leaf, preset.settings);
}

bool RemoveExportPresetFile(const std::string& folder, const std::string& name, const std::string& service) {
  bool removed = false;
  // The matches are collected first and removed after the walk, because it is unspecified whether
  // a directory iterator sees changes made while it runs.
  std::vector<fs::path> files;
  EachPresetFile(folder, [&](const fs::path& path, const std::string& n, const std::string& s) {
    if (n == name && s == service)
      files.push_back(path);
  });
  for (const fs::path& path : files) {
    std::error_code error;
    // The removal stands left of the || so that it runs for every file; the other way round, the
    // first success would skip the rest.
    removed = fs::remove(path, error) || removed;
  }
  return removed;
}

std::vector<std::string> ReadDisabledExportModules(const std::string& folder) {
  if (folder.empty())
    return {};
  std::vector<std::string> out;
  for (std::string& name : ParseDisabledExportServices(ReadWhole(fs::path(folder) / kModulesFile)))
    if (!name.empty())
      out.push_back(std::move(name));
  return out;
}

bool WriteDisabledExportModules(const std::string& folder, const std::vector<std::string>& modules) {
  if (folder.empty())
    return false;
  // The list is read from 9 characters after the word to the first quote.
  std::string list;
  for (const std::string& module : modules) {
    // A comma would split the name in two and a quote would end the value early. Such names are
    // dropped silently and do not make the call fail.
    if (module.empty() || module.find_first_of(",\"<&") != std::string::npos)
      continue;
    // The comma goes in before every kept name but the first, so a skipped name leaves no gap:
    // "A", "", "B" gives "A,B".
    if (!list.empty())
      list += ',';
    list += module;
  }
  std::error_code error;
  fs::create_directories(folder, error);
  // Between the word _disabled_modules and the list stand exactly nine characters: the closing
  // quote, a space, value, the equals sign and the opening quote. Changing the spacing or the
  // attribute order would shift what the reader picks up.
  return !error && WriteWhole(fs::path(folder) / kModulesFile,
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences>\n"
                              "<pref name=\"_disabled_modules\" value=\"" +
                                  list + "\"/>\n</preferences>\n");
}

} // namespace KelvraUI
