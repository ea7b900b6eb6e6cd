//===- platform/xmp/XmpParse.cpp ------------------------------------------===//
//
// Reads an XMP packet: Expat builds a small element tree, then the RDF/XML
// forms that XMP uses are turned into the data model.
//
// Untrusted input: a DOCTYPE (and with it every entity declaration) is
// refused, external and parameter entities are never read, elements nest at
// most kMaxXmlDepth deep and a packet is at most kMaxPacketBytes long.
//
//===----------------------------------------------------------------------===//
#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/xmp/XmpMeta.h"
#include "platform/xmp/XmpNamespaces.h"
#include "platform/xmp/XmpPath.h"
#include "platform/xmp/XmpScan.h"

namespace plat::xmp {

namespace {

// ---------------------------------------------------------------------------
// The element tree

struct XmlAttr {
  std::string uri, local, prefix, value;
};

struct XmlElem {
  std::string uri, local, prefix;
  std::vector<XmlAttr> attrs;
  std::string text;
  bool hasText = false; // non-white text seen
  std::vector<std::unique_ptr<XmlElem>> children;
  XmlElem* parent = nullptr;

  bool is(const char* ns, const char* name) const { return uri == ns && local == name; }
};

// Expat in namespace mode with triplets gives "uri\x01local\x01prefix".
void SplitName(const XML_Char* raw, std::string& uri, std::string& local, std::string& prefix) {
  std::string_view s(raw);
  size_t a = s.find('\x01');
  if (a == std::string_view::npos) {
    uri.clear();
    local = s;
    prefix.clear();
    return;
  }
  uri = s.substr(0, a);
  size_t b = s.find('\x01', a + 1);
  if (b == std::string_view::npos) {
    local = s.substr(a + 1);
    prefix.clear();
  } else {
    local = s.substr(a + 1, b - a - 1);
    prefix = s.substr(b + 1);
  }
}

struct XmlBuilder {
  XML_Parser parser = nullptr;
  XmlElem document;
  XmlElem* current = &document;
  int depth = 0;
  bool rootClosed = false;
  Failure failure{0, nullptr};

  void stop(std::int32_t id, const char* message) {
    if (!failure.message)
      failure = Failure{id, message};
    XML_StopParser(parser, XML_FALSE);
  }

  static void OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* b = static_cast<XmlBuilder*>(data);
    if (++b->depth > kMaxXmlDepth)
      return b->stop(kXMPErr_BadXML, "XML elements nested too deeply");
    auto elem = std::make_unique<XmlElem>();
    SplitName(name, elem->uri, elem->local, elem->prefix);
    for (int i = 0; attrs[i]; i += 2) {
      XmlAttr a;
      SplitName(attrs[i], a.uri, a.local, a.prefix);
      a.value = attrs[i + 1];
      elem->attrs.push_back(std::move(a));
    }
    elem->parent = b->current;
    b->current->children.push_back(std::move(elem));
    b->current = b->current->children.back().get();
  }

  static void OnEnd(void* data, const XML_Char*) {
    auto* b = static_cast<XmlBuilder*>(data);
    --b->depth;
    b->current = b->current->parent;
    if (b->current == &b->document)
      b->rootClosed = true;
  }

  static void OnText(void* data, const XML_Char* text, int len) {
    auto* b = static_cast<XmlBuilder*>(data);
    if (b->current == &b->document)
      return;
    b->current->text.append(text, static_cast<size_t>(len));
    for (int i = 0; i < len && !b->current->hasText; ++i) {
      char c = text[i];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
        b->current->hasText = true;
    }
  }

  static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<XmlBuilder*>(data)->stop(kXMPErr_BadXML, "DOCTYPE is not allowed in XMP");
  }

  static void OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                           const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<XmlBuilder*>(data)->stop(kXMPErr_BadXML,
                                         "Entity declarations are not allowed in XMP");
  }

  static int OnExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                              const XML_Char*) {
    return XML_STATUS_ERROR;
  }
};

// Windows-1252 for the bytes 0x80..0x9F; the rest of a stray byte is Latin-1.
const std::uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Packets found in files are often not clean UTF-8: stray bytes from older
// writers are read as Windows-1252, and control characters that XML forbids
// become spaces, so such a packet still reads instead of failing whole.
std::string CleanUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back((c < 0x20 && c != '\t' && c != '\n' && c != '\r') ? ' ' : static_cast<char>(c));
      ++i;
      continue;
    }
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len > 1 && i + len <= in.size() && IsValidUtf8(in.substr(i, len))) {
      out.append(in.substr(i, len));
      i += len;
      continue;
    }
    AppendUtf8(out, c < 0xA0 ? kCp1252High[c - 0x80] : c);
    ++i;
  }
  return out;
}

// Whether CleanUtf8 would give the bytes back unchanged: no control
// character that XML forbids and only well-formed UTF-8 sequences. Most
// packets are, stored ones always; they are then parsed without a copy.
bool IsCleanUtf8(std::string_view in) {
  // Eight bytes at a time while they are ASCII at or above U+0020; a word
  // that holds anything else (a line end, a tab, a lead byte) is read byte
  // by byte below.
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
  size_t i = 0;
  while (i < in.size()) {
    if (i + 8 <= in.size()) {
      std::uint64_t word;
      std::memcpy(&word, in.data() + i, 8);
      if (((word | ((word - kSpaces) & ~word)) & kHigh) == 0) {
        i += 8;
        continue;
      }
    }
    auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
        return false;
      ++i;
      continue;
    }
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (len == 1 || i + len > in.size() || !IsValidUtf8(in.substr(i, len)))
      return false;
    i += len;
  }
  return true;
}

