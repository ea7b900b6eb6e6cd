//===- messaging/registry/ZRNConnector.cpp --------------------------------===//
#include "messaging/registry/ZRNConnector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

#include <expat.h>

#include "messaging/core/Specifier.h"
#include "platform/app/PlatBundle.h"
#include "platform/fs/PlatFS.h"

namespace NbObjects {
namespace {

constexpr std::size_t kMaxEntryBytes = 1u << 20;
constexpr std::size_t kMaxEntryFiles = 4096;
constexpr const char* kRoot = "/tovik/kelvratalk/";
constexpr const char* kGroupsPrefix = "/tovik/kelvratalk/groups/";

std::mutex gSuffixLock;
std::string gWebDomainSuffix = ".tovik.com";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text;
}

// The parse --------------------------------------------------------------------------

struct ParseState {
  XML_Parser parser;
  RegistryEntryFile* out;
  int depth = 0;
  int payloadDepth = 0; // depth of the open Payload element, 0 when none
  int otherDepth = 0;
  bool inData = false;
  std::string dataKey;
  std::string text;
};

const char* Attribute(const XML_Char** attributes, const char* name) {
  for (int i = 0; attributes[i]; i += 2)
    if (std::strcmp(attributes[i], name) == 0)
      return attributes[i + 1];
  return nullptr;
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* s = static_cast<ParseState*>(data);
  ++s->depth;
  if (std::strcmp(name, "Payload") == 0 && s->payloadDepth == 0 && s->otherDepth == 0) {
    s->payloadDepth = s->depth;
  } else if (std::strcmp(name, "Other") == 0 && s->otherDepth == 0 && s->payloadDepth == 0) {
    s->otherDepth = s->depth;
    const char* code = Attribute(attributes, "tovikCode");
    s->out->domains.push_back({code ? code : "", {}});
  } else if (std::strcmp(name, "Data") == 0 && (s->payloadDepth || s->otherDepth) && !s->inData) {
    const char* key = Attribute(attributes, "key");
    s->inData = true;
    s->dataKey = key ? key : "";
    s->text.clear();
  }
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
  auto* s = static_cast<ParseState*>(data);
  if (s->inData && std::strcmp(name, "Data") == 0) {
    s->inData = false;
    if (s->otherDepth)
      s->out->domains.back().keys.emplace_back(s->dataKey, s->text);
    else if (s->payloadDepth && StartsWith(s->dataKey, "KelvraTalkCode"))
      s->out->payloadCodes.push_back(s->text);
  }
  if (s->depth == s->payloadDepth)
    s->payloadDepth = 0;
  if (s->depth == s->otherDepth)
    s->otherDepth = 0;
  --s->depth;
}

// Entries have no document type: one would only bring entities.
void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  XML_StopParser(static_cast<ParseState*>(data)->parser, XML_FALSE);
}

void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  auto* s = static_cast<ParseState*>(data);
  if (s->inData && s->text.size() + std::size_t(length) <= kMaxEntryBytes)
    s->text.append(text, std::size_t(length));
}

// The walk ----------------------------------------------------------------------------

struct PayloadJoin {
  std::string code;
  std::string configPath;
};

struct EntryFile {
  std::string path;
  RegistryEntryFile content;
};

std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr)
    return names;
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && name.front() != '.')
      names.push_back(name);
    if (names.size() >= kMaxEntryFiles)
      break;
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<EntryFile> ReadEntries() {
  std::vector<EntryFile> files;
  for (const std::string& folder : ZRNConnector::entryFolders()) {
    for (const std::string& name : EntryNames(folder)) {
      EntryFile file;
      file.path = folder + "/" + name;
      std::string text;
      struct stat st;
      if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
          !plat::fs::ReadSmallFile(file.path, text, kMaxEntryBytes) || !parseRegistryEntry(text, file.content))
        continue;
      files.push_back(std::move(file));
    }
  }
  return files;
}

