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
#include <array>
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
// that one is already there, the alias copy is dropped. Each alias is kept
// in CARRIED as the packet held it, with the state of its property before
// and after the moves.
void MoveAliases(Node& root, std::vector<CarriedAliases>& carried) {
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
      auto twin = std::find_if(carried.begin(), carried.end(), [&](const CarriedAliases& c) {
        return c.actualUri == alias->actualNS && c.actualName == alias->actualName;
      });
      if (twin == carried.end()) {
        CarriedAliases c;
        c.actualUri = alias->actualNS;
        c.actualName = alias->actualName;
        c.arrayForm = alias->arrayForm;
        if (actual)
          c.before = CloneNode(*actual, nullptr);
        carried.push_back(std::move(c));
        twin = carried.end() - 1;
      }
      twin->aliases.push_back({schema->name, CloneNode(*moved, nullptr)});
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
  const Changing changing(*this);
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
  carried_.clear();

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
    MoveAliases(root_, carried_);
    FixupDublinCore(root_);
    for (CarriedAliases& c : carried_)
      if (Node* base = FindSchema(root_, c.actualUri, false))
        if (Node* actual = base->findChild(c.actualName))
          c.after = CloneNode(*actual, nullptr);
  } catch (...) {
    root_.children.clear();
    root_.name.clear();
    carried_.clear();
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
// Two names with one key are taken as the same name: the packet is then
// left to the whole parse, so a rare collision costs time, not answers.
// The hash reads eight bytes at a time; a byte-wise one was most of the
// cost of a wide description's names.
std::uint64_t NameKey(std::uint32_t scope, std::string_view uri, std::string_view local) {
  const std::hash<std::string_view> hash;
  std::uint64_t h = hash(uri) * 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 29) ^ hash(local)) * 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32) ^ scope;
}