bool LooksWide(std::string_view in) {
  if (in.size() < 2)
    return false;
  auto b0 = static_cast<unsigned char>(in[0]), b1 = static_cast<unsigned char>(in[1]);
  return (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) || b0 == 0 || b1 == 0;
}

// ---------------------------------------------------------------------------
// RDF to the data model

constexpr std::uint32_t kAltTextForm = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered |
                                       kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText;

class RdfReader {
public:
  explicit RdfReader(Node& root) : root_(root) {}

  void readRdf(const XmlElem& rdf) {
    if (rdf.hasText)
      Fail(kXMPErr_BadRDF, "Text is not allowed inside rdf:RDF");
    for (const auto& desc : rdf.children)
      readTopDescription(*desc);
  }

private:
  Node& root_;
  bool haveAbout_ = false;
  std::unordered_set<std::string> seen_;

  std::string qualifiedName(const std::string& uri, const std::string& local,
                            const std::string& prefix) {
    if (uri.empty())
      Fail(kXMPErr_BadRDF, "XML namespace required for all elements and attributes");
    if (uri == kXMP_NS_XML)
      return "xml:" + local;
    std::string p = Namespaces::Register(uri, prefix.empty() ? std::string_view("ns") : prefix);
    return p + ":" + local;
  }

  static bool IsRdf(const std::string& uri, const char* local, const std::string& l) {
    return uri == kXMP_NS_RDF && l == local;
  }

  // rdf:li, or rdf:_n.
  static bool IsListItem(const XmlElem& e) {
    if (e.uri != kXMP_NS_RDF)
      return false;
    if (e.local == "li")
      return true;
    if (e.local.size() < 2 || e.local[0] != '_')
      return false;
    for (size_t i = 1; i < e.local.size(); ++i)
      if (e.local[i] < '0' || e.local[i] > '9')
        return false;
    return true;
  }

  static bool IsAboutAttr(const XmlAttr& a) {
    return (a.uri == kXMP_NS_RDF && a.local == "about") || (a.uri.empty() && a.local == "about");
  }

  static bool IsIgnoredAttr(const XmlAttr& a) {
    return (a.uri == kXMP_NS_RDF &&
            (a.local == "ID" || a.local == "nodeID" || a.local == "datatype" ||
             a.local == "bagID" || a.local == "aboutEach" || a.local == "aboutEachPrefix")) ||
           (a.uri.empty() && a.local == "ID");
  }

  void checkAbout(const std::string& about) {
    if (!haveAbout_) {
      root_.name = about;
      haveAbout_ = true;
    } else if (about != root_.name) {
      if (root_.name.empty())
        root_.name = about;
      else if (!about.empty())
        Fail(kXMPErr_BadXMP, "Mismatched top level rdf:about values");
    }
  }

  // Adds a named child, refusing a second one of the same name. The names
  // seen are kept in a hash set so that a packet with very many properties
  // does not cost quadratic time.
  Node* addNamed(Node& parent, const std::string& qname, std::string value = std::string()) {
    std::string key = std::to_string(reinterpret_cast<std::uintptr_t>(&parent)) + ' ' + qname;
    if (!seen_.insert(std::move(key)).second)
      Fail(kXMPErr_BadXMP, "Duplicate property or field node");
    return parent.addChild(std::make_unique<Node>(&parent, qname, std::move(value), 0));
  }

  Node* addTopProperty(const std::string& uri, const std::string& qname) {
    return addNamed(*FindSchema(root_, uri, true), qname);
  }

  void readTopDescription(const XmlElem& desc) {
    if (desc.hasText)
      Fail(kXMPErr_BadRDF, "Text is not allowed between descriptions");
    if (desc.uri == kXMP_NS_RDF && desc.local != "Description")
      Fail(kXMPErr_BadRDF, "Top level element must be rdf:Description");
    for (const XmlAttr& a : desc.attrs) {
      if (IsAboutAttr(a)) {
        checkAbout(a.value);
      } else if (IsIgnoredAttr(a) || a.uri == kXMP_NS_XML) {
        continue;
      } else if (a.uri == kXMP_NS_RDF) {
        Fail(kXMPErr_BadRDF, "Invalid attribute of rdf:Description");
      } else {
        std::string q = qualifiedName(a.uri, a.local, a.prefix);
        addTopProperty(a.uri, q)->value = a.value;
      }
    }
    for (const auto& child : desc.children) {
      if (IsListItem(*child))
        Fail(kXMPErr_BadRDF, "rdf:li is only allowed in arrays");
      if (child->uri == kXMP_NS_RDF)
        Fail(kXMPErr_BadRDF, "Invalid property element name");
      std::string q = qualifiedName(child->uri, child->local, child->prefix);
      Node* prop = addTopProperty(child->uri, q);
      readPropertyElement(*child, *prop);
    }
  }

