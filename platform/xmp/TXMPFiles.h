//===- platform/xmp/TXMPFiles.h - XMP inside files: the client handle ----===//
//
// TXMPFiles opens one file, reads its XMP packet, and writes a changed packet
// back when the file's handler allows it. Its members forward to the file
// layer's flat entries (WXMPFiles_*_1), which report failures in the call
// result; the template throws XMP_Error for them, as TXMPMeta does.
//
// Handlers (platform/xmp/XmpFileFormats.h): JPEG, TIFF and DNG, our editor
// documents, PNG, MP4 and MOV; camera raws read and write a sidecar of the
// same base name ("name.xmp"); other files are read by a packet scan, and
// such a packet is rewritten in place only when its trailer says "w".
// Writes go to a temporary file in the same folder that is read back and
// then renamed over the file (its mode and extended attributes kept).
//
// An abort procedure answering true stops an open or a read with XMP_Error
// kXMPErr_UserAbort (12).
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_TXMPFILES_H
#define PLATFORM_XMP_TXMPFILES_H

#include <cstdint>

#include "platform/xmp/TXMPMeta.h"
#include "platform/xmp/XMPCalls.h"

// Open options.
enum : std::uint32_t {
  kXMPFilesOpenForRead = 0x00000001,
  kXMPFilesOpenForUpdate = 0x00000002,
  kXMPFilesOpenUseHandler = 0x00000020,  // a format's own handler
  kXMPFilesOpenPacketScan = 0x00000040,  // scan the whole file for a packet
  kXMPFilesOpenLimitedScan = 0x00000080, // scan the first and last 4 MB
};

// Handler flags (GetFileInfo).
enum : std::uint32_t {
  kXMPFilesCanAddXMP = 0x00000001,
  kXMPFilesCanRewrite = 0x00000002,
  kXMPFilesCanRewriteInPlace = 0x00000004,
  kXMPFilesScannedPacketWritable = 0x00000040,
  kXMPFilesSafeUpdate = 0x00000200,
  kXMPFilesUsesSidecar = 0x00000800,
  kXMPFilesFolderFormat = 0x00001000,
};

// Close options.
enum : std::uint32_t { kXMPFilesCloseSafeUpdate = 0x0001 };

// Any format: four blanks.
constexpr std::uint32_t kXMPFilesUnknownFormat = 0x20202020;

struct XMPFilesObject;
typedef XMPFilesObject* XMPFilesRef;
typedef bool (*XMPFilesAbortProc)(void* arg);

void WXMPFiles_Initialize_1(std::uint32_t options, XMPCallResult* result);
void WXMPFiles_Terminate_1();
void WXMPFiles_CTor_1(XMPCallResult* result);
void WXMPFiles_IncrementRefCount_1(XMPFilesRef ref, XMPCallResult* result);
void WXMPFiles_DecrementRefCount_1(XMPFilesRef ref, XMPCallResult* result);
void WXMPFiles_OpenFile_1(XMPFilesRef ref, const char* path, std::uint32_t format,
                          std::uint32_t openFlags, XMPCallResult* result);
void WXMPFiles_CloseFile_1(XMPFilesRef ref, std::uint32_t closeFlags, XMPCallResult* result);
void WXMPFiles_GetFileInfo_1(XMPFilesRef ref, void* clientPath, std::uint32_t* openFlags,
                             std::uint32_t* format, std::uint32_t* handlerFlags,
                             SetClientStringProc setter, XMPCallResult* result);
void WXMPFiles_SetAbortProc_1(XMPFilesRef ref, XMPFilesAbortProc proc, void* arg,
                              XMPCallResult* result);
void WXMPFiles_GetXMP_1(XMPFilesRef ref, XMPMetaRef meta, void* clientPacket, XMP_PacketInfo* info,
                        SetClientStringProc setter, XMPCallResult* result);
void WXMPFiles_PutXMP_1(XMPFilesRef ref, XMPMetaRef meta, void* reserved1, void* reserved2,
                        XMPCallResult* result);
void WXMPFiles_CanPutXMP_1(XMPFilesRef ref, XMPMetaRef meta, void* reserved1, void* reserved2,
                           XMPCallResult* result);

template <class tStringObj> class TXMPFiles {
public:
  static void SetClientString(void* clientString, const char* text, std::uint32_t length) {
    static_cast<tStringObj*>(clientString)->assign(text, length);
  }

  // --- Library start and end ---
  static bool Initialize() {
    XMPCallResult r;
    WXMPFiles_Initialize_1(0, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  static void Terminate() { WXMPFiles_Terminate_1(); }

  TXMPFiles() {
    XMPCallResult r;
    WXMPFiles_CTor_1(&r);
    XMPThrowIfFailed(r);
    ref = static_cast<XMPFilesRef>(r.ptrResult);
  }
  TXMPFiles(const TXMPFiles&) = delete;
  TXMPFiles& operator=(const TXMPFiles&) = delete;
  virtual ~TXMPFiles() {
    XMPCallResult r;
    if (ref)
      WXMPFiles_DecrementRefCount_1(ref, &r);
    ref = nullptr;
  }

  /// path in UTF-8; false when no handler or scan applies to the file.
  bool OpenFile(const char* path, std::uint32_t format = kXMPFilesUnknownFormat,
                std::uint32_t openFlags = 0) {
    XMPCallResult r;
    WXMPFiles_OpenFile_1(ref, path, format, openFlags, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  void CloseFile(std::uint32_t closeFlags = 0) {
    XMPCallResult r;
    WXMPFiles_CloseFile_1(ref, closeFlags, &r);
    XMPThrowIfFailed(r);
  }
  bool GetFileInfo(tStringObj* path = nullptr, std::uint32_t* openFlags = nullptr,
                   std::uint32_t* format = nullptr, std::uint32_t* handlerFlags = nullptr) {
    XMPCallResult r;
    WXMPFiles_GetFileInfo_1(ref, path, openFlags, format, handlerFlags, SetClientString, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  void SetAbortProc(XMPFilesAbortProc abort, void* arg) {
    XMPCallResult r;
    WXMPFiles_SetAbortProc_1(ref, abort, arg, &r);
    XMPThrowIfFailed(r);
  }
  /// Empties `meta` first (when given), then fills it with the file's XMP.
  bool GetXMP(TXMPMeta<tStringObj>* meta = nullptr, tStringObj* packet = nullptr,
              XMP_PacketInfo* info = nullptr) {
    if (meta) {
      XMPCallResult clear;
      WXMPUtils_RemoveProperties_1(meta->GetInternalRef(), nullptr, nullptr, 1, &clear);
      XMPThrowIfFailed(clear);
    }
    XMPCallResult r;
    WXMPFiles_GetXMP_1(ref, meta ? meta->GetInternalRef() : nullptr, packet, info, SetClientString,
                       &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  /// Keeps the packet for CloseFile, which writes it.
  void PutXMP(const TXMPMeta<tStringObj>& meta) {
    XMPCallResult r;
    WXMPFiles_PutXMP_1(ref, meta.GetInternalRef(), nullptr, nullptr, &r);
    XMPThrowIfFailed(r);
  }
  bool CanPutXMP(const TXMPMeta<tStringObj>& meta) const {
    XMPCallResult r;
    WXMPFiles_CanPutXMP_1(ref, meta.GetInternalRef(), nullptr, nullptr, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }

private:
  XMPFilesRef ref = nullptr;
};

#endif