// An attribute of a start tag: its namespace URI (empty for none), its
// local name and its value, as the XML parse reports them.
struct ScanAttr {
  std::string_view uri, local, value;
};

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
    return finish();
  }

  // The checks once the root element has ended: true when the packet's
  // reading stands.
  bool finish() {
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
  std::string lastUri_; // the namespace of the last top-level name, and its aliases
  const std::vector<std::string>* lastAliases_ = nullptr;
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

  // Whether the alias uri:local stands for a property asked for: the parse
  // would move it there when that property is not in the packet itself.
  bool aliasReachesATarget(std::string_view uri, std::string_view local) const {
    const Alias* alias = Namespaces::FindAlias(Namespaces::PrefixOf(uri) + ":" + std::string(local));
    if (alias == nullptr)
      return true;
    const std::string_view actual(alias->actualName);
    const size_t colon = actual.find(':');
    if (colon == std::string_view::npos)
      return true;
    for (const ScanTarget& target : targets_)
      if (target.ns == alias->actualNS && target.local == actual.substr(colon + 1))
        return true;
    return false;
  }

  // A top-level property named uri:local: false when the parse would
  // refuse it, or move it (an alias) to a property asked for.
  bool topName(std::string_view uri, std::string_view local) {
    if (uri.empty() || uri == kXMP_NS_XML)
      return false;
    // Neighbouring properties mostly share their namespace.
    if (uri != lastUri_) {
      lastUri_ = uri;
      lastAliases_ = AliasLocalsOf(uri);
    }
    const std::vector<std::string>* aliases = lastAliases_;
    if (aliases == nullptr)
      return false;
    for (const std::string& alias : *aliases)
      if (alias == local) {
        if (aliasReachesATarget(uri, local))
          return false;
        break;
      }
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

  void startDescription(const ScanAttr* attrs, size_t count) {
    Frame frame;
    frame.kind = kDescription;
    for (size_t i = 0; i < count; ++i) {
      const std::string_view uri = attrs[i].uri, local = attrs[i].local;
      if ((IsRdf(uri) || uri.empty()) && local == "about") {
        if (!checkAbout(attrs[i].value))
          return stop();
      } else if (IsIgnoredAttr(uri, local) || uri == kXMP_NS_XML) {
        continue;
      } else if (IsRdf(uri) || !topName(uri, local)) {
        return stop();
      } else if (int t = targetOf(uri, local); t >= 0) {
        out_[t].form = ScannedProperty::kSimple;
        out_[t].value = attrs[i].value;
      }
    }
    frames_->push_back(std::move(frame));
  }

  // A property, field or item element; target is the target it fills.
  void startProperty(int target, bool item, const ScanAttr* attrs, size_t count) {
    Frame frame;
    frame.kind = kProperty;
    frame.target = target;
    frame.item = item;
    for (size_t i = 0; i < count; ++i) {
      const std::string_view uri = attrs[i].uri, local = attrs[i].local;
      if (uri == kXMP_NS_XML && local == "lang") {
        frame.hasLang = true;
        if (target >= 0)
          frame.lang = attrs[i].value;
      } else if (IsRdf(uri) && local == "parseType") {
        if (attrs[i].value != "Resource")
          return stop();
        frame.parseType = true;
      } else if (IsRdf(uri) && (local == "resource" || local == "value")) {
        (local == "resource" ? frame.resource : frame.valueAttr) = true;
        if (target >= 0)
          frame.attrValue = attrs[i].value;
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

public:
  // The parse's events, from the XML library or the packet tokeniser.
  void start(std::string_view uri, std::string_view local, const ScanAttr* attrs, size_t count) {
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
      return startDescription(attrs, count);
    case kDescription: {
      if (IsRdf(uri) || !topName(uri, local))
        return stop();
      const int target = targetOf(uri, local);
      if (target >= 0)
        out_[target] = ScannedProperty{};
      return startProperty(target, false, attrs, count);
    }
    case kArray: {
      if (!IsListItem(uri, local))
        return stop();
      Frame& array = frames.back();
      ++array.children;
      return startProperty(array.target, true, attrs, count);
    }
    case kProperty: {
      Frame& property = frames.back();
      ++property.children;
      if (property.parseType) {
        // A field: a name of its own in the struct's scope.
        if (IsRdf(uri) || uri.empty() || uri == kXMP_NS_XML)
          return stop();
        names_->push_back(NameKey(property.scope, uri, local));
        return startProperty(-1, false, attrs, count);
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
      for (size_t i = 0; i < count; ++i)
        if (!IsIgnoredAttr(attrs[i].uri, attrs[i].local))
          return stop();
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

  bool stopped() const { return stopped_; }

private:
  std::vector<std::string> itemLangs_;

  // Once stopped, the frames no longer follow the elements: what Expat
  // still reports is left alone.
  static void OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* s = static_cast<Scanner*>(data);
    if (s->stopped_)
      return;
    thread_local std::vector<ScanAttr> list;
    list.clear();
    for (int i = 0; attrs[i]; i += 2) {
      ScanAttr& a = list.emplace_back();
      SplitView(attrs[i], a.uri, a.local);
      a.value = attrs[i + 1];
    }
    std::string_view uri, local;
    SplitView(name, uri, local);
    s->start(uri, local, list.data(), list.size());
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

// ---------------------------------------------------------------------------
// The packet tokeniser
//
// Stored packets are the serializer's: plain UTF-8 RDF/XML with namespace
// declarations, attributes, text, the five predefined entities, character
// references and xpacket instructions. The tokeniser reads that subset and
// gives the Scanner the events the XML library would; on anything else (an
// XML declaration, a DOCTYPE, a comment, CDATA, a byte order mark, a
// carriage return, a control character or a byte that is not well-formed
// UTF-8, a name that is not ASCII, an unbound or reserved prefix, a
// repeated attribute, a packet cut short) it gives up and the library
// reads the packet from its start. Its answers are the library's: it takes
// only what it can read exactly as the library would.

enum class Tokens : unsigned char {
  kRead,    // the root element ended: the Scanner's reading stands
  kStopped, // the Scanner refused the packet
  kUnknown, // a form the tokeniser does not read: the library reads it
};

// Byte classes for the tokeniser's loops.
enum : unsigned char {
  kcText = 1,      // plain in text: not '<', '&', '>', a control or a byte above 0x7F
  kcValue = 2,     // plain in an attribute value: as text, and not a quote or white
  kcNameStart = 4, // an ASCII name's first byte
  kcName = 8,      // an ASCII name's byte after its first (no colon)
  kcWhite = 16,    // ' ', '\t' or '\n' (a carriage return is never read)
};

constexpr std::array<unsigned char, 256> MakeByteClasses() {
  std::array<unsigned char, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) {
    if (c == '<' || c == '&' || c == 0x7F)
      continue;
    if (c != '>')
      table[c] |= kcText;
    if (c != '"' && c != '\'' && c != ' ')
      table[c] |= kcValue;
  }
  table[0x7F] |= kcText | kcValue; // DEL is an XML character
  table['\t'] |= kcText;
  table['\n'] |= kcText;
  for (int c = 'A'; c <= 'Z'; ++c)
    table[c] |= kcNameStart | kcName;
  for (int c = 'a'; c <= 'z'; ++c)
    table[c] |= kcNameStart | kcName;
  table['_'] |= kcNameStart | kcName;
  for (int c = '0'; c <= '9'; ++c)
    table[c] |= kcName;
  table['.'] |= kcName;
  table['-'] |= kcName;
  table[' '] |= kcWhite;
  table['\t'] |= kcWhite;
  table['\n'] |= kcWhite;
  return table;
}

constexpr std::array<unsigned char, 256> kByteClass = MakeByteClasses();

// The length of the well-formed UTF-8 sequence at p that the XML library
// reads as a character and IsCleanUtf8 passes, or 0 (a byte it would mend,
// U+FFFE or U+FFFF).
size_t CharLength(const unsigned char* p, const unsigned char* end) {
  const unsigned c = p[0];
  int extra;
  std::uint32_t cp;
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
    return 0;
  }
  if (end - p <= extra)
    return 0;
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
    return 0;
  return static_cast<size_t>(extra) + 1;
}

class PacketTokens {
public:
  PacketTokens(std::string_view input, Scanner& scanner)
      : p_(reinterpret_cast<const unsigned char*>(input.data())), end_(p_ + input.size()),
        scanner_(scanner) {
    thread_local Scratch scratch;
    scratch.bindings.clear();
    scratch.open.clear();
    scratch.raw.clear();
    scratch.attrs.clear();
    s_ = &scratch;
  }

  Tokens run() {
    // The prolog: white space and xpacket instructions before the root.
    for (;;) {
      skipWhite();
      if (p_ + 1 >= end_ || p_[0] != '<')
        return Tokens::kUnknown;
      if (p_[1] != '?')
        break;
      if (!instruction())
        return Tokens::kUnknown;
    }
    if (p_[1] == '!' || p_[1] == '/')
      return Tokens::kUnknown;
    for (;;) {
      // At a '<' of a tag or an instruction, or in text.
      if (p_ >= end_)
        return Tokens::kUnknown;
      if (p_[0] == '<') {
        if (p_ + 1 >= end_)
          return Tokens::kUnknown;
        Tokens step;
        if (p_[1] == '/')
          step = endTag();
        else if (p_[1] == '?')
          step = instruction() ? Tokens::kRead : Tokens::kUnknown;
        else if (p_[1] == '!')
          step = Tokens::kUnknown;
        else
          step = startTag();
        if (step != Tokens::kRead)
          return step;
        if (s_->open.empty())
          return Tokens::kRead;
        continue;
      }
      if (p_[0] == '&') {
        char bytes[4];
        size_t length = 0;
        if (!Reference(p_, end_, bytes, length))
          return Tokens::kUnknown;
        scanner_.text(bytes, static_cast<int>(length));
        if (scanner_.stopped())
          return Tokens::kStopped;
        continue;
      }
      const unsigned char* from = p_;
      if (!textRun())
        return Tokens::kUnknown;
      scanner_.text(reinterpret_cast<const char*>(from), static_cast<int>(p_ - from));
      if (scanner_.stopped())
        return Tokens::kStopped;
    }
  }

private:
  struct Binding {
    std::string_view prefix, uri; // an empty prefix: the default namespace
    std::uint64_t hash;           // the URI's, for the test of repeated names
  };
  struct Open {
    std::string_view qname;
    size_t bindings; // the bindings in force before this element's
  };
  struct RawAttr {
    std::string_view prefix, local, qname, value;
    bool decode; // the value holds a reference or white space to normalise
  };
  struct Scratch {
    std::vector<Binding> bindings;
    std::vector<Open> open;
    std::vector<RawAttr> raw;
    std::vector<ScanAttr> attrs;
    std::vector<std::uint64_t> keys;
    std::string values;
  };

  const unsigned char* p_;
  const unsigned char* const end_;
  Scanner& scanner_;
  Scratch* s_;

  static constexpr std::string_view kXmlPrefix = "xml";
  static constexpr std::string_view kXmlnsPrefix = "xmlns";
  static constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";

  void skipWhite() {
    while (p_ < end_ && (kByteClass[*p_] & kcWhite))
      ++p_;
  }

  // An ASCII name with at most one colon, neither first nor last, a name's
  // first byte after it: its whole text and the parts about the colon.
  bool name(std::string_view& qname, std::string_view& prefix, std::string_view& local) {
    const unsigned char* from = p_;
    if (p_ >= end_ || !(kByteClass[*p_] & kcNameStart))
      return false;
    ++p_;
    const unsigned char* colon = nullptr;
    for (; p_ < end_; ++p_) {
      if (kByteClass[*p_] & kcName)
        continue;
      if (*p_ != ':' || colon != nullptr)
        break;
      colon = p_;
      if (p_ + 1 >= end_ || !(kByteClass[p_[1]] & kcNameStart))
        return false;
    }
    // A name running on into bytes that are not ASCII is not read here.
    if (p_ < end_ && *p_ >= 0x80)
      return false;
    const auto view = [](const unsigned char* a, const unsigned char* b) {
      return std::string_view(reinterpret_cast<const char*>(a), static_cast<size_t>(b - a));
    };
    qname = view(from, p_);
    if (colon != nullptr) {
      prefix = view(from, colon);
      local = view(colon + 1, p_);
    } else {
      prefix = std::string_view();
      local = qname;
    }
    return true;
  }

  // Text up to the next '<' or '&', every byte an XML character that
  // needs no mending, and no "]]>".
  bool textRun() {
    while (p_ < end_) {
      const unsigned char c = *p_;
      if (kByteClass[c] & kcText) {
        ++p_;
        continue;
      }
      if (c == '<' || c == '&')
        return true;
      if (c == '>') {
        if (p_[-1] == ']' && p_[-2] == ']')
          return false;
        ++p_;
        continue;
      }
      if (c < 0x80)
        return false;
      const size_t length = CharLength(p_, end_);
      if (length == 0)
        return false;
      p_ += length;
    }
    return true;
  }

  // A reference at '&' (at moves past it): one of the five entities or a
  // character reference, as UTF-8 into bytes.
  static bool Reference(const unsigned char*& at, const unsigned char* end, char* bytes,
                        size_t& length) {
    const unsigned char* semi = at + 1;
    while (semi < end && *semi != ';' && semi - at < 12)
      ++semi;
    if (semi >= end || *semi != ';')
      return false;
    const std::string_view body(reinterpret_cast<const char*>(at + 1),
                                static_cast<size_t>(semi - at - 1));
    at = semi + 1;
    length = 1;
    if (body == "lt")
      bytes[0] = '<';
    else if (body == "gt")
      bytes[0] = '>';
    else if (body == "amp")
      bytes[0] = '&';
    else if (body == "quot")
      bytes[0] = '"';
    else if (body == "apos")
      bytes[0] = '\'';
    else if (body.size() >= 2 && body[0] == '#') {
      const bool hex = body[1] == 'x';
      const std::string_view digits = body.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 8)
        return false;
      std::uint32_t cp = 0;
      for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
          v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
          v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
          v = d - 'A' + 10;
        else
          return false;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
      }
      const bool legal = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
      if (!legal)
        return false;
      if (cp < 0x80) {
        bytes[0] = static_cast<char>(cp);
      } else if (cp < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        length = 2;
      } else if (cp < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        length = 3;
      } else {
        bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
        length = 4;
      }
    } else {
      return false;
    }
    return true;
  }

  // An xpacket instruction at "<?", with data of XML characters.
  bool instruction() {
    p_ += 2;
    std::string_view qname, prefix, local;
    if (!name(qname, prefix, local) || qname != "xpacket")
      return false;
    if (p_ + 1 < end_ && p_[0] == '?' && p_[1] == '>') {
      p_ += 2;
      return true;
    }
    if (p_ >= end_ || !(kByteClass[*p_] & kcWhite))
      return false;
    while (p_ < end_) {
      const unsigned char c = *p_;
      if (c == '?' && p_ + 1 < end_ && p_[1] == '>') {
        p_ += 2;
        return true;
      }
      if (c >= 0x80) {
        const size_t length = CharLength(p_, end_);
        if (length == 0)
          return false;
        p_ += length;
        continue;
      }
      if (c < 0x20 && c != '\t' && c != '\n')
        return false;
      ++p_;
    }
    return false;
  }

  // An attribute value at its quote: its bytes, and whether it needs decoding.
  bool value(std::string_view& out, bool& decode) {
    const unsigned char quote = *p_++;
    const unsigned char* from = p_;
    decode = false;
    while (p_ < end_) {
      const unsigned char c = *p_;
      if (kByteClass[c] & kcValue) {
        ++p_;
        continue;
      }
      if (c == quote) {
        out = std::string_view(reinterpret_cast<const char*>(from), static_cast<size_t>(p_ - from));
        ++p_;
        return true;
      }
      if (c == '"' || c == '\'' || c == ' ') {
        ++p_;
        continue;
      }
      if (c == '&' || c == '\t' || c == '\n') {
        decode = true;
        ++p_;
        continue;
      }
      if (c < 0x80)
        return false; // '<', a control character or a carriage return
      const size_t length = CharLength(p_, end_);
      if (length == 0)
        return false;
      p_ += length;
    }
    return false;
  }

  // A value's references and white space as the library gives them.
  static bool DecodeValue(std::string_view raw, std::string& into) {
    const auto* at = reinterpret_cast<const unsigned char*>(raw.data());
    const unsigned char* const stop = at + raw.size();
    while (at < stop) {
      const unsigned char c = *at;
      if (c == '\t' || c == '\n') {
        into.push_back(' ');
        ++at;
      } else if (c == '&') {
        char bytes[4];
        size_t length = 0;
        if (!Reference(at, stop, bytes, length))
          return false;
        into.append(bytes, length);
      } else {
        into.push_back(static_cast<char>(c));
        ++at;
      }
    }
    return true;
  }

  // The binding in force of a prefix (the empty one for the default
  // namespace), or null.
  const Binding* bindingOf(std::string_view prefix) const {
    for (size_t b = s_->bindings.size(); b-- > 0;)
      if (s_->bindings[b].prefix == prefix)
        return &s_->bindings[b];
    return nullptr;
  }

  // A name's key, within a namespace's when given.
  static std::uint64_t Hash(std::string_view text, std::uint64_t within = 0) {
    const std::uint64_t h = (within ^ (within >> 31)) * 0x9E3779B97F4A7C15ull;
    return h ^ std::hash<std::string_view>()(text);
  }

  // Whether two of the keys are equal: the names they stand for may be
  // (a repeated name, or a rare collision, which the XML library then
  // decides).
  static bool AnyEqual(std::vector<std::uint64_t>& keys) {
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
  }

  Tokens startTag() {
    ++p_;
    Open open;
    std::string_view prefix, local;
    if (!name(open.qname, prefix, local))
      return Tokens::kUnknown;
    std::vector<RawAttr>& raw = s_->raw;
    raw.clear();
    size_t decodedBytes = 0;
    bool empty = false;
    for (;;) {
      const unsigned char* before = p_;
      skipWhite();
      if (p_ >= end_)
        return Tokens::kUnknown;
      if (*p_ == '>') {
        ++p_;
        break;
      }
      if (*p_ == '/') {
        if (p_ + 1 >= end_ || p_[1] != '>')
          return Tokens::kUnknown;
        p_ += 2;
        empty = true;
        break;
      }
      if (p_ == before || raw.size() >= 1024)
        return Tokens::kUnknown; // no white space before an attribute, or very many
      RawAttr a;
      if (!name(a.qname, a.prefix, a.local))
        return Tokens::kUnknown;
      skipWhite();
      if (p_ >= end_ || *p_ != '=')
        return Tokens::kUnknown;
      ++p_;
      skipWhite();
      if (p_ >= end_ || (*p_ != '"' && *p_ != '\''))
        return Tokens::kUnknown;
      if (!value(a.value, a.decode))
        return Tokens::kUnknown;
      if (a.decode)
        decodedBytes += a.value.size();
      raw.push_back(a);
    }
    // A namespace declared twice. Other attributes named twice have one
    // expanded name, which is tested below.
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i].prefix == kXmlnsPrefix || (raw[i].prefix.empty() && raw[i].local == kXmlnsPrefix))
        for (size_t j = i + 1; j < raw.size(); ++j)
          if (raw[j].qname == raw[i].qname)
            return Tokens::kUnknown;
    std::vector<std::uint64_t>& keys = s_->keys;

    // The namespaces this element declares, then its names.
    open.bindings = s_->bindings.size();
    for (const RawAttr& a : raw) {
      const bool isDefault = a.prefix.empty() && a.local == kXmlnsPrefix;
      if (!isDefault && a.prefix != kXmlnsPrefix)
        continue;
      if (a.decode || a.value == kXMP_NS_XML || a.value == kXmlnsUri)
        return Tokens::kUnknown;
      if (!isDefault && (a.value.empty() || a.local == kXmlPrefix || a.local == kXmlnsPrefix))
        return Tokens::kUnknown;
      s_->bindings.push_back(
          Binding{isDefault ? std::string_view() : a.local, a.value, Hash(a.value)});
    }
    if (prefix == kXmlPrefix || prefix == kXmlnsPrefix)
      return Tokens::kUnknown;
    const Binding* element = bindingOf(prefix);
    if (!prefix.empty() && element == nullptr)
      return Tokens::kUnknown;
    const std::string_view uri = element != nullptr ? element->uri : std::string_view();
    std::vector<ScanAttr>& attrs = s_->attrs;
    attrs.clear();
    std::string& values = s_->values;
    values.clear();
    values.reserve(decodedBytes); // decoded values are no longer than their bytes: no moves
    keys.clear();
    static const std::uint64_t kXmlHash = Hash(kXMP_NS_XML);
    for (const RawAttr& a : raw) {
      if ((a.prefix.empty() && a.local == kXmlnsPrefix) || a.prefix == kXmlnsPrefix)
        continue;
      ScanAttr& out = attrs.emplace_back();
      out.local = a.local;
      std::uint64_t uriHash = 0;
      if (a.prefix.empty()) {
        out.uri = std::string_view();
      } else if (a.prefix == kXmlPrefix) {
        out.uri = kXMP_NS_XML;
        uriHash = kXmlHash;
      } else if (const Binding* binding = bindingOf(a.prefix); binding == nullptr) {
        return Tokens::kUnknown;
      } else {
        out.uri = binding->uri;
        uriHash = binding->hash;
      }
      keys.push_back(Hash(a.local, uriHash));
      if (a.decode) {
        const size_t from = values.size();
        if (!DecodeValue(a.value, values))
          return Tokens::kUnknown;
        out.value = std::string_view(values.data() + from, values.size() - from);
      } else {
        out.value = a.value;
      }
    }
    // Two names of one expanded name.
    if (keys.size() > 1 && AnyEqual(keys))
      return Tokens::kUnknown;
    scanner_.start(uri, local, attrs.data(), attrs.size());
    if (scanner_.stopped())
      return Tokens::kStopped;
    if (empty) {
      s_->bindings.resize(open.bindings);
      scanner_.end();
      return scanner_.stopped() ? Tokens::kStopped : Tokens::kRead;
    }
    s_->open.push_back(open);
    return Tokens::kRead;
  }

  Tokens endTag() {
    p_ += 2;
    std::string_view qname, prefix, local;
    if (!name(qname, prefix, local))
      return Tokens::kUnknown;
    skipWhite();
    if (p_ >= end_ || *p_ != '>' || s_->open.empty() || s_->open.back().qname != qname)
      return Tokens::kUnknown;
    ++p_;
    s_->bindings.resize(s_->open.back().bindings);
    s_->open.pop_back();
    scanner_.end();
    return scanner_.stopped() ? Tokens::kStopped : Tokens::kRead;
  }
};

} // namespace

namespace {

// The library's reading of the packet, its bytes mended first.
bool ScanByParser(std::string_view input, const std::vector<ScanTarget>& targets,
                  std::vector<ScannedProperty>& out) {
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

bool ScanStart(const char* buffer, std::size_t length, const std::vector<ScanTarget>& targets,
               std::vector<ScannedProperty>& out, std::string_view& input) {
  out.assign(targets.size(), ScannedProperty{});
  if ((!buffer && length != 0) || length > kMaxPacketBytes)
    return false;
  input = std::string_view(buffer != nullptr ? buffer : "", length);
  return !LooksWide(input);
}

} // namespace

bool ScanTopProperties(const char* buffer, std::size_t length,
                       const std::vector<ScanTarget>& targets, std::vector<ScannedProperty>& out) {
  std::string_view input;
  if (!ScanStart(buffer, length, targets, out, input))
    return false;
  {
    Scanner scanner(targets, out);
    switch (PacketTokens(input, scanner).run()) {
    case Tokens::kRead: return scanner.finish();
    case Tokens::kStopped: return false;
    case Tokens::kUnknown: break;
    }
  }
  out.assign(targets.size(), ScannedProperty{});
  return ScanByParser(input, targets, out);
}

bool ScanTopPropertiesByParser(const char* buffer, std::size_t length,
                               const std::vector<ScanTarget>& targets,
                               std::vector<ScannedProperty>& out) {
  std::string_view input;
  return ScanStart(buffer, length, targets, out, input) && ScanByParser(input, targets, out);
}

} // namespace plat::xmp
