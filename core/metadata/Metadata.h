//===- core/metadata/Metadata.h - The metadata of one item ----------------===//
//
// Metadata is the program's value for the metadata of one item: one XMP
// packet, owned by value, with two cached keyword lists. The node cache
// keeps one per item; panels, views, sorting, batch rename, scripts and the
// cache database read properties through it. Objects are always made under
// a boost::shared_ptr (the display operations take a strong pointer to the
// object from its enable_shared_from_this base) and handed around that way.
//
// Namespaces are passed as URIs (MetadataNamespaces.h) and property names
// and paths as the XMP library takes them ("Keywords", "videoFrameSize/
// stDim:w", "subject[2]"). Texts are UTF-8 in and Tarvo::CString out.
//
// Errors: reading and writing operations let the library's XMP_Error reach
// the caller (for instance GetArrayValues of a property the library will
// not treat as an array). Only the constructor swallows a parse failure; it
// then logs it and remembers it, so that ParseFailed tells an unreadable
// packet from an empty one and a writer never replaces a file's unreadable
// metadata with almost nothing.
//
// Threads: the object's mutex guards the keyword caches and nothing else.
// Loading, sorting, replacing, resetting and copying out a cache happen
// inside it, so two threads that ask at once load and sort once. The packet
// is not locked: many threads may read it, and code that changes it
// (AssignPacket, AssignFrom, SetPropertyDate, the writable subclass) works
// on an object that no other thread reads at that moment.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_METADATA_METADATA_H
#define CORE_METADATA_METADATA_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "framework/support/CMutex.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPClient.h"
#include "platform/xmp/XmpScan.h"

namespace KelvraCore {

class Metadata : public boost::enable_shared_from_this<Metadata> {
public:
  /// A list of property values, returned by value.
  typedef std::list<Tarvo::CString> ValueList;

  // Construction and copying ---------------------------------------------------
  /// An empty packet; when packet is not null and length not 0 the bytes
  /// are parsed into it. Parse errors never leave the constructor: they are
  /// logged, ParseFailed answers true, and the packet keeps whatever the
  /// library left in it.
  explicit Metadata(const char* packet = nullptr, std::size_t length = 0);
  virtual ~Metadata();
  Metadata(const Metadata&) = delete;
  Metadata& operator=(const Metadata&) = delete;

  /// The packet becomes a deep copy of `packet`. Clears ParseFailed.
  void AssignPacket(const SXMPMeta& packet);
  /// The packet becomes a deep copy of other's (and its ParseFailed), or a
  /// new empty packet when other is empty. The keyword caches stay as they
  /// are. other may be this object.
  void AssignFrom(const boost::shared_ptr<Metadata>& other);

  // Predicates -------------------------------------------------------------------
  /// The bytes given to the constructor could not be parsed: the packet is
  /// not what the file holds, and must not be written back over it.
  bool ParseFailed() const { return fParseFailed; }

  // Reading ----------------------------------------------------------------------
  /// The value of a simple property, array item, struct field or qualifier;
  /// "" when absent (and for a struct or array).
  Tarvo::CString GetProperty(const char* ns, const char* path) const;
  /// GetProperty, and whether the property is an array or a struct (so
  /// that only then GetPropertyValues may hold values): an absent property
  /// is looked for once.
  Tarvo::CString GetProperty(const char* ns, const char* path, bool* composite) const;
  /// The items of an array in order, blank items (empty or U+0020 only)
  /// skipped, the others unchanged; empty when absent.
  ValueList GetArrayValues(const char* ns, const char* path) const;
  /// The values of the immediate children of a struct, blank ones skipped.
  ValueList GetStructValues(const char* ns, const char* path) const;
  /// GetArrayValues for an array, GetStructValues for a struct, else empty.
  ValueList GetPropertyValues(const char* ns, const char* path) const;
  /// The packet in the compact form with the library's padding and wrapper;
  /// the cache database stores this as a node's XMP.
  Tarvo::CString SerializeToString() const;
  /// The packet, for readers that need the library's own calls. Not a copy.
  const SXMPMeta& GetXMP() const { return fPacket; }

  // Keyword caches -----------------------------------------------------------------
  /// tessaline "Keywords", read from the packet once.
  ValueList GetKeywords() const;
  /// Calls visit with each value GetKeywords answers, in order, without
  /// copying the list; visit runs under the object's lock.
  template <class Visit> void ForEachKeyword(Visit&& visit) const {
    Tarvo::CMutexLocker lock(fMutex);
    LoadKeywords();
    for (const Tarvo::CString& keyword : fKeywords)
      visit(keyword);
  }
  /// ForEachKeyword with each keyword's UTF-8 bytes, from one block made
  /// once for the list as it is: a reader of many items' keywords walks
  /// one block, not a list of strings. visit runs under the object's lock.
  template <class Visit> void ForEachKeywordText(Visit&& visit) const {
    Tarvo::CMutexLocker lock(fMutex);
    const std::string& texts = KeywordTexts();
    for (size_t at = 0; at + sizeof(uint32_t) <= texts.size();) {
      uint32_t length = 0;
      std::memcpy(&length, texts.data() + at, sizeof length);
      at += sizeof length;
      visit(std::string_view(texts.data() + at, length));
      at += length;
    }
  }
  /// Starts fetching what ForEachKeywordText and the property reads touch
  /// first (the keywords' block, the packet's tree), for a reader of many
  /// objects one after the other; no other effect.
  void PrefetchForReading() const;
  /// ar "hierarchicalSubject" (keyword paths as stored), read once.
  ValueList GetHierarchicalKeywords() const;
  /// The keywords in ASCII case-insensitive order (stable, so entries that
  /// differ only in case keep their order) without exact duplicates; sorted
  /// once. A list given to SetKeywords is returned as given.
  ValueList GetSortedKeywords() const;
  /// Replace a cache from outside; the packet is not changed.
  void SetKeywords(const ValueList& keywords);
  void SetHierarchicalKeywords(const ValueList& keywords);
  /// Forgets both caches; the next read loads from the packet again.
  /// Property writes never touch the caches: a writer that changes the
  /// keywords calls this (or a setter) itself.
  void ClearCaches();