uint32_t NewestTime() {
  uint32_t newest = 0;
  auto note = [&](const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && uint32_t(st.st_mtime) > newest)
      newest = uint32_t(st.st_mtime);
  };
  for (const std::string& folder : ZRNConnector::entryFolders()) {
    note(folder);
    for (const std::string& name : EntryNames(folder))
      note(folder + "/" + name);
  }
  return newest;
}

/// A web application: an "https://" address whose host ends in the
/// suite's domain suffix (and is longer than it).
bool IsWebApplication(const std::string& value) {
  if (!StartsWith(value, "https://"))
    return false;
  const std::string rest = value.substr(8);
  const std::string host = rest.substr(0, rest.find('/'));
  std::lock_guard<std::mutex> guard(gSuffixLock);
  const std::string& suffix = gWebDomainSuffix;
  return host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ReadKey(KTConnectorAppInfo& r, const std::string& key, const std::string& value) {
  auto flag = [&](uint8_t& field) { field = value == "true"; };
  if (key == "Specifier" || key == "ProductCode")
    r.specifier.assign(Lower(value).c_str());
  else if (key == "Path")
    r.path.assign(value.c_str());
  else if (key == "WindowClassName")
    r.windowClassName.assign(value.c_str());
  else if (key == "DisplayName")
    r.displayName.assign(value.c_str());
  else if (key == "BundleIdentifier")
    r.bundleIdentifier.assign(value.c_str());
  else if (key == "KelvraTalkVersion")
    r.version = std::atof(value.c_str());
  else if (key == "AllowMultipleInstances")
    flag(r.allowMultipleInstances);
  else if (key == "IsShellTool")
    flag(r.isShellTool);
  else if (key == "MessageAuthentication")
    flag(r.messageAuthentication);
  else if (key == "MessageDigest")
    flag(r.messageDigest);
  else if (key == "SupportsCXTK")
    flag(r.supportsCXTK);
  else if (key == "ExecutableBasename") {
    r.executableBasename.assign(value.c_str());
    if (r.path.length == 0 && IsWebApplication(value))
      r.path.assign(value.c_str());
  } else if (key == "ExecutableExtensionMac")
    r.executableExtension.assign(value.c_str());
  else if (key == "OMVDictionary")
    r.omvDictionary.assign(value.c_str());
  else if (key == "DeveloperInstallPath")
    r.developerInstallPath.assign(value.c_str());
  else if (key == "RedirectTo")
    r.redirectTo.assign(value.c_str());
}

/// The path a payload's configuration file gives a target: up to five
/// components off the configuration path, then the executable's name.
std::string JoinedPath(const KTConnectorAppInfo& r, const std::string& configPath) {
  std::string folder = configPath;
  if (folder.find('.') != std::string::npos)
    for (int i = 0; i < 5; ++i) {
      const std::size_t slash = folder.rfind('/');
      if (slash == std::string::npos)
        break;
      folder.resize(slash);
    }
  if (folder.empty())
    return std::string();
  std::string path = folder + "/" + r.executableBasename.data;
  if (r.executableExtension.length)
    path += std::string(".") + r.executableExtension.data;
  else
    path += r.isShellTool ? ".term" : ".app";
  return path;
}

} // namespace

bool parseRegistryEntry(const std::string& text, RegistryEntryFile& out) {
  out = RegistryEntryFile();
  if (text.size() > kMaxEntryBytes)
    return false;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr)
    return false;
  ParseState state;
  state.parser = parser;
  state.out = &out;
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!ok)
    out = RegistryEntryFile();
  return ok;
}

ZRNConnector::ZRNConnector(const SoString& own, bool isMaster, int32_t kind)
    : KelvraTalkConnector(own), databaseKind(kind >= 0 && kind <= 4 ? kind : 1), master(isMaster) {}

