//===- formats/handlers/FormatHostSuites.h - Suites for file-format plug-ins =//
//
// The host suites through which file-format plug-ins describe themselves:
// "FN File Format Suite" version 6 (make a format handler, declare types,
// creator/type pairs and extensions, read back what the registry knows,
// hand over the raw converter's presets) and "OS Direct ExpressView Suite"
// versions 4, 3 and 2, published with an empty table so a plug-in can only
// test that it is there.
//
// On the plug-in side the code wildcard is '****' (0x2A2A2A2A), inside the
// program four blanks (0x20202020); every code that crosses is turned. No
// procedure throws: failures come back as codes (a framework error's code,
// -1 for anything else).
//
// The plug-in host (formats/pluginhost) publishes them with its own
// providers: the file-format suite sixth, the ExpressView suites last.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_FORMATHOSTSUITES_H
#define FORMATS_HANDLERS_FORMATHOSTSUITES_H

#include <cstdint>
#include <string>

#include "formats/handlers/GloamSuite.h"
#include "formats/handlers/PluginFileFormat.h"

namespace Velmira {

constexpr uint32_t kPluginWildcard = 0x2A2A2A2A; // '****'

/// The simple format record of procedure 0.
struct FileFormatRecord {
  uint32_t type;
  const unsigned char* name; // length byte, then the bytes
  uint32_t unused;
  const char* extensions;
};

/// The full format record of procedure 8.
struct FileFormatRecordEx {
  uint32_t typeCount;
  const uint32_t* types;
  const unsigned char* name;
  uint32_t unused;
  const char* extensions;
};

/// The procedures of "FN File Format Suite" version 6, in table order.
struct FileFormatSuite {
  int32_t (*AddFileFormat)(QZPlugin* plugin, void*, const FileFormatRecord* record, long options,
                           PluginFileFormat** out);
  int32_t (*GetFileFormatSuiteWord)(void*, void** out);
  int32_t (*GetFormatOptions)(FBFileFormat* format, long* out);
  int32_t (*SetFormatOptions)(FBFileFormat* format, long options);
  int32_t (*GetFormatPlugin)(FBFileFormat* format, QZPlugin** out);
  int32_t (*CountFormats)(long* out);
  int32_t (*GetNthFormat)(long index, FBFileFormat** out);
  int32_t (*GetFormatExtension)(FBFileFormat* format, char* buffer);
  int32_t (*AddFileFormatEx)(QZPlugin* plugin, void*,
                             const FileFormatRecordEx* record, long options, FBFileFormat** out);
  int32_t (*GetFormatName)(FBFileFormat* format, unsigned char* buffer);
  int32_t (*GetFormatTypes)(FBFileFormat* format, unsigned long* count, unsigned long* types);
  int32_t (*AddFormatCreatorTypes)(FBFileFormat* format, long count, const unsigned long* pairs,
                                   const char* extensions);
  int32_t (*GetFormatCreatorTypes)(FBFileFormat* format, unsigned long* count,
                                   unsigned long* pairs);
  int32_t (*AssignClientString)(std::string* string, const char* bytes, long length);
  int32_t (*SetXMPPresets)(FBPresetData* presets, long count);
};

constexpr const char* kFileFormatSuiteName = "FN File Format Suite";
constexpr int32_t kFileFormatSuiteVersion = 6;
constexpr const char* kExpressViewSuiteName = "OS Direct ExpressView Suite";

/// The table of the file-format suite.
const FileFormatSuite& GetFileFormatSuite();

/// Publish the suites with the running plug-in runtime (the ExpressView
/// suites in the order versions 4, 2, 3); 0 or the runtime's refusal. The
/// shutdowns do nothing: the suites stay until the runtime stops.
int32_t StartupFileFormatSuite();
void ShutdownFileFormatSuite();
int32_t StartupExpressViewSuite();
void ShutdownExpressViewSuite();

} // namespace Velmira

#endif
