//===- formats/handlers/PluginFileFormatStandIn.h - File-format plug-ins --===//
//
// STAND-IN for the plug-in host's file-format plug-ins (the imaging core's
// PluginFileFormat, its suite acquisition, its block suite and its message
// sending), reduced to what the raw-file handler needs until the host
// lands. Plug-ins here are built in: a declaration names the plug-in, its
// properties, its extensions, its message entry and the suites it
// publishes. When the host lands, GloamFormat derives from its
// PluginFileFormat instead and this file goes.
//
// Messages go through the adapter lock every file-format plug-in handler
// shares (PluginAdapterLock.h).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PLUGINFILEFORMATSTANDIN_H
#define FORMATS_HANDLERS_PLUGINFILEFORMATSTANDIN_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "formats/handlers/FBFileFormat.h"
#include "formats/handlers/GloamSuite.h"

namespace Velmira {

/// A built-in plug-in as the host sees it.
struct PluginDeclaration {
  std::string name;
  std::vector<uint32_t> properties; // four-character codes ('piPF', 'ffbs', 'rscp', 'xmpr' ...)
  std::string extensions;           // comma-separated
  int32_t (*message)(GloamMessage* message) = nullptr;
  const char* suiteName = nullptr; // the suite it publishes
  int32_t suiteVersion = 0;
  const void* suite = nullptr;
  int32_t priority = 0;
};

class PluginFileFormatStandIn : public FBFileFormat {
public:
  explicit PluginFileFormatStandIn(const PluginDeclaration& plugin);
  ~PluginFileFormatStandIn() override;

  Tarvo::CString GetName() const override { return fName; }
  bool CanGenerateDraftThumbnail() override { return true; }
  /// A plain plug-in handler reads nothing here.
  PixelsPtr ReadDraftThumbnail(const ZFileSpec&, ThumbnailMetaInfo&) override {
    return PixelsPtr();
  }
  PixelsPtr ReadFile(const ZFileSpec&, long, ThumbnailMetaInfo&) override { return PixelsPtr(); }
  bool FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                  const Tarvo::CString& extension) override;
  bool CanDoDirectXMPRead() override { return DeclaresProperty(FourCharCode("xmpr")); }
  bool CanDoDirectXMPAppend() override { return DeclaresProperty(FourCharCode("xmpw")); }

  bool DeclaresProperty(uint32_t code) const;
  /// Whether the plug-in takes this one file (by its extension).
  bool FilterOneFile(const ZFileSpec& spec) const;
  /// Sends "FN Go" from "FN File Format"; the plug-in's answer. The caller
  /// holds the adapter lock (StPluginAdapterCall).
  int32_t SendFileFormatMessage(GloamMessage& message);

  /// The suite `name` of at least `version`; 0 and the table, or
  /// kQZSuiteNotFound ('S!Fd').
  static int32_t AcquireSuite(const char* name, int32_t version, int32_t revision,
                              const void** suite);
  static void ReleaseSuite(const char* name, int32_t version);
  /// Publishes a host suite (host suites are found before plug-ins' ones).
  static void PublishSuite(const char* name, int32_t version, const void* table);

  /// The options the plug-in made the format with.
  long GetOptions() const { return fOptions; }
  void SetOptions(long options) { fOptions = options; }
  const PluginDeclaration& Plugin() const { return fPlugin; }

  /// Built-in plug-ins the host starts (tests add their own).
  static void RegisterBuiltIn(const PluginDeclaration& plugin);
  static void UnregisterBuiltIn(const std::string& name);

protected:
  PluginDeclaration fPlugin;
  Tarvo::CString fName;
  long fOptions = 0;
};

/// The file-format host suite's preset callback: hands the presets to the
/// raw handler. 0, the framework error's code, or -1.
int32_t FileFormatPresetCallback(FBPresetData* presets, long count);

/// Makes the handler of a file-format plug-in the way the host's suite
/// procedure 8 does: the raw handler for "Gloam" with 'piPF', 'ffbs' and
/// 'rscp', else a plain plug-in handler.
FBFileFormatPtr MakePluginFileFormat(const PluginDeclaration& plugin);

} // namespace Velmira

#endif
