//===- formats/handlers/FormatHostSuites.cpp - Suites for file-format plug-ins =//
#include "formats/handlers/FormatHostSuites.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/GloamFormat.h"
#include "framework/runtime/CException.h"

namespace Velmira {

namespace {

uint32_t FromPlugin(uint32_t code) { return code == kPluginWildcard ? kWildcardCode : code; }
uint32_t ToPlugin(uint32_t code) { return code == kWildcardCode ? kPluginWildcard : code; }

template <typename F> int32_t Guard(F body) {
  try {
    body();
    return 0;
  } catch (const Tarvo::CSystemError& e) {
    return e.Code() ? e.Code() : -1;
  } catch (const std::bad_alloc&) {
    return -108;
  } catch (...) {
    return -1;
  }
}

PluginFileFormatStandIn& PluginFormat(FBFileFormat* format) {
  auto* p = dynamic_cast<PluginFileFormatStandIn*>(format);
  if (!p)
    throw std::invalid_argument("not a plug-in format");
  return *p;
}

std::string PascalName(const unsigned char* name) {
  if (!name)
    return std::string();
  const std::string raw(reinterpret_cast<const char*>(name + 1), name[0]);
  return Tarvo::CString::FromUTF8(raw).ConvertZString().UTF8String();
}

bool Declares(const PluginDeclaration& plugin, const char (&code)[5]) {
  return std::find(plugin.properties.begin(), plugin.properties.end(), FourCharCode(code)) !=
         plugin.properties.end();
}

/// Makes and registers the handler of a plug-in format.
FBFileFormat* MakeFormat(const PluginDeclaration* plugin, const std::string& name, long options,
                         bool chooseKind) {
  if (!plugin)
    throw std::invalid_argument("no plug-in");
  PluginDeclaration named = *plugin;
  named.name = name;
  const bool raw = chooseKind && Declares(*plugin, "piPF") && Declares(*plugin, "ffbs") &&
                   Declares(*plugin, "rscp") && name == "Gloam";
  boost::shared_ptr<PluginFileFormatStandIn> format(raw ? new GloamFormat(named)
                                                        : new PluginFileFormatStandIn(named));
  format->SetOptions(options);
  FileFormatManager::Instance()->AddFormat(format);
  return format.get();
}

int32_t AddFileFormat(const PluginDeclaration* plugin, void*, const FileFormatRecord* record,
                      long options, FBFileFormat** out) {
  return Guard([&] {
    if (!record)
      throw std::invalid_argument("no record");
    FBFileFormat* format = MakeFormat(plugin, PascalName(record->name), options, false);
    format->SetExtensionsString(record->extensions);
    format->AddType(FromPlugin(record->type));
    if (out)
      *out = format;
  });
}

int32_t GetFileFormatSuiteWord(void*, void** out) {
  static const uint32_t sWord = 0;
  return Guard([&] { *out = const_cast<uint32_t*>(&sWord); });
}

int32_t GetFormatOptions(FBFileFormat* format, long* out) {
  return Guard([&] { *out = PluginFormat(format).GetOptions(); });
}

int32_t SetFormatOptions(FBFileFormat* format, long options) {
  return Guard([&] { PluginFormat(format).SetOptions(options); });
}

int32_t GetFormatPlugin(FBFileFormat* format, const PluginDeclaration** out) {
  return Guard([&] { *out = &PluginFormat(format).Plugin(); });
}

int32_t CountFormats(long* out) {
  return Guard([&] { *out = long(FileFormatManager::GetCount()); });
}

int32_t GetNthFormat(long index, FBFileFormat** out) {
  return Guard([&] { *out = FileFormatManager::GetNth((unsigned long)index); });
}

int32_t GetFormatExtension(FBFileFormat* format, char* buffer) {
  return Guard([&] {
    Tarvo::CString extension;
    format->GetExtension(extension);
    const std::string text = extension.UTF8String();
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  });
}

int32_t AddFileFormatEx(const PluginDeclaration* plugin, void*, const FileFormatRecordEx* record,
                        long options, FBFileFormat** out) {
  return Guard([&] {
    if (!record)
      throw std::invalid_argument("no record");
    FBFileFormat* format = MakeFormat(plugin, PascalName(record->name), options, true);
    format->SetExtensionsString(record->extensions);
    for (uint32_t i = 0; record->types && i < record->typeCount; ++i)
      format->AddType(FromPlugin(record->types[i]));
    if (out)
      *out = format;
  });
}

int32_t GetFormatName(FBFileFormat* format, unsigned char* buffer) {
  return Guard([&] {
    const std::string name = format->GetName().UTF8String();
    const size_t n = std::min<size_t>(name.size(), 255);
    buffer[0] = uint8_t(n);
    std::memcpy(buffer + 1, name.data(), n);
  });
}

int32_t GetFormatTypes(FBFileFormat* format, unsigned long* count, unsigned long* types) {
  return Guard([&] {
    const auto& list = format->GetTypes();
    const size_t n = std::min<size_t>(*count, list.size());
    for (size_t i = 0; i < n; ++i)
      types[i] = ToPlugin(list[i]);
    *count = n;
  });
}

int32_t AddFormatCreatorTypes(FBFileFormat* format, long count, const unsigned long* pairs,
                              const char* extensions) {
  return Guard([&] {
    for (long i = 0; pairs && i < count; ++i)
      format->AddCreatorTypePair(
          {FromPlugin(uint32_t(pairs[i * 2])), FromPlugin(uint32_t(pairs[i * 2 + 1]))});
    format->SetExtensionsString(extensions);
  });
}

int32_t GetFormatCreatorTypes(FBFileFormat* format, unsigned long* count, unsigned long* pairs) {
  return Guard([&] {
    const auto& list = format->GetCreatorTypePairs();
    const size_t n = std::min<size_t>(*count, list.size());
    for (size_t i = 0; i < n; ++i) {
      pairs[i * 2] = ToPlugin(list[i].first);
      pairs[i * 2 + 1] = ToPlugin(list[i].second);
    }
    *count = n;
  });
}

int32_t AssignClientString(std::string* string, const char* bytes, long length) {
  return Guard([&] { string->assign(bytes, size_t(std::max(0L, length))); });
}

int32_t SetXMPPresets(FBPresetData* presets, long count) {
  return FileFormatPresetCallback(presets, count);
}

/// The ExpressView table: its entries stay null.
struct ExpressViewProcs {
  void* procs[16] = {};
};

} // namespace

const FileFormatSuite& GetFileFormatSuite() {
  static const FileFormatSuite sSuite{
      AddFileFormat,         GetFileFormatSuiteWord, GetFormatOptions, SetFormatOptions,
      GetFormatPlugin,       CountFormats,           GetNthFormat,     GetFormatExtension,
      AddFileFormatEx,       GetFormatName,          GetFormatTypes,   AddFormatCreatorTypes,
      GetFormatCreatorTypes, AssignClientString,     SetXMPPresets};
  return sSuite;
}

void StartupFileFormatSuite() {
  PluginFileFormatStandIn::PublishSuite(kFileFormatSuiteName, kFileFormatSuiteVersion,
                                        &GetFileFormatSuite());
}
void ShutdownFileFormatSuite() {}

void StartupExpressViewSuite() {
  static const ExpressViewProcs sTable;
  for (int32_t version : {4, 2, 3})
    PluginFileFormatStandIn::PublishSuite(kExpressViewSuiteName, version, &sTable);
}
void ShutdownExpressViewSuite() {}

} // namespace Velmira