  // Fills `node` (already named and attached) from a property element.
  void readPropertyElement(const XmlElem& e, Node& node) {
    const XmlAttr* parseType = nullptr;
    const XmlAttr* resource = nullptr;
    const XmlAttr* valueAttr = nullptr;
    std::vector<const XmlAttr*> others;
    for (const XmlAttr& a : e.attrs) {
      if (a.uri == kXMP_NS_XML && a.local == "lang") {
        node.addQualifier(std::make_unique<Node>(&node, "xml:lang", a.value, 0));
      } else if (IsRdf(a.uri, "parseType", a.local)) {
        parseType = &a;
      } else if (IsRdf(a.uri, "resource", a.local)) {
        resource = &a;
      } else if (IsRdf(a.uri, "value", a.local)) {
        valueAttr = &a;
      } else if (IsIgnoredAttr(a)) {
        continue;
      } else if (a.uri == kXMP_NS_RDF || (a.uri == kXMP_NS_XML)) {
        Fail(kXMPErr_BadRDF, "Invalid attribute of a property element");
      } else {
        others.push_back(&a);
      }
    }

    if (parseType) {
      if (parseType->value != "Resource")
        Fail(kXMPErr_BadXMP, "Only rdf:parseType=\"Resource\" is allowed in XMP");
      if (e.hasText)
        Fail(kXMPErr_BadRDF, "Text is not allowed in a parseType Resource element");
      if (resource || valueAttr || !others.empty())
        Fail(kXMPErr_BadRDF, "Invalid attributes with rdf:parseType");
      node.options |= kXMP_PropValueIsStruct;
      for (const auto& child : e.children)
        readField(*child, node);
      fixupQualifiedNode(node);
      return;
    }

    if (!e.children.empty()) {
      if (e.hasText)
        Fail(kXMPErr_BadRDF, "Mixed text and elements are not allowed");
      if (e.children.size() != 1)
        Fail(kXMPErr_BadRDF, "A property element has one value element");
      if (resource || valueAttr || !others.empty())
        Fail(kXMPErr_BadRDF, "Invalid attributes of a resource property element");
      readNodeElement(*e.children.front(), node);
      return;
    }

    if (e.hasText || (!resource && !valueAttr && others.empty() && !e.text.empty())) {
      if (resource || valueAttr || !others.empty())
        Fail(kXMPErr_BadRDF, "Invalid attributes of a literal property element");
      node.value = e.text;
      return;
    }

    // An empty property element.
    if (resource && valueAttr)
      Fail(kXMPErr_BadRDF, "Both rdf:resource and rdf:value");
    if (valueAttr || resource) {
      node.value = valueAttr ? valueAttr->value : resource->value;
      if (resource)
        node.options |= kXMP_PropValueIsURI;
      // Attribute names are unique (XML says so), and xml:lang is not among them.
      for (const XmlAttr* a : others)
        node.addQualifier(
            std::make_unique<Node>(&node, qualifiedName(a->uri, a->local, a->prefix), a->value, 0));
      return;
    }
    if (!others.empty()) {
      node.options |= kXMP_PropValueIsStruct;
      for (const XmlAttr* a : others)
        addNamed(node, qualifiedName(a->uri, a->local, a->prefix), a->value);
    }
  }

  // A field of a struct (from parseType Resource or an rdf:Description).
  void readField(const XmlElem& e, Node& parent) {
    if (IsListItem(e))
      Fail(kXMPErr_BadRDF, "rdf:li is only allowed in arrays");
    if (e.uri == kXMP_NS_RDF && e.local != "value" && e.local != "type")
      Fail(kXMPErr_BadRDF, "Invalid field element name");
    Node* field = addNamed(parent, qualifiedName(e.uri, e.local, e.prefix));
    readPropertyElement(e, *field);
  }

  // The single element inside a resource property element: an array, an
  // rdf:Description, or a typed node.
  void readNodeElement(const XmlElem& e, Node& node) {
    if (e.hasText)
      Fail(kXMPErr_BadRDF, "Text is not allowed in a node element");
    if (e.uri == kXMP_NS_RDF && (e.local == "Bag" || e.local == "Seq" || e.local == "Alt")) {
      node.options |= kXMP_PropValueIsArray;
      if (e.local == "Seq")
        node.options |= kXMP_PropArrayIsOrdered;
      if (e.local == "Alt")
        node.options |= kXMP_PropArrayIsOrdered | kXMP_PropArrayIsAlternate;
      for (const XmlAttr& a : e.attrs)
        if (!IsIgnoredAttr(a))
          Fail(kXMPErr_BadRDF, "Invalid attribute of an array element");
      for (const auto& li : e.children) {
        if (!IsListItem(*li))
          Fail(kXMPErr_BadRDF, "Array items must be rdf:li elements");
        Node* item = node.addChild(std::make_unique<Node>(&node, "[]", std::string(), 0));
        readPropertyElement(*li, *item);
      }
      fixupArray(node);
      return;
    }
    if (e.uri == kXMP_NS_RDF && e.local != "Description")
      Fail(kXMPErr_BadRDF, "Invalid node element");
    node.options |= kXMP_PropValueIsStruct;
    if (e.uri != kXMP_NS_RDF) {
      // A typed node: the type is kept as an rdf:type field.
      std::string typeUri = e.uri + e.local;
      addNamed(node, "rdf:type", typeUri)->options |= kXMP_PropValueIsURI;
    }
    for (const XmlAttr& a : e.attrs) {
      if (IsAboutAttr(a) || IsIgnoredAttr(a) || a.uri == kXMP_NS_XML)
        continue;
      if (a.uri == kXMP_NS_RDF)
        Fail(kXMPErr_BadRDF, "Invalid attribute of rdf:Description");
      addNamed(node, qualifiedName(a.uri, a.local, a.prefix), a.value);
    }
    for (const auto& child : e.children)
      readField(*child, node);
    fixupQualifiedNode(node);
  }

