//===- platform/xmp/TXMPDocOps.h ------------------------------------------===//
//
// The client's document operations on an XMP packet.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_TXMPDOCOPS_H
#define PLATFORM_XMP_TXMPDOCOPS_H

#include "platform/xmp/TXMPMeta.h"

// Keeps a document's identity and history in its XMP: OpenXMP binds a
// packet, NoteChange records changed parts ("/metadata", "/content", ...),
// PrepareForSave gives the packet a new instance id, dates, its format and a
// "saved" history event. Never copied.
template <class tStringObj> class TXMPDocOps {
public:
  TXMPDocOps() {
    XMPCallResult r;
    WXMPDocOps_CTor_1(&r);
    XMPThrowIfFailed(r);
    docOpsRef = static_cast<XMPDocOpsRef>(r.ptrResult);
  }
  virtual ~TXMPDocOps() {
    XMPCallResult r;
    WXMPDocOps_DecrementRefCount_1(docOpsRef, &r);
    docOpsRef = nullptr;
  }
  TXMPDocOps(const TXMPDocOps&) = delete;
  TXMPDocOps& operator=(const TXMPDocOps&) = delete;

  static void SetAppName(const char* name) {
    XMPCallResult r;
    WXMPDocOps_SetAppName_1(name, &r);
    XMPThrowIfFailed(r);
  }

  void OpenXMP(TXMPMeta<tStringObj>* meta, const char* mimeType, unsigned options = 0) {
    XMPCallResult r;
    WXMPDocOps_OpenXMP_1(docOpsRef, meta ? meta->GetInternalRef() : nullptr, mimeType, nullptr,
                         nullptr, options, &r);
    XMPThrowIfFailed(r);
  }
  void PrepareForSave(const char* mimeType, unsigned options = 0) {
    XMPCallResult r;
    WXMPDocOps_PrepareForSave_1(docOpsRef, mimeType, nullptr, nullptr, options, &r);
    XMPThrowIfFailed(r);
  }
  void NoteChange(const char* partName) {
    XMPCallResult r;
    WXMPDocOps_NoteChange_1(docOpsRef, &partName, 1, &r);
    XMPThrowIfFailed(r);
  }
  bool EnsureIDsExist(unsigned options = 0) {
    XMPCallResult r;
    WXMPDocOps_EnsureIDsExist_1(docOpsRef, options, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }

private:
  XMPDocOpsRef docOpsRef = nullptr;
};

#endif // PLATFORM_XMP_TXMPDOCOPS_H
