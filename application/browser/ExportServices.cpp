//===- application/browser/ExportServices.cpp -----------------------------===//
#include "application/browser/ExportServices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "platform/app/PlatBundle.h"

namespace KelvraUI {

namespace fs = std::filesystem;
using Tarvo::CString;

namespace {

std::vector<CString>& ServiceNames() {
  static std::vector<CString> names;
  return names;
}

/// The names are asked for on the main thread and by the remote panels'
/// worker.
std::mutex& ServiceNamesLock() {
  static std::mutex lock;
  return lock;
}

// An empty folder stays empty instead of turning into a path relative to the root or the working
// directory; Enumerate and the settings check rely on this to skip it.
std::string Join(std::string folder, std::initializer_list<const char*> leaves) {
  if (folder.empty())
    return folder;
  for (const char* leaf : leaves) {
    if (folder.back() != '/')
      folder += '/';
    folder += leaf;
  }
  return folder;
}

/// Calls each(name, isFolder) for the entries of the folder; an error ends
/// the walk.
template <typename Each>
void Enumerate(const std::string& folder, Each each) {
  if (folder.empty())
    return;
  std::error_code error;
  fs::directory_iterator it(fs::path(folder), error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    const bool isFolder = it->is_directory(kindError);
    // An entry whose kind cannot be read ends the walk too; the entries already passed to each
    // stay with the caller.
    if (kindError)
      break;
    each(it->path().filename().string(), isFolder);
  }
}

} // namespace

// Folders -----------------------------------------------------------------------------------

std::string GetExportPanelPreferencesFolder() {
  return Join(AppSupportFilePath("Export Panel"), {"Preferences"});
}

std::string GetInstalledExportServicesFolder() {
  std::string language = GetUILanguageCode().UTF8String();
  // Only the length is tested: "de_DE" is kept, while a two-letter code falls back to the en_US
  // folder.
  if (language.size() != 5)
    language = "en_US";
  return Join(AppSupportFilePath("Export Panel"), {"Services", "Installed", language.c_str()});
}

std::string GetBuiltInExportServicesFolder() {
  return Join(plat::app::MainBundle().resources, {"PublishPanel", "services"});
}

// Writes out only on success; an error while looking at the folder counts as its absence.
bool FindExportPresetsFolder(std::string& out) {
  const std::string folder = AppSupportFilePath("Export Presets");
  std::error_code error;
  if (folder.empty() || !fs::is_directory(fs::path(folder), error))
    return false;
  out = folder;
  return true;
}

// Names -------------------------------------------------------------------------------------

void ResetExportServiceNames() {
  std::lock_guard<std::mutex> hold(ServiceNamesLock());
  ServiceNames().clear();
}

// The lock is held while the folders are read, so a second thread waits and then finds the list
// filled. Both returns copy the list before the lock is released, so a later reset cannot disturb
// a caller's copy.
std::vector<CString> GetExportServiceNames() {
  std::lock_guard<std::mutex> hold(ServiceNamesLock());
  std::vector<CString>& names = ServiceNames();
  // An empty list means "not read yet", so a run that found no services looks at the disk again on
  // the next call.
  if (!names.empty())
    return names;
  std::vector<std::string> disabled;
  const std::string settings = Join(GetExportPanelPreferencesFolder(), {"Export Panel.xml"});
  // Without a readable settings file the disabled list stays empty and no service is held back.
  if (std::ifstream in{fs::path(settings), std::ios::binary}; !settings.empty() && in) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    disabled = ParseDisabledExportServices(text);
  }
  // The disabled list is matched against the base name before "_Upload" is cut off: a built-in
  // file "Foo_Upload.xml" gives the base "Foo_Upload", is dropped if that is listed, and is
  // otherwise shown as "Foo".
  const auto add = [&](const std::string& base) {
    if (std::string name = ExportServiceName(base, disabled); !name.empty())
      names.push_back(CString::FromUTF8(name));
  };
  // Installed services are folders, named in full; built-in ones are
  // files, named without their extension.
  Enumerate(GetInstalledExportServicesFolder(), [&](const std::string& name, bool isFolder) {
    if (isFolder)
      add(name);
  });
  Enumerate(GetBuiltInExportServicesFolder(), [&](const std::string& name, bool isFolder) {
    if (!isFolder)
      add(ExportFileBaseName(name));
  });
  // Installed services were added first, so the stable sort keeps them ahead of built-in ones of
  // equal name.
  std::stable_sort(names.begin(), names.end());
  return names;
}

std::vector<std::pair<CString, CString>> GetExportPresets() {
  std::vector<std::pair<CString, CString>> out;
  std::string folder;
  if (!FindExportPresetsFolder(folder))
    return out;
  Enumerate(folder, [&](const std::string& name, bool isFolder) {
    std::string preset;
    std::string service;
    // The extension goes before the split, or it would end up in the service name: "Web[&]Foo.xml"
    // gives the preset "Web" and the service "Foo". Folders and names without the mark are
    // skipped.
    if (!isFolder && SplitExportPresetName(ExportFileBaseName(name), preset, service))
      out.emplace_back(CString::FromUTF8(preset), CString::FromUTF8(service));
  });
  return out;
}

std::vector<CString> GetExportPresetNames() {
  std::vector<CString> out;
  // The pairs belong to a temporary list that lives until the loop ends, so their names can be
  // moved out.
  for (auto& [preset, service] : GetExportPresets())
    out.push_back(std::move(preset));
  return out;
}

} // namespace KelvraUI
