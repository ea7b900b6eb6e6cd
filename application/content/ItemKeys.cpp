//===- application/content/ItemKeys.cpp - How stored documents name items ===//
#include "application/content/ItemKeys.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

#include "application/content/ExpatInterface.h"
#include "core/cache/KelvraNode.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {

namespace {
// Length of the digits FormatCreationStamp writes. DropStamp cuts by this count alone and does not
// look for digits, so a change to the stamp's format has to change this too.
constexpr unsigned long kStampLength = 14;

// A key of 14 characters or fewer has no name before its stamp and gives an empty string; the test
// also keeps the subtraction below from going under zero. "a.jpg20240307090502" has 19 characters,
// so the first 5, "a.jpg", remain.
Tarvo::CString DropStamp(const Tarvo::CString& key) {
  if (key.Count() <= kStampLength)
    return Tarvo::CString();
  return Tarvo::CString(key, 0, key.Count() - kStampLength);
}
} // namespace

Tarvo::CString FormatCreationStamp(const XMP_DateTime* date) {
  if (date == nullptr)
    return Tarvo::CString("00000000000000");
  // Fields are clamped to their widths so that a damaged date still gives
  // exactly 14 digits.
  auto clamp = [](int32_t value, int32_t maximum) {
    // The limits are digit widths, not calendar ranges: a month of 13 stays 13, a year of 12024
    // becomes 9999, and a negative field becomes 0, since a minus sign would take up a digit.
    return value < 0 ? 0 : value > maximum ? maximum : value;
  };
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", clamp(date->year, 9999),
                clamp(date->month, 99), clamp(date->day, 99), clamp(date->hour, 99),
                clamp(date->minute, 99), clamp(date->second, 99));
  return Tarvo::CString(text);
}

Tarvo::CString MakeCrc32Key(const std::string& bytes) {
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char text[16];
  // Shifting the bytes out one by one fixes their order whatever the machine's byte order: a CRC
  // of 0x12345678 gives "78563412".
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", static_cast<unsigned>(crc & 0xFF),
                static_cast<unsigned>((crc >> 8) & 0xFF), static_cast<unsigned>((crc >> 16) & 0xFF),
                static_cast<unsigned>((crc >> 24) & 0xFF));
  return Tarvo::CString(text);
}

bool MakeUriKey(const BrowserNodeRef& node, Tarvo::CString& key) {
  key.Clear();
  if (!node)
    return false;
  std::string bytes = node->GetURI().UTF8String();
  // The zero byte is part of the checksum, and size() counts it. Without it, keys would no longer
  // match those already stored.
  bytes.push_back('\0');
  key = MakeCrc32Key(bytes);
  return true;
}

bool MakeItemSortKey(const BrowserNodeRef& node, Tarvo::CString& key, bool nameOnly) {
  key.Clear();
  if (!node)
    return false;
  key = node->GetSortName();
  if (!nameOnly) {
    XMP_DateTime date;
    // A failed call and a date without its date part both lead to the fourteen zeros, so a full
    // key always ends in a stamp that DropStamp can cut.
    const bool known = node->GetCreationDate(&date, KelvraCore::CallbackRef()) && date.hasDate;
    key = Tarvo::CString(key, FormatCreationStamp(known ? &date : nullptr));
  }
  return true;
}

Tarvo::CString StoredKeyToLookupKey(const Tarvo::CString& stored, bool inAssortment) {
  return inAssortment ? stored : DropStamp(stored);
}

Tarvo::CString MemberKeyToLookupKey(const Tarvo::CString& stored, bool inAssortment) {
  // Differs from StoredKeyToLookupKey only for short keys outside an assortment: "a.jpg" is kept
  // here but becomes empty there.
  return inAssortment || stored.Count() <= kStampLength ? stored : DropStamp(stored);
}

// The user-order map -------------------------------------------------------------------

UserSortOrderMap::UserSortOrderMap(uint32_t buckets) : fBuckets(buckets == 0 ? 1 : buckets) {}

// Goes through Clear because the default destruction of a chain would recurse once per entry
// through next.
UserSortOrderMap::~UserSortOrderMap() { Clear(); }

std::unique_ptr<UserSortOrderMap::Entry>& UserSortOrderMap::Head(const Tarvo::CString& key) {
  // The constructor turns a bucket count of 0 into 1, so the modulo never divides by zero.
  return fBuckets[key.HashCode32() % fBuckets.size()];
}

