//===- formats/handlers/PluginFileFormat.h - Formats of plug-ins ----------===//
//
// The handler of one format that a file-format plug-in registered: it
// answers the registry's questions from the plug-in's properties (vendor
// 'HWKN') and turns each read, draft, direct XMP read or write, settings
// checksum, load and unload into one message to the plug-in ("FN File
// Format"; "FN Go", or "VQ Check" for the file check and the checksum),
// with the tile buffer, the browser record, the XMP string and the file
// attached through message info.
//
// Every message to a file-format plug-in is sent under one process-wide
// re-entrant mutex (shared with the raw converter's handler) with a busy
// flag: a second thread waits; a nested call on the same thread gets the
// operation's busy answer instead of entering a plug-in twice. Reads hold
// the mutex throughout, so the kept profile and the loaded flag are the
// handler's state under it.
//
// The plug-in host (formats/pluginhost) sits above the format layer: it
// lends the handlers its message-info store and its message sending
// through PluginMessageProcs when it starts. Without it no message is
// sent (the plug-in answers -1). Plug-ins and their properties are the
// plug-in runtime's.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_PLUGINFILEFORMAT_H
#define FORMATS_HANDLERS_PLUGINFILEFORMAT_H

#include <cstdint>
#include <mutex>
#include <string>

#include "formats/handlers/FBFileFormat.h"
#include "formats/pixels/ColorProfile.h"
#include "formats/pluginruntime/QZPluginInterface.h"
#include "framework/support/CException.h"

namespace Velmira {

class ThumbPixels;

/// The browser-information record (24 bytes).
struct FFBrowserInfo {
  uint8_t flags[4];
  int32_t width;
  int32_t height;
  uint8_t flags2[2];
  uint16_t reserved1;
  int32_t value;     // in: -1 or 0; out: the reported value or checksum
  int16_t imageMode; // out
  int16_t reserved2;
};
static_assert(sizeof(FFBrowserInfo) == 24);

/// The file-format message: the runtime's header, the handler, the file,
/// the selector.
struct FileFormatMessage {
  QZMessageData d;
  void* handler;
  QZPlatformFileSpecification spec;
  uint16_t padding;
  int32_t selector;
  uint8_t rest[8];
};

enum : int32_t {
  kFFSelectorRead = 1,
  kFFSelectorReadXMP = 0x10000,
  kFFSelectorWriteXMP = 0x20000,
  kFFSelectorWriteXMPFlag = 0x800000,
  kFFSelectorLoad = 0x40000,
  kFFSelectorUnload = 0x80000,
  kFFSelectorChecksum = 0x400000,
};

/// Message-info keys.
enum : uint32_t {
  kFFKeyProgress = uint32_t(QZ_FOURCC('p', 'r', 'o', 'g')),
  kFFKeyImage = uint32_t(QZ_FOURCC('i', 'm', 'a', 'g')),
  kFFKeyBrowserInfo = uint32_t(QZ_FOURCC('b', 'r', 'n', 'f')),
  kFFKeyXMP = uint32_t(QZ_FOURCC('b', 'x', 'm', 'p')),
  kFFKeyFileW = uint32_t(QZ_FOURCC('f', 's', 'p', 'W')),
  kFFKeyThread = uint32_t(QZ_FOURCC('t', 'h', 'r', 'd')),
  kFFKeyBulk = uint32_t(QZ_FOURCC('b', 'u', 'l', 'k')),
};

/// What the plug-in host lends the handlers of plug-in formats: its
/// message-info store ("XJ Message Info") and the sending of a message
/// (with the error text attached; runtime errors are thrown).
struct PluginMessageProcs {
  int32_t (*addData)(QZMessageData* message, uint32_t key, void* value);
  int32_t (*getData)(QZMessageData* message, uint32_t key, void** value);
  int32_t (*removeAllData)(QZMessageData* message);
  int32_t (*send)(QZPlugin* plugin, const char* caller, const char* selector,
                  QZMessageData* message);
  /// Whether the caller runs on the host's main thread.
  bool (*isMainThread)();
};
/// Installs the host's procs (formats/pluginhost, when it starts).
void SetPluginMessageProcs(const PluginMessageProcs& procs);
const PluginMessageProcs& GetPluginMessageProcs();

/// Message info attached to one message; the owner removes all of it at
/// the end and sends.
class StPluginMessageInfo {
public:
  StPluginMessageInfo(QZMessageData* message, bool owner) : fMessage(message), fOwner(owner) {}
  ~StPluginMessageInfo();
  StPluginMessageInfo(const StPluginMessageInfo&) = delete;
  StPluginMessageInfo& operator=(const StPluginMessageInfo&) = delete;
  /// Throws Tarvo::CSystemError with the store's code when it refuses.
  void Associate(uint32_t key, void* value);
  int32_t SendMessage(QZPlugin* plugin, const char* caller, const char* selector);

private:
  QZMessageData* fMessage;
  bool fOwner;
};

/// The colour mode for a plug-in's image mode.
int32_t MapPluginImageMode(int32_t mode);

class PluginFileFormat : public FBFileFormat {
public:
  /// Registers the handler with the format registry, which owns it.
  static PluginFileFormat* Create(QZPlugin* plugin, const Tarvo::CString& name, long options);
  ~PluginFileFormat() override;

