//===- core/metadata/MutableMetadata.h - The writable metadata object -----===//
//
// MutableMetadata is a writable copy of an item's shared Metadata: file
// operators, batch rename, scripts, the metadata panel and the template
// editor make one, change properties in it and hand it on to be written
// to the file and the cache. SetProperty takes the text a user or script
// gave for one property and writes it in the form the standards give that
// property: simple text, an unordered or ordered array split from the
// text, a language alternative's "x-default" item, or a field of the IPTC
// creator's contact-information struct. The structure-array writers put
// lists of IPTC Extension and PLUS structures (IptcExtStruct.h) back.
//
// Writes never touch the keyword caches (Metadata.h): a writer that
// changes the keywords resets them itself.
//
// Errors: SetProperty and ReplacePacketFromText let the XMP library's
// XMP_Error through and then leave the packet as it was before the call.
// The structure-array writers report failures only by their result.
//
// Threads: the object belongs to the code that made it until it hands it
// on; nothing here takes a lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_MUTABLEMETADATA_H
#define CORE_METADATA_MUTABLEMETADATA_H

#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/metadata/Metadata.h"

namespace KelvraCore {

class IptcExtStruct;
typedef std::vector<boost::shared_ptr<IptcExtStruct>> IptcExtStructList;

class MutableMetadata : public Metadata {
public:
  /// A deep copy of source's packet (and of its ParseFailed), or an empty
  /// packet for an empty pointer. The keyword caches start empty.
  explicit MutableMetadata(const boost::shared_ptr<Metadata>& source = boost::shared_ptr<Metadata>());
  ~MutableMetadata() override;

  // Writing properties ---------------------------------------------------------
  /// Writes one property from its text (CR line breaks become LF) in the
  /// form its standard gives it. With deleteIfEmpty an empty value deletes
  /// the property instead (dc "rights" and xmpDM "Copyright" together),
  /// except for xmpRights "Marked", the IPTC Extension and PLUS properties
  /// and the creator's contact fields. Nothing happens for a null ns or
  /// name. On an XMP_Error the packet is left as it was.
  void SetProperty(const char* ns, const char* name, const Tarvo::CString& value,
                   bool deleteIfEmpty);
  void SetProperty(const Tarvo::CString& ns, const Tarvo::CString& name,
                   const Tarvo::CString& value, bool deleteIfEmpty);
  /// Deletes the property; never throws.
  void DeletePropertyQuietly(const char* ns, const char* name);

  // Structure arrays -------------------------------------------------------------
  /// Replaces the array (ns, arrayName) by one struct item per non-empty
  /// pointer, every field written as simple text (empty ones too), ordered
  /// when the structures say so. No items: the property is removed. True
  /// when every field was written. Never throws.
  bool WriteStructArray(const char* ns, const char* arrayName, const IptcExtStructList& items);
  /// Iptc4xmpExt "ArtworkOrObject" only (false, packet untouched, for any
  /// other array): an unordered array, with "AOCreator" split into an
  /// ordered array, "AODateCreated" read in the user's date order and
  /// written as XMP date text, "AOTitle" as an "x-default" item. No items
  /// leave an empty array. True when every field was written.
  bool WriteArtworkOrObjectDetails(const char* ns, const char* arrayName,
                                   const IptcExtStructList& items);
  /// plus "Licensor" only: an ordered array of simple fields.
  bool WriteLicensorDetails(const char* ns, const char* arrayName, const IptcExtStructList& items);

  /// Replaces the whole packet by the parsed text (its UTF-8 bytes). Text
  /// that does not parse throws XMP_Error and leaves the packet as it was.
  void ReplacePacketFromText(const Tarvo::CString& text);

  // Line breaks ------------------------------------------------------------------
  /// CR LF and lone LF become CR, as editors show them.
  static Tarvo::CString ToDisplayLineBreaks(const Tarvo::CString& text);
  /// CR becomes LF, as XMP stores them.
  static Tarvo::CString ToXMPLineBreaks(const Tarvo::CString& text);

  // The file operators' own mark ---------------------------------------------------
  /// Set by an operator after changing the copy; nothing here reads it.
  bool IsChanged() const { return fChanged; }
  void SetChanged(bool changed) { fChanged = changed; }

private:
  bool WriteDedicatedArray(const char* ns, const char* arrayName, const IptcExtStructList& items,
                           bool artwork);

  bool fChanged = false;
};

typedef boost::shared_ptr<MutableMetadata> MutableMetadataPtr;

} // namespace KelvraCore

#endif
