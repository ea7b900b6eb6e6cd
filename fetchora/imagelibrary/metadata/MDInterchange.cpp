// Metadata library: native values to XMP, with the native digests.
#include "fetchora/imagelibrary/metadata/MDInterchange.h"

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fetchora/imagelibrary/metadata/MDEntry.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"
#include "fetchora/imagelibrary/metadata/MDLibrary.h"
#include "fetchora/imagelibrary/metadata/MDPack.h"
#include "fetchora/imagelibrary/metadata/MDParse.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/support/ZQMD5.h"

namespace {

// Chooses the mapper in MapByKind. kCondLangAlt is written just like kLangAlt; the difference is
// the test parseTiffItem makes beforehand. kSpecial leads to a second choice by tag in
// mapToSpecialXMP.
enum Kind { kInt, kIntSeq, kRatl, kRatlSeq, kText, kLangAlt, kCondLangAlt, kDate, kGpsTime, kGpsCoord, kSpecial };

struct Mapped {
  uint16_t tag;
  Kind kind;
};

// The order matters beyond the translation: DigestText lists the tags and hashes their values in
// this order. Adding, removing or moving a row changes the digest, so every packet with a stored
// NativeDigest would then look changed. The 0xFFFF row ends the list.
const Mapped sTIFF_MappedTags[] = {
    {256, kInt},        {257, kInt},     {258, kIntSeq},  {259, kInt},     {262, kInt},     {274, kInt},
    {277, kInt},        {284, kInt},     {530, kIntSeq},  {531, kInt},     {282, kRatl},    {283, kRatl},
    {296, kInt},        {301, kIntSeq},  {318, kRatlSeq}, {319, kRatlSeq}, {529, kRatlSeq}, {532, kRatlSeq},
    {306, kDate},       {270, kCondLangAlt}, {271, kText}, {272, kText},   {305, kText},    {315, kText},
    {33432, kLangAlt},  {0xFFFF, kInt}};

// Hashed in this order too, followed by the GPS list, into one digest. The tags 36867 and 36868
// belong here and not in a later pass, because MapGpsTime may need the dates they leave in the
// XMP.
const Mapped sEXIF_MappedTags[] = {
    {36864, kSpecial}, {40960, kSpecial}, {40961, kInt},     {37121, kSpecial}, {37122, kRatl},
    {40962, kInt},     {40963, kInt},     {37510, kSpecial}, {40964, kText},    {36867, kDate},
    {36868, kDate},    {33434, kRatl},    {33437, kRatl},    {34850, kInt},     {34852, kText},
    {34855, kIntSeq},  {34856, kSpecial}, {37377, kRatl},    {37378, kRatl},    {37379, kRatl},
    {37380, kRatl},    {37381, kRatl},    {37382, kRatl},    {37383, kInt},     {37384, kInt},
    {37385, kSpecial}, {37386, kRatl},    {37396, kIntSeq},  {41483, kRatl},    {41484, kSpecial},
    {41486, kRatl},    {41487, kRatl},    {41488, kInt},     {41492, kIntSeq},  {41493, kRatl},
    {41495, kInt},     {41728, kSpecial}, {41729, kSpecial}, {41730, kSpecial}, {41985, kInt},
    {41986, kInt},     {41987, kInt},     {41988, kRatl},    {41989, kInt},     {41990, kInt},
    {41991, kInt},     {41992, kInt},     {41993, kInt},     {41994, kInt},     {41995, kSpecial},
    {41996, kInt},     {42016, kText},    {0xFFFF, kInt}};

// GPS tags are small numbers of their own, which is why they have a separate list and descriptor
// table. The reference letters of the kGpsCoord tags have no rows: mapToGPSCoordinateXMP looks
// them up by name and folds them into the coordinate.
const Mapped sGPS_MappedTags[] = {
    {0, kSpecial}, {2, kGpsCoord}, {4, kGpsCoord}, {5, kInt},      {6, kRatl},       {7, kGpsTime},
    {8, kText},    {9, kText},     {10, kText},    {11, kRatl},    {12, kText},      {13, kRatl},
    {14, kText},   {15, kRatl},    {16, kText},    {17, kRatl},    {18, kText},      {20, kGpsCoord},
    {22, kGpsCoord}, {23, kText},  {24, kRatl},    {25, kText},    {26, kRatl},      {27, kSpecial},
    {28, kSpecial}, {30, kInt},    {0xFFFF, kInt}};

struct IptcRow {
  uint16_t tag;
  const char* xmpName;
};
// The order of the rows is the order of the IPTC pass. Loops end at the null name or at 0xFFFF,
// depending on the function, so the last row needs both.
const IptcRow sIPTC_MappedTags[] = {
    {5, "Title"},        {10, "Urgency"},        {15, "Category"}, {20, "SupplementalCategories"},
    {25, "Keywords"},    {40, "Instructions"},   {55, "DateCreated"}, {80, "Author"},
    {85, "AuthorsPosition"}, {90, "City"},        {95, "State"},    {101, "Country"},
    {103, "TransmissionReference"}, {105, "Headline"}, {110, "Credit"}, {115, "Source"},
    {116, "Copyright"},  {120, "Caption"},       {122, "CaptionWriter"}, {0xFFFF, nullptr}};

const IptcRow sVQ_MappedTags[] = {{1034, "Marked"}, {1035, "WebStatement"}, {0xFFFF, nullptr}};

struct GLRow {
  uint16_t tag;
  const char* ns;
  const char* xmpName;
  const char* prefix; // null: the XMP name and ": "
};
// The values are labelled texts, and parseGLItem strips the label: "Serial Number: 1234" becomes
// "1234". MappedRows stops at tag 0xFFFF and the other loops stop at the null name, so the closing
// row must keep both.
const GLRow sGL_MappedTags[] = {
    {65000, kXMP_NS_TIFF, "Artist", "Owner's Name: "},
    {65001, kXMP_NS_EXIF_Aux, "SerialNumber", "Serial Number: "},
    {65002, kXMP_NS_EXIF_Aux, "Lens", nullptr},
    {65100, kMDGlsNamespace, "RawFileName", "Raw File: "},
    {65101, kMDGlsNamespace, "Version", "Converter: Gloam "},
    {65102, kMDGlsNamespace, "WhiteBalance", "White Balance: "},
    {65103, kMDGlsNamespace, "Temperature", nullptr},
    {65104, kMDGlsNamespace, "Tint", nullptr},
    {65105, kMDGlsNamespace, "Exposure", nullptr},
    {65106, kMDGlsNamespace, "Shadows", nullptr},
    {65107, kMDGlsNamespace, "Brightness", nullptr},
    {65108, kMDGlsNamespace, "Contrast", nullptr},
    {65109, kMDGlsNamespace, "Saturation", nullptr},
    {65110, kMDGlsNamespace, "Sharpness", nullptr},
    {65111, kMDGlsNamespace, "Smoothness", nullptr},
    {65112, kMDGlsNamespace, "MoireFilter", "Moire Filter: "},
    {0xFFFF, nullptr, nullptr, nullptr}};

const char kHexChars[] = "0123456789ABCDEF";

// Null equals nothing here, not even another null.
bool MDInterchangeSame(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// The position of `ns` in `list` (a pointer match first, then the text), or -1.
template <size_t N> int KnownIndex(const char* ns, const char* const (&list)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (list[i] == ns)
      return static_cast<int>(i);
  // This has to come before the text comparison, which cannot take a null pointer.
  if (ns == nullptr)
    return -1;
  for (size_t i = 0; i < N; ++i)
    if (std::strcmp(ns, list[i]) == 0)
      return static_cast<int>(i);
  return -1;
}

// A hash of a short name and a namespace number: the length and the first
// and last eight bytes.
uint64_t NameHash(std::string_view name, int nsId) {
  uint64_t head = 0, tail = 0;
  const size_t n = name.size();
  // For names of 8 to 15 characters the two halves overlap: with 10, head takes bytes 0 to 7 and
  // tail bytes 2 to 9. Beyond 16 the middle is not hashed at all, so users of this hash must still
  // compare the names.
  if (n >= 8) {
    std::memcpy(&head, name.data(), 8);
    std::memcpy(&tail, name.data() + n - 8, 8);
  } else {
    // A shorter name fills only part of head; the rest stays zero, so no byte beyond the name is
    // read.
    std::memcpy(&head, name.data(), n);
  }
  uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ (uint64_t{n} << 56) ^ static_cast<uint64_t>(nsId + 1)) *
               0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// The first live item of each namespace and name, in the order the pool's
// searches find them; a translation looks up some 130 names in one tree.
// Only the namespaces the translation asks for are indexed (others are
// searched in the pool); the slots point at the items, whose names live as
// long as the pool.
class ItemIndex {
public:
  // The index is published only after it is complete. The one in force before is remembered and
  // put back by the destructor, so indexes on one thread must end in the reverse order of their
  // creation.
  ItemIndex(_t_MetadataPool* pool) : mPool(pool), mPrevious(sCurrent), mSlots(512), mCount(0) {
    Add(pool->root, 0);
    sCurrent = this;
  }
  ~ItemIndex() { sCurrent = mPrevious; }
  ItemIndex(const ItemIndex&) = delete;
  ItemIndex& operator=(const ItemIndex&) = delete;

  // False sends Item to the ordinary pool search. An index for another pool does not count, even
  // when it is the current one.
  static bool Covers(_t_MetadataPool* pool, const char* ns) {
    return sCurrent != nullptr && sCurrent->mPool == pool && ns != nullptr && NsId(ns) >= 0;
  }
  // Only for a pool and namespace the index covers.
  static _t_MetadataItem* Find(const char* ns, const char* name) {
    if (name == nullptr)
      return nullptr;
    _t_MetadataItem* item = sCurrent->Lookup(NsId(ns), name);
    // The flag is tested again because translateNativeToXMP marks IPTC containers as deleted after
    // the index was built.
    return item != nullptr && !(item->flags & kMDDeleted) ? item : nullptr;
  }

private:
  // The position in this list is the namespace number inside the index. It is unrelated to the
  // table numbers of LookupTagDescriptor: "vq" is 3 here and 4 there.
  static constexpr const char* kIndexed[] = {"tiff", "exif", "gps", "vq", "xmp", "ANPA", "iptc"};
  static int NsId(const char* ns) { return KnownIndex(ns, kIndexed); }

  struct Slot {
    _t_MetadataItem* item = nullptr;
    size_t hash = 0;
    int nsId = 0;
  };
  static size_t Hash(int nsId, const char* name) { return NameHash(name, nsId); }
  _t_MetadataItem* Lookup(int nsId, const char* name) const {
    // The mask works because the table size is a power of two: it starts at 512 and only doubles.
    const size_t hash = Hash(nsId, name), mask = mSlots.size() - 1;
    // The probe is sure to end, since Insert keeps at least half of the slots empty and an empty
    // slot stops it.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = mSlots[i];
      if (slot.item == nullptr)
        return nullptr;
      if (slot.hash == hash && slot.nsId == nsId && std::strcmp(slot.item->name, name) == 0)
        return slot.item;
    }
  }
  void Insert(int nsId, _t_MetadataItem* item) {
    // With 512 slots the 257th entry triggers growth, as 257 * 2 is more than 512.
    if ((mCount + 1) * 2 > mSlots.size())
      Grow();
    const size_t hash = Hash(nsId, item->name), mask = mSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = mSlots[i];
      if (slot.item == nullptr) {
        slot = Slot{item, hash, nsId};
        ++mCount;
        return;
      }
      if (slot.hash == hash && slot.nsId == nsId && std::strcmp(slot.item->name, item->name) == 0)
        return; // the first one found stays
    }
  }
  void Grow() {
    // After the swap, old holds the former slots and mSlots the empty table of twice the size. The
    // stored hashes are reused, so no name is read again.
    std::vector<Slot> old(mSlots.size() * 2);
    old.swap(mSlots);
    const size_t mask = mSlots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.item == nullptr)
        continue;
      size_t i = slot.hash & mask;
      while (mSlots[i].item != nullptr)
        i = (i + 1) & mask;
      mSlots[i] = slot;
    }
  }
  // Walks siblings in a loop and children by recursion, each item before its children, which makes
  // the first of two equal names the one that stays. A deleted item is skipped together with
  // everything below it, and the depth limit of 64 bounds the recursion.
  void Add(_t_MetadataItem* item, int depth) {
    for (; item != nullptr && depth < 64; item = item->next) {
      if (item->flags & kMDDeleted)
        continue;
      if (item->ns != nullptr && item->name != nullptr) {
        const int nsId = NsId(item->ns);
        if (nsId >= 0)
          Insert(nsId, item);
      }
      if (item->child != nullptr && !(item->flags & kMDNoDescend))
        Add(item->child, depth + 1);
      if (item->flags & kMDLastVisible)
        break;
    }
  }

  _t_MetadataPool* mPool;
  ItemIndex* mPrevious;
  std::vector<Slot> mSlots;
  size_t mCount;
  // One current index per thread, so translations on different threads do not see each other's
  // index.
  static thread_local ItemIndex* sCurrent;
};

