//===- platform/xmp/XmpTree.cpp - Node operations of the XMP data model ---===//
#include "platform/xmp/XmpTree.h"

#include <algorithm>

#include "platform/xmp/XmpNamespaces.h"

namespace plat::xmp {

// Compares names exactly and returns the first match, so among children that share a name, such as
// array items called "[]", just the first is reachable this way. The node stays owned by this
// parent.
Node* Node::findChild(std::string_view childName) const {
  for (const auto& c : children)
    if (c->name == childName)
      return c.get();
  return nullptr;
}

Node* Node::findQualifier(std::string_view qualName) const {
  for (const auto& q : qualifiers)
    if (q->name == qualName)
      return q.get();
  return nullptr;
}

// Looks at the front qualifier alone, which is enough only while xml:lang is kept first, as
// addQualifier does. The returned pointer refers into that qualifier and dies with it.
const std::string* Node::lang() const {
  if (!qualifiers.empty() && qualifiers.front()->name == "xml:lang")
    return &qualifiers.front()->value;
  return nullptr;
}

// Overwrites whatever parent the child was built with. The returned pointer survives later growth
// of `children`, because the vector moves the owning pointers and not the nodes.
Node* Node::addChild(std::unique_ptr<Node> child) {
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

Node* Node::addQualifier(std::unique_ptr<Node> qual) {
  qual->parent = this;
  qual->options |= kXMP_PropIsQualifier;
  auto pos = qualifiers.end();
  if (qual->name == "xml:lang") {
    pos = qualifiers.begin();
  } else if (qual->name == "rdf:type") {
    // With [xml:lang, a] a new rdf:type lands at index 1, giving [xml:lang, rdf:type, a]; without
    // a language it lands at index 0.
    pos = qualifiers.begin();
    if (pos != qualifiers.end() && (*pos)->name == "xml:lang")
      ++pos;
  }
  // Taken before the move below, which leaves `qual` null.
  Node* raw = qual.get();
  qualifiers.insert(pos, std::move(qual));
  options |= kXMP_PropHasQualifiers;
  if (raw->name == "xml:lang")
    options |= kXMP_PropHasLang;
  if (raw->name == "rdf:type")
    options |= kXMP_PropHasType;
  return raw;
}

// Matches by address, not by name. The erased node is destroyed with its subtree, so pointers into
// it dangle afterwards; a pointer that is not a child changes nothing.
void Node::removeChild(const Node* child) {
  auto it = std::find_if(children.begin(), children.end(),
                         [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it != children.end())
    children.erase(it);
}

void Node::removeQualifier(const Node* qual) {
  auto it = std::find_if(qualifiers.begin(), qualifiers.end(),
                         [qual](const std::unique_ptr<Node>& q) { return q.get() == qual; });
  if (it != qualifiers.end())
    qualifiers.erase(it);
  updateQualifierFlags();
}

void Node::clear() {
  value.clear();
  children.clear();
  qualifiers.clear();
  // The two bits kept say what the node is to its parent rather than what it holds. The name and
  // the parent link are left alone too.
  options &= (kXMP_PropIsQualifier | kXMP_SchemaNode);
}

void Node::updateQualifierFlags() {
  options &= ~(kXMP_PropHasQualifiers | kXMP_PropHasLang | kXMP_PropHasType);
  if (qualifiers.empty())
    return;
  options |= kXMP_PropHasQualifiers;
  if (findQualifier("xml:lang"))
    options |= kXMP_PropHasLang;
  if (findQualifier("rdf:type"))
    options |= kXMP_PropHasType;
}

// Recursive. The copied options already carry the qualifier bits and the source order is already
// right, so the copies are pushed directly instead of going through addQualifier.
std::unique_ptr<Node> CloneNode(const Node& node, Node* newParent) {
  auto copy = std::make_unique<Node>(newParent, node.name, node.value, node.options);
  copy->children.reserve(node.children.size());
  for (const auto& c : node.children)
    copy->children.push_back(CloneNode(*c, copy.get()));
  copy->qualifiers.reserve(node.qualifiers.size());
  for (const auto& q : node.qualifiers)
    copy->qualifiers.push_back(CloneNode(*q, copy.get()));
  return copy;
}

void MoveContents(Node& from, Node& to) {
  to.value = std::move(from.value);
  // The role bits stay with the place, the form bits travel with the contents: moving a qualifier
  // that is an array into a plain property makes that property an array, not a qualifier.
  to.options = (from.options & ~(kXMP_PropIsQualifier | kXMP_SchemaNode)) |
               (to.options & (kXMP_PropIsQualifier | kXMP_SchemaNode));
  to.children = std::move(from.children);
  to.qualifiers = std::move(from.qualifiers);
  // The moved nodes still point at `from`, so without this step any walk upwards from them would
  // reach the wrong node.
  for (auto& c : to.children)
    c->parent = &to;
  for (auto& q : to.qualifiers)
    q->parent = &to;
  from.children.clear();
  from.qualifiers.clear();
}

bool NodesEqual(const Node& a, const Node& b, bool compareNames) {
  if (compareNames && a.name != b.name)
    return false;
  if (a.value != b.value)
    return false;
  // The qualifier bit is masked out so that a qualifier and a property with the same contents
  // compare equal.
  if ((a.options & ~kXMP_PropIsQualifier) != (b.options & ~kXMP_PropIsQualifier))
    return false;
  // Besides being cheap, this keeps the indexed loops below inside the vectors of `b`.
  if (a.children.size() != b.children.size() || a.qualifiers.size() != b.qualifiers.size())
    return false;
  for (size_t i = 0; i < a.children.size(); ++i)
    if (!NodesEqual(*a.children[i], *b.children[i], true))
      return false;
  for (size_t i = 0; i < a.qualifiers.size(); ++i)
    if (!NodesEqual(*a.qualifiers[i], *b.qualifiers[i], true))
      return false;
  return true;
}

bool PacketsEqual(const Node& rootA, const Node& rootB) {
  if (rootA.name != rootB.name || rootA.children.size() != rootB.children.size())
    return false;
  for (const auto& schemaA : rootA.children) {
    // Lookup by name makes the order irrelevant. Equal counts together with a match for each name
    // leave no room for extras in B as long as sibling names are unique.
    const Node* schemaB = rootB.findChild(schemaA->name);
    if (!schemaB || schemaB->children.size() != schemaA->children.size())
      return false;
    for (const auto& prop : schemaA->children) {
      const Node* other = schemaB->findChild(prop->name);
      if (!other || !NodesEqual(*prop, *other))
        return false;
    }
  }
  return true;
}

std::string NormalizeLang(std::string_view lang) {
  std::string out(lang);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    std::uint32_t cp;
    // C0 and C1 could only begin overlong two-byte forms, so the range starts at C2 and the later
    // check needs no two-byte case.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The whole sequence must fit: a lead byte with extra = 2 needs at least three bytes left,
    // counting itself.
    if (end - p <= extra)
      return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Example: E0 80 80 has valid continuation bytes but yields cp = 0, below 0x800, so it is
    // refused as overlong; ED A0 80 yields 0xD800 and is refused as a surrogate.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    p += extra + 1;
  }
  return true;
}

Node* FindSchema(Node& root, std::string_view uri, bool create) {
  for (const auto& s : root.children)
    if (s->name == uri)
      return s.get();
  if (!create)
    return nullptr;
  // A schema node stores the prefix as its value, so a URI without a registered prefix cannot be
  // created and throws instead. A plain lookup of such a URI just returns null.
  std::string prefix = Namespaces::PrefixOf(uri);
  if (prefix.empty())
    Fail(kXMPErr_BadSchema, "Unregistered schema namespace URI");
  return root.addChild(std::make_unique<Node>(&root, std::string(uri), prefix, kXMP_SchemaNode));
}

} // namespace plat::xmp
