//===- platform/xmp/XmpSerialize.cpp - Writes an XMP packet as RDF/XML ----===//
//
// The canonical form writes one rdf:Description per schema and every
// property as an element; the compact form writes one rdf:Description with
// unqualified simple values as attributes. Both are read back by any RDF/XML
// reader. The packet wrapper and padding are added unless omitted.
//
//===----------------------------------------------------------------------===//
#include <string>
#include <vector>

#include "platform/xmp/XmpMeta.h"
#include "platform/xmp/XmpNamespaces.h"

namespace plat::xmp {

namespace {

// Used when the caller passes a padding of 0, unless an exact packet length is asked for.
constexpr std::uint32_t kDefaultPadding = 2048;
constexpr const char* kPacketHeader =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";
constexpr const char* kPacketTrailerW = "<?xpacket end=\"w\"?>";
constexpr const char* kPacketTrailerR = "<?xpacket end=\"r\"?>";

// Appends text escaped for element content or for a double-quoted attribute.
// Characters XML cannot carry (other C0 controls, U+FFFE, U+FFFF) become
// spaces or U+FFFD; tab, line feed and carriage return survive as
// references where XML would otherwise normalise them.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // In this switch a continue finishes the character, while a break passes it on to the control
    // and U+FFFE checks below.
    switch (c) {
    case '&': out += "&amp;"; continue;
    case '<': out += "&lt;"; continue;
    // Always escaped, so the sequence ]]>, which XML forbids in element content, cannot appear.
    case '>': out += "&gt;"; continue;
    case '"':
      if (attribute) {
        out += "&quot;";
        continue;
      }
      break;
    case '\t':
      if (attribute) {
        out += "&#x9;";
        continue;
      }
      break;
    case '\n':
      if (attribute) {
        out += "&#xA;";
        continue;
      }
      break;
    case '\r': out += "&#xD;"; continue;
    default: break;
    }
    // Plain char may be signed. Without the cast, the bytes of multi-byte UTF-8 characters would
    // be negative, fall below 0x20 and turn into spaces.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\n') {
      out.push_back(' ');
      continue;
    }
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF in UTF-8, so masking the lowest bit of the third
    // byte matches both. Adding 2 to the index, with the loop's own step, passes all three bytes.
    if (u == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      out += "\xEF\xBF\xBD";
      i += 2;
      continue;
    }
    out.push_back(c);
  }
}