thread_local ItemIndex* ItemIndex::sCurrent = nullptr;

// The lookup used by the whole translation: through the index where it applies, otherwise through
// the pool. Null means that no such item was found.
_t_MetadataItem* Item(_t_MetadataPool* pool, const char* ns, const char* name) {
  if (ItemIndex::Covers(pool, ns))
    return ItemIndex::Find(ns, name);
  _t_MetadataItem* item = nullptr;
  GetMDProp(pool, ns, name, nullptr, nullptr, &item);
  return item;
}

bool BigEndian(const _t_MetadataItem* item) { return (item->flags & kMDBigEndian) != 0; }

std::string Text(const _t_MetadataItem* item) { return item->text != nullptr ? item->text : ""; }

// The raw value up to its first zero byte.
std::string Raw(const _t_MetadataItem* item) {
  if (item->data == nullptr || item->length <= 0)
    return std::string();
  // The search is bounded by the item's length because a value from a file may lack its
  // terminator.
  const void* zero = std::memchr(item->data, 0, static_cast<size_t>(item->length));
  const size_t n = zero != nullptr ? static_cast<const uint8_t*>(zero) - item->data : static_cast<size_t>(item->length);
  return std::string(reinterpret_cast<const char*>(item->data), n);
}

uint32_t Clamp32(double v) {
  // Written as a negation so that NaN lands here too, along with zero and negative values.
  // Converting a double outside the range of uint32_t would be undefined.
  if (!(v > 0))
    return 0;
  if (v >= 4294967295.0)
    return 4294967295u;
  return static_cast<uint32_t>(v);
}

// Writers: each deletes the old property, writes, and reports an XMP failure as false.
template <typename F> bool Guard(F&& f) {
  // Catching everything keeps one property that the XMP library refuses from ending the
  // translation of all the others.
  try {
    f();
    return true;
  } catch (...) {
    return false;
  }
}

// While a translation runs, the top-level properties the XMP object holds
// are kept in a set: taken once from the parsed packet, then followed through
// every write and delete, so that testing or deleting a property that is not
// there needs no call into the XMP object. Keys are a namespace's number
// (the usual ones fixed, others numbered as they come) and the name, whose
// bytes are kept in one buffer.
class FreshXmp {
public:
  // The outer iterator walks the namespaces and the inner one the top-level properties of each.
  // The set is published as current only after the whole walk has succeeded, since a partial set
  // would report existing properties as absent.
  FreshXmp(const SXMPMeta& xmp) : mXmp(&xmp), mPrevious(sCurrent), mSlots(256), mUsed(0) {
    mNames.reserve(2048);
    try {
      SXMPIterator it(xmp, kXMP_IterJustChildren);
      std::string ns, path;
      while (it.Next(&ns, nullptr, nullptr, nullptr)) {
        SXMPIterator props(xmp, ns.c_str(), nullptr, kXMP_IterJustChildren);
        while (props.Next(nullptr, &path, nullptr, nullptr)) {
          // Paths come with a prefix, while the keys use the bare name: "dc:title" is stored as
          // "title" under its namespace.
          const size_t colon = path.find(':');
          Insert(ns.c_str(), path.c_str() + (colon == std::string::npos ? 0 : colon + 1));
        }
      }
    } catch (...) {
      return; // not followed: every call goes to the XMP object
    }
    sCurrent = this;
  }
  ~FreshXmp() {
    // The test covers the constructor's early return, where this object was never made current.
    if (sCurrent == this)
      sCurrent = mPrevious;
  }
  FreshXmp(const FreshXmp&) = delete;
  FreshXmp& operator=(const FreshXmp&) = delete;

  // True when the property is surely absent from `xmp`.
  static bool KnownAbsent(const SXMPMeta& xmp, const char* ns, const char* name) {
    // False means unknown rather than present, so callers must then ask the XMP object itself.
    if (!Follows(xmp))
      return false;
    const Key key = sCurrent->KeyOf(ns, name, false);
    // A namespace without a number has never had a property inserted, so nothing in it can exist.
    return key.ns < 0 || sCurrent->Position(key) == kNone;
  }
  static void Written(const SXMPMeta& xmp, const char* ns, const char* name) {
    if (Follows(xmp))
      sCurrent->Insert(ns, name);
  }
  static void Deleted(const SXMPMeta& xmp, const char* ns, const char* name) {
    if (!Follows(xmp))
      return;
    // Nothing is added here: a delete must not give a number to a namespace the set has not met.
    const Key key = sCurrent->KeyOf(ns, name, false);
    if (key.ns < 0)
      return;
    const size_t at = sCurrent->Position(key);
    // The slot is marked and not emptied. An empty slot would end the probes of other keys that
    // had to step past this one, and they would seem absent.
    if (at != kNone)
      sCurrent->mSlots[at].state = kGone;
  }

private:
  static bool Follows(const SXMPMeta& xmp) {
    // Compares the XMP objects behind the two handles, so another handle to the same object is
    // followed as well.
    return sCurrent != nullptr && sCurrent->mXmp->GetInternalRef() == xmp.GetInternalRef();
  }

  // The namespaces with aliases come first, then the ones they stand for.
  enum { kTiffNs, kExifNs, kTessalineNs, kDcNs, kXmpNs, kRightsNs };
  // The first six entries must stay in the order of the enum above, because KeyOf chooses the
  // alias table by position. The remaining two have no aliases and so need no enumerator.
  static constexpr const char* kKnown[] = {kXMP_NS_TIFF,       kXMP_NS_EXIF,     kXMP_NS_Tessaline, kXMP_NS_DC,
                                           kXMP_NS_XMP,        kXMP_NS_XMP_Rights, kXMP_NS_EXIF_Aux, kMDGlsNamespace};
  static constexpr int kKnownCount = static_cast<int>(sizeof kKnown / sizeof kKnown[0]);

