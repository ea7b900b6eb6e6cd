//===- platform/xmp/XmpTree.h ---------------------------------------------===//
//
// The XMP data model: a tree of schema, property, field, item and qualifier
// nodes, and the library's internal failure type.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPTREE_H
#define PLATFORM_XMP_XMPTREE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmp/XMPTypes.h"

namespace plat::xmp {

// What the library throws inside; the entry points turn it into a call
// result. The message must be a static text: callers keep the pointer.
struct Failure {
  std::int32_t id;
  const char* message;
};

[[noreturn]] inline void Fail(std::int32_t id, const char* message) { throw Failure{id, message}; }

// Marks a node made on the way to a property being created, whose form the
// next path step decides. Never left set after a call.
constexpr std::uint32_t kNewImplicitNode = 0x01000000;

// One node of an XMP tree.
//
// The root's children are schema nodes (name: namespace URI, value: prefix).
// Below them, named nodes carry "prefix:local" names with the registered
// prefix of their namespace; array items are named "[]". Qualifiers hang off
// their node in `qualifiers`, xml:lang always first and rdf:type next.
// A node owns its children and qualifiers.
struct Node {
  Node() = default;
  Node(Node* parentNode, std::string nodeName, std::string nodeValue, std::uint32_t nodeOptions)
      : name(std::move(nodeName)), value(std::move(nodeValue)), options(nodeOptions),
        parent(parentNode) {}
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::string name;
  std::string value;
  std::uint32_t options = 0;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::vector<std::unique_ptr<Node>> qualifiers;

  // Predicates.
  bool isStruct() const { return (options & kXMP_PropValueIsStruct) != 0; }
  bool isArray() const { return (options & kXMP_PropValueIsArray) != 0; }
  bool isAltText() const { return (options & kXMP_PropArrayIsAltText) != 0; }
  bool isComposite() const { return (options & kXMP_PropCompositeMask) != 0; }
  bool isSchema() const { return (options & kXMP_SchemaNode) != 0; }
  bool isQualifier() const { return (options & kXMP_PropIsQualifier) != 0; }

  // Searching (linear: nodes rarely have more than a few dozen children).
  Node* findChild(std::string_view childName) const;
  Node* findQualifier(std::string_view qualName) const;
  // The xml:lang qualifier's value, or empty.
  const std::string* lang() const;

  // Operations.
  Node* addChild(std::unique_ptr<Node> child);
  // Inserts keeping xml:lang first and rdf:type second; updates the flags.
  Node* addQualifier(std::unique_ptr<Node> qual);
  void removeChild(const Node* child);
  void removeQualifier(const Node* qual);
  // Drops value, children and qualifiers, and every form bit.
  void clear();
  // Recomputes the has-qualifier, has-lang and has-type bits.
  void updateQualifierFlags();
};

// A deep copy of `node` whose parent is `newParent`.
std::unique_ptr<Node> CloneNode(const Node& node, Node* newParent);
// Moves the contents (value, options, children, qualifiers) of `from` into `to`.
void MoveContents(Node& from, Node& to);

// Deep equality of two subtrees: names, values, forms, children in order and
// qualifiers. Unordered arrays compare in order too (callers that need set
// semantics say so).
bool NodesEqual(const Node& a, const Node& b, bool compareNames = true);

// Equality of two whole packets: the same about name, the same schemas and
// top-level properties in any order (their order carries no meaning), each
// property deeply equal.
bool PacketsEqual(const Node& rootA, const Node& rootB);

// Lower-cases a language tag (ASCII), the form the tree stores.
std::string NormalizeLang(std::string_view lang);

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view text);

// A schema node of the tree by URI, or null; optionally made when missing.
Node* FindSchema(Node& root, std::string_view uri, bool create);

} // namespace plat::xmp

#endif // PLATFORM_XMP_XMPTREE_H
