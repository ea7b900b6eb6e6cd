//===- platform/xmp/XmpMeta.h ---------------------------------------------===//
//
// One XMP packet in memory with its property operations, parsing and
// serialisation. The library's reference-counted meta objects wrap one of
// these.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPMETA_H
#define PLATFORM_XMP_XMPMETA_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmp/XmpTree.h"

namespace plat::xmp {

// An XMP packet: the tree whose root is named by the packet's rdf:about.
// Not safe for use by two threads at once; callers serialise access.
// The alias properties that a parse found in its packet (exif:DateTimeDigitized
// beside or in place of xmp:CreateDate, tiff:ImageDescription beside
// dc:description), moved to the property they stand for or dropped as the
// data model asks, and kept here with the state of that property as the
// parse left it. A packet written again carries each alias as it was read
// while the property it stands for is unchanged, so that a write that does
// not set it leaves the packet's own alias as it was; once the property has
// changed, the alias takes its new value (or goes with it).
struct CarriedAliases {
  struct Alias {
    std::string schemaUri;      // the alias's own namespace
    std::unique_ptr<Node> node; // as the packet held it
  };
  std::string actualUri, actualName;
  std::uint32_t arrayForm = 0;
  std::unique_ptr<Node> before; // the property before the aliases moved; null: absent
  std::unique_ptr<Node> after;  // and after; null: absent
  std::vector<Alias> aliases;
};

class Meta {
public:
  Meta() = default;
  Meta(const Meta&) = delete;
  Meta& operator=(const Meta&) = delete;

  // The tree to change: what the lookups know of its schemas is forgotten.
  Node& root() {
    forgetSchemas();
    return root_;
  }
  const Node& root() const { return root_; }
  // False only when the tree holds no schema of the URI: answered from a
  // summary of its schemas, without reaching them, once a lookup made it.
  bool mayHoldSchema(std::string_view uri) const;
  // Replaces the whole tree with a deep copy of `other`'s.
  void copyFrom(const Meta& other);
  void clear();

  // --- Reading (false: not found; throws for bad paths) ---
  bool getProperty(std::string_view ns, std::string_view path, std::string* value,
                   std::uint32_t* options) const;
  bool getArrayItem(std::string_view ns, std::string_view arrayName, std::int32_t index,
                    std::string* value, std::uint32_t* options) const;
  bool getStructField(std::string_view ns, std::string_view structName, std::string_view fieldNS,
                      std::string_view fieldName, std::string* value, std::uint32_t* options) const;
  // Chooses the item of a language alternative: the specific language, then
  // the first item of the generic language, then "x-default", then the first.
  bool getLocalizedText(std::string_view ns, std::string_view altTextName,
                        std::string_view genericLang, std::string_view specificLang,
                        std::string* actualLang, std::string* value, std::uint32_t* options) const;
  bool getDate(std::string_view ns, std::string_view path, XMP_DateTime* value,
               std::uint32_t* options) const;
  bool getInt(std::string_view ns, std::string_view path, std::int32_t* value,
              std::uint32_t* options) const;
  bool getBool(std::string_view ns, std::string_view path, bool* value,
               std::uint32_t* options) const;
  std::int32_t countArrayItems(std::string_view ns, std::string_view arrayName) const;
  bool doesPropertyExist(std::string_view ns, std::string_view path) const;

  // --- Writing ---
  // A null value with composite options makes an empty struct or array.
  void setProperty(std::string_view ns, std::string_view path, const char* value,
                   std::uint32_t options);
  void setArrayItem(std::string_view ns, std::string_view arrayName, std::int32_t index,
                    const char* value, std::uint32_t options);
  void appendArrayItem(std::string_view ns, std::string_view arrayName, std::uint32_t arrayOptions,
                       const char* value, std::uint32_t itemOptions);
  void setStructField(std::string_view ns, std::string_view structName, std::string_view fieldNS,
                      std::string_view fieldName, const char* value, std::uint32_t options);
  void setLocalizedText(std::string_view ns, std::string_view altTextName,
                        std::string_view genericLang, std::string_view specificLang,
                        std::string_view value, std::uint32_t options);
  void deleteProperty(std::string_view ns, std::string_view path);
  void deleteArrayItem(std::string_view ns, std::string_view arrayName, std::int32_t index);

  // --- Text form ---
  // Parses `length` bytes. With kXMP_ParseMoreBuffers the bytes are kept and
  // parsed together with the following calls; the call without it parses.
  void parse(const char* buffer, std::uint32_t length, std::uint32_t options);
  std::string serialize(std::uint32_t options, std::uint32_t padding, std::string_view newline,
                        std::string_view indent, std::int32_t baseIndent) const;

  // The aliases of the last parse (copied by copyFrom, dropped by clear).
  const std::vector<CarriedAliases>& carried() const { return carried_; }

private:
  // The tree to write: root_ with the carried aliases put back.
  void withCarriedAliases(Node& out) const;
  // Called before and after every change of the tree.
  void forgetSchemas() const { schemaBits_.store(0, std::memory_order_relaxed); }
  // A non-const call forgets the summary when it begins and when it ends,
  // so that a lookup it makes meanwhile leaves none behind.
  struct Changing {
    explicit Changing(const Meta& meta) : meta_(meta) { meta_.forgetSchemas(); }
    ~Changing() { meta_.forgetSchemas(); }
    Changing(const Changing&) = delete;
    Changing& operator=(const Changing&) = delete;
    const Meta& meta_;
  };

  Node root_;
  // The schemas of the tree, one bit (of 63) for each URI's hash, bit 63
  // set once made; 0 while not known. A reader of many packets' absent
  // properties (most of a folder's filter categories) would otherwise
  // reach every schema node of every packet. Readers on several threads
  // may make it at once: each makes the same word.
  mutable std::atomic<std::uint64_t> schemaBits_{0};
  std::vector<CarriedAliases> carried_;
  // Bytes held for kXMP_ParseMoreBuffers, made with the first such call:
  // every item's stored metadata has a packet, which almost never comes in
  // parts.
  std::unique_ptr<std::string> pending_;
};

// Sets a node's value or form as SetProperty does.
void SetNodeValue(Node& node, const char* value, std::uint32_t options);
// Validates set options and fills in implied bits (alt-text is an ordered
// alternative array, and so on).
std::uint32_t VerifySetOptions(std::uint32_t options, const char* value);

// Limits on untrusted packets.
constexpr std::uint32_t kMaxPacketBytes = 64u * 1024 * 1024;
constexpr int kMaxXmlDepth = 256;

} // namespace plat::xmp

// The library object behind an XMPMetaRef.
struct XMPMetaObject {
  std::atomic<std::int32_t> refCount{1};
  plat::xmp::Meta meta;
};

#endif // PLATFORM_XMP_XMPMETA_H