  struct Key {
    int ns;
    std::string_view name;
  };
  // Aliases count as the property they stand for; an unknown namespace gets
  // a number only when `add` (else -1).
  Key KeyOf(const char* ns, const char* name, bool add) {
    // Namespaces outside kKnown are numbered after it in order of arrival: the first gets 8, the
    // next 9. A null namespace is treated as an empty text.
    int id = KnownIndex(ns, kKnown);
    if (id < 0) {
      const std::string_view text = ns != nullptr ? std::string_view(ns) : std::string_view();
      for (size_t i = 0; i < mOtherNs.size() && id < 0; ++i)
        if (mOtherNs[i] == text)
          id = kKnownCount + static_cast<int>(i);
      if (id < 0 && add) {
        mOtherNs.emplace_back(text);
        id = kKnownCount + static_cast<int>(mOtherNs.size()) - 1;
      }
    }
    // The key only views the caller's name and must not outlive the call. Insert copies the bytes
    // into mNames.
    const Key key{id, name != nullptr ? std::string_view(name) : std::string_view()};
    struct Alias {
      std::string_view name;
      int toNs;
      std::string_view toName;
    };
    // The XMP library keeps an aliased property under its base name, and the iterator reports it
    // there. Without these tables tiff:Artist would look absent while dc:creator exists, and a
    // needed deletion would be skipped.
    static constexpr Alias kTiffAliases[] = {{"Artist", kDcNs, "creator"},
                                             {"Copyright", kDcNs, "rights"},
                                             {"ImageDescription", kDcNs, "description"},
                                             {"DateTime", kXmpNs, "ModifyDate"},
                                             {"Software", kXmpNs, "CreatorTool"}};
    static constexpr Alias kExifAliases[] = {{"DateTimeDigitized", kXmpNs, "CreateDate"}};
    static constexpr Alias kTessalineAliases[] = {{"Author", kDcNs, "creator"},
                                                  {"Caption", kDcNs, "description"},
                                                  {"Copyright", kDcNs, "rights"},
                                                  {"Keywords", kDcNs, "subject"},
                                                  {"Title", kDcNs, "title"},
                                                  {"Marked", kRightsNs, "Marked"},
                                                  {"WebStatement", kRightsNs, "WebStatement"}};
    auto resolve = [&](const auto& table) {
      for (const Alias& a : table)
        if (a.name == key.name)
          return Key{a.toNs, a.toName};
      return key;
    };
    switch (id) {
    case kTiffNs: return resolve(kTiffAliases);
    case kExifNs: return resolve(kExifAliases);
    case kTessalineNs: return resolve(kTessalineAliases);
    default: return key;
    }
  }

  // kGone differs from kEmpty only for probing: a search goes on past it, while a search for a
  // free slot does not reuse it.
  enum State : uint8_t { kEmpty, kHere, kGone };
  struct Slot {
    uint32_t hash = 0;
    int32_t ns = 0;
    // An offset and not a pointer, because mNames may move its buffer when it grows.
    uint32_t nameAt = 0, nameLength = 0;
    State state = kEmpty;
  };
  static constexpr size_t kNone = ~size_t{0};
  static uint32_t Hash(const Key& k) { return static_cast<uint32_t>(NameHash(k.name, k.ns)); }
  bool Holds(const Slot& slot, uint32_t hash, const Key& k) const {
    // The cheap comparisons come first, and the bytes are compared only when hash, namespace and
    // length agree.
    return slot.hash == hash && slot.ns == k.ns && slot.nameLength == k.name.size() &&
           std::memcmp(mNames.data() + slot.nameAt, k.name.data(), k.name.size()) == 0;
  }
  // The slot holding the key, or kNone.
  size_t Position(const Key& k) const { return Position(k, Hash(k)); }
  size_t Position(const Key& k, uint32_t hash) const {
    const size_t mask = mSlots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = mSlots[i];
      if (slot.state == kEmpty)
        return kNone;
      if (slot.state == kHere && Holds(slot, hash, k))
        return i;
    }
  }
  // Does nothing for a key already present, so a property written twice takes one slot. A key that
  // was deleted and is written again gets a new slot, since kGone slots are not reused.
  void Insert(const char* ns, const char* name) {
    const Key k = KeyOf(ns, name, true);
    const uint32_t hash = Hash(k);
    if (Position(k, hash) != kNone)
      return;
    // The count includes deleted slots, because probes stop only at an empty one. Counting just
    // the live keys could let the table fill up and a search run forever.
    if ((mUsed + 1) * 2 > mSlots.size())
      Grow();
    const size_t mask = mSlots.size() - 1;
    size_t i = hash & mask;
    while (mSlots[i].state != kEmpty)
      i = (i + 1) & mask;
    mSlots[i] = Slot{hash, k.ns, static_cast<uint32_t>(mNames.size()), static_cast<uint32_t>(k.name.size()), kHere};
    mNames.append(k.name);
    ++mUsed;
  }
  // Doubles the table, leaving deleted keys behind.
  void Grow() {
    // Live slots are copied with their name offsets unchanged. The bytes of deleted names stay
    // behind unused in mNames, which is never compacted.
    std::vector<Slot> old(mSlots.size() * 2);
    old.swap(mSlots);
    mUsed = 0;
    const size_t mask = mSlots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.state != kHere)
        continue;
      size_t i = slot.hash & mask;
      while (mSlots[i].state != kEmpty)
        i = (i + 1) & mask;
      mSlots[i] = slot;
      ++mUsed;
    }
  }

  // Not owned: the XMP object must outlive this set. In translateNativeToXMP it is a member of the
  // interchange, while the set is a local.
  const SXMPMeta* mXmp;
  FreshXmp* mPrevious;
  std::vector<Slot> mSlots;
  size_t mUsed; // slots not empty, deleted ones included
  std::string mNames;
  std::vector<std::string> mOtherNs;
  static thread_local FreshXmp* sCurrent;
};

thread_local FreshXmp* FreshXmp::sCurrent = nullptr;

// Records a property as present when the writer that made it returns.
struct WrittenAfter {
  WrittenAfter(SXMPMeta& x, const char* ns, const char* name) : x(x), ns(ns), name(name) {}
  // Runs after the writer's Guard has finished, so it overrides the deletion noted inside. It also
  // runs when the write failed: a property wrongly taken as present costs one extra call, whereas
  // one wrongly taken as absent would not be deleted when it should be.
  ~WrittenAfter() { FreshXmp::Written(x, ns, name); }
  SXMPMeta& x;
  const char* ns;
  const char* name;
};

// May throw whatever the XMP library throws, so it is called inside a Guard or another try block.
// The deletion is recorded only once it has succeeded.
void DeleteIfThere(SXMPMeta& x, const char* ns, const char* name) {
  if (!FreshXmp::KnownAbsent(x, ns, name)) {
    x.DeleteProperty(ns, name);
    FreshXmp::Deleted(x, ns, name);
  }
}

// The old property goes first, whatever its form, so that a simple text can take the place of an
// array or a structure.
bool setTextXMP(SXMPMeta& x, const char* ns, const char* name, const std::string& v) {
  const WrittenAfter written(x, ns, name);
  return Guard([&] {
    DeleteIfThere(x, ns, name);
    x.SetProperty(ns, name, v.c_str());
  });
}

bool setSeqTextXMP(SXMPMeta& x, const char* ns, const char* name, const std::vector<std::string>& v) {
  const WrittenAfter written(x, ns, name);
  return Guard([&] {
    // Without this deletion the new items would be appended to those of the old array.
    DeleteIfThere(x, ns, name);
    for (const std::string& s : v)
      x.AppendArrayItem(ns, name, kXMP_PropArrayIsOrdered, s.c_str());
  });
}

// The alt-text array a name stands for when it is an alias (the EXIF and
// IPTC names of the Dublin Core texts): the text goes into that array's
// default item, never into an array nested inside the item.
std::pair<const char*, const char*> AltTextBase(const char* ns, const char* name) {
  // These pairs repeat the alt-text aliases of FreshXmp::KeyOf and must agree with them. A name
  // that is not listed is returned unchanged.
  static const struct {
    const char* ns;
    const char* name;
    const char* baseNs;
    const char* baseName;
  } kAltTextAliases[] = {
      {kXMP_NS_TIFF, "ImageDescription", kXMP_NS_DC, "description"},
      {kXMP_NS_TIFF, "Copyright", kXMP_NS_DC, "rights"},
      {kXMP_NS_Tessaline, "Caption", kXMP_NS_DC, "description"},
      {kXMP_NS_Tessaline, "Copyright", kXMP_NS_DC, "rights"},
      {kXMP_NS_Tessaline, "Title", kXMP_NS_DC, "title"},
  };
  for (const auto& a : kAltTextAliases)
    if (std::strcmp(a.ns, ns) == 0 && std::strcmp(a.name, name) == 0)
      return {a.baseNs, a.baseName};
  return {ns, name};
}

// The alias is resolved before anything else, so that the deletion, the write and the record all
// concern the same base property. The whole array is deleted, so texts in other languages go too
// and only the default one remains.
bool setXDefaultAltXMP(SXMPMeta& x, const char* aliasNs, const char* aliasName, const std::string& v) {
  const std::pair<const char*, const char*> base = AltTextBase(aliasNs, aliasName);
  const char* const ns = base.first;
  const char* const name = base.second;
  const WrittenAfter written(x, ns, name);
  return Guard([&] {
    DeleteIfThere(x, ns, name);
    x.SetLocalizedText(ns, name, "", "x-default", v.c_str());
  });
}

// Works like setTextXMP, except that the XMP library formats the date.
bool setDateXMP(SXMPMeta& x, const char* ns, const char* name, const XMP_DateTime& d) {
  const WrittenAfter written(x, ns, name);
  return Guard([&] {
    DeleteIfThere(x, ns, name);
    x.SetProperty_Date(ns, name, d);
  });
}

// Unlike the other writers this one deletes nothing, because several calls build up one structure.
// The caller removes the old Flash before the first field.
bool setFlashField(SXMPMeta& x, const char* field, const char* v) {
  FreshXmp::Written(x, kXMP_NS_EXIF, "Flash");
  return Guard([&] { x.SetStructField(kXMP_NS_EXIF, "Flash", kXMP_NS_EXIF, field, v); });
}

// Decimal digits, the same as printf's %d and %u in any locale.
template <typename T> void AppendDecimal(std::string& out, T v) {
  // Room for the longest 64-bit number, 20 characters. std::to_chars adds no terminator, hence the
  // append by range.
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  out.append(text, end);
}

// Integer values of one element.
bool IntValue(const _t_MetadataItem* item, const uint8_t* p, std::string& out) {
  const bool be = BigEndian(item);
  out.clear();
  // Each value is widened to an int type before printing, so that a byte comes out as a number and
  // not as a character. The bytes FF FE of a big-endian signed short give "-2", and the same bytes
  // as an unsigned short give "65534".
  switch (item->type) {
  case kMDTypeByte: AppendDecimal(out, unsigned{p[0]}); break;
  case kMDTypeSByte: AppendDecimal(out, int{static_cast<int8_t>(p[0])}); break;
  case kMDTypeShort: AppendDecimal(out, unsigned{GetUns16(p, be)}); break;
  case kMDTypeSShort: AppendDecimal(out, int{static_cast<int16_t>(GetUns16(p, be))}); break;
  case kMDTypeLong: AppendDecimal(out, GetUns32(p, be)); break;
  case kMDTypeSLong: AppendDecimal(out, static_cast<int32_t>(GetUns32(p, be))); break;
  default: return false;
  }
  return true;
}