std::string_view PrefixOfName(std::string_view name) {
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// Tells whether a node needs the long form with rdf:value. A language on a simple value fits as an
// xml:lang attribute and does not count; on a struct or array it does.
bool HasGeneralQualifiers(const Node& node) {
  for (const auto& q : node.qualifiers)
    if (q->name != "xml:lang")
      return true;
  return node.lang() && node.isComposite();
}

// An attribute can carry only a name and plain text. Any qualifier, even a language, a URI value
// or a composite form therefore needs an element, and names in xml or rdf would be read as syntax
// rather than as properties.
bool IsAttributeField(const Node& f) {
  std::string_view p = PrefixOfName(f.name);
  return !f.isComposite() && f.qualifiers.empty() && !(f.options & kXMP_PropValueIsURI) &&
         p != "xml" && p != "rdf";
}

// Appends markup to a string the caller owns and may also write to directly. Levels count from the
// base indent, and methods that write whole elements end with a newline, so each next piece starts
// on a fresh line.
class Writer {
public:
  Writer(std::string& out, std::string_view newline, std::string_view indent, int baseIndent,
         bool compact)
      : out_(out), nl_(newline), ind_(indent), base_(baseIndent), compact_(compact) {}

  void line(int level) {
    for (int i = 0; i < base_ + level; ++i)
      out_ += ind_;
  }
  void newline() { out_ += nl_; }

  // Adds to `prefixes` every prefix used in the subtree, first use first.
  static void CollectPrefixes(const Node& node, std::vector<std::string>& prefixes) {
    // Array items are named "[]" and have no prefix. The xml prefix is built into XML, and rdf is
    // declared on the enclosing rdf:RDF element.
    std::string_view p = PrefixOfName(node.name);
    if (!p.empty() && p != "xml" && p != "rdf") {
      bool seen = false;
      for (const auto& e : prefixes)
        seen = seen || e == p;
      if (!seen)
        prefixes.emplace_back(p);
    }
    for (const auto& q : node.qualifiers)
      CollectPrefixes(*q, prefixes);
    for (const auto& c : node.children)
      CollectPrefixes(*c, prefixes);
  }

  // Leaves the start tag open, so the caller can add attributes and must close it with > or />.
  void writeDescriptionStart(const std::string& about, const std::vector<std::string>& prefixes,
                             int level) {
    line(level);
    out_ += "<rdf:Description rdf:about=\"";
    AppendEscaped(out_, about, true);
    out_ += "\"";
    for (const auto& p : prefixes) {
      attributeBreak(level + 2);
      out_ += "xmlns:" + p + "=\"";
      AppendEscaped(out_, Namespaces::UriOf(p), true);
      out_ += "\"";
    }
  }

  // One property, field, item or qualifier, as element `elem`.
  void writeProperty(const Node& node, std::string_view elem, int level) {
    // Qualifiers are written through this method too, so a qualifier with qualifiers of its own
    // nests in the same way.
    if (!HasGeneralQualifiers(node)) {
      writeValue(node, elem, level, node.lang());
      return;
    }
    line(level);
    out_ += "<";
    out_ += elem;
    out_ += " rdf:parseType=\"Resource\">";
    newline();
    // The value and its qualifiers become sibling elements inside one resource: rdf:value first,
    // then one element per qualifier. The language goes on rdf:value and is skipped in the loop.
    writeValue(node, "rdf:value", level + 1, node.lang());
    for (const auto& q : node.qualifiers)
      if (q->name != "xml:lang")
        writeProperty(*q, q->name, level + 1);
    line(level);
    out_ += "</";
    out_ += elem;
    out_ += ">";
    newline();
  }

  // The node's value without its qualifiers (except a language, given).
  void writeValue(const Node& node, std::string_view elem, int level, const std::string* lang) {
    line(level);
    out_ += "<";
    out_ += elem;
    if (lang) {
      out_ += " xml:lang=\"";
      AppendEscaped(out_, *lang, true);
      out_ += "\"";
    }
    if (node.isStruct()) {
      // The parseType keeps an empty struct apart from an empty simple value, which is written as
      // a bare empty element.
      if (node.children.empty()) {
        out_ += " rdf:parseType=\"Resource\"/>";
        newline();
        return;
      }
      // Attributes are used for all fields or for none, because RDF/XML does not allow property
      // attributes beside rdf:parseType="Resource". Two plain fields and one array field thus give
      // three elements.
      bool allAttributes = compact_;
      for (const auto& f : node.children)
        allAttributes = allAttributes && IsAttributeField(*f);
      if (allAttributes) {
        for (const auto& f : node.children)
          writeAttribute(*f, level + 2);
        out_ += "/>";
        newline();
        return;
      }
      out_ += " rdf:parseType=\"Resource\">";
      newline();
      for (const auto& f : node.children)
        writeProperty(*f, f->name, level + 1);
      closeElement(elem, level);
      return;
    }
    if (node.isArray()) {
      // Alternate is tested first: an alt-text array made through a path has the ordered bit as
      // well and would otherwise come out as rdf:Seq.
      const char* kind = (node.options & kXMP_PropArrayIsAlternate) ? "rdf:Alt"
                         : (node.options & kXMP_PropArrayIsOrdered) ? "rdf:Seq"
                                                                    : "rdf:Bag";
      out_ += ">";
      newline();
      line(level + 1);
      out_ += "<";
      out_ += kind;
      if (node.children.empty()) {
        out_ += "/>";
        newline();
      } else {
        out_ += ">";
        newline();
        // Items are written as rdf:li because their own name, "[]", is not an XML name.
        for (const auto& item : node.children)
          writeProperty(*item, "rdf:li", level + 2);
        line(level + 1);
        out_ += "</";
        out_ += kind;
        out_ += ">";
        newline();
      }
      closeElement(elem, level);
      return;
    }
    // Comes before the empty test, so an empty URI still gets its rdf:resource attribute and is
    // read back as a URI.
    if (node.options & kXMP_PropValueIsURI) {
      out_ += " rdf:resource=\"";
      AppendEscaped(out_, node.value, true);
      out_ += "\"/>";
    } else if (node.value.empty()) {
      out_ += "/>";
    } else {
      out_ += ">";
      AppendEscaped(out_, node.value, false);
      out_ += "</";
      out_ += elem;
      out_ += ">";
    }
    newline();
  }

  // Attributes go on lines of their own; without newlines, a space parts them.
  void attributeBreak(int level) {
    // XML needs white space between attributes even when all formatting is off.
    if (nl_.empty()) {
      out_ += ' ';
      return;
    }
    newline();
    line(level);
  }

  // Writes the name and value only, so the node must have passed IsAttributeField; anything else
  // it holds would be lost.
  void writeAttribute(const Node& node, int level) {
    attributeBreak(level);
    out_ += node.name;
    out_ += "=\"";
    AppendEscaped(out_, node.value, true);
    out_ += "\"";
  }

  void closeElement(std::string_view elem, int level) {
    line(level);
    out_ += "</";
    out_ += elem;
    out_ += ">";
    newline();
  }

  void writeCanonical(const Node& root, int level) {
    // A tree without schemas still gives one description, so the about name in root.name is not
    // lost.
    if (root.children.empty()) {
      writeDescriptionStart(root.name, {}, level);
      out_ += "/>";
      newline();
      return;
    }
    for (const auto& schema : root.children) {
      // A schema node's value is its prefix. Each description declares just what its own subtree
      // uses, so prefixes may be declared again in the next one.
      std::vector<std::string> prefixes{schema->value};
      for (const auto& p : schema->children)
        CollectPrefixes(*p, prefixes);
      writeDescriptionStart(root.name, prefixes, level);
      out_ += ">";
      newline();
      for (const auto& p : schema->children)
        writeProperty(*p, p->name, level + 1);
      closeElement("rdf:Description", level);
    }
  }

  void writeCompact(const Node& root, int level) {
    std::vector<std::string> prefixes;
    // The single start tag must declare the prefixes of all schemas, so they are collected before
    // anything is written. A schema's prefix may already be there from a field of an earlier
    // schema, and declaring it twice would be malformed XML.
    for (const auto& schema : root.children) {
      bool seen = false;
      for (const auto& e : prefixes)
        seen = seen || e == schema->value;
      if (!seen)
        prefixes.push_back(schema->value);
      for (const auto& p : schema->children)
        CollectPrefixes(*p, prefixes);
    }
    writeDescriptionStart(root.name, prefixes, level);
    bool anyElement = false;
    // Attributes belong to the start tag, so the tree is walked twice: first for the attribute
    // values, then for the properties left as elements.
    for (const auto& schema : root.children)
      for (const auto& p : schema->children) {
        if (IsAttributeField(*p))
          writeAttribute(*p, level + 2);
        else
          anyElement = true;
      }
    if (!anyElement) {
      out_ += "/>";
      newline();
      return;
    }
    out_ += ">";
    newline();
    for (const auto& schema : root.children)
      for (const auto& p : schema->children)
        if (!IsAttributeField(*p))
          writeProperty(*p, p->name, level + 1);
    closeElement("rdf:Description", level);
  }

private:
  // A reference: the string must outlive the writer. The newline and indent are copied.
  std::string& out_;
  std::string nl_, ind_;
  int base_;
  bool compact_;
};

} // namespace