std::vector<std::string> ZRNConnector::entryFolders() {
  std::vector<std::string> folders;
  const std::string& resources = plat::app::MainBundle().resources;
  if (!resources.empty())
    folders.push_back(resources + "/kelvratalk");
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data && *data == '/')
    folders.push_back(std::string(data) + "/kelvra/kelvratalk");
  else if (home && *home == '/')
    folders.push_back(std::string(home) + "/.local/share/kelvra/kelvratalk");
  return folders;
}

void ZRNConnector::setWebDomainSuffix(const char* suffix) {
  std::lock_guard<std::mutex> guard(gSuffixLock);
  gWebDomainSuffix = suffix ? suffix : "";
}

SoString ZRNConnector::getKindName() {
  if (master && databaseKind == 1)
    return SoString("ZRN");
  static constexpr const char* kKinds[] = {"-installer", "-user", "-machine", "-network", "-developer"};
  SoString name(master ? "ZRN-master" : "ZRN-cache");
  name += kKinds[databaseKind];
  return name;
}

bool ZRNConnector::buildLists(KTConnectorAppInfoList& list, SoVector<SoString>& groupEntries) {
  list.clear();
  const std::vector<EntryFile> files = ReadEntries();
  vornModTime = zrnModTime = NewestTime();
  if (vornModTime == 0)
    vornModTime = zrnModTime = 1; // built, from folders that do not exist
  std::vector<PayloadJoin> joins;
  for (const EntryFile& file : files)
    for (const std::string& code : file.content.payloadCodes)
      if (!code.empty())
        joins.push_back({Lower(code), file.path});
  const std::string groupsDomain(kGroupsPrefix, std::strlen(kGroupsPrefix) - 1);
  for (const EntryFile& file : files) {
    for (const RegistryEntryFile::Domain& domain : file.content.domains) {
      if (!StartsWith(domain.code, kRoot) && !(domain.code + "/" == kRoot))
        continue;
      if (domain.code == groupsDomain) {
        for (const auto& [key, value] : domain.keys)
          if (StartsWith(key, "Group") && value.size() > std::strlen(kGroupsPrefix))
            groupEntries.append(new SoString(Lower(value.substr(std::strlen(kGroupsPrefix))).c_str()));
        continue;
      }
      if (StartsWith(domain.code + "/", kGroupsPrefix))
        continue;
      KTConnectorAppInfo record;
      for (const auto& [key, value] : domain.keys)
        ReadKey(record, key, value);
      if (record.specifier.length == 0 && domain.code.size() > std::strlen(kRoot) + 1)
        record.specifier.assign(Lower(domain.code.substr(std::strlen(kRoot))).c_str());
      if (record.specifier.length == 0)
        continue;
      if (record.windowClassName.length == 0)
        record.windowClassName = KelvraTalk::Specifier::getName(record.specifier.data);
      if (record.path.length == 0) {
        const std::string wanted = std::string(kRoot) + Lower(record.specifier.data);
        for (const PayloadJoin& join : joins) {
          if (join.code != wanted)
            continue;
          if (record.executableBasename.length && !join.configPath.empty())
            record.path.assign(JoinedPath(record, join.configPath).c_str());
          break;
        }
      }
      if (record.path.length || record.redirectTo.length)
        list.add(new KTConnectorAppInfo(record));
    }
  }
  resolveRedirects();
  return true;
}

bool ZRNConnector::update(bool scanRunning) {
  if (vornModTime == 0)
    return false;
  const uint32_t now = NewestTime();
  const bool changed = now != 0 && now != zrnModTime;
  if (changed) {
    vornModTime = zrnModTime = now;
    clearCache();
    return scanRunning ? KelvraTalkConnector::update(true) : true;
  }
  if (!scanRunning)
    return false;
  clearCache();
  return KelvraTalkConnector::update(true);
}

uint64_t ZRNConnector::getLastModificationTime() { return NewestTime(); }

bool ZRNConnector::containsTarget(const KTConnectorAppInfo& record) {
  KTConnectorAppInfo found;
  ObjectLock hold(*this);
  if (ensureLoaded() == nullptr)
    return true;
  return findRecord(record.specifier, found);
}

} // namespace NbObjects