// Zero means that the type is no integer, and mapToIntegerXMP relies on this to refuse the item.
// The list must match the cases of IntValue, whose result is not checked for sequences.
int IntSize(uint16_t type) {
  switch (type) {
  case kMDTypeByte:
  case kMDTypeSByte: return 1;
  case kMDTypeShort:
  case kMDTypeSShort: return 2;
  case kMDTypeLong:
  case kMDTypeSLong: return 4;
  default: return 0;
  }
}

// The fraction is written as stored, without reduction: 720 over 10 gives "720/10". The caller
// makes sure that eight bytes are there.
std::string RationalText(const _t_MetadataItem* item, const uint8_t* p) {
  const bool be = BigEndian(item);
  std::string text;
  if (item->type == kMDTypeSRational) {
    AppendDecimal(text, static_cast<int32_t>(GetUns32(p, be)));
    text += '/';
    AppendDecimal(text, static_cast<int32_t>(GetUns32(p + 4, be)));
  } else {
    AppendDecimal(text, GetUns32(p, be));
    text += '/';
    AppendDecimal(text, GetUns32(p + 4, be));
  }
  return text;
}

double RationalValue(const _t_MetadataItem* item, int i) {
  const bool be = BigEndian(item);
  // Element i takes eight bytes, the numerator first. A zero denominator gives 0.0 instead of a
  // division by zero, so the GPS arithmetic stays finite.
  const uint32_t d = GetUns32(item->data + 8 * i + 4, be);
  return d == 0 ? 0.0 : static_cast<double>(GetUns32(item->data + 8 * i, be)) / d;
}

// Leading blanks are skipped, so " 7" gives 7 and a field of blanks alone gives 0.
uint32_t GatherUInt(const char* p, int n) {
  int i = 0;
  while (i < n && p[i] == ' ')
    ++i;
  uint32_t v = 0;
  for (; i < n; ++i)
    v = v * 10 + static_cast<uint32_t>(p[i] - '0');
  return v;
}

// The digits are a decimal fraction and not a count: "5" is half a second, 500000000 ns, and "25"
// is 250000000 ns. Reading stops at the first character that is no digit.
int32_t ParseSubSecString(const std::string& digits) {
  double fraction = 0, scale = 0.1;
  for (char c : digits) {
    if (c < '0' || c > '9')
      break;
    fraction += (c - '0') * scale;
    scale /= 10;
  }
  // The small addend keeps a product that falls just under a whole number from being cut to the
  // one below.
  return static_cast<int32_t>(fraction * 1000000000.0 + 1e-6);
}

// Pairs a date tag with the item that holds its fraction. Null means that the date has none, and
// mapToDateTimeXMP then looks for nothing more.
const char* SubSecName(uint16_t tag) {
  switch (tag) {
  case 306: return "SubSecTime";
  case 36867: return "SubSecTimeOriginal";
  case 36868: return "SubSecTimeDigitized";
  default: return nullptr;
  }
}

// The ranges give one to four bytes. U+00E9, for example, takes the second branch and becomes C3
// A9.
void CodePointToUTF8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Builds the tag numbers in list order, a semicolon, and the MD5 as 32 upper-case hex digits, as
// in "256,257,...,33432;" and then the digest. Only the values of items that exist enter the MD5.
// A tag without a descriptor makes the result false and leaves out untouched.
bool DigestText(_t_MetadataPool* pool, std::initializer_list<std::pair<const Mapped*, int>> lists, std::string& out) {
  ZQMD5Context md5;
  MD5Init(&md5, true);
  std::string text;
  for (const auto& [list, nsId] : lists) {
    const char* ns = nsId == 0 ? "tiff" : nsId == 1 ? "exif" : "gps";
    for (const Mapped* m = list; m->tag != 0xFFFF; ++m) {
      text += std::to_string(m->tag) + ",";
      const MDTagDescriptor* row = LookupTagDescriptor(nsId, m->tag);
      if (row == nullptr)
        return false;
      _t_MetadataItem* item = Item(pool, ns, row->name);
      if (item != nullptr && item->length != 0 && item->data != nullptr && !(item->flags & kMDDeleted))
        MD5Update(&md5, item->data, static_cast<size_t>(item->length));
    }
  }
  MD5Final(&md5);
  // Replaces the comma after the last tag.
  if (!text.empty())
    text.back() = ';';
  for (uint8_t b : md5.digest) {
    text += kHexChars[b >> 4];
    text += kHexChars[b & 15];
  }
  out = text;
  return true;
}

// MD5 of a container's packed IPTC datasets; zeros when there is none.
void IptcDigest(_t_MetadataItem* source, uint8_t digest[16]) {
  std::memset(digest, 0, 16);
  if (source == nullptr)
    return;
  // This reorders the children in the pool itself and not in a copy, so that the packing below
  // does not depend on the order in which datasets were added.
  source->child = MDStableIfdSort(source->child, TessalineIPTCPosFunc);
  uint8_t* packed = nullptr;
  int32_t length = 0;
  // If packing fails the digest stays all zeros, the same as for a missing container. The packed
  // block belongs to this function and is released here.
  if (MDGetPackedIPTC(source, &packed, &length) == kMDNoErr) {
    generateMD5Digest(packed, static_cast<size_t>(length), digest);
    MDBasicFree(packed);
  }
}

// The legacy codec of the interface language; `asciiSame` tells whether it
// maps every byte below 0x80 to the same character (the Windows code pages;
// not Shift_JIS, whose 0x5C and 0x7E may be yen and overline).
QTextCodec* LocalCodec(bool* asciiSame = nullptr) {
  // Looking a codec up by name costs more than most conversions: once per language.
  static thread_local int cachedLocale = -1;
  static thread_local QTextCodec* cached = nullptr;
  static thread_local bool cachedAsciiSame = false;
  // The codec is looked up again only when the interface language changes, separately on each
  // thread.
  if (cachedLocale != LocaleSettings::mCurrentLocale) {
    const char* name;
    bool windows = false;
    switch (LocaleSettings::mCurrentLocale) {
    case 2: name = "Shift_JIS"; break;
    case 12: name = "EUC-KR"; break;
    case 13: name = "GBK"; break;
    case 14: name = "Big5"; break;
    case 22:
    case 25:
      name = "windows-1251";
      windows = true;
      break;
    default:
      name = "windows-1252";
      windows = true;
      break;
    }
    cached = QTextCodec::codecForName(name);
    // Stays false for the multi-byte codecs and for a codec that was not found. Text then goes
    // through the full conversion or is passed on unchanged.
    cachedAsciiSame = windows && cached != nullptr;
    cachedLocale = LocaleSettings::mCurrentLocale;
  }
  if (asciiSame != nullptr)
    *asciiSame = cachedAsciiSame;
  return cached;
}

bool AllAscii(const std::string& text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  return true;
}

} // namespace

// Helpers ------------------------------------------------------------------------------------

