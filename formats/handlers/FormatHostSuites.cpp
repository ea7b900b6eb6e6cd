//===- formats/handlers/FormatHostSuites.cpp - Suites for file-format plug-ins =//
#include "formats/handlers/FormatHostSuites.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "formats/handlers/FileFormatManager.h"
#include "formats/handlers/GloamFormat.h"
#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/support/CException.h"

namespace Velmira {

namespace {

// Plug-ins write the wildcard with a code of their own. It is translated on the way in here and on
// the way out in ToPlugin; other codes pass unchanged.
uint32_t FromPlugin(uint32_t code) { return code == kPluginWildcard ? kWildcardCode : code; }
uint32_t ToPlugin(uint32_t code) { return code == kWildcardCode ? kPluginWildcard : code; }

// Runs the body of a suite entry and turns exceptions into result codes, since none may leave
// through a plug-in's call. 0 is success, an abort answers 'STOP', lack of memory -148, and
// anything unrecognised -1.
template <typename F> int32_t Guard(F body) {
  try {
    body();
    return 0;
  } catch (const Tarvo::CAbort&) {
    return int32_t(QZ_FOURCC('S', 'T', 'O', 'P'));
  } catch (const Tarvo::CSystemError& e) {
    // An exception with code 0 becomes -1, because 0 would tell the plug-in that the call
    // succeeded.
    return e.Code() ? e.Code() : -1;
  } catch (const std::bad_alloc&) {
    return -148;
  } catch (...) {
    return -1;
  }
}

PluginFileFormat& PluginFormat(FBFileFormat* format) {
  // Built-in handlers share the registry with plug-in formats but have no options or plug-in to
  // ask for. For them, and for a null format, the cast gives null and the throw reaches the
  // plug-in as -1.
  auto* p = dynamic_cast<PluginFileFormat*>(format);
  if (!p)
    throw std::invalid_argument("not a plug-in format");
  return *p;
}

std::string PascalName(const unsigned char* name) {
  if (!name)
    return std::string();
  // The first byte is the length and the text follows without a terminator: 5, G, l, o, a, m gives
  // "Gloam". A null name gives an empty string.
  const std::string raw(reinterpret_cast<const char*>(name + 1), name[0]);
  return Tarvo::CString::FromUTF8(raw).ConvertZString().UTF8String();
}

/// A property of vendor 'HWKN' with data.
bool Declares(QZPlugin* plugin, const char (&code)[5]) {
  const PIProperty* p = nullptr;
  // The property has to be found and have data; one that is present with length 0 does not count.
  // The array of 5 is a four-letter code with its terminating null.
  return qz::kPluginsSuite.FindPluginProperty(plugin, uint32_t(QZ_FOURCC('H', 'W', 'K', 'N')),
                                              uint32_t(FourCharCode(code)), 0, &p) == 0 &&
         p && p->propertyLength > 0;
}

/// Makes the handler of a plug-in format and registers it (the registry
/// owns it).
PluginFileFormat* MakeFormat(QZPlugin* plugin, const std::string& name, long options,
                             bool chooseKind) {
  if (!plugin)
    throw std::invalid_argument("no plug-in");
  const Tarvo::CString text = Tarvo::CString::FromUTF8(name);
  // The special handler needs all three properties and the exact name. AddFileFormat passes false
  // for chooseKind, so only AddFileFormatEx can get one.
  if (chooseKind && Declares(plugin, "rscp") && Declares(plugin, "piPF") &&
      Declares(plugin, "ffbs") && name == "Gloam")
    return GloamFormat::Create(plugin, text, options);
  return PluginFileFormat::Create(plugin, text, options);
}

// Registers a format with a single type. The handler is made first, then given its extensions and
// type, and handed out last; out may be null when the caller does not want it.
int32_t AddFileFormat(QZPlugin* plugin, void*, const FileFormatRecord* record,
                      long options, PluginFileFormat** out) {
  return Guard([&] {
    if (!record)
      throw std::invalid_argument("no record");
    PluginFileFormat* format = MakeFormat(plugin, PascalName(record->name), options, false);
    format->SetExtensionsString(record->extensions);
    format->AddType(FromPlugin(record->type));
    if (out)
      *out = format;
  });
}

int32_t GetFileFormatSuiteWord(void*, void** out) {
  static const uint32_t sWord = 0;
  // The word is shared and constant, so the caller may read through the pointer but must not
  // write.
  return Guard([&] { *out = const_cast<uint32_t*>(&sWord); });
}

int32_t GetFormatOptions(FBFileFormat* format, long* out) {
  return Guard([&] { *out = PluginFormat(format).GetOptions(); });
}

int32_t SetFormatOptions(FBFileFormat* format, long options) {
  return Guard([&] { PluginFormat(format).SetOptions(options); });
}

int32_t GetFormatPlugin(FBFileFormat* format, QZPlugin** out) {
  return Guard([&] { *out = PluginFormat(format).Plugin(); });
}

int32_t CountFormats(long* out) {
  return Guard([&] { *out = long(FileFormatManager::GetCount()); });
}

int32_t GetNthFormat(long index, FBFileFormat** out) {
  // The index runs from 0 to the count from CountFormats less 1, in the registry's priority order,
  // so registering a format can shift the ones behind it.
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

int32_t AddFileFormatEx(QZPlugin* plugin, void*, const FileFormatRecordEx* record,
                        long options, FBFileFormat** out) {
  return Guard([&] {
    if (!record)
      throw std::invalid_argument("no record");
    FBFileFormat* format = MakeFormat(plugin, PascalName(record->name), options, true);
    format->SetExtensionsString(record->extensions);
    // A null type list adds no types whatever typeCount says; the format is still registered with
    // its name and extensions.
    for (uint32_t i = 0; record->types && i < record->typeCount; ++i)
      format->AddType(FromPlugin(record->types[i]));
    if (out)
      *out = format;
  });
}

int32_t GetFormatName(FBFileFormat* format, unsigned char* buffer) {
  return Guard([&] {
    const std::string name = format->GetName().UTF8String();
    // The length has to fit in the one byte in front, so a name of 300 bytes is cut to 255. The
    // caller's buffer may need 256 bytes, length byte included.
    const size_t n = std::min<size_t>(name.size(), 255);
    buffer[0] = uint8_t(n);
    std::memcpy(buffer + 1, name.data(), n);
  });
}

int32_t GetFormatTypes(FBFileFormat* format, unsigned long* count, unsigned long* types) {
  return Guard([&] {
    const auto& list = format->GetTypes();
    // On entry count holds the room in types, on return the number written. With 3 types, room for
    // 10 answers 3 and room for 2 answers the first 2, so a full array may mean that there are
    // more.
    const size_t n = std::min<size_t>(*count, list.size());
    for (size_t i = 0; i < n; ++i)
      types[i] = ToPlugin(list[i]);
    *count = n;
  });
}

int32_t AddFormatCreatorTypes(FBFileFormat* format, long count, const unsigned long* pairs,
                              const char* extensions) {
  return Guard([&] {
    // count is in pairs, so the array holds twice as many values: pair 0 is at 0 and 1, pair 1 at
    // 2 and 3. With null pairs or a count of 0 or less, only the extensions are set.
    for (long i = 0; pairs && i < count; ++i)
      format->AddCreatorTypePair(
          {FromPlugin(uint32_t(pairs[i * 2])), FromPlugin(uint32_t(pairs[i * 2 + 1]))});
    format->SetExtensionsString(extensions);
  });
}

int32_t GetFormatCreatorTypes(FBFileFormat* format, unsigned long* count, unsigned long* pairs) {
  return Guard([&] {
    const auto& list = format->GetCreatorTypePairs();
    // The room is counted in pairs here as well: a count of 4 needs space for 8 values.
    const size_t n = std::min<size_t>(*count, list.size());
    for (size_t i = 0; i < n; ++i) {
      pairs[i * 2] = ToPlugin(list[i].first);
      pairs[i * 2 + 1] = ToPlugin(list[i].second);
    }
    *count = n;
  });
}

int32_t AssignClientString(std::string* string, const char* bytes, long length) {
  // A negative length is raised to 0, since as a size_t it would become a huge one; -1 therefore
  // empties the string.
  return Guard([&] { string->assign(bytes, size_t(std::max(0L, length))); });
}

int32_t FormatHostSuitesSetXMPPresets(FBPresetData* presets, long count) {
  return Guard([&] { GloamFormat::SetXMPPresets(presets, count); });
}

/// The ExpressView table: its entries stay null.
struct ExpressViewProcs {
  void* procs[16] = {};
};

} // namespace

const FileFormatSuite& GetFileFormatSuite() {
  // Plug-ins call these entries by position, so the order must match the members of
  // FileFormatSuite. The table is static because the suite registry is given its address.
  static const FileFormatSuite sSuite{
      AddFileFormat,         GetFileFormatSuiteWord, GetFormatOptions, SetFormatOptions,
      GetFormatPlugin,       CountFormats,           GetNthFormat,     GetFormatExtension,
      AddFileFormatEx,       GetFormatName,          GetFormatTypes,   AddFormatCreatorTypes,
      GetFormatCreatorTypes, AssignClientString,     FormatHostSuitesSetXMPPresets};
  return sSuite;
}

int32_t StartupFileFormatSuite() {
  static QZSuite* sRef = nullptr;
  return qz::kSuitesSuite.AddSuite(nullptr, nullptr, kFileFormatSuiteName, kFileFormatSuiteVersion,
                                   kFileFormatSuiteVersion, &GetFileFormatSuite(), &sRef);
}
void ShutdownFileFormatSuite() {}

int32_t StartupExpressViewSuite() {
  static const ExpressViewProcs sTable;
  static QZSuite* sRefs[3] = {};
  int i = 0;
  // The same table is registered once for each version, so a plug-in may ask for any of the three.
  // Each gets its own reference: version 4 uses sRefs[0], 2 uses sRefs[1] and 3 uses sRefs[2]. The
  // first error ends the loop and is answered.
  for (int32_t version : {4, 2, 3})
    if (int32_t err = qz::kSuitesSuite.AddSuite(nullptr, nullptr, kExpressViewSuiteName, version,
                                                version, &sTable, &sRefs[i++]))
      return err;
  return 0;
}
void ShutdownExpressViewSuite() {}

} // namespace Velmira