  // A struct with an rdf:value field is a qualified value: rdf:value gives
  // the value and every other field becomes a qualifier.
  static void fixupQualifiedNode(Node& node) {
    Node* rv = node.findChild("rdf:value");
    if (!rv)
      return;
    std::unique_ptr<Node> valueNode;
    std::vector<std::unique_ptr<Node>> fields;
    for (auto& c : node.children) {
      if (c.get() == rv)
        valueNode = std::move(c);
      else
        fields.push_back(std::move(c));
    }
    node.children.clear();
    std::vector<std::unique_ptr<Node>> quals = std::move(node.qualifiers);
    node.qualifiers.clear();
    std::uint32_t keep = node.options & kXMP_PropIsQualifier;
    node.value = std::move(valueNode->value);
    node.options = (valueNode->options & ~(kXMP_PropHasQualifiers | kXMP_PropHasLang |
                                           kXMP_PropHasType | kXMP_PropIsQualifier)) |
                   keep;
    node.children = std::move(valueNode->children);
    for (auto& c : node.children)
      c->parent = &node;
    std::unordered_set<std::string> names;
    auto addQual = [&node, &names](std::unique_ptr<Node> q) {
      if (!names.insert(q->name).second)
        Fail(kXMPErr_BadXMP, "Duplicate qualifier");
      node.addQualifier(std::move(q));
    };
    for (auto& q : quals)
      addQual(std::move(q));
    for (auto& q : valueNode->qualifiers)
      addQual(std::move(q));
    for (auto& f : fields)
      addQual(std::move(f));
  }

  // An rdf:Alt whose items all carry languages is a language alternative,
  // with its "x-default" item first.
  static void fixupArray(Node& arr) {
    if (!(arr.options & kXMP_PropArrayIsAlternate) || arr.children.empty())
      return;
    for (const auto& item : arr.children)
      if (item->isComposite() || !item->lang())
        return;
    arr.options |= kXMP_PropArrayIsAltText;
    // The first "x-default" item moves; a repeated one stays where it is.
    for (size_t i = 0; i < arr.children.size(); ++i) {
      if (NormalizeLang(*arr.children[i]->lang()) == "x-default") {
        if (i == 0)
          break;
        auto item = std::move(arr.children[i]);
        arr.children.erase(arr.children.begin() + static_cast<std::ptrdiff_t>(i));
        arr.children.insert(arr.children.begin(), std::move(item));
        break;
      }
    }
  }
};

// Dublin Core properties that other writers sometimes store as plain text;
// they are arrays in XMP, and are read as such.
void FixupDublinCore(Node& root) {
  Node* dc = FindSchema(root, kXMP_NS_DC, false);
  if (!dc)
    return;
  struct Form {
    const char* name;
    std::uint32_t form;
  };
  static const Form kForms[] = {
      {"dc:contributor", kXMP_PropValueIsArray},
      {"dc:language", kXMP_PropValueIsArray},
      {"dc:publisher", kXMP_PropValueIsArray},
      {"dc:relation", kXMP_PropValueIsArray},
      {"dc:subject", kXMP_PropValueIsArray},
      {"dc:type", kXMP_PropValueIsArray},
      {"dc:creator", kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered},
      {"dc:date", kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered},
      {"dc:description", kAltTextForm},
      {"dc:rights", kAltTextForm},
      {"dc:title", kAltTextForm},
  };
  for (const Form& f : kForms) {
    Node* prop = dc->findChild(f.name);
    if (!prop)
      continue;
    if (!prop->isComposite()) {
      auto item = std::make_unique<Node>(prop, "[]", std::string(), 0);
      MoveContents(*prop, *item);
      prop->options = f.form;
      if ((f.form & kXMP_PropArrayIsAltText) && !item->lang())
        item->addQualifier(std::make_unique<Node>(item.get(), "xml:lang", "x-default", 0));
      prop->addChild(std::move(item));
    }
  }
}

