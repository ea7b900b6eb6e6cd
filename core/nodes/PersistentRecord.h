//===- core/nodes/PersistentRecord.h - A node record as the store reads it -===//
//
// PersistentRecord is what the node store reads when it writes a node row:
// one getter per value, in slot order. The cache element is the one
// implementation; record carriers and temporary elements are elements too.
// The store only reads a record and never changes it.
//
// Every getter answers a copy, so a record may be read on any thread while
// its owner changes it; the element takes its lock where a value is not a
// single word. Dates count seconds from 1 January 1904, 00:00 UTC; 0 is no
// date. Path hashes are the CRC-32 (zlib, initial 0) of the UTF-8 bytes.
//
// Also known as: the "reference getters" of the record; here they answer
// copies of the strings.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_PERSISTENTRECORD_H
#define CORE_NODES_PERSISTENTRECORD_H

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraCore {

class Metadata;

class PersistentRecord {
public:
  // In slot order
  virtual ~PersistentRecord() = default;
  virtual Tarvo::CString GetPath() const = 0;
  /// 0: no row; -1: a new child whose row was not looked up yet.
  virtual int32_t GetRecordId() const = 0;
  /// "fileSystem" for files and folders; selects the table.
  virtual Tarvo::CString GetExtensionName() const = 0;
  virtual uint32_t GetPathHash() const = 0;
  virtual Tarvo::CString GetName() const = 0;
  /// The path without its last segment and trailing separator.
  virtual Tarvo::CString GetParentPath() const = 0;
  virtual uint32_t GetParentPathHash() const = 0;
  /// Also the row's original creation date.
  virtual int64_t GetCreated() const = 0;
  /// Always empty.
  virtual boost::shared_ptr<void> GetEmptyPointer() const = 0;
  virtual int64_t GetModified() const = 0;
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
  /// Item-content flags, thumbnail and preview flags and quick-metadata
  /// descriptors in one word (their named bits do not overlap).
  virtual uint32_t GetContentThumbDescriptors() const = 0;
  virtual int32_t GetPageCount() const = 0;
  virtual Tarvo::CString GetTooltip() const = 0;
  virtual uint32_t GetMediaType() const = 0;
  virtual Tarvo::CString GetLinkTargetPath() const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  /// EXIF orientation, 1 to 8.
  virtual int32_t GetRotation() const = 0;
  virtual int32_t GetRating() const = 0;
  /// Cached image files: 1 thumbnail, 2 preview, 4 full size.
  virtual uint32_t GetAvailableImages() const = 0;
  /// -1 when none was determined.
  virtual int32_t GetColorMode() const = 0;
  virtual Tarvo::CString GetLabel() const = 0;
  virtual Tarvo::CString GetColorProfile() const = 0;
  virtual uint32_t GetXResolution() const = 0;
  virtual uint32_t GetYResolution() const = 0;
  virtual XMP_DateTime GetBestCreated() const = 0;
  virtual Tarvo::CString GetBitDepth() const = 0;
  /// Always empty.
  virtual Tarvo::CString GetEmptyString() const = 0;
  // Cookies: empty when the record has no infoset of that kind.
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
  virtual boost::shared_ptr<Velmira::Pixels> GetThumbnailPixels() const = 0;
  virtual boost::shared_ptr<Velmira::Pixels> GetFullsizePixels() const = 0;
  virtual boost::shared_ptr<Velmira::Pixels> GetPreviewPixels() const = 0;
  /// What the whole-second modification date cannot tell: the item's inode
  /// and the nanoseconds of its modification time, as last read from the
  /// disk; an inode of 0 when they were not read.
  virtual uint64_t GetInode() const { return 0; }
  virtual uint32_t GetModifiedNanoseconds() const { return 0; }
  /// The item's change time in nanoseconds since 1970 (a rewrite changes
  /// it, and no program can set it back); 0 when it was not read.
  virtual uint64_t GetChangeTime() const { return 0; }
};

} // namespace KelvraCore

#endif
