//===- formats/handlers/GloamFormat.h - The raw-file handler --------------===//
//
// GloamFormat stands for the raw converter plug-in "Gloam": it answers
// whether a file is one for the converter, gets draft thumbnails, large
// thumbnails, full images, the embedded XMP, the converter's settings
// digests and flags, and drives the converter's settings operations
// (apply settings or presets, copy settings, build the preset list, show
// the converter's preferences).
//
// Reading goes through the converter's suite (GloamSuite.h), acquired
// lazily and at most once, with no lock: requests may come from several
// threads at once. Messages are serialised by the plug-in adapter mutex and
// refused while another is in progress. The preset list and the copied
// preset are guarded by a mutex of their own, since a message replaces them
// while the main thread reads them.
//
// Without the suite (an older or absent converter) every operation falls
// back to what a plain plug-in handler (PluginFileFormat) does.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_GLOAMFORMAT_H
#define FORMATS_HANDLERS_GLOAMFORMAT_H

#include <list>

#include "formats/handlers/GloamSuite.h"
#include "formats/handlers/PluginFileFormat.h"

namespace KelvraCommon {
/// A settings operation: kind 0 to 5, the preset name (kind 5) and the
/// option of kind 0.
struct GloamParams {
  int32_t kind = 0;
  Tarvo::CString presetName;
  bool option = false;
};
} // namespace KelvraCommon

namespace Velmira {

using NonRawHandlingOption = int32_t;

/// A named set of converter settings (XMP text).
struct GloamPreset {
  Tarvo::CString name;
  std::string xmp;
};

class GloamFormat : public PluginFileFormat {
public:
  /// Makes the handler for the converter's plug-in and registers it with
  /// the format registry, which owns it.
  static GloamFormat* Create(QZPlugin* plugin, const Tarvo::CString& name, long options);
  /// A handler without a plug-in (it declares nothing and sends nothing);
  /// for handlers of tests.
  GloamFormat();
  GloamFormat(QZPlugin* plugin, const Tarvo::CString& name, long options);
  ~GloamFormat() override;

  // Virtual operations
  PixelsPtr ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& info) override;
  PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& info) override;
  bool FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                  const Tarvo::CString& extension) override;
  bool CanDoDirectXMPAppend() override;
  int32_t DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& xmp, bool& found) override;
  /// The registry's question (through the current handler).
  virtual RawSupportType IsGloamHandledFile(const ZFileSpec& spec, const Tarvo::CString& extension);
  virtual bool HasMinimumRequiredVersion();

  /// The current raw handler, or null.
  static GloamFormat* Instance() { return sGloamFormat; }
  /// Whether the current handler's check of a file named as a JPEG (.jpg,
  /// .jpeg, .jpe) answers kRawJPEG or kRawNone alone, from the file's
  /// first bytes: true of the built-in converter, whose check never takes
  /// such a file for a raw one nor rejects it. A caller that takes the
  /// JPEG handler for either answer may then ask the check when it needs
  /// the answer itself.
  static bool ChecksJpegNamesByTheirBytes();
  /// Makes handler current (tests and start-up); null clears.
  static void SetInstance(GloamFormat* handler);

  // Suite requests (static: the current handler and the shared suite)
  static RawSupportType IsGloamHandledFile(const ZFileSpec& spec, const Tarvo::CString& extension,
                                           long* error);
  static void GetNonRawHandling(NonRawHandlingOption* jpegHandling,
                                NonRawHandlingOption* tiffHandling);
  static void GetSettings(const ZFileSpec& spec, bool& flag1, bool& flag0,
                          Tarvo::CString& settingsDigest);
  static void GetPreviewDigest(const ZFileSpec& spec, Tarvo::CString& digest);
  static void GetDigests(const ZFileSpec& spec, Tarvo::CString& previewDigest,
                         Tarvo::CString& settingsDigest);
  static bool ExtractXMPFromRawFile(const ZFileSpec& spec, ThumbnailMetaInfo& info);
  static PixelsPtr ExtractLargeThumbnailFromRawFile(const ZFileSpec& spec,
                                                    Tarvo::CString& previewDigest);
  static bool GetSXMPMeta(const ZFileSpec& spec, TXMPMeta<std::string>& xmp);

  // Presets
  static void SetXMPPresets(FBPresetData* records, long count);
  static unsigned long GetGloamPresetCount();
  static Tarvo::CString GetGloamPresetName(unsigned long index);
  static Tarvo::CString HaveCopiedGloamPreset();

  // Messages
  bool DisplayPreferences();
  void BuildGloamPresets();
  bool ApplySettings(std::list<FBBulkInfo>& files, const KelvraCommon::GloamParams& params);
  bool CopyGloamSettings(const ZFileSpec& spec);
  bool DoGloamOperation(std::list<FBBulkInfo>& files, const KelvraCommon::GloamParams& params);

private:
  static inline GloamFormat* sGloamFormat = nullptr;
};

/// Free forms the other subsystems call.
bool ExtractXMPFromRawFile(const ZFileSpec& spec, ThumbnailMetaInfo& info);
RawSupportType IsGloamHandledFile(const ZFileSpec& spec, const Tarvo::CString& extension,
                                  long* error);
bool GetRawSettings(const ZFileSpec& spec, bool& flag1, bool& flag0,
                    Tarvo::CString& settingsDigest);
void GetRawDigests(const ZFileSpec& spec, Tarvo::CString& previewDigest,
                   Tarvo::CString& settingsDigest);

} // namespace Velmira

#endif
