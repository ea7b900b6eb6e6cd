//===- platform/xmp/TXMPMeta.h - The client handle of one XMP packet ------===//
#ifndef PLATFORM_XMP_TXMPMETA_H
#define PLATFORM_XMP_TXMPMETA_H

#include <cstdint>

#include "platform/xmp/XMPCalls.h"

// A handle on a reference-counted XMP object of the library. Copies and
// assignments share the object, which lives until its last handle goes;
// Clone makes the one deep copy. Holds no XMP itself: every member forwards
// to one library entry and throws XMP_Error when the library reports a
// failure. A property that is not found is a false answer, never an error.
//
// tStringObj is the caller's string type (std::string); returned text is
// assigned to it through SetClientString. Null out-arguments are passed to
// the library as null: that text or number is not wanted.
template <class tStringObj> class TXMPMeta {
public:
  // --- Text out of the library ---
  static void SetClientString(void* clientString, const char* text, std::uint32_t length) {
    static_cast<tStringObj*>(clientString)->assign(text, length);
  }

  // --- Library start and end, namespaces ---
  static bool Initialize(void* (*allocate)(unsigned long) = nullptr,
                         void (*release)(void*) = nullptr) {
    XMPCallResult r;
    WXMPMeta_Initialize_1(allocate, release, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  static void Terminate() {
    XMPCallResult r;
    WXMPMeta_Terminate_1(&r);
  }
  static void RegisterAssertNotify(XMP_AssertNotifyProc notify, void* refCon) {
    XMPCallResult r;
    WXMPMeta_RegisterAssertNotify_1(0, notify, refCon, &r);
    XMPThrowIfFailed(r);
  }
  static void UnregisterAssertNotify(XMP_AssertNotifyProc notify) {
    XMPCallResult r;
    WXMPMeta_UnregisterAssertNotify_1(notify, &r);
    XMPThrowIfFailed(r);
  }
  // Registers `ns` under `prefix` (or a derived prefix when that one is
  // taken); true when `prefix` itself is used. The registered prefix comes
  // back with its colon.
  static bool RegisterNamespace(const char* ns, const char* prefix,
                                tStringObj* registeredPrefix = nullptr) {
    XMPCallResult r;
    WXMPMeta_RegisterNamespace_1(ns, prefix, registeredPrefix, SetClientString, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }

  // A new, empty library object holding the caller's one reference.
  static XMPMetaRef DefaultCTor() {
    XMPCallResult r;
    WXMPMeta_CTor_1(&r);
    XMPThrowIfFailed(r);
    return static_cast<XMPMetaRef>(r.ptrResult);
  }

  // --- Construction ---
  TXMPMeta() : xmpRef(DefaultCTor()) {}
  TXMPMeta(const TXMPMeta& other) : xmpRef(other.xmpRef) { Increment(xmpRef); }
  // Shares an existing library object, taking a reference of its own.
  explicit TXMPMeta(XMPMetaRef ref) : xmpRef(ref) { Increment(xmpRef); }
  // Parses the packet in `buffer`; a parse failure leaves no object behind.
  TXMPMeta(const char* buffer, unsigned length) : xmpRef(DefaultCTor()) {
    try {
      ParseFromBuffer(buffer, length, 0);
    } catch (...) {
      Decrement(xmpRef);
      xmpRef = nullptr;
      throw;
    }
  }
  virtual ~TXMPMeta() {
    if (xmpRef)
      Decrement(xmpRef);
    xmpRef = nullptr;
  }
  TXMPMeta& operator=(const TXMPMeta& other) {
    XMPMetaRef old = xmpRef;
    xmpRef = other.xmpRef;
    Increment(xmpRef);
    if (old)
      Decrement(old);
    return *this;
  }

  TXMPMeta Clone(unsigned options = 0) const {
    XMPCallResult r;
    WXMPMeta_Clone_1(xmpRef, options, &r);
    XMPThrowIfFailed(r);
    return TXMPMeta(static_cast<XMPMetaRef>(r.ptrResult));
  }

  XMPMetaRef GetInternalRef() const { return xmpRef; }

  // --- Reading ---
  bool GetProperty(const char* ns, const char* path, tStringObj* value,
                   unsigned* options = nullptr) const {
    XMPCallResult r;
    WXMPMeta_GetProperty_1(xmpRef, ns, path, value, options, SetClientString, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  bool GetArrayItem(const char* ns, const char* name, int index, tStringObj* value,
                    unsigned* options = nullptr) const {
    XMPCallResult r;
    WXMPMeta_GetArrayItem_1(xmpRef, ns, name, index, value, options, SetClientString, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  bool GetStructField(const char* ns, const char* structName, const char* fieldNS,
                      const char* fieldName, tStringObj* value, unsigned* options = nullptr) const {
    XMPCallResult r;
    WXMPMeta_GetStructField_1(xmpRef, ns, structName, fieldNS, fieldName, value, options,
                              SetClientString, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  bool GetLocalizedText(const char* ns, const char* name, const char* genericLang,
                        const char* specificLang, tStringObj* actualLang, tStringObj* value,
                        unsigned* options = nullptr) const {
    XMPCallResult r;
    WXMPMeta_GetLocalizedText_1(xmpRef, ns, name, genericLang, specificLang, actualLang, value,
                                options, SetClientString, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  bool GetProperty_Date(const char* ns, const char* path, XMP_DateTime* value,
                        unsigned* options = nullptr) const {
    XMPCallResult r;
    WXMPMeta_GetProperty_Date_1(xmpRef, ns, path, value, options, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  bool GetProperty_Int(const char* ns, const char* path, int* value,
                       unsigned* options = nullptr) const {
    XMPCallResult r;
    WXMPMeta_GetProperty_Int_1(xmpRef, ns, path, value, options, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  bool GetProperty_Bool(const char* ns, const char* path, bool* value,
                        unsigned* options = nullptr) const {
    std::uint8_t byte = 0;
    XMPCallResult r;
    WXMPMeta_GetProperty_Bool_1(xmpRef, ns, path, &byte, options, &r);
    XMPThrowIfFailed(r);
    bool found = r.int32Result != 0;
    if (found && value)
      *value = byte != 0;
    return found;
  }
  int CountArrayItems(const char* ns, const char* name) const {
    XMPCallResult r;
    WXMPMeta_CountArrayItems_1(xmpRef, ns, name, &r);
    XMPThrowIfFailed(r);
    return static_cast<std::int32_t>(r.int32Result);
  }
  bool DoesPropertyExist(const char* ns, const char* path) const {
    XMPCallResult r;
    WXMPMeta_DoesPropertyExist_1(xmpRef, ns, path, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }
  bool DoesStructFieldExist(const char* ns, const char* structName, const char* fieldNS,
                            const char* fieldName) const {
    XMPCallResult r;
    WXMPMeta_DoesStructFieldExist_1(xmpRef, ns, structName, fieldNS, fieldName, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }

  // --- Writing ---
  void SetProperty(const char* ns, const char* path, const char* value, unsigned options = 0) {
    XMPCallResult r;
    WXMPMeta_SetProperty_1(xmpRef, ns, path, value, options, &r);
    XMPThrowIfFailed(r);
  }
  void SetProperty(const char* ns, const char* path, const tStringObj& value,
                   unsigned options = 0) {
    SetProperty(ns, path, value.c_str(), options);
  }
  void SetArrayItem(const char* ns, const char* name, int index, const char* value,
                    unsigned options = 0) {
    XMPCallResult r;
    WXMPMeta_SetArrayItem_1(xmpRef, ns, name, index, value, options, &r);
    XMPThrowIfFailed(r);
  }
  void AppendArrayItem(const char* ns, const char* name, unsigned arrayOptions, const char* value,
                       unsigned itemOptions = 0) {
    XMPCallResult r;
    WXMPMeta_AppendArrayItem_1(xmpRef, ns, name, arrayOptions, value, itemOptions, &r);
    XMPThrowIfFailed(r);
  }
  void SetStructField(const char* ns, const char* structName, const char* fieldNS,
                      const char* fieldName, const char* value, unsigned options = 0) {
    XMPCallResult r;
    WXMPMeta_SetStructField_1(xmpRef, ns, structName, fieldNS, fieldName, value, options, &r);
    XMPThrowIfFailed(r);
  }
  void SetLocalizedText(const char* ns, const char* name, const char* genericLang,
                        const char* specificLang, const char* value, unsigned options = 0) {
    XMPCallResult r;
    WXMPMeta_SetLocalizedText_1(xmpRef, ns, name, genericLang, specificLang, value, options, &r);
    XMPThrowIfFailed(r);
  }
  void SetProperty_Date(const char* ns, const char* path, const XMP_DateTime& value,
                        unsigned options = 0) {
    XMPCallResult r;
    WXMPMeta_SetProperty_Date_1(xmpRef, ns, path, value, options, &r);
    XMPThrowIfFailed(r);
  }
  void SetProperty_Bool(const char* ns, const char* path, bool value, unsigned options = 0) {
    XMPCallResult r;
    WXMPMeta_SetProperty_Bool_1(xmpRef, ns, path, value ? 1 : 0, options, &r);
    XMPThrowIfFailed(r);
  }
  void DeleteProperty(const char* ns, const char* path) {
    XMPCallResult r;
    WXMPMeta_DeleteProperty_1(xmpRef, ns, path, &r);
    XMPThrowIfFailed(r);
  }
  void DeleteArrayItem(const char* ns, const char* name, int index) {
    XMPCallResult r;
    WXMPMeta_DeleteArrayItem_1(xmpRef, ns, name, index, &r);
    XMPThrowIfFailed(r);
  }

  // --- Text form ---
  void ParseFromBuffer(const char* buffer, unsigned length, unsigned options = 0) {
    XMPCallResult r;
    WXMPMeta_ParseFromBuffer_1(xmpRef, buffer, length, options, &r);
    XMPThrowIfFailed(r);
  }
  // Empty newline and indent texts mean the library's ("\n" and one space).
  void SerializeToBuffer(tStringObj* packet, unsigned options, unsigned packetPadding,
                         const char* newline, const char* indent = "", int baseIndent = 0) const {
    XMPCallResult r;
    WXMPMeta_SerializeToBuffer_1(xmpRef, packet, options, packetPadding, newline, indent,
                                 baseIndent, SetClientString, &r);
    XMPThrowIfFailed(r);
  }
  void SerializeToBuffer(tStringObj* packet, unsigned options = 0,
                         unsigned packetPadding = 0) const {
    SerializeToBuffer(packet, options, packetPadding, "", "", 0);
  }

private:
  static void Increment(XMPMetaRef ref) {
    XMPCallResult r;
    WXMPMeta_IncrementRefCount_1(ref, &r);
    XMPThrowIfFailed(r);
  }
  static void Decrement(XMPMetaRef ref) {
    XMPCallResult r;
    WXMPMeta_DecrementRefCount_1(ref, &r);
  }

  XMPMetaRef xmpRef;
};

#endif // PLATFORM_XMP_TXMPMETA_H