// Alias properties in the packet move to the property they stand for; when
// that one is already there, the alias copy is dropped.
void MoveAliases(Node& root) {
  for (size_t s = 0; s < root.children.size(); ++s) {
    Node* schema = root.children[s].get();
    for (size_t i = 0; i < schema->children.size();) {
      Node* prop = schema->children[i].get();
      const Alias* alias = Namespaces::FindAlias(prop->name);
      if (!alias) {
        ++i;
        continue;
      }
      std::unique_ptr<Node> moved = std::move(schema->children[i]);
      schema->children.erase(schema->children.begin() + static_cast<std::ptrdiff_t>(i));
      Node* base = FindSchema(root, alias->actualNS, true);
      Node* actual = base->findChild(alias->actualName);
      if (alias->arrayForm == 0) {
        if (!actual) {
          moved->name = alias->actualName;
          base->addChild(std::move(moved));
        }
        continue;
      }
      if (moved->isComposite())
        continue; // an alias to an item must be simple
      if (!actual) {
        actual = base->addChild(
            std::make_unique<Node>(base, alias->actualName, std::string(), alias->arrayForm));
      }
      if (!actual->isArray())
        continue;
      if (alias->arrayForm & kXMP_PropArrayIsAltText) {
        if (!actual->isAltText() && !actual->children.empty())
          continue;
        actual->options |= kAltTextForm;
        if (!FindLangItem(*actual, "x-default")) {
          Node* item = AddLangItem(*actual, "x-default", moved->value);
          for (auto& q : moved->qualifiers)
            if (q->name != "xml:lang")
              item->addQualifier(CloneNode(*q, item));
        }
      } else if (actual->children.empty()) {
        moved->name = "[]";
        actual->addChild(std::move(moved));
      }
    }
  }
  for (size_t s = 0; s < root.children.size();) {
    if (root.children[s]->children.empty())
      root.children.erase(root.children.begin() + static_cast<std::ptrdiff_t>(s));
    else
      ++s;
  }
}

const XmlElem* FindRdf(const XmlElem& e, bool underMeta, bool requireMeta) {
  for (const auto& c : e.children) {
    bool isMeta =
        c->local == "xmpmeta" && (c->uri == "adobe:ns:meta/" || c->uri == "adobe:ns:meta");
    if (c->is(kXMP_NS_RDF, "RDF") && (underMeta || !requireMeta))
      return c.get();
    if (const XmlElem* r = FindRdf(*c, underMeta || isMeta, requireMeta))
      return r;
  }
  return nullptr;
}

} // namespace

