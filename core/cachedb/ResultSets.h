//===- core/cachedb/ResultSets.h - Rows handed back by the node store -----===//
//
// The node store hands its rows back as result sets held by shared
// pointers. A caller tests IsValid, steps with Next (no getter means
// anything before the first Next answered true), reads columns with the
// getters, calls FreeResult and drops the pointer.
//
// QueryResultSet carries the short row (id, path, name, parentPath,
// modifiedOrig); BasicResultSet the whole node record. A set owns a copy
// of its rows, made when the store ran the query, so other calls on the
// store never change a set that is being read, and a set may be read on
// any one thread without the store's lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_RESULTSETS_H
#define CORE_CACHEDB_RESULTSETS_H

#include <cstdint>

#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

class QueryResultSet {
public:
  // In slot order
  virtual ~QueryResultSet() = default;
  virtual bool IsValid() = 0;
  /// Steps to the next row; false when there is none.
  virtual bool Next() = 0;
  /// Releases the rows; Next then answers false.
  virtual void FreeResult() = 0;
  virtual void GetPath(Tarvo::CString& out) = 0;
  virtual void GetId(uint32_t& out) = 0;
  virtual void GetName(Tarvo::CString& out) = 0;
  virtual void GetModifiedOrig(uint64_t& out) = 0;
};

class BasicResultSet {
public:
  // In slot order
  virtual ~BasicResultSet() = default;
  virtual bool IsValid() = 0;
  virtual bool Next() = 0;
  virtual void FreeResult() = 0;
  virtual void GetPath(Tarvo::CString& out) = 0;
  virtual void GetId(uint32_t& out) = 0;
  virtual void GetName(Tarvo::CString& out) = 0;
  virtual void GetParentPath(Tarvo::CString& out) = 0;
  virtual void GetCreatedOrig(uint64_t& out) = 0;
  virtual void GetModifiedOrig(uint64_t& out) = 0;
  virtual void GetSize(uint64_t& out) = 0;
  virtual void GetSortName(Tarvo::CString& out) = 0;
  virtual void GetDisplayPath(Tarvo::CString& out) = 0;
  virtual void GetFileUrl(Tarvo::CString& out) = 0;
  virtual void GetImmediateDescriptors(uint32_t& out) = 0;
  virtual void GetCapabilities(uint32_t& out) = 0;
  virtual void GetDescriptors(uint32_t& out) = 0;
  virtual void GetContentCapabilities(uint32_t& out) = 0;
  virtual void GetContentThumbDescriptors(uint32_t& out) = 0;
  virtual void GetDocKind(Tarvo::CString& out) = 0;
  virtual void GetMimeType(Tarvo::CString& out) = 0;
  /// A missing page count reads 1.
  virtual void GetPageCount(uint32_t& out) = 0;
  virtual void GetTooltip(Tarvo::CString& out) = 0;
  virtual void GetLabel(Tarvo::CString& out) = 0;
  virtual void GetColorProfile(Tarvo::CString& out) = 0;
  virtual void GetRating(int32_t& out) = 0;
  virtual void GetAvailableImages(uint32_t& out) = 0;
  /// A missing colour mode reads -1.
  virtual void GetColorMode(int32_t& out) = 0;
  virtual void GetXResolution(uint32_t& out) = 0;
  virtual void GetYResolution(uint32_t& out) = 0;
  virtual void GetBitDepth(Tarvo::CString& out) = 0;
  /// UTC; all zeros (nothing present) when missing.
  virtual void GetCreated(XMP_DateTime& out) = 0;
  virtual void GetRotation(uint32_t& out) = 0;
  virtual void GetWidth(uint32_t& out) = 0;
  virtual void GetHeight(uint32_t& out) = 0;
  virtual void GetMediaType(uint32_t& out) = 0;
  virtual void GetImmediateCookie(Tarvo::CString& out) = 0;
  virtual void GetItemCookie(Tarvo::CString& out) = 0;
  virtual void GetItemContentCookie(Tarvo::CString& out) = 0;
  virtual void GetChildrenCookie(Tarvo::CString& out) = 0;
  virtual void GetThumbnailCookie(Tarvo::CString& out) = 0;
  virtual void GetMetadataCookie(Tarvo::CString& out) = 0;
  virtual void GetQuickMetadataCookie(Tarvo::CString& out) = 0;
  virtual void GetPreviewCookie(Tarvo::CString& out) = 0;
  virtual void GetFullsizeCookie(Tarvo::CString& out) = 0;
  /// 0 for a row written before the store kept them.
  virtual void GetInode(uint64_t& out) { out = 0; }
  virtual void GetModifiedNanoseconds(uint32_t& out) { out = 0; }
  /// The change time in nanoseconds since 1970; 0 for a row written
  /// before the store kept it.
  virtual void GetChangeTime(uint64_t& out) { out = 0; }
};

} // namespace KelvraCore

#endif