namespace {

// The simple value an alias takes from the property it stands for: the
// property's own value, or its default item (an alternative's x-default,
// else the first item); none when it has none.
const Node* AliasValueOf(const Node& actual) {
  // A struct, an empty array and a composite default item all give null, as an alias can then take
  // no simple value. For an alternative without an x-default item the first item is used.
  if (!actual.isComposite())
    return &actual;
  if (!actual.isArray() || actual.children.empty())
    return nullptr;
  if (actual.isAltText())
    for (const auto& item : actual.children)
      if (const std::string* lang = item->lang(); lang && *lang == "x-default")
        return item->isComposite() ? nullptr : item.get();
  const Node* first = actual.children.front().get();
  return first->isComposite() ? nullptr : first;
}

} // namespace

// Builds the tree to be written in `out`, which starts empty, from clones, so the object's own
// tree stays as it is.
void Meta::withCarriedAliases(Node& out) const {
  out.name = root_.name;
  for (const auto& s : root_.children)
    out.children.push_back(CloneNode(*s, &out));
  for (const CarriedAliases& c : carried_) {
    Node* base = FindSchema(out, c.actualUri, false);
    Node* actual = base ? base->findChild(c.actualName) : nullptr;
    // Compares the property with its state just after reading. Absent both then and now counts as
    // unchanged; added, edited or deleted since counts as written.
    const bool unchanged = actual ? c.after && NodesEqual(*actual, *c.after) : !c.after;
    if (unchanged) {
      // As the packet was read: the property as it stood, and its aliases.
      if (actual)
        base->removeChild(actual);
      if (c.before) {
        // Looked up again and made if needed, since the schema may not be in the tree.
        Node* schema = FindSchema(out, c.actualUri, true);
        schema->addChild(CloneNode(*c.before, schema));
      }
      for (const CarriedAliases::Alias& a : c.aliases) {
        Node* schema = FindSchema(out, a.schemaUri, true);
        // A property already in the tree under the alias's name wins, so no name is written twice.
        if (!schema->findChild(a.node->name))
          schema->addChild(CloneNode(*a.node, schema));
      }
      continue;
    }
    // The property was written: its simple aliases follow it.
    const Node* value = actual ? AliasValueOf(*actual) : nullptr;
    // A deleted property, or one with no simple default value, takes its aliases with it.
    if (!value)
      continue;
    for (const CarriedAliases::Alias& a : c.aliases) {
      if (a.node->isComposite())
        continue;
      Node* schema = FindSchema(out, a.schemaUri, true);
      if (schema->findChild(a.node->name))
        continue;
      Node* alias = schema->addChild(std::make_unique<Node>(schema, a.node->name, value->value, 0));
      // The language is not copied: taken from an x-default item, it would mark the plain alias
      // value with that language.
      for (const auto& q : value->qualifiers)
        if (q->name != "xml:lang")
          alias->addQualifier(CloneNode(*q, alias));
    }
  }
  // Moving properties out can leave a schema without children, which the canonical form would
  // write as an empty description. The index stays put after an erase because the next schema has
  // moved into its place.
  for (size_t s = 0; s < out.children.size();) {
    if (out.children[s]->children.empty())
      out.children.erase(out.children.begin() + static_cast<std::ptrdiff_t>(s));
    else
      ++s;
  }
}

