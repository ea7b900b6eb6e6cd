//===- platform/xmp/TXMPIterator.h ----------------------------------------===//
//
// The client iterator over an XMP packet.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_TXMPITERATOR_H
#define PLATFORM_XMP_TXMPITERATOR_H

#include "platform/xmp/TXMPMeta.h"

// Walks a packet, one schema, or one property and its subtree, depth first.
// Options: kXMP_IterJustChildren (immediate children only, with their full
// paths), kXMP_IterJustLeafNodes (nodes without children; qualifiers
// included), kXMP_IterJustLeafName, kXMP_IterOmitQualifiers. The nodes are
// those present when the iterator was made. Never copied.
template <class tStringObj> class TXMPIterator {
public:
  static void SetClientString(void* clientString, const char* text, std::uint32_t length) {
    static_cast<tStringObj*>(clientString)->assign(text, length);
  }

  TXMPIterator(const TXMPMeta<tStringObj>& meta, const char* ns, const char* propName,
               unsigned options = 0) {
    XMPCallResult r;
    WXMPIterator_PropCTor_1(meta.GetInternalRef(), ns, propName, options, &r);
    XMPThrowIfFailed(r);
    iterRef = static_cast<XMPIteratorRef>(r.ptrResult);
  }
  TXMPIterator(const TXMPMeta<tStringObj>& meta, unsigned options)
      : TXMPIterator(meta, "", "", options) {}
  virtual ~TXMPIterator() {
    XMPCallResult r;
    WXMPIterator_DecrementRefCount_1(iterRef, &r);
    iterRef = nullptr;
  }
  TXMPIterator(const TXMPIterator&) = delete;
  TXMPIterator& operator=(const TXMPIterator&) = delete;

  // The next node; false when none is left. A schema node comes with an
  // empty path and the option kXMP_SchemaNode.
  bool Next(tStringObj* ns = nullptr, tStringObj* path = nullptr, tStringObj* value = nullptr,
            unsigned* options = nullptr) {
    XMPCallResult r;
    WXMPIterator_Next_1(iterRef, ns, path, value, options, SetClientString, &r);
    XMPThrowIfFailed(r);
    return r.int32Result != 0;
  }

private:
  XMPIteratorRef iterRef = nullptr;
};

#endif // PLATFORM_XMP_TXMPITERATOR_H
