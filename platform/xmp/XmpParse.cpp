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

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/xmp/XmpMeta.h"
#include "platform/xmp/XmpNamespaces.h"
#include "platform/xmp/XmpPath.h"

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
  size_t i = 0;
  while (i < in.size()) {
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

} // namespace plat::xmp