std::string Meta::serialize(std::uint32_t options, std::uint32_t padding, std::string_view newline,
                            std::string_view indent, std::int32_t baseIndent) const {
  if ((options & kXMP_EncodingMask) != kXMP_EncodeUTF8)
    Fail(kXMPErr_BadOptions, "Only UTF-8 serialisation is supported");
  // The read-only mark is in the trailer and an exact length is reached by padding; a packet
  // without a wrapper has neither.
  if ((options & kXMP_OmitPacketWrapper) &&
      (options & (kXMP_ReadOnlyPacket | kXMP_ExactPacketLength)))
    Fail(kXMPErr_BadOptions, "Inconsistent options for a packet without wrapper");
  if (baseIndent < 0 || baseIndent > 100)
    Fail(kXMPErr_BadParam, "Base indent out of range");
  if (padding > kMaxPacketBytes)
    Fail(kXMPErr_BadParam, "Packet padding too large");
  // An empty argument means the default, not none. Only kXMP_OmitAllFormatting removes newlines
  // and indents.
  std::string nl = newline.empty() ? std::string("\n") : std::string(newline);
  std::string ind = indent.empty() ? std::string(" ") : std::string(indent);
  if (options & kXMP_OmitAllFormatting) {
    nl.clear();
    ind.clear();
  }
  bool wrapper = (options & kXMP_OmitPacketWrapper) == 0;
  bool metaElement = (options & kXMP_OmitXMPMetaElement) == 0;

  std::string out;
  // The writer and the code below append to the same string, so the order of the statements is the
  // order of the output.
  Writer w(out, nl, ind, baseIndent, (options & kXMP_UseCompactFormat) != 0);
  int level = 0;
  if (wrapper) {
    w.line(0);
    out += kPacketHeader;
    w.newline();
  }
  if (metaElement) {
    w.line(0);
    out += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">";
    w.newline();
    ++level;
  }
  w.line(level);
  out += "<rdf:RDF xmlns:rdf=\"" kXMP_NS_RDF "\">";
  w.newline();
  // Declared out here because `tree` may point to it until the tree is written. The copy is made
  // only when there are aliases to carry.
  Node merged;
  const Node* tree = &root_;
  if (!carried_.empty()) {
    withCarriedAliases(merged);
    tree = &merged;
  }
  if (options & kXMP_UseCompactFormat)
    w.writeCompact(*tree, level + 1);
  else
    w.writeCanonical(*tree, level + 1);
  w.line(level);
  out += "</rdf:RDF>";
  w.newline();
  if (metaElement) {
    w.line(0);
    out += "</x:xmpmeta>";
    w.newline();
  }
  // Padding is not used without a wrapper.
  if (!wrapper)
    return out;

  const char* trailer = (options & kXMP_ReadOnlyPacket) ? kPacketTrailerR : kPacketTrailerW;
  std::uint64_t trailerSize = std::string_view(trailer).size();
  std::uint64_t pad = padding == 0 ? kDefaultPadding : padding;
  // Here `padding` is the size of the whole packet in bytes, not of the fill. With 4096 asked for
  // and 1500 used by the text and trailer, 2596 bytes are filled; a size below 1500 fails.
  if (options & kXMP_ExactPacketLength) {
    std::uint64_t used = out.size() + trailerSize;
    if (padding < used)
      Fail(kXMPErr_BadSerialize, "Can't fit into specified packet size");
    pad = padding - used;
  }
  // Lines of 100 characters, newline included, so the packet can grow in place.
  std::uint64_t lineLength = nl.empty() ? 0 : 100;
  // With a one-byte newline, 2048 bytes become 20 lines of 99 spaces and a newline, then 48 spaces
  // directly before the trailer. Without newlines all the spaces are added in one go.
  while (pad > 0) {
    if (lineLength && pad > nl.size() && pad >= lineLength) {
      out.append(lineLength - nl.size(), ' ');
      out += nl;
      pad -= lineLength;
    } else {
      out.append(pad, ' ');
      pad = 0;
    }
  }
  out += trailer;
  return out;
}

} // namespace plat::xmp
