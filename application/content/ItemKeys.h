//===- application/content/ItemKeys.h - How stored documents name items ---===//
//
// A folder's dirinfo document (its manual order and its stacks) names each
// item by a key, and the content pane looks items up by key:
//
//   in an assortment (a collection and other containers whose children
//   live elsewhere) the key is the CRC-32 of the item's URI and one zero
//   byte, eight lower-case hexadecimal digits, least significant byte
//   first (MakeUriKey);
//   in any other folder the written key is the item's sort name followed by
//   the 14 digits of its creation date, "YYYYMMDDhhmmss", or fourteen zeros
//   without a date; the key looked up is the sort name alone
//   (MakeItemSortKey), and readers drop the stamp of a stored key.
//
// UserSortOrderMap maps keys to positions 0, 1, 2, ... in the order they
// were first inserted: the folder's manual order, or a stack's members.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_ITEMKEYS_H
#define APPLICATION_CONTENT_ITEMKEYS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "application/content/BrowserNodeAdapter.h"
#include "framework/text/CString.h"

struct XMP_DateTime;

namespace KelvraUI {

/// The CRC-32 (zlib, initial value 0) of `bytes` as eight lower-case
/// hexadecimal digits, least significant byte first.
Tarvo::CString MakeCrc32Key(const std::string& bytes);
/// The 14-digit stamp of a creation date; zeros without one.
Tarvo::CString FormatCreationStamp(const XMP_DateTime* date);
/// False with an empty key for a null node.
bool MakeUriKey(const BrowserNodeRef& node, Tarvo::CString& key);
/// The sort name and, unless nameOnly, the creation stamp; false with an
/// empty key for a null node.
bool MakeItemSortKey(const BrowserNodeRef& node, Tarvo::CString& key, bool nameOnly);
/// A stored key as the readers take it: unchanged in an assortment,
/// otherwise without its last 14 characters (empty when it has no more).
Tarvo::CString StoredKeyToLookupKey(const Tarvo::CString& stored, bool inAssortment);
/// A written member key as the stacks take it: unchanged in an assortment
/// or when shorter than 15 characters, otherwise without its stamp.
Tarvo::CString MemberKeyToLookupKey(const Tarvo::CString& stored, bool inAssortment);

class UserSortOrderMap {
public:
  static constexpr uint32_t kBucketCount = 1021;

  explicit UserSortOrderMap(uint32_t buckets = kBucketCount);
  ~UserSortOrderMap();
  UserSortOrderMap(const UserSortOrderMap&) = delete;
  UserSortOrderMap& operator=(const UserSortOrderMap&) = delete;

  bool Lookup(const Tarvo::CString& key, int32_t& position) const;
  /// A new key is added (true); a present one changes its position only
  /// with replace (true), else nothing changes (false).
  bool Insert(const Tarvo::CString& key, int32_t position, bool replace);
  /// Inserts a new key at the next position; a present key keeps its own.
  void Append(const Tarvo::CString& key) { Insert(key, static_cast<int32_t>(fCount), false); }
  /// True when the key was present.
  bool Erase(const Tarvo::CString& key);
  void Clear();
  uint32_t Count() const { return fCount; }
  uint32_t BucketCount() const { return static_cast<uint32_t>(fBuckets.size()); }

private:
  struct Entry {
    Tarvo::CString key;
    int32_t position;
    std::unique_ptr<Entry> next;
  };
  Entry* Find(const Tarvo::CString& key) const;
  std::unique_ptr<Entry>& Head(const Tarvo::CString& key);

  std::vector<std::unique_ptr<Entry>> fBuckets;
  uint32_t fCount = 0;
};

/// The manual order of a dirinfo document: the keys of the items of its
/// top-level files elements (stack sections left out), each at the position
/// of its first appearance; null when the document has no such element.
/// A malformed text keeps what was read before the error.
std::unique_ptr<UserSortOrderMap> ReadUserOrder(const Tarvo::CString& text, bool inAssortment);

} // namespace KelvraUI

#endif