  // Writing ------------------------------------------------------------------------
  /// Writes the date as its ISO 8601 text (options 0).
  void SetPropertyDate(const char* ns, const char* path, const XMP_DateTime& date);

  // Display ------------------------------------------------------------------------
  /// The display text of one property for this object without a node.
  /// Throws boost::bad_weak_ptr for an object not owned by a shared_ptr.
  Tarvo::CString GetDisplayString(const char* ns, const char* property) const;
  /// The display text of a field key of GetMetadataDisplayString
  /// ("ExposureBias", "Dimensions" ...) for this object without a node;
  /// throws like GetDisplayString.
  Tarvo::CString GetDisplayStringForKey(const char* key) const;

protected:
  SXMPMeta fPacket;

private:
  /// Reads the keywords from the packet unless they are read; under fMutex.
  void LoadKeywords() const;
  /// The keywords' bytes, each after its length (native 32 bits), made
  /// from fKeywords when they are not made yet; under fMutex.
  const std::string& KeywordTexts() const;

  bool fParseFailed = false;

  mutable Tarvo::CMutex fMutex; // guards the members below
  mutable ValueList fKeywords;
  mutable ValueList fHierarchicalKeywords;
  mutable std::string fKeywordTexts; // fKeywords' bytes while fKeywordTextsMade
  mutable bool fKeywordTextsMade = false;
  mutable bool fKeywordsLoaded = false;
  mutable bool fKeywordsSorted = false;
  mutable bool fHierarchicalKeywordsLoaded = false;
  bool fHierarchicalKeywordsSet = false; // set beside the loaded flag by SetHierarchicalKeywords
};

typedef boost::shared_ptr<Metadata> MetadataPtr;

/// Some top-level properties of packets, read without building a packet's
/// tree: a reader of a few properties of many stored packets (the values
/// a folder is filtered by) reads each packet in one pass. Each property
/// answers as the same call of a Metadata made from the same packet would.
///
/// A PacketReading names the properties once (as Metadata's calls take
/// them: a namespace URI and a plain property name) and reads packets on
/// any thread; a packet it does not read (a form only the whole parse
/// follows) is left to a Metadata.
class PacketProperties;

class PacketReading {
public:
  /// The properties GetProperty and GetPropertyValues are asked for, and
  /// whether GetKeywords is.
  PacketReading(const std::vector<std::pair<std::string, std::string>>& properties, bool keywords);
  /// False when a name cannot be read this way (a path, a namespace not
  /// registered, an alias of an array item): every packet is then left to
  /// a Metadata.
  bool IsUsable() const { return fUsable; }
  /// The properties of the packet; null when only a Metadata reads it.
  /// They answer while this reading lives.
  std::unique_ptr<PacketProperties> Read(const char* packet, std::size_t length) const;

private:
  friend class PacketProperties;
  struct Asked {
    std::string ns, name;
    size_t target = 0; // index into fTargets
  };
  bool fUsable = true;
  std::vector<Asked> fAsked;
  std::vector<plat::xmp::ScanTarget> fTargets;
  size_t fKeywordsTarget = 0;
  bool fKeywords = false;
};

class PacketProperties {
public:
  struct Value {
    unsigned char form = 0; // 0 absent, 1 simple, 2 array
    std::string value;
    std::vector<std::string> items;
  };
  /// As Metadata::GetProperty, for a property the reading named.
  Tarvo::CString GetProperty(const char* ns, const char* path) const;
  Tarvo::CString GetProperty(const char* ns, const char* path, bool* composite) const;
  /// As Metadata::GetPropertyValues, for a property the reading named.
  Metadata::ValueList GetPropertyValues(const char* ns, const char* path) const;
  /// As Metadata::GetKeywords, when the reading asked for the keywords.
  Metadata::ValueList GetKeywords() const;
  /// As Metadata::ForEachKeyword.
  template <class Visit> void ForEachKeyword(Visit&& visit) const {
    for (const Tarvo::CString& keyword : GetKeywords())
      visit(keyword);
  }
  /// As Metadata::ForEachKeywordText.
  template <class Visit> void ForEachKeywordText(Visit&& visit) const {
    for (const Tarvo::CString& keyword : GetKeywords())
      visit(keyword.UTF8View());
  }

private:
  friend class PacketReading;
  const Value* Find(const char* ns, const char* path) const;
  static Metadata::ValueList ItemsOf(const Value* value);
  const PacketReading* fReading = nullptr;
  std::vector<Value> fValues; // by target
};

} // namespace KelvraCore

#endif