  Tarvo::CString GetName() const override { return fName; }
  bool CanGenerateDraftThumbnail() override { return fCanDraft; }
  PixelsPtr ReadDraftThumbnail(const ZFileSpec& spec, ThumbnailMetaInfo& meta) override;
  PixelsPtr ReadFile(const ZFileSpec& spec, long size, ThumbnailMetaInfo& meta) override;
  bool FilterFile(const ZFileSpec& spec, unsigned long creator, unsigned long type,
                  const Tarvo::CString& extension) override;
  Tarvo::CFileType GetReadType() override;
  Tarvo::CFileType GetWriteType() override;
  bool HasColorProfile() override;
  void GetColorProfile(ColorProfile& profile) override;
  void GetRotateAbility(const ZFileSpec&, unsigned long, FormatRotate&) override {}
  int32_t DoLosslessRotate(const ZFileSpec&, unsigned long) override { return 0; }
  bool CanDoDirectXMPRead() override { return fCanReadXMP; }
  bool CanDoDirectXMPWrite() override { return fCanWriteXMP; }
  bool CanDoDirectXMPAppend() override { return false; }
  int32_t DoDirectXMPRead(const ZFileSpec& spec, TXMPMeta<std::string>& xmp,
                          bool& writable) override;
  int32_t DoDirectXMPWrite(ZFileSpec& spec, const TXMPMeta<std::string>& xmp, bool flag) override;
  void LoadIfPersistent() override;
  void UnloadIfPersistent() override;
  int32_t GetSettingsChecksum(const ZFileSpec& spec, int32_t current);

  void SetOptions(long options) { fOptions = options; }
  long GetOptions() const { return fOptions; }
  QZPlugin* Plugin() const { return fPlugin; }
  /// Whether the plug-in declared preferences ('piPF') and settings
  /// checksums ('rscp').
  bool HasPreferences() const { return fHasPreferences; }
  bool OffersSettingsChecksum() const { return fChecksum; }
  bool IsPersistent() const { return fPersistent; }
  bool IsLoaded() const { return fLoaded; }
  bool FilterOneFile(const ZFileSpec& spec);

  static std::recursive_mutex& GetVQAdapterMutex();

protected:
  PluginFileFormat(QZPlugin* plugin, const Tarvo::CString& name, long options);

  void BuildFileFormatMessage(FileFormatMessage& message, const QZPlatformFileSpecification* spec,
                              int32_t selector, void* specW, FFBrowserInfo* info, std::string* xmp,
                              ThumbPixels* tiles, void* progress);
  void BuildFileFormatMessage(FileFormatMessage& message, int32_t selector, void* bulk,
                              std::string* xmp);

  /// A guarded call: false when the adapter was busy; result the plug-in's.
  bool GuardedCall(const ZFileSpec& spec, int32_t selector, const char* selectorString,
                   FFBrowserInfo* info, std::string* xmp, ThumbPixels* tiles, int32_t& result);
  PixelsPtr PixelsFromTiles(ThumbPixels& tiles);
  /// A guarded "FN Go" message built by the second builder: false when
  /// another message was in progress; answer the plug-in's.
  bool SendBulkMessage(int32_t selector, void* bulk, std::string* xmp, int32_t& answer);

private:
  bool HasProperty(uint32_t key) const;
  void SendPersistence(int32_t selector);

  bool fChecksum = false, fHasPreferences = false, fCanReadXMP = false, fCanWriteXMP = false;
  QZPlugin* fPlugin;
  Tarvo::CString fName;
  long fOptions;
  bool fCanDraft = false, fFFBS = false, fFFBO = false, fPersistent = false, fLoaded = false;
  bool fHasProfile = false;
  ColorProfile fProfile;
};

} // namespace Velmira

#endif