void Meta::parse(const char* buffer, std::uint32_t length, std::uint32_t options) {
  if (!buffer && length != 0)
    Fail(kXMPErr_BadParam, "Null parse buffer");
  const std::uint64_t held = pending_ ? pending_->size() : 0;
  if (held + length > kMaxPacketBytes) {
    pending_.reset();
    Fail(kXMPErr_BadXML, "XMP packet too large");
  }
  if (options & kXMP_ParseMoreBuffers) {
    if (length) {
      if (!pending_)
        pending_ = std::make_unique<std::string>();
      pending_->append(buffer, length);
    }
    return;
  }

  std::string input;
  if (pending_) {
    input = std::move(*pending_);
    pending_.reset();
  }
  if (length)
    input.append(buffer, length);
  root_.children.clear();
  root_.name.clear();

  bool wide = LooksWide(input);
  if (!wide && !IsCleanUtf8(input))
    input = CleanUtf8(input);
  // Trailing NULs and blanks after a packet are common in files.
  if (input.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string::npos)
    return;

  XmlBuilder builder;
  XML_Parser parser = XML_ParserCreate_MM(wide ? nullptr : "UTF-8", nullptr, "\x01");
  if (!parser)
    Fail(kXMPErr_NoMemory, "Out of memory");
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> guard(parser,
                                                                                 XML_ParserFree);
  builder.parser = parser;
  XML_SetReturnNSTriplet(parser, 1);
  XML_SetUserData(parser, &builder);
  XML_SetElementHandler(parser, &XmlBuilder::OnStart, &XmlBuilder::OnEnd);
  XML_SetCharacterDataHandler(parser, &XmlBuilder::OnText);
  XML_SetStartDoctypeDeclHandler(parser, &XmlBuilder::OnDoctype);
  XML_SetEntityDeclHandler(parser, &XmlBuilder::OnEntityDecl);
  XML_SetExternalEntityRefHandler(parser, &XmlBuilder::OnExternalEntity);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

  XML_Status status = XML_Parse(parser, input.data(), static_cast<int>(input.size()), XML_TRUE);
  if (builder.failure.message)
    throw builder.failure;
  // Bytes after the packet's root element (padding, other data) are no fault
  // of the packet.
  if (status != XML_STATUS_OK && !builder.rootClosed)
    Fail(kXMPErr_BadXML, "XML parsing failure");
  guard.reset();

  const XmlElem* rdf = FindRdf(builder.document, false, (options & kXMP_RequireXMPMeta) != 0);
  if (!rdf) {
    if (options & kXMP_RequireXMPMeta)
      Fail(kXMPErr_BadXMP, "xmpmeta element is required");
    return;
  }
  try {
    RdfReader reader(root_);
    reader.readRdf(*rdf);
    MoveAliases(root_);
    FixupDublinCore(root_);
  } catch (...) {
    root_.children.clear();
    root_.name.clear();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Some top-level properties, without the tree

namespace {

// The namespace URI and the local name of an Expat name "uri\x01local".
void SplitView(const XML_Char* raw, std::string_view& uri, std::string_view& local) {
  std::string_view s(raw);
  const size_t a = s.find('\x01');
  if (a == std::string_view::npos) {
    uri = std::string_view();
    local = s;
  } else {
    uri = s.substr(0, a);
    local = s.substr(a + 1);
  }
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// The local names of the aliases in a registered namespace; null when the
// URI is not registered (the parse would register it). The registry only
// grows and keeps a URI's prefix, so a registered URI's answer stays true.
const std::vector<std::string>* AliasLocalsOf(std::string_view uri) {
  thread_local std::unordered_map<std::string, std::vector<std::string>, StringHash, std::equal_to<>> known;
  if (auto at = known.find(uri); at != known.end())
    return &at->second;
  const std::string prefix = Namespaces::PrefixOf(uri);
  if (prefix.empty())
    return nullptr;
  std::vector<std::string> locals;
  Namespaces::ForEachAliasIn(uri, [&](const char* name, const Alias&) {
    locals.emplace_back(std::string_view(name).substr(prefix.size() + 1));
  });
  return &known.emplace(std::string(uri), std::move(locals)).first->second;
}

// The Dublin Core properties that the parse turns into arrays when a
// packet holds them as simple values (FixupDublinCore).
bool IsDublinCoreArray(std::string_view local) {
  static const char* const kNames[] = {"contributor", "language", "publisher", "relation", "subject",
                                       "type",        "creator",  "date",      "description", "rights",
                                       "title"};
  for (const char* name : kNames)
    if (local == name)
      return true;
  return false;
}

// A name's key for the duplicate test: the scope it is named in (0 for the
// top level, else the struct's number) and its expanded name.
std::uint64_t NameKey(std::uint32_t scope, std::string_view uri, std::string_view local) {
  std::uint64_t h = 1469598103934665603ull ^ scope;
  const auto mix = [&h](std::string_view s) {
    for (char c : s)
      h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h = (h ^ 0x01) * 1099511628211ull;
  };
  mix(uri);
  mix(local);
  return h;
}

class Scanner {
public:
  Scanner(const std::vector<ScanTarget>& targets, std::vector<ScannedProperty>& out)
      : targets_(targets), out_(out) {
    thread_local std::vector<Frame> frames;
    thread_local std::vector<std::uint64_t> names;
    frames.clear();
    names.clear();
    frames_ = &frames;
    names_ = &names;
  }

  bool run(std::string_view input) {
    // One parser for each thread, reset for each packet: making one costs
    // more than a small packet's reading. A reset clears the handlers and
    // the hash salt, which is kept random for the thread.
    struct Held {
      XML_Parser parser = XML_ParserCreate_MM("UTF-8", nullptr, "\x01");
      unsigned long salt = 0;
      ~Held() {
        if (parser)
          XML_ParserFree(parser);
      }
    };
    thread_local Held held;
    XML_Parser parser = held.parser;
    if (!parser || !XML_ParserReset(parser, "UTF-8"))
      return false;
    if (held.salt == 0) {
      std::random_device random;
      held.salt = (static_cast<unsigned long>(random()) << 32 | random()) | 1;
    }
    XML_SetHashSalt(parser, held.salt);
    parser_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(parser, &OnText);
    XML_SetStartDoctypeDeclHandler(parser, &OnDoctype);
    XML_SetEntityDeclHandler(parser, &OnEntityDecl);
    XML_SetExternalEntityRefHandler(parser, &OnExternalEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const XML_Status status = XML_Parse(parser, input.data(), static_cast<int>(input.size()), XML_TRUE);
    if (stopped_ || (status != XML_STATUS_OK && !rootClosed_))
      return false;
    // A name given twice in one scope: the parse refuses the packet.
    std::sort(names_->begin(), names_->end());
    if (std::adjacent_find(names_->begin(), names_->end()) != names_->end())
      return false;
    for (size_t t = 0; t < targets_.size(); ++t)
      if (out_[t].form == ScannedProperty::kSimple && targets_[t].ns == kXMP_NS_DC &&
          IsDublinCoreArray(targets_[t].local))
        return false;
    return true;
  }

private:
  enum Kind : unsigned char {
    kOutside,     // before the packet's rdf:RDF, or after it
    kRdf,         // rdf:RDF
    kDescription, // a top-level rdf:Description
    kProperty,    // a property, field or item element
    kArray,       // rdf:Bag, rdf:Seq or rdf:Alt
  };
  struct Frame {
    Kind kind = kOutside;
    // A property element: the target it fills (or -1), its attributes by
    // kind, its text and its child elements.
    int target = -1;
    bool item = false;
    bool parseType = false;
    bool resource = false;
    bool valueAttr = false;
    bool others = false;
    bool hasText = false; // non-white text
    bool anyText = false;
    bool hasLang = false;
    int children = 0;
    std::uint32_t scope = 0; // a parseType struct's number for its fields
    std::string text;
    std::string attrValue; // rdf:resource or rdf:value, of a target's element
    std::string lang;
    // An array of a target: rdf:Alt, and whether every item has a language.
    bool alt = false;
    bool allLang = true;
  };

  const std::vector<ScanTarget>& targets_;
  std::vector<ScannedProperty>& out_;
  std::vector<Frame>* frames_;
  std::vector<std::uint64_t>* names_;
  XML_Parser parser_ = nullptr;
  bool stopped_ = false;
  bool rootClosed_ = false;
  bool rdfSeen_ = false;
  bool haveAbout_ = false;
  std::string about_;
  std::uint32_t scopes_ = 0;

  void stop() {
    if (!stopped_)
      XML_StopParser(parser_, XML_FALSE);
    stopped_ = true;
  }

  int targetOf(std::string_view uri, std::string_view local) const {
    for (size_t t = 0; t < targets_.size(); ++t)
      if (targets_[t].local == local && targets_[t].ns == uri)
        return static_cast<int>(t);
    return -1;
  }

  static bool IsRdf(std::string_view uri) { return uri == kXMP_NS_RDF; }

  static bool IsListItem(std::string_view uri, std::string_view local) {
    if (!IsRdf(uri))
      return false;
    if (local == "li")
      return true;
    if (local.size() < 2 || local[0] != '_')
      return false;
    for (size_t i = 1; i < local.size(); ++i)
      if (local[i] < '0' || local[i] > '9')
        return false;
    return true;
  }

  static bool IsIgnoredAttr(std::string_view uri, std::string_view local) {
    return (IsRdf(uri) && (local == "ID" || local == "nodeID" || local == "datatype" || local == "bagID" ||
                           local == "aboutEach" || local == "aboutEachPrefix")) ||
           (uri.empty() && local == "ID");
  }

  // A top-level property named uri:local: false when the parse would
  // refuse it or move it (an alias).
  bool topName(std::string_view uri, std::string_view local) {
    if (uri.empty() || uri == kXMP_NS_XML)
      return false;
    const std::vector<std::string>* aliases = AliasLocalsOf(uri);
    if (aliases == nullptr)
      return false;
    for (const std::string& alias : *aliases)
      if (alias == local)
        return false;
    names_->push_back(NameKey(0, uri, local));
    return true;
  }

  bool checkAbout(std::string_view about) {
    if (!haveAbout_) {
      haveAbout_ = true;
      about_ = about;
      return true;
    }
    return about == about_;
  }

  void startDescription(const XML_Char** attrs) {
    Frame frame;
    frame.kind = kDescription;
    for (int i = 0; attrs[i]; i += 2) {
      std::string_view uri, local;
      SplitView(attrs[i], uri, local);
      if ((IsRdf(uri) || uri.empty()) && local == "about") {
        if (!checkAbout(attrs[i + 1]))
          return stop();
      } else if (IsIgnoredAttr(uri, local) || uri == kXMP_NS_XML) {
        continue;
      } else if (IsRdf(uri) || !topName(uri, local)) {
        return stop();
      } else if (int t = targetOf(uri, local); t >= 0) {
        out_[t].form = ScannedProperty::kSimple;
        out_[t].value = attrs[i + 1];
      }
    }
    frames_->push_back(std::move(frame));
  }

  // A property, field or item element; target is the target it fills.
  void startProperty(int target, bool item, const XML_Char** attrs) {
    Frame frame;
    frame.kind = kProperty;
    frame.target = target;
    frame.item = item;
    for (int i = 0; attrs[i]; i += 2) {
      std::string_view uri, local;
      SplitView(attrs[i], uri, local);
      if (uri == kXMP_NS_XML && local == "lang") {
        frame.hasLang = true;
        if (target >= 0)
          frame.lang = attrs[i + 1];
      } else if (IsRdf(uri) && local == "parseType") {
        if (std::string_view(attrs[i + 1]) != "Resource")
          return stop();
        frame.parseType = true;
      } else if (IsRdf(uri) && (local == "resource" || local == "value")) {
        (local == "resource" ? frame.resource : frame.valueAttr) = true;
        if (target >= 0)
          frame.attrValue = attrs[i + 1];
      } else if (IsIgnoredAttr(uri, local)) {
        continue;
      } else if (IsRdf(uri) || uri == kXMP_NS_XML || uri.empty()) {
        return stop();
      } else {
        frame.others = true;
      }
    }
    if (frame.parseType) {
      // A struct: no value of a target, and fields named in a scope of their own.
      if (target >= 0 || frame.resource || frame.valueAttr || frame.others)
        return stop();
      frame.scope = ++scopes_;
    }
    if (frame.resource && frame.valueAttr)
      return stop();
    frames_->push_back(std::move(frame));
  }

  void start(const XML_Char* name, const XML_Char** attrs) {
    std::string_view uri, local;
    SplitView(name, uri, local);
    std::vector<Frame>& frames = *frames_;
    if (frames.size() >= static_cast<size_t>(kMaxXmlDepth))
      return stop();
    const Kind parent = frames.empty() ? kOutside : frames.back().kind;
    switch (parent) {
    case kOutside:
      if (!rdfSeen_ && IsRdf(uri) && local == "RDF") {
        rdfSeen_ = true;
        frames.push_back(Frame{});
        frames.back().kind = kRdf;
      } else {
        frames.push_back(Frame{});
      }
      return;
    case kRdf:
      // A top-level element other than rdf:Description is a form not followed.
      if (!IsRdf(uri) || local != "Description")
        return stop();
      return startDescription(attrs);
    case kDescription: {
      if (IsRdf(uri) || !topName(uri, local))
        return stop();
      const int target = targetOf(uri, local);
      if (target >= 0)
        out_[target] = ScannedProperty{};
      return startProperty(target, false, attrs);
    }
    case kArray: {
      if (!IsListItem(uri, local))
        return stop();
      Frame& array = frames.back();
      ++array.children;
      return startProperty(array.target, true, attrs);
    }
    case kProperty: {
      Frame& property = frames.back();
      ++property.children;
      if (property.parseType) {
        // A field: a name of its own in the struct's scope.
        if (IsRdf(uri) || uri.empty() || uri == kXMP_NS_XML)
          return stop();
        names_->push_back(NameKey(property.scope, uri, local));
        return startProperty(-1, false, attrs);
      }
      // The one value element of a resource property: an array.
      if (property.children > 1 || property.resource || property.valueAttr || property.others)
        return stop();
      if (!IsRdf(uri) || (local != "Bag" && local != "Seq" && local != "Alt"))
        return stop();
      // An item of a target's array is simple: it is one only when the
      // array is the target's own value.
      if (property.target >= 0 && property.item)
        return stop();
      Frame array;
      array.kind = kArray;
      array.target = property.target;
      array.alt = local == "Alt";
      for (int i = 0; attrs[i]; i += 2) {
        std::string_view au, al;
        SplitView(attrs[i], au, al);
        if (!IsIgnoredAttr(au, al))
          return stop();
      }
      frames.push_back(std::move(array));
      return;
    }
    }
  }

  void end() {
    std::vector<Frame>& frames = *frames_;
    Frame frame = std::move(frames.back());
    frames.pop_back();
    if (frames.empty())
      rootClosed_ = true;
    switch (frame.kind) {
    case kOutside:
    case kRdf:
    case kDescription:
      return;
    case kArray: {
      if (frame.target < 0)
        return;
      ScannedProperty& out = out_[frame.target];
      out.form = ScannedProperty::kArray;
      // A language alternative: its first "x-default" item comes first.
      if (frame.alt && frame.allLang && frame.children > 0)
        for (size_t i = 0; i < itemLangs_.size(); ++i)
          if (NormalizeLang(itemLangs_[i]) == "x-default") {
            std::rotate(out.items.begin(), out.items.begin() + static_cast<std::ptrdiff_t>(i),
                        out.items.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
          }
      itemLangs_.clear();
      return;
    }
    case kProperty:
      break;
    }
    if (frame.parseType) {
      if (frame.hasText)
        return stop();
      return;
    }
    if (frame.children > 0) {
      if (frame.hasText)
        return stop();
      return; // the array's end gave a target its items
    }
    bool simple = true;
    std::string value;
    if (frame.hasText || (!frame.resource && !frame.valueAttr && !frame.others && frame.anyText)) {
      if (frame.resource || frame.valueAttr || frame.others)
        return stop();
      value = std::move(frame.text);
    } else if (frame.resource || frame.valueAttr) {
      value = std::move(frame.attrValue);
    } else if (frame.others) {
      simple = false; // a struct of attribute fields
    }
    if (frame.target < 0)
      return;
    if (!simple)
      return stop();
    if (frame.item) {
      Frame& array = frames.back();
      array.allLang = array.allLang && frame.hasLang;
      itemLangs_.push_back(frame.hasLang ? std::move(frame.lang) : std::string());
      out_[frame.target].items.push_back(std::move(value));
    } else {
      out_[frame.target].form = ScannedProperty::kSimple;
      out_[frame.target].value = std::move(value);
    }
  }

  void text(const XML_Char* text, int len) {
    std::vector<Frame>& frames = *frames_;
    if (frames.empty() || len <= 0)
      return;
    Frame& frame = frames.back();
    frame.anyText = true;
    if (!frame.hasText)
      for (int i = 0; i < len; ++i)
        if (!IsWhite(text[i])) {
          frame.hasText = true;
          break;
        }
    switch (frame.kind) {
    case kOutside:
      return;
    case kRdf:
    case kDescription:
    case kArray:
      if (frame.hasText)
        stop();
      return;
    case kProperty:
      if (frame.target >= 0)
        frame.text.append(text, static_cast<size_t>(len));
      return;
    }
  }

  std::vector<std::string> itemLangs_;

  // Once stopped, the frames no longer follow the elements: what Expat
  // still reports is left alone.
  static void OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    if (auto* s = static_cast<Scanner*>(data); !s->stopped_)
      s->start(name, attrs);
  }
  static void OnEnd(void* data, const XML_Char*) {
    if (auto* s = static_cast<Scanner*>(data); !s->stopped_)
      s->end();
  }
  static void OnText(void* data, const XML_Char* text, int len) {
    if (auto* s = static_cast<Scanner*>(data); !s->stopped_)
      s->text(text, len);
  }
  static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Scanner*>(data)->stop();
  }
  static void OnEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                           const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Scanner*>(data)->stop();
  }
  static int OnExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_ERROR;
  }
};

} // namespace

bool ScanTopProperties(const char* buffer, std::size_t length, const std::vector<ScanTarget>& targets,
                       std::vector<ScannedProperty>& out) {
  out.assign(targets.size(), ScannedProperty{});
  if ((!buffer && length != 0) || length > kMaxPacketBytes)
    return false;
  std::string_view input(buffer != nullptr ? buffer : "", length);
  if (LooksWide(input))
    return false;
  std::string cleaned;
  if (!IsCleanUtf8(input)) {
    cleaned = CleanUtf8(input);
    input = cleaned;
  }
  if (input.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos)
    return true;
  Scanner scanner(targets, out);
  return scanner.run(input);
}

} // namespace plat::xmp