uint16_t GetUns16BE(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// The top byte is widened first, because shifting an int by 24 could reach its sign bit.
uint32_t GetUns32BE(const uint8_t* p) { return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
// Puts the value together byte by byte, so p needs no alignment and the machine's own byte order
// does not matter.
uint16_t GetUns16(const uint8_t* p, bool bigEndian) {
  return bigEndian ? GetUns16BE(p) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}
uint32_t GetUns32(const uint8_t* p, bool bigEndian) {
  return bigEndian ? GetUns32BE(p) : uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

void FailMDError(int result) {
  if (result != 0)
    throw std::logic_error("metadata library error");
}

void FailNILThrow() { throw std::logic_error("metadata library null pointer"); }

void generateMD5Digest(const void* bytes, size_t length, uint8_t digest[16]) {
  ZQMD5Context md5;
  MD5Init(&md5, true);
  MD5Update(&md5, bytes, length);
  MD5Final(&md5);
  std::memcpy(digest, md5.digest, 16);
}

// Table numbers: 0 TIFF, 1 EXIF, 2 GPS, 3 IPTC, 4 image resources. MappedRows looks up the raw
// converter's tags in the EXIF table, number 1. Any other number gives null.
const MDTagDescriptor* LookupTagDescriptor(int nsId, uint16_t tag) {
  const MDTagDescriptor* table = nullptr;
  switch (nsId) {
  case 0: table = TiffMDTagTable; break;
  case 1: table = ExifPTagTable; break;
  case 2: table = GpsPTagTable; break;
  case 3: table = Iptc2PTagTable; break;
  case 4: table = VqPTagTable; break;
  default: return nullptr;
  }
  return LookupMDTag(tag, table);
}

// Null for a dataset that has no XMP counterpart in the list.
const char* GetXMPNameForIPTCTag(uint16_t tag) {
  for (const IptcRow* r = sIPTC_MappedTags; r->xmpName != nullptr; ++r)
    if (r->tag == tag)
      return r->xmpName;
  return nullptr;
}

const char* GetXMPNameForVQTag(uint16_t tag) {
  for (const IptcRow* r = sVQ_MappedTags; r->xmpName != nullptr; ++r)
    if (r->tag == tag)
      return r->xmpName;
  return nullptr;
}

const char* GetXMPNameForGLTag(uint16_t tag) {
  for (const GLRow* r = sGL_MappedTags; r->xmpName != nullptr; ++r)
    if (r->tag == tag)
      return r->xmpName;
  return nullptr;
}

bool ComputeDigestForTIFF(_t_MetadataPool* pool, std::string& out) {
  return DigestText(pool, {{sTIFF_MappedTags, 0}}, out);
}

// EXIF and GPS share one digest, so a change to a listed value of either makes both count as
// changed.
bool ComputeDigestForEXIF(_t_MetadataPool* pool, std::string& out) {
  return DigestText(pool, {{sEXIF_MappedTags, 1}, {sGPS_MappedTags, 2}}, out);
}

// The interchange ------------------------------------------------------------------------------

MDInterchange::MDInterchange(_t_MetadataPool* pool)
    : mPool(pool), mHasPacket(false), mBuffer(nullptr), mCapacity(0) {}

MDInterchange::~MDInterchange() { MDBasicFree(mBuffer); }

// Every call rebuilds the XMP from the pool, so edits made through an earlier reference are lost.
// The snapshot is a clone and keeps the state as translated while the caller changes the returned
// object. The reference is to a member and lasts as long as this object.
SXMPMeta& MDInterchange::getXMP() {
  parseMetadataPool();
  mSnapshot = mXMP.Clone(0);
  return mXMP;
}

void MDInterchange::parseMetadataPool() {
  mHasPacket = false;
  mPacketRead = false;
  mXMP = SXMPMeta();
  _t_MetadataItem* packet = Item(mPool, "xmp", "XmpData");
  if (packet != nullptr && packet->type == kMDTypeUndef && packet->data != nullptr && packet->length > 0) {
    try {
      // Parsing goes into a local object, and mXMP takes it over only after success, so a broken
      // packet leaves no half-read properties behind.
      SXMPMeta parsed;
      parsed.ParseFromBuffer(reinterpret_cast<const char*>(packet->data), static_cast<unsigned>(packet->length), 0);
      mXMP = parsed;
      mPacketRead = true;
      mHasPacket = true;
      // The pool's own packet pointer is cleared when it names another item than the one just
      // parsed.
      if (mPool->xmpItem != nullptr && mPool->xmpItem != packet)
        mPool->xmpItem = nullptr;
    } catch (...) {
      // mHasPacket may still be false at this point; the translation then treats every native
      // value as changed and builds the XMP from those alone.
      mXMP = SXMPMeta();
    }
  }
  translateNativeToXMP();
}

// The input and output may be the same string, as parseIptcItem passes them: the converted bytes
// are complete before out is assigned. Without a codec the text is passed on unchanged.
void MDInterchange::convert(const std::string& in, std::string& out, bool toUTF8) {
  bool asciiSame = false;
  QTextCodec* codec = LocalCodec(&asciiSame);
  // ASCII text reads the same in UTF-8 and in a Windows code page.
  if (codec == nullptr || (asciiSame && AllAscii(in))) {
    out = in;
    return;
  }
  const QByteArray bytes = toUTF8 ? codec->toUnicode(in.data(), static_cast<int>(in.size())).toUtf8()
                                  : codec->fromUnicode(QString::fromUtf8(in.data(), static_cast<qsizetype>(in.size())));
  // The conversion buffer only grows and is reused.
  const size_t need = static_cast<size_t>(bytes.size()) + 4;
  if (mCapacity < need) {
    // The new buffer is allocated before the old one is released, so a failed allocation leaves
    // the buffer and its recorded capacity valid.
    char* grown = static_cast<char*>(MDBasicMalloc(need < in.size() + 4 ? in.size() + 4 : need));
    if (grown == nullptr) {
      out = in;
      return;
    }
    MDBasicFree(mBuffer);
    mBuffer = grown;
    mCapacity = need;
  }
  std::memset(mBuffer, 0, mCapacity);
  std::memcpy(mBuffer, bytes.constData(), static_cast<size_t>(bytes.size()));
  out.assign(mBuffer, static_cast<size_t>(bytes.size()));
}

void MDInterchange::LocalEncodingToUTF8(const std::string& in, std::string& out) { convert(in, out, true); }
void MDInterchange::UTF8ToLocalEncoding(const std::string& in, std::string& out) { convert(in, out, false); }

namespace {

// A single value must be exactly one element long: a SHORT with two values is refused, not cut to
// the first. With sequence, the length may be any whole number of elements.
bool mapToIntegerXMP(SXMPMeta& x, const char* ns, const char* name, const _t_MetadataItem* item, bool sequence) {
  const int size = IntSize(item->type);
  if (size == 0 || item->data == nullptr || item->length <= 0)
    return false;
  if (!sequence) {
    std::string v;
    return item->length == size && IntValue(item, item->data, v) && setTextXMP(x, ns, name, v);
  }
  // A trailing partial element would make IntValue read past the end of the data.
  if (item->length % size != 0)
    return false;
  std::vector<std::string> values;
  for (int32_t i = 0; i < item->length; i += size) {
    std::string v;
    IntValue(item, item->data + i, v);
    values.push_back(v);
  }
  return setSeqTextXMP(x, ns, name, values);
}

// A single value needs exactly eight bytes, a sequence a non-zero multiple of eight. Signed and
// unsigned rationals are both accepted, and RationalText tells them apart.
bool mapToRationalXMP(SXMPMeta& x, const char* ns, const char* name, const _t_MetadataItem* item, bool sequence) {
  if ((item->type != kMDTypeRational && item->type != kMDTypeSRational) || item->data == nullptr)
    return false;
  // A value over zero is no number: the XMP gets none rather than "0/0".
  if (!sequence)
    return item->length == 8 && GetUns32(item->data + 4, BigEndian(item)) != 0 &&
           setTextXMP(x, ns, name, RationalText(item, item->data));
  if (item->length <= 0 || item->length % 8 != 0)
    return false;
  std::vector<std::string> values;
  for (int32_t i = 0; i < item->length; i += 8)
    values.push_back(RationalText(item, item->data + i));
  return setSeqTextXMP(x, ns, name, values);
}

// Reads the fixed form "2004:05:06 07:08:09", with fields at offsets 0, 5, 8, 11, 14 and 17.
// Counting the terminator this takes 20 bytes, hence the minimum length. The separators are not
// looked at.
bool mapToDateTimeXMP(SXMPMeta& x, _t_MetadataPool* pool, const char* ns, const char* name, const _t_MetadataItem* item) {
  if (item->type != kMDTypeAscii || item->length < 20 || item->data == nullptr)
    return false;
  const char* p = reinterpret_cast<const char*>(item->data);
  XMP_DateTime d{};
  d.year = static_cast<int32_t>(GatherUInt(p, 4));
  d.month = static_cast<int32_t>(GatherUInt(p + 5, 2));
  d.day = static_cast<int32_t>(GatherUInt(p + 8, 2));
  d.hour = static_cast<int32_t>(GatherUInt(p + 11, 2));
  d.minute = static_cast<int32_t>(GatherUInt(p + 14, 2));
  d.second = static_cast<int32_t>(GatherUInt(p + 17, 2));
  try {
    // The native text names no time zone, so the local one is set. If that fails, the date is
    // still written as it is.
    SXMPUtils::SetTimeZone(&d);
  } catch (...) {
  }
  // The fraction of a second is a separate EXIF item, chosen by the date's tag. It is looked for
  // among the EXIF items even when the date is a TIFF one.
  if (const char* sub = SubSecName(item->tag)) {
    if (_t_MetadataItem* s = Item(pool, "exif", sub)) {
      if (s->data == nullptr)
        return false;
      d.nanoSecond = ParseSubSecString(Raw(s));
    }
  }
  return setDateXMP(x, ns, name, d);
}

// Combines the GPS time, three rationals of hours, minutes and seconds, with a date found
// elsewhere. Without a usable date nothing is written.
bool MapGpsTime(SXMPMeta& x, _t_MetadataPool* pool, const _t_MetadataItem* item) {
  if (item->type != kMDTypeRational || item->length != 24 || item->data == nullptr)
    return false;
  double seconds = RationalValue(item, 2) + 60 * RationalValue(item, 1) + 3600 * RationalValue(item, 0);
  // Negated so that NaN fails as well. A time must stay below 86400 seconds, because there is no
  // carry into the next day.
  if (!(seconds >= 0) || seconds >= 86400)
    return false;
  XMP_DateTime d{};
  _t_MetadataItem* stamp = Item(pool, "gps", "GPSDateStamp");
  if (stamp != nullptr) {
    // The expected form is "2004:05:06" and a terminator, 11 bytes. A stamp in another form
    // refuses the time; the photo's dates are used only when there is no stamp.
    if (stamp->type != kMDTypeAscii || stamp->length != 11 || stamp->data == nullptr)
      return false;
    const char* p = reinterpret_cast<const char*>(stamp->data);
    d.year = static_cast<int32_t>(GatherUInt(p, 4));
    d.month = static_cast<int32_t>(GatherUInt(p + 5, 2));
    d.day = static_cast<int32_t>(GatherUInt(p + 8, 2));
  } else {
    XMP_DateTime other{};
    bool found = false;
    try {
      // Reads the dates from the XMP and not from the pool, so it depends on the EXIF pass having
      // run before the GPS pass.
      found = x.GetProperty_Date(kXMP_NS_EXIF, "DateTimeOriginal", &other, nullptr) ||
              x.GetProperty_Date(kXMP_NS_EXIF, "DateTimeDigitized", &other, nullptr);
    } catch (...) {
      found = false;
    }
    if (!found)
      return false;
    d.year = other.year;
    d.month = other.month;
    d.day = other.day;
  }
  // The total is split again so that fractions in any field carry down. With 12/1, 30/1 and
  // 4550/100 it is 45045.5 seconds, which gives 12 hours, 30 minutes, 45 seconds and 500000000 ns.
  d.hour = static_cast<int32_t>(seconds / 3600);
  seconds -= d.hour * 3600.0;
  d.minute = static_cast<int32_t>(seconds / 60);
  seconds -= d.minute * 60.0;
  d.second = static_cast<int32_t>(seconds);
  d.nanoSecond = static_cast<int32_t>((seconds - d.second) * 1000000000.0);
  return setDateXMP(x, kXMP_NS_EXIF, "GPSTimeStamp", d);
}

bool mapToGPSCoordinateXMP(SXMPMeta& x, _t_MetadataPool* pool, const char* name, const _t_MetadataItem* item) {
  const std::string refName = std::string(name) + "Ref";
  _t_MetadataItem* ref = Item(pool, "gps", refName.c_str());
  // The reference is one letter and its terminator. Without it the hemisphere is unknown, so no
  // coordinate is written.
  if (ref == nullptr || ref->type != kMDTypeAscii || ref->length != 2 || ref->data == nullptr)
    return false;
  if (item->type != kMDTypeRational || item->length != 24 || item->data == nullptr)
    return false;
  const bool be = BigEndian(item);
  const char r = static_cast<char>(ref->data[0]);
  uint32_t den[3];
  for (int i = 0; i < 3; ++i)
    den[i] = GetUns32(item->data + 8 * i + 4, be);
  char text[64];
  // Whole degrees, minutes and seconds keep their form: 51/1, 30/1 and 12/1 with reference N give
  // "051,30,12N".
  if (den[0] == 1 && den[1] == 1 && den[2] == 1) {
    std::snprintf(text, sizeof text, "%03d,%02d,%02d%c", static_cast<int>(GetUns32(item->data, be)),
                  static_cast<int>(GetUns32(item->data + 8, be)), static_cast<int>(GetUns32(item->data + 16, be)), r);
  } else {
    // Otherwise the result is degrees and decimal minutes, with as many digits as the largest
    // denominator calls for: 100 gives 2 and 1000 gives 3. The limit of 9 digits keeps the
    // fraction within 32 bits.
    int n = 1;
    double scale = 10;
    const uint32_t largest = std::max(den[0], std::max(den[1], den[2]));
    while (scale < largest && n < 9) {
      scale *= 10;
      ++n;
    }
    // The total in minutes. For 51/1, 3045/100 and 0/1 it is 3090.45, which gives 51 degrees, 30
    // whole minutes and the fraction 45, written as "051,30.45N".
    const double total = RationalValue(item, 2) / 60 + RationalValue(item, 1) + RationalValue(item, 0) * 60;
    const uint32_t degrees = Clamp32(total / 60);
    const double minutes = total - degrees * 60.0;
    const uint32_t whole = Clamp32(minutes);
    // A hair above the product, so that 30.45 minutes do not come out as 30.44.
    const uint32_t fraction = Clamp32((minutes - whole) * scale + 1e-6);
    std::snprintf(text, sizeof text, "%03u,%02u.%0*u%c", degrees, whole, n, fraction, r);
  }
  return setTextXMP(x, kXMP_NS_EXIF, name, text);
}

// All four kinds start with two 16-bit counts, columns and rows. Kinds 0 and 1 follow with column
// names and a table of rationals, signed for 0 and unsigned for 1. Kind 2 follows with one byte
// per cell, and kind 3 with 16-bit text.
bool MapStructTable(SXMPMeta& x, const char* name, const _t_MetadataItem* item, int kind) {
  if (item->data == nullptr || item->length < 4)
    return false;
  const bool be = BigEndian(item);
  const uint32_t columns = GetUns16(item->data, be), rows = GetUns16(item->data + 2, be);
  // The length must match exactly: 2 columns and 2 rows need 4 + 4 = 8 bytes. This check is what
  // lets the loop below read p[i] without further tests.
  if (kind == 2 && static_cast<uint64_t>(item->length) != uint64_t{columns} * rows + 4)
    return false;
  auto field = [&](const char* f, const std::string& v) {
    return Guard([&] { x.SetStructField(kXMP_NS_EXIF, name, kXMP_NS_EXIF, f, v.c_str()); });
  };
  // Appends to an array inside the structure. The array is addressed by a composed path, and the
  // first append creates it.
  auto seqItem = [&](const char* f, const std::string& v) {
    return Guard([&] {
      std::string path;
      SXMPUtils::ComposeStructFieldPath(kXMP_NS_EXIF, name, kXMP_NS_EXIF, f, &path);
      x.AppendArrayItem(kXMP_NS_EXIF, path.c_str(), kXMP_PropArrayIsOrdered, v.c_str());
    });
  };
  // The old structure goes before the first field is set, since appending would otherwise extend
  // its arrays.
  Guard([&] { DeleteIfThere(x, kXMP_NS_EXIF, name); });
  const WrittenAfter written(x, kXMP_NS_EXIF, name);
  field("Columns", std::to_string(columns));
  field("Rows", std::to_string(rows));
  const uint8_t* p = item->data + 4;
  const uint8_t* end = item->data + item->length;
  if (kind == 2) {
    for (uint64_t i = 0; i < uint64_t{columns} * rows; ++i)
      seqItem("Values", std::to_string(p[i]));
    return true;
  }
  if (kind == 3) {
    std::string s;
    for (; p + 2 <= end; p += 2) {
      uint32_t u = GetUns16(p, false);
      // A zero unit ends one setting, and two in a row give an empty one. The text left after the
      // last zero is written below when it is not empty.
      if (u == 0) {
        seqItem("Settings", s);
        s.clear();
        continue;
      }
      if (u >= 0xD800 && u <= 0xDBFF && p + 4 <= end) {
        const uint32_t low = GetUns16(p + 2, false);
        // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
        // step past the second unit comes on top of the loop's own.
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        p += 2;
      }
      CodePointToUTF8(s, u);
    }
    if (!s.empty())
      seqItem("Settings", s);
    return true;
  }
  for (uint32_t c = 0; c < columns; ++c) {
    // One zero-terminated name per column. The search stops at the end of the data, and a missing
    // terminator refuses the table.
    const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
    if (zero == nullptr)
      return false;
    seqItem("Names", std::string(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(zero) - p));
    p = static_cast<const uint8_t*>(zero) + 1;
  }
  // Computed in 64 bits, because 65535 * 65535 * 8 does not fit in 32. After this check the loop
  // can read every cell.
  if (static_cast<uint64_t>(end - p) < uint64_t{columns} * rows * 8)
    return false;
  for (uint64_t i = 0; i < uint64_t{columns} * rows; ++i, p += 8) {
    char text[32];
    if (kind == 0)
      std::snprintf(text, sizeof text, "%d/%d", static_cast<int32_t>(GetUns32(p, be)), static_cast<int32_t>(GetUns32(p + 4, be)));
    else
      std::snprintf(text, sizeof text, "%u/%u", GetUns32(p, be), GetUns32(p + 4, be));
    seqItem("Values", text);
  }
  return true;
}

bool mapToSpecialXMP(SXMPMeta& x, const char* name, const _t_MetadataItem* item) {
  // Tag numbers mean something only within their namespace, so items from elsewhere are refused.
  if (!MDInterchangeSame(item->ns, "exif") && !MDInterchangeSame(item->ns, "gps"))
    return false;
  switch (item->tag) {
  case 37385: {
    if (item->length != 2 || item->data == nullptr)
      return false;
    // Bit 0 is Fired, bits 1 and 2 Return, bits 3 and 4 Mode, bit 5 Function and bit 6 RedEyeMode.
    // The value 0x19 gives Fired True, Return 0, Mode 3, Function False and RedEyeMode False.
    const uint32_t v = GetUns16(item->data, BigEndian(item));
    Guard([&] { DeleteIfThere(x, kXMP_NS_EXIF, "Flash"); });
    const char digits[4][2] = {"0", "1", "2", "3"};
    setFlashField(x, "Fired", (v & 1) ? "True" : "False");
    setFlashField(x, "Return", digits[v >> 1 & 3]);
    setFlashField(x, "Mode", digits[v >> 3 & 3]);
    setFlashField(x, "Function", (v & 0x20) ? "True" : "False");
    return setFlashField(x, "RedEyeMode", (v & 0x40) ? "True" : "False");
  }
  case 36864:
  case 40960:
  case 27:
  case 28:
    // The two sides must agree: 27 and 28 count only as GPS tags, 36864 and 40960 only as EXIF
    // tags.
    if (MDInterchangeSame(item->ns, "gps") != (item->tag == 27 || item->tag == 28))
      return false;
    return setTextXMP(x, kXMP_NS_EXIF, name, Text(item));
  case 37510: return setXDefaultAltXMP(x, kXMP_NS_EXIF, name, Text(item));
  // Four component codes of one byte each, written as an ordered array of numbers.
  case 37121: {
    if (item->length != 4 || item->data == nullptr)
      return false;
    std::vector<std::string> v;
    for (int i = 0; i < 4; ++i)
      v.push_back(std::to_string(item->data[i]));
    return setSeqTextXMP(x, kXMP_NS_EXIF, name, v);
  }
  case 41728:
  case 41729:
    if (item->length < 1 || item->data == nullptr)
      return false;
    return setTextXMP(x, kXMP_NS_EXIF, name, std::to_string(item->data[0]));
  case 0: {
    if (item->length < 4 || item->data == nullptr)
      return false;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", item->data[0], item->data[1], item->data[2], item->data[3]);
    return setTextXMP(x, kXMP_NS_EXIF, name, text);
  }
  case 34856: return MapStructTable(x, name, item, 0);
  case 41484: return MapStructTable(x, name, item, 1);
  case 41730: return MapStructTable(x, name, item, 2);
  case 41995: return MapStructTable(x, name, item, 3);
  default: return false;
  }
}

// Each mapper checks the item's type and length itself and returns false without a usable value.
// The last three kinds ignore xmpNs, as they write into the EXIF namespace only.
bool MapByKind(SXMPMeta& x, _t_MetadataPool* pool, Kind kind, const char* xmpNs, const char* name,
               _t_MetadataItem* item) {
  switch (kind) {
  case kInt: return mapToIntegerXMP(x, xmpNs, name, item, false);
  case kIntSeq: return mapToIntegerXMP(x, xmpNs, name, item, true);
  case kRatl: return mapToRationalXMP(x, xmpNs, name, item, false);
  case kRatlSeq: return mapToRationalXMP(x, xmpNs, name, item, true);
  case kText: return item->type == kMDTypeAscii && setTextXMP(x, xmpNs, name, Text(item));
  case kLangAlt:
  case kCondLangAlt: return item->type == kMDTypeAscii && setXDefaultAltXMP(x, xmpNs, name, Raw(item));
  case kDate: return mapToDateTimeXMP(x, pool, xmpNs, name, item);
  case kGpsTime: return MapGpsTime(x, pool, item);
  case kGpsCoord: return mapToGPSCoordinateXMP(x, pool, name, item);
  case kSpecial: return mapToSpecialXMP(x, name, item);
  }
  return false;
}

// A tag that is not listed counts as kInt, so mapToIntegerXMP takes it only if it holds exactly
// one integer.
Kind KindOf(const Mapped* list, uint16_t tag) {
  for (const Mapped* m = list; m->tag != 0xFFFF; ++m)
    if (m->tag == tag)
      return m->kind;
  return kInt;
}

// The table row of each mapped tag (null where the table lacks it), found once.
const std::vector<const MDTagDescriptor*>& MappedRows(int nsId) {
  // Entry i belongs to row i of the mapping list, nulls included. The translation relies on that
  // when it indexes by the distance from the start of the list.
  auto rows = [](int id, auto list, auto tagOf) {
    std::vector<const MDTagDescriptor*> found;
    for (; tagOf(*list) != 0xFFFF; ++list)
      found.push_back(LookupTagDescriptor(id, tagOf(*list)));
    return found;
  };
  auto tag = [](const auto& row) { return row.tag; };
  static const std::vector<const MDTagDescriptor*> tiff = rows(0, sTIFF_MappedTags, tag);
  static const std::vector<const MDTagDescriptor*> exif = rows(1, sEXIF_MappedTags, tag);
  static const std::vector<const MDTagDescriptor*> gps = rows(2, sGPS_MappedTags, tag);
  static const std::vector<const MDTagDescriptor*> iptc = rows(3, sIPTC_MappedTags, tag);
  static const std::vector<const MDTagDescriptor*> vq = rows(4, sVQ_MappedTags, tag);
  // The raw converter's tags are described in the EXIF table, hence the number 1. Here this list
  // is reached by any number outside 0 to 4, and the translation uses 5.
  static const std::vector<const MDTagDescriptor*> gl = rows(1, sGL_MappedTags, tag);
  switch (nsId) {
  case 0: return tiff;
  case 1: return exif;
  case 2: return gps;
  case 3: return iptc;
  case 4: return vq;
  default: return gl;
  }
}

// Asks the followed set first and the XMP object only when the set cannot rule the property out. A
// failing query counts as absent.
bool Exists(SXMPMeta& x, const char* ns, const char* name) {
  if (FreshXmp::KnownAbsent(x, ns, name))
    return false;
  try {
    return x.DoesPropertyExist(ns, name);
  } catch (...) {
    return false;
  }
}

void Delete(SXMPMeta& x, const char* ns, const char* name) {
  Guard([&] { DeleteIfThere(x, ns, name); });
}

// The answers of a translation filter for the rows of each table.
struct WantedRows {
  MDInterchange::Wanted filter = nullptr;
  // One list for each table number that the wanted test of translateNativeToXMP uses, 0 to 5.
  std::vector<signed char> rows[6]; // -1 not asked yet
};

} // namespace

// The translation passes the descriptor it already has as known; it is used only when its tag is
// the item's.
bool MDInterchange::parseTiffItem(_t_MetadataItem* item, bool iptcChanged, const MDTagDescriptor* known) {
  const MDTagDescriptor* row =
      known != nullptr && known->tag == item->tag ? known : FailNIL(LookupTagDescriptor(0, item->tag));
  const Kind kind = KindOf(sTIFF_MappedTags, item->tag);
  if (kind == kCondLangAlt) {
    // An existing description in the XMP is kept unless the IPTC changed. The base is
    // dc:description, so a description that came from IPTC counts as well.
    if (!(iptcChanged || !Exists(mXMP, kXMP_NS_TIFF, "ImageDescription")))
      return false;
    const std::string text = Text(item);
    if (MDIsBadCaption(static_cast<int32_t>(text.size()), text.c_str()) || MDGetIgnoreExifImageDescriptionFlag())
      return false;
  }
  return MapByKind(mXMP, mPool, kind, kXMP_NS_TIFF, row->name, item);
}

// Serves EXIF and GPS items alike. The item's namespace chooses the descriptor table and the
// mapping list, while the XMP side is the EXIF namespace for both.
bool MDInterchange::parseExifItem(_t_MetadataItem* item, const MDTagDescriptor* known) {
  const bool gps = MDInterchangeSame(item->ns, "gps");
  const MDTagDescriptor* row = known != nullptr && known->tag == item->tag
                                   ? known
                                   : FailNIL(LookupTagDescriptor(gps ? 2 : 1, item->tag));
  return MapByKind(mXMP, mPool, KindOf(gps ? sGPS_MappedTags : sEXIF_MappedTags, item->tag), kXMP_NS_EXIF,
                   row->name, item);
}

bool MDInterchange::parseIptcItem(_t_MetadataItem* item, const char* xmpName) {
  std::string value = Raw(item);
  // Texts are in the local code page unless the envelope names UTF-8.
  const bool utf8 = MDIptcIsUTF8(mPool);
  // Datasets 10 and 55 hold digits, an urgency and a date, so there is nothing to convert.
  if (item->tag != 10 && item->tag != 55 && !utf8)
    LocalEncodingToUTF8(value, value);
  // An empty dataset says nothing: it neither blanks the XMP nor, through
  // it, the EXIF texts of the same meaning.
  if (value.find_first_not_of('\0') == std::string::npos && item->tag != 20 && item->tag != 25)
    return false;
  switch (item->tag) {
  // These three write straight to the Dublin Core property that the mapped name stands for, as the
  // default text of an alt-text array.
  case 5: return setXDefaultAltXMP(mXMP, kXMP_NS_DC, "title", value);
  case 116: return setXDefaultAltXMP(mXMP, kXMP_NS_DC, "rights", value);
  case 120: return setXDefaultAltXMP(mXMP, kXMP_NS_DC, "description", value);
  case 20:
  case 25: {
    const WrittenAfter written(mXMP, kXMP_NS_Tessaline, xmpName);
    return Guard([&] {
      DeleteIfThere(mXMP, kXMP_NS_Tessaline, xmpName);
      // Starts at the given item and takes all later siblings with the same tag and namespace, so
      // the caller must pass the first one. Each entry becomes an item of one unordered array.
      for (_t_MetadataItem* i = item; i != nullptr; i = i->next) {
        if ((i->flags & kMDDeleted) || i->tag != item->tag || !MDInterchangeSame(i->ns, item->ns))
          continue;
        std::string v = Raw(i);
        if (!utf8)
          LocalEncodingToUTF8(v, v);
        mXMP.AppendArrayItem(kXMP_NS_Tessaline, xmpName, kXMP_PropValueIsArray, v.c_str());
      }
    });
  }
  case 55: return setTextXMP(mXMP, kXMP_NS_Tessaline, xmpName, IPTCDateStringToXMPDateString(value.c_str()));
  case 80: {
    const WrittenAfter written(mXMP, kXMP_NS_DC, "creator");
    // The creator is an ordered array in the XMP, so the single native value becomes its only
    // item.
    return Guard([&] {
      DeleteIfThere(mXMP, kXMP_NS_DC, "creator");
      mXMP.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, value.c_str());
    });
  }
  default: return setTextXMP(mXMP, kXMP_NS_Tessaline, xmpName, value);
  }
}

bool MDInterchange::parseVQItem(_t_MetadataItem* item, const char* xmpName) {
  if (item->tag == 1035) {
    std::string value = Text(item);
    LocalEncodingToUTF8(value, value);
    return setTextXMP(mXMP, kXMP_NS_XMP_Rights, xmpName, value);
  }
  // Any text but "0" counts as marked, and so does an item without text.
  if (!MDInterchangeSame(item->text, "0")) {
    FreshXmp::Written(mXMP, kXMP_NS_XMP_Rights, "Marked");
    return Guard([&] { mXMP.SetProperty_Bool(kXMP_NS_XMP_Rights, "Marked", true); });
  }
  bool marked = false;
  try {
    // A "0" removes only a mark that is true. A stored false is left as it is, since it says more
    // than no mark at all.
    if (mXMP.GetProperty_Bool(kXMP_NS_XMP_Rights, "Marked", &marked, nullptr) && marked)
      DeleteIfThere(mXMP, kXMP_NS_XMP_Rights, "Marked");
  } catch (...) {
  }
  return true;
}

// The text must start with the row's label or it is not taken over: "Lens: 50mm" gives "50mm",
// while "50mm" alone is refused and leaves the XMP as it was.
bool MDInterchange::parseGLItem(_t_MetadataItem* item, const char* xmpName) {
  for (const GLRow* r = sGL_MappedTags; r->xmpName != nullptr; ++r) {
    if (r->tag != item->tag)
      continue;
    const std::string prefix = r->prefix != nullptr ? r->prefix : std::string(r->xmpName) + ": ";
    const std::string text = Text(item);
    if (text.compare(0, prefix.size(), prefix) != 0)
      return false;
    return setTextXMP(mXMP, r->ns, xmpName, text.substr(prefix.size()));
  }
  return false;
}

void MDInterchange::translateNativeToXMP() {
  // Both helpers have to exist before the first lookup and stay until the end, as Item, Exists and
  // the writers find them through their thread's current pointer.
  const ItemIndex index(mPool);
  const FreshXmp present(mXMP);
  // 1. The IPTC source.
  _t_MetadataItem* a = Item(mPool, "ANPA", "IptcNaa");
  _t_MetadataItem* t = Item(mPool, "tiff", "IptcNaa");
  _t_MetadataItem* v = Item(mPool, "vq", "IptcNaa");
  const int32_t type = mPool->fileType;
  _t_MetadataItem* source = nullptr;
  auto drop = [](_t_MetadataItem* i) {
    if (i != nullptr)
      i->flags |= kMDDeleted;
  };
  // Only one container supplies the IPTC values: "ANPA" before "tiff" before "vq", and "tiff" only
  // in a TIFF file. The losers are marked deleted in the pool itself, so later readers of the pool
  // do not meet them either.
  if (a != nullptr) {
    source = a;
    drop(t);
    drop(v);
  } else if (t != nullptr && type == kMDFileTIFF) {
    source = t;
    drop(v);
  } else if (v != nullptr) {
    source = v;
    drop(t);
  } else {
    drop(t);
  }

  // 2. What changed since a packet was written.
  bool tiffChanged = true, exifChanged = true, iptcChanged = true;
  bool tiffDigest = false, exifDigest = false, iptcDigest = false;
  // Without a packet everything counts as changed and all native values are translated. With one,
  // each group starts as unchanged, and only a stored digest that no longer matches makes it
  // changed.
  if (mHasPacket) {
    tiffChanged = exifChanged = iptcChanged = false;
    std::string stored, now;
    // A digest that cannot be computed counts as a change.
    if (Guard([&] { tiffDigest = mXMP.GetProperty(kXMP_NS_TIFF, "NativeDigest", &stored, nullptr); }) && tiffDigest)
      tiffChanged = !ComputeDigestForTIFF(mPool, now) || now != stored;
    if (Guard([&] { exifDigest = mXMP.GetProperty(kXMP_NS_EXIF, "NativeDigest", &stored, nullptr); }) && exifDigest)
      exifChanged = !ComputeDigestForEXIF(mPool, now) || now != stored;
    if (_t_MetadataItem* caption = Item(mPool, "vq", "CaptionDigest")) {
      iptcDigest = true;
      uint8_t digest[16];
      // Of the block as the file holds it, the blank datasets the reader hides included.
      MDShowHiddenBlanks(mPool, true);
      IptcDigest(source, digest);
      MDShowHiddenBlanks(mPool, false);
      // The stored value is the bare 16-byte MD5, unlike the text form of the other two. One that
      // is missing data or too short counts as a change.
      iptcChanged = caption->data == nullptr || caption->length < 16 || std::memcmp(caption->data, digest, 16) != 0;
    }
  }

  bool creator = false, description = false, rights = false;
  // Creator, description and rights can each come from more than one native place. The flag
  // records that one of them was found, so that another's absence does not delete it: with TIFF
  // tag 315 present and IPTC dataset 80 missing, the creator stays.
  auto flagFor = [&](const char* ns, uint16_t tag) -> bool* {
    if (MDInterchangeSame(ns, "tiff"))
      return tag == 315 ? &creator : tag == 270 ? &description : tag == 33432 ? &rights : nullptr;
    if (MDInterchangeSame(ns, "vq"))
      return tag == 1034 ? &rights : nullptr;
    return tag == 80 ? &creator : tag == 120 ? &description : tag == 116 ? &rights : nullptr;
  };
  // One property of a pass: maps, deletes, or leaves it.
  // `absent`: the property is known to be absent, so deleting it is nothing to do.
  auto handle = [&](const char* poolNs, _t_MetadataItem* item, uint16_t tag, const char* xmpNs, const char* xmpName,
                    bool absent, auto&& map) {
    bool* flag = flagFor(poolNs, tag);
    if (flag != nullptr) {
      if (item != nullptr) {
        *flag = true;
        // An empty item still sets the flag. It maps nothing, but it also keeps the property from
        // being deleted by a later pass.
        if (item->length > 0)
          map(item);
      } else if (!*flag && !absent) {
        Delete(mXMP, xmpNs, xmpName);
      }
      return;
    }
    // For all other properties an empty item counts as a missing one, and the XMP value is
    // deleted.
    if (item != nullptr && item->length > 0)
      map(item);
    else if (!absent)
      Delete(mXMP, xmpNs, xmpName);
  };
  // Whether a property is translated; `absent` tells whether it was found
  // surely absent on the way.
  auto translated = [&](bool changed, bool hadDigest, const char* xmpNs, const char* xmpName, bool& absent) {
    absent = false;
    // Three cases: a changed group is translated whole; a group whose digest still matches is left
    // alone, so edits made in the XMP survive; without a digest, only properties the XMP lacks are
    // filled in.
    if (changed)
      return true;
    if (hadDigest)
      return false;
    if (FreshXmp::KnownAbsent(mXMP, xmpNs, xmpName)) {
      absent = true;
      return true;
    }
    return !Exists(mXMP, xmpNs, xmpName);
  };
  // One variable serves all passes, as translated sets it anew for every row before handle reads
  // it.
  bool absent = false;
  // Whether the filter takes the row of a table (0 TIFF, 1 EXIF, 2 GPS, 3
  // raw converter, 4 image resources, 5 IPTC); each row's answer is asked
  // once on each thread, as the tables never change.
  thread_local WantedRows known;
  const auto wanted = [&](int table, const void* row, const void* first, size_t size, const char* xmpNs,
                          const char* xmpName) {
    if (mWanted == nullptr)
      return true;
    // The stored answers belong to one filter function. Another filter discards them, and a filter
    // has to give the same answer for the same names every time.
    if (known.filter != mWanted) {
      known = WantedRows();
      known.filter = mWanted;
    }
    std::vector<signed char>& answers = known.rows[table];
    // The row's number, from its byte distance to the first row, so that one function can serve
    // lists with different row types.
    const size_t index = static_cast<size_t>(static_cast<const char*>(row) - static_cast<const char*>(first)) / size;
    if (answers.size() <= index)
      answers.resize(index + 1, -1);
    if (answers[index] < 0)
      answers[index] = mWanted(xmpNs, xmpName) ? 1 : 0;
    return answers[index] == 1;
  };

  // TIFF.
  const std::vector<const MDTagDescriptor*>& tiffRows = MappedRows(0);
  // TIFF comes first, so that the IPTC pass at the end can write over the texts both of them hold.
  for (const Mapped* m = sTIFF_MappedTags; m->tag != 0xFFFF; ++m) {
    const MDTagDescriptor* row = FailNIL(tiffRows[static_cast<size_t>(m - sTIFF_MappedTags)]);
    if (!wanted(0, m, sTIFF_MappedTags, sizeof *m, kXMP_NS_TIFF, row->name) || !translated(tiffChanged, tiffDigest, kXMP_NS_TIFF, row->name, absent))
      continue;
    handle("tiff", Item(mPool, "tiff", row->name), m->tag, kXMP_NS_TIFF, row->name, absent,
           [&](_t_MetadataItem* i) { parseTiffItem(i, iptcChanged, row); });
  }
  // EXIF, then GPS.
  for (int pass = 1; pass <= 2; ++pass) {
    const char* ns = pass == 1 ? "exif" : "gps";
    const Mapped* list = pass == 1 ? sEXIF_MappedTags : sGPS_MappedTags;
    const std::vector<const MDTagDescriptor*>& rows = MappedRows(pass);
    for (const Mapped* m = list; m->tag != 0xFFFF; ++m) {
      const MDTagDescriptor* row = FailNIL(rows[static_cast<size_t>(m - list)]);
      if (!wanted(pass, m, list, sizeof *m, kXMP_NS_EXIF, row->name) || !translated(exifChanged, exifDigest, kXMP_NS_EXIF, row->name, absent))
        continue;
      handle(ns, Item(mPool, ns, row->name), m->tag, kXMP_NS_EXIF, row->name, absent,
             [&](_t_MetadataItem* i) { parseExifItem(i, MDInterchangeSame(i->ns, ns) ? row : nullptr); });
    }
  }
  // Raw converter.
  const std::vector<const MDTagDescriptor*>& glRows = MappedRows(5);
  for (const GLRow* r = sGL_MappedTags; r->xmpName != nullptr; ++r) {
    // The raw converter's values only fill gaps: a property that the XMP already has is kept, even
    // if the native text differs.
    if (!wanted(3, r, sGL_MappedTags, sizeof *r, r->ns, r->xmpName) || Exists(mXMP, r->ns, r->xmpName))
      continue;
    const MDTagDescriptor* row = FailNIL(glRows[static_cast<size_t>(r - sGL_MappedTags)]);
    _t_MetadataItem* item = Item(mPool, "exif", row->name);
    if (item != nullptr && item->length > 0)
      parseGLItem(item, r->xmpName);
    else if (r->tag != 65000)
      Delete(mXMP, r->ns, r->xmpName);
  }
  // Image resources.
  const std::vector<const MDTagDescriptor*>& vqRows = MappedRows(4);
  for (const IptcRow* r = sVQ_MappedTags; r->xmpName != nullptr; ++r) {
    // The name tested is an alias of the one written: Marked and WebStatement in kXMP_NS_Tessaline
    // stand for those in kXMP_NS_XMP_Rights. An existing value is therefore kept.
    if (!wanted(4, r, sVQ_MappedTags, sizeof *r, kXMP_NS_XMP_Rights, r->xmpName) || Exists(mXMP, kXMP_NS_Tessaline, r->xmpName))
      continue;
    const MDTagDescriptor* row = FailNIL(vqRows[static_cast<size_t>(r - sVQ_MappedTags)]);
    handle("vq", Item(mPool, "vq", row->name), r->tag, kXMP_NS_XMP_Rights, r->xmpName, false,
           [&](_t_MetadataItem* i) { parseVQItem(i, r->xmpName); });
  }
  // The IPTC caption stands for the description in the XMP where there is
  // one (the pass below maps it over the EXIF text); the EXIF text itself
  // stays in the file as it is until the description is written.
  // IPTC, from the source container only.
  const std::vector<const MDTagDescriptor*>& iptcRows = MappedRows(3);
  for (const IptcRow* r = sIPTC_MappedTags; r->xmpName != nullptr; ++r) {
    if (!wanted(5, r, sIPTC_MappedTags, sizeof *r, kXMP_NS_Tessaline, r->xmpName) || !translated(iptcChanged, iptcDigest, kXMP_NS_Tessaline, r->xmpName, absent))
      continue;
    const MDTagDescriptor* row = FailNIL(iptcRows[static_cast<size_t>(r - sIPTC_MappedTags)]);
    _t_MetadataItem* item = nullptr;
    // The search goes down from the chosen container only. Without a source every item stays null,
    // and handle deletes the property unless its meaning was found in an earlier pass.
    if (source != nullptr)
      GetMDDownMatch(source, "iptc", row->name, nullptr, nullptr, &item);
    handle("iptc", item, r->tag, kXMP_NS_Tessaline, r->xmpName, absent,
           [&](_t_MetadataItem* i) { parseIptcItem(i, r->xmpName); });
  }
}
