//===- formats/handlers/PluginFileFormatStandIn.cpp - File-format plug-ins ===//
#include "formats/handlers/PluginFileFormatStandIn.h"

#include <algorithm>
#include <cstring>

#include "formats/handlers/GloamConverter.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/runtime/CException.h"

namespace Velmira {

namespace {

constexpr int32_t kSuiteNotFound = int32_t(0x53214664); // 'S!Fd'

// One mutex covers both lists below. Each is a function-local static built on first use, so a
// registration that runs during another file's static initialisation still finds them constructed.
std::mutex& PluginsLock() {
  static std::mutex lock;
  return lock;
}

// Returns the live list, so a caller must hold PluginsLock() for as long as it uses the reference.
std::vector<PluginDeclaration>& Plugins() {
  static std::vector<PluginDeclaration> plugins{GloamConverterDeclaration()};
  return plugins;
}

struct HostSuite {
  std::string name;
  int32_t version;
  const void* table;
};

std::vector<HostSuite>& HostSuites() {
  static std::vector<HostSuite> suites;
  return suites;
}

} // namespace

PluginFileFormatStandIn::PluginFileFormatStandIn(const PluginDeclaration& plugin)
    : fPlugin(plugin), fName(plugin.name.c_str()) {
  priority = plugin.priority;
  SetExtensionsString(plugin.extensions.c_str());
}

PluginFileFormatStandIn::~PluginFileFormatStandIn() = default;

// The extension alone decides; the file, creator and type arguments are ignored.
bool PluginFileFormatStandIn::FilterFile(const ZFileSpec&, unsigned long, unsigned long,
                                         const Tarvo::CString& extension) {
  return AcceptExtension(extension);
}

bool PluginFileFormatStandIn::DeclaresProperty(uint32_t code) const {
  return std::find(fPlugin.properties.begin(), fPlugin.properties.end(), code) !=
         fPlugin.properties.end();
}

bool PluginFileFormatStandIn::FilterOneFile(const ZFileSpec& spec) const {
  return AcceptExtension(spec.GetExtension());
}

int32_t PluginFileFormatStandIn::SendFileFormatMessage(GloamMessage& message) {
  // A declaration without a message entry answers -1.
  return fPlugin.message ? fPlugin.message(&message) : -1;
}

int32_t PluginFileFormatStandIn::AcquireSuite(const char* name, int32_t version, int32_t,
                                              const void** suite) {
  // Cleared first, so a caller that gets kSuiteNotFound is left with null and not a stale pointer.
  if (suite)
    *suite = nullptr;
  std::lock_guard<std::mutex> hold(PluginsLock());
  // A host suite must match the version exactly, while a plug-in's suite may be newer. A request
  // for version 2 passes over a host table published as 3 but accepts a plug-in's suite of version
  // 3.
  for (const HostSuite& h : HostSuites())
    if (name && h.name == name && h.version == version) {
      if (suite)
        *suite = h.table;
      return 0;
    }
  // The earliest registered match wins, and a declaration with a null table is skipped.
  for (const PluginDeclaration& p : Plugins())
    if (name && p.suiteName && std::strcmp(p.suiteName, name) == 0 && p.suiteVersion >= version &&
        p.suite) {
      if (suite)
        *suite = p.suite;
      return 0;
    }
  return kSuiteNotFound;
}

// AcquireSuite counts no references, so there is nothing to give back.
void PluginFileFormatStandIn::ReleaseSuite(const char*, int32_t) {}

void PluginFileFormatStandIn::PublishSuite(const char* name, int32_t version, const void* table) {
  std::lock_guard<std::mutex> hold(PluginsLock());
  // Publishing the same name and version again swaps the table in place, which keeps one entry per
  // pair. Callers that already acquired the old table keep the old pointer.
  for (HostSuite& h : HostSuites())
    if (h.name == name && h.version == version) {
      h.table = table;
      return;
    }
  HostSuites().push_back({name, version, table});
}

void PluginFileFormatStandIn::RegisterBuiltIn(const PluginDeclaration& plugin) {
  std::lock_guard<std::mutex> hold(PluginsLock());
  Plugins().push_back(plugin);
}

// Removes every declaration of that name, since RegisterBuiltIn accepts duplicates. Handlers
// already made are unaffected, because each holds its own copy of the declaration.
void PluginFileFormatStandIn::UnregisterBuiltIn(const std::string& name) {
  std::lock_guard<std::mutex> hold(PluginsLock());
  auto& plugins = Plugins();
  plugins.erase(
      std::remove_if(plugins.begin(), plugins.end(), [&](const auto& p) { return p.name == name; }),
      plugins.end());
}

// Turns every exception into a code, so none reaches the caller of the callback.
int32_t FileFormatPresetCallback(FBPresetData* presets, long count) {
  try {
    GloamFormat::SetXMPPresets(presets, count);
    return 0;
  } catch (const Tarvo::CSystemError& e) {
    return e.Code();
  } catch (...) {
    return -1;
  }
}

FBFileFormatPtr MakePluginFileFormat(const PluginDeclaration& plugin) {
  static const uint32_t kNeeded[] = {FourCharCode("piPF"), FourCharCode("ffbs"),
                                     FourCharCode("rscp")};
  // Both the name and all three properties are required; a "Gloam" that lacks one of them gets the
  // plain handler, which reads no pixels.
  const bool raw = plugin.name == "Gloam" &&
                   std::all_of(std::begin(kNeeded), std::end(kNeeded), [&](uint32_t code) {
                     return std::find(plugin.properties.begin(), plugin.properties.end(), code) !=
                            plugin.properties.end();
                   });
  if (raw)
    return FBFileFormatPtr(new GloamFormat(plugin));
  return FBFileFormatPtr(new PluginFileFormatStandIn(plugin));
}

} // namespace Velmira
