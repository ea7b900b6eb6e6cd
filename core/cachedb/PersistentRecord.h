//===- core/cachedb/PersistentRecord.h - A node record as the store reads it -===//
//
// STAND-IN until the node model's cache elements land: they implement this
// interface, and its declaration then moves to the node model. Only the
// getters that the store reads are declared (the pixel getters join with
// the image store).
//
// The store only reads a record and never changes it. Dates in seconds
// (GetCreated, GetModified) count from 1 January 1904, 00:00 UTC, as the
// platform's file dates do.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_PERSISTENTRECORD_H
#define CORE_CACHEDB_PERSISTENTRECORD_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

class Metadata;

class PersistentRecord {
public:
  // In slot order
  virtual ~PersistentRecord() = default;
  virtual Tarvo::CString GetPath() const = 0;
  /// 0 when the element has no record.
  virtual uint32_t GetRecordId() const = 0;
  /// "fileSystem" for files and folders.
  virtual Tarvo::CString GetExtensionName() const = 0;
  /// CRC-32 (zlib, initial 0) of the path's UTF-8 bytes.
  virtual uint32_t GetPathHash() const = 0;
  virtual Tarvo::CString GetName() const = 0;
  /// The path without its last segment and trailing separator.
  virtual Tarvo::CString GetParentPath() const = 0;
  virtual uint32_t GetParentPathHash() const = 0;
  virtual uint64_t GetCreated() const = 0;
  virtual uint64_t GetCreatedOrig() const = 0;
  virtual uint64_t GetModified() const = 0;
  virtual uint64_t GetSize() const = 0;
  virtual Tarvo::CString GetSortName() const = 0;
  virtual Tarvo::CString GetDisplayPath() const = 0;
  virtual Tarvo::CString GetFileUrl() const = 0;
  /// 0x4: a container.
  virtual uint32_t GetImmediateDescriptors() const = 0;
  virtual uint32_t GetCapabilities() const = 0;
  virtual uint32_t GetItemFlags() const = 0;
  virtual Tarvo::CString GetFileFormat() const = 0;
  virtual Tarvo::CString GetMimeType() const = 0;
  /// 0x400: the content can give a preview.
  virtual uint32_t GetContentCapabilities() const = 0;
  virtual uint32_t GetContentThumbDescriptors() const = 0;
  virtual uint32_t GetPageCount() const = 0;
  virtual Tarvo::CString GetTooltip() const = 0;
  virtual uint32_t GetMediaType() const = 0;
  virtual Tarvo::CString GetLinkTargetPath() const = 0;
  virtual uint32_t GetWidth() const = 0;
  virtual uint32_t GetHeight() const = 0;
  virtual uint32_t GetRotation() const = 0;
  virtual int32_t GetRating() const = 0;
  /// 1 thumbnail, 2 preview, 4 full size.
  virtual uint32_t GetAvailableImages() const = 0;
  virtual int32_t GetColorMode() const = 0;
  virtual Tarvo::CString GetLabel() const = 0;
  virtual Tarvo::CString GetColorProfile() const = 0;
  virtual uint32_t GetXResolution() const = 0;
  virtual uint32_t GetYResolution() const = 0;
  virtual XMP_DateTime GetBestCreationDate() const = 0;
  virtual Tarvo::CString GetBitDepth() const = 0;
  virtual Tarvo::CString GetImmediateCookie() const = 0;
  virtual Tarvo::CString GetItemCookie() const = 0;
  virtual Tarvo::CString GetItemContentCookie() const = 0;
  virtual Tarvo::CString GetChildrenCookie() const = 0;
  virtual Tarvo::CString GetThumbnailCookie() const = 0;
  virtual Tarvo::CString GetPreviewCookie() const = 0;
  virtual Tarvo::CString GetFullsizeCookie() const = 0;
  virtual Tarvo::CString GetMetadataCookie() const = 0;
  virtual Tarvo::CString GetQuickMetadataCookie() const = 0;
  virtual boost::shared_ptr<Metadata> GetMetadata() const = 0;
};

} // namespace KelvraCore

#endif