UserSortOrderMap::Entry* UserSortOrderMap::Find(const Tarvo::CString& key) const {
  for (Entry* e = fBuckets[key.HashCode32() % fBuckets.size()].get(); e != nullptr;
       e = e->next.get())
    if (e->key.Bytes() == key.Bytes() && e->key.UTF8String() == key.UTF8String())
      return e;
  return nullptr;
}

bool UserSortOrderMap::Lookup(const Tarvo::CString& key, int32_t& position) const {
  if (const Entry* e = Find(key)) {
    position = e->position;
    return true;
  }
  return false;
}

bool UserSortOrderMap::Insert(const Tarvo::CString& key, int32_t position, bool replace) {
  if (Entry* e = Find(key)) {
    if (replace)
      e->position = position;
    return replace;
  }
  std::unique_ptr<Entry>& head = Head(key);
  auto entry = std::make_unique<Entry>();
  entry->key = key;
  entry->position = position;
  // The old chain must move into the new entry before head is overwritten, or it would be freed.
  // Order within a chain does not matter, as each entry carries its position.
  entry->next = std::move(head);
  head = std::move(entry);
  ++fCount;
  return true;
}

bool UserSortOrderMap::Erase(const Tarvo::CString& key) {
  // link points at the owning pointer itself, so the first entry of a chain and a later one are
  // unlinked in the same way.
  for (std::unique_ptr<Entry>* link = &Head(key); *link; link = &(*link)->next)
    if ((*link)->key.UTF8String() == key.UTF8String()) {
      *link = std::move((*link)->next);
      --fCount;
      return true;
    }
  return false;
}

void UserSortOrderMap::Clear() {
  // Chains are freed iteratively so that a long chain cannot exhaust the
  // stack.
  for (std::unique_ptr<Entry>& head : fBuckets)
    while (head)
      head = std::move(head->next);
  fCount = 0;
}

// The manual order ----------------------------------------------------------------------------

namespace {

// State shared by the two parser callbacks. The map stays null until a files element is met
// outside a stack, which lets the caller tell an absent order from an empty one.
struct UserOrderReader {
  bool inAssortment = false;
  bool inStack = false;
  std::unique_ptr<UserSortOrderMap> map;
};

// Inside a stack section every element is passed over: its files are the
// stack's members, not the folder's order.
void UserOrderStart(void* data, const char* name, const char** attributes) {
  auto* reader = static_cast<UserOrderReader*>(data);
  if (reader->inStack)
    return;
  if (std::strcmp(name, "stack") == 0) {
    reader->inStack = true;
  } else if (std::strcmp(name, "files") == 0) {
    // A second files element continues the same map: after a and b in the first, c in the second
    // gets position 2, and a repeated a keeps 0.
    if (!reader->map)
      reader->map = std::make_unique<UserSortOrderMap>();
  } else if (std::strcmp(name, "item") == 0 && reader->map) {
    // Expat passes attributes as alternating names and values ended by a null pointer, hence the
    // step of two.
    for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2)
      if (std::strcmp(a[0], "key") == 0 && a[1][0] != '\0')
        reader->map->Append(
            StoredKeyToLookupKey(Tarvo::CString::FromUTF8(a[1]), reader->inAssortment));
  }
}

void UserOrderEnd(void* data, const char* name) {
  if (std::strcmp(name, "stack") == 0)
    static_cast<UserOrderReader*>(data)->inStack = false;
}

} // namespace

std::unique_ptr<UserSortOrderMap> ReadUserOrder(const Tarvo::CString& text, bool inAssortment) {
  UserOrderReader reader;
  reader.inAssortment = inAssortment;
  Vexa8ExpatParser parser = Vexa8Expat_ParserCreate(nullptr);
  Vexa8Expat_SetUserData(parser, &reader);
  Vexa8Expat_SetBase(parser, "Workspace XML");
  Vexa8Expat_SetElementHandler(parser, &UserOrderStart, &UserOrderEnd);
  const std::string bytes = text.UTF8String();
  // The final 1 marks this as the whole document. The callbacks run inside this call, so the
  // reader and bytes need to live only until it returns.
  Vexa8Expat_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1);
  Vexa8Expat_ParserFree(parser);
  // A member is not moved implicitly on return, and a unique_ptr cannot be copied, so the move is
  // spelled out.
  return std::move(reader.map);
}

} // namespace KelvraUI
