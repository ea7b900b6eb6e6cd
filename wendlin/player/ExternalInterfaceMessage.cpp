//===- wendlin/player/ExternalInterfaceMessage.cpp - Player messages ------===//
#include "wendlin/player/ExternalInterfaceMessage.h"

#include <expat.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scriptruntime/nbcore/Error.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

// Reading: a small tree of the message's elements -------------------------------------------------

struct XmlNode {
  bool element = false;
  std::string name; // elements
  std::map<std::string, std::string> attributes;
  std::string text; // text nodes
  std::vector<std::unique_ptr<XmlNode>> children;

  // The result points into this node's map, so it lasts only as long as the node. Null means the
  // attribute is missing, as distinct from present but empty.
  const std::string* attribute(const char* key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? nullptr : &it->second;
  }
  const XmlNode* firstChild() const { return children.empty() ? nullptr : children.front().get(); }
};

// State behind the Expat callbacks. open is the stack of elements not yet ended, innermost last;
// its raw pointers stay good because each node is owned by a unique_ptr in top or in its parent's
// children, and a growing vector moves the pointers, not the nodes. The two flags record why a
// callback stopped the parser, since Expat itself would report just an abort.
struct Reader {
  XML_Parser parser = nullptr;
  std::unique_ptr<XmlNode> top;
  std::vector<XmlNode*> open;
  bool tooDeep = false;
  bool declaration = false;

  // XML_FALSE makes the stop final, so XML_Parse returns an error status. Expat may still deliver
  // a callback after it, such as the end of an empty element; that does no harm, since ParseXml
  // throws and drops the tree.
  void stop() { XML_StopParser(parser, XML_FALSE); }

  static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& r = *static_cast<Reader*>(data);
    // Tested before the push: the top element sees size 0, the 64th nested one sees 63 and passes,
    // the 65th sees 64 and stops the parse. The limit also bounds the recursion in valueFromXml.
    if (static_cast<int32_t>(r.open.size()) >= ExternalInterfaceMessage::kMaxDepth) {
      r.tooDeep = true;
      r.stop();
      return;
    }
    auto node = std::make_unique<XmlNode>();
    node->element = true;
    node->name = name;
    for (int i = 0; attributes[i] && attributes[i + 1]; i += 2) {
      node->attributes[attributes[i]] = attributes[i + 1];
    }
    XmlNode* raw = node.get();
    if (r.open.empty()) {
      r.top = std::move(node);
    } else {
      r.open.back()->children.push_back(std::move(node));
    }
    r.open.push_back(raw);
  }
  static void End(void* data, const XML_Char*) {
    auto& r = *static_cast<Reader*>(data);
    if (!r.open.empty()) {
      XmlNode* closing = r.open.back();
      // White space between elements is no value.
      auto& kids = closing->children;
      // Done at the end tag, when each text run is complete. An only child is kept, so a string of
      // one blank keeps its blank, while an indented property loses the line breaks around its
      // value and firstChild() finds the element.
      if (kids.size() > 1) {
        std::erase_if(kids, [](const std::unique_ptr<XmlNode>& n) {
          return !n->element && n->text.find_first_not_of(" \t\r\n") == std::string::npos;
        });
      }
      r.open.pop_back();
    }
  }
  static void Text(void* data, const XML_Char* text, int length) {
    auto& r = *static_cast<Reader*>(data);
    if (r.open.empty()) {
      return;
    }
    // Expat may hand over one run of text in several pieces, for example around an escaped
    // ampersand or a line break, so a piece is added to the text node before it and the run still
    // ends as one node.
    auto& kids = r.open.back()->children;
    if (kids.empty() || kids.back()->element) {
      kids.push_back(std::make_unique<XmlNode>());
    }
    kids.back()->text.append(text, static_cast<std::size_t>(length));
  }
  /// No document type, so no entity of any kind is ever defined.
  static void Doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& r = *static_cast<Reader*>(data);
    r.declaration = true;
    r.stop();
  }
};

// Parses the whole text in one final call, so a message that breaks off early is an error. The
// callbacks signal their refusals through the Reader's flags, which become an exception here once
// XML_Parse has returned, so that exception does not have to cross Expat's C code.
std::unique_ptr<XmlNode> ParseXml(const String& source) {
  const std::string text = source.encode();
  Reader reader;
  reader.parser = XML_ParserCreate("UTF-8");
  if (!reader.parser) {
    throw RuntimeError(kErrNoMemory);
  }
  XML_SetParamEntityParsing(reader.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetUserData(reader.parser, &reader);
  XML_SetElementHandler(reader.parser, &Reader::Start, &Reader::End);
  XML_SetCharacterDataHandler(reader.parser, &Reader::Text);
  XML_SetStartDoctypeDeclHandler(reader.parser, &Reader::Doctype);
  const XML_Status status = XML_Parse(reader.parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
  // The message is built first because the error code and line number are read from the parser;
  // the throw waits until XML_ParserFree has run, as nothing else would free the parser. The flags
  // are tested before the status, which is an error in those cases too.
  std::string message;
  if (reader.tooDeep) {
    message = "nesting deeper than " + std::to_string(ExternalInterfaceMessage::kMaxDepth) + " elements";
  } else if (reader.declaration) {
    message = "a document type declaration";
  } else if (status != XML_STATUS_OK) {
    message = std::string(XML_ErrorString(XML_GetErrorCode(reader.parser))) + " at line " +
              std::to_string(XML_GetCurrentLineNumber(reader.parser));
  }
  XML_ParserFree(reader.parser);
  if (!message.empty()) {
    throw RuntimeError(kErrGeneral, Variant(String(("XML error: " + message).c_str())));
  }
  return std::move(reader.top);
}

[[noreturn]] void Expected(const char* item) {
  throw RuntimeError(kErrXmlItem, Variant(String(item)));
}

Variant valueFromXml(const XmlNode* node);

/// A property element: its id and the value of its first child.
std::string propertyFromXml(const XmlNode* node, Variant& value) {
  // A text node or an element of another name gives a null id, so it ends in the same error as a
  // property without an id or without a value.
  const std::string* id = node && node->element && node->name == "property" ? node->attribute("id") : nullptr;
  if (!id || id->empty() || node->children.empty()) {
    Expected("property node");
  }
  value = valueFromXml(node->firstChild());
  return *id;
}

Variant valueFromXml(const XmlNode* node) {
  if (!node || !node->element) {
    Expected("element node");
  }
  const std::string& name = node->name;
  Variant out;
  if (name == "undefined") {
    return out;
  }
  if (name == "null") {
    out.setNull();
    return out;
  }
  if (name == "true" || name == "false") {
    return Variant(name == "true");
  }
  if (name == "date" || name == "class") {
    throw RuntimeError(kErrNotSupported);
  }
  if (name == "string" || name == "number") {
    const XmlNode* first = node->firstChild();
    const String text(first && !first->element ? first->text.c_str() : "");
    if (name == "string") {
      return Variant(text);
    }
    return Variant(Variant(text).doGetDouble());
  }
  if (name == "array") {
    Array entries;
    for (const auto& child : node->children) {
      Variant value;
      const std::string id = propertyFromXml(child.get(), value);
      const double index = Variant(String(id.c_str())).doGetDouble();
      // Negated so that an id which converts to NaN is refused too: NaN fails both comparisons.
      // Ids 0 and 65535 pass; -1 and 65536 do not. The test must come before the cast below.
      if (!(index >= 0 && index <= ExternalInterfaceMessage::kMaxArrayIndex)) {
        Expected("property node");
      }
      entries[static_cast<uint32_t>(Variant(index).getInteger())] = value;
    }
    out.setArray(entries);
    return out;
  }
  if (name == "object") {
    auto* object = new LiveObject(String(), true);
    // The value holds the object from here on, so the reference from new is released at once. If a
    // member below throws, out goes away and takes the half-filled object with it.
    out.setLiveObject(object);
    object->release();
    for (const auto& child : node->children) {
      Variant value;
      const std::string id = propertyFromXml(child.get(), value);
      uint32_t member = 0;
      // The value has been read by now, so a bad one still raises its error; a name that gets no
      // ID just drops its member.
      if (object->createIDForName(String(id.c_str()), member) == 0) {
        object->put(member, value, nullptr);
      }
    }
    return out;
  }
  Expected("data type");
}

// Writing ----------------------------------------------------------------------------------------------

std::u16string Replaced(const String& text, bool quotes) {
  std::u16string out;
  // One pass over the UTF-16 units, each source unit looked at once, so the ampersand of an
  // inserted entity is not escaped again.
  for (char16_t c : text.units()) {
    switch (c) {
    case u'&': out += u"&amp;"; break;
    case u'<': out += u"&lt;"; break;
    case u'"':
      if (quotes) {
        out += u"&quot;";
        break;
      }
      [[fallthrough]];
    default: out += c;
    }
  }
  return out;
}

void WriteValue(const Variant& value, std::string& out, int32_t depth);

void arrayToXml(const Array& array, std::string& out, int32_t depth) {
  out += "<array>";
  for (uint32_t i = 0; i < array.length(); ++i) {
    out += "<property id=\"" + std::to_string(i) + "\">";
    WriteValue(array[i], out, depth + 1);
    out += "</property>";
  }
  out += "</array>";
}

// Names are gathered first, then looked up one at a time. A member whose lookup fails is left out,
// while one whose value cannot be written fails the whole message.
void objectToXml(LiveObject* object, std::string& out, int32_t depth) {
  out += "<object>";
  std::vector<String> names;
  object->enumerate(names);
  for (const String& name : names) {
    Variant member;
    if (getMemberByName(object, name, member) != 0) {
      continue;
    }
    out += "<property id=\"" + ExternalInterfaceMessage::escapeName(name).encode() + "\">";
    WriteValue(member, out, depth + 1);
    out += "</property>";
  }
  out += "</object>";
}

void WriteValue(const Variant& value, std::string& out, int32_t depth) {
  // Level 64 is still written, level 65 throws; without the test the recursion through arrayToXml
  // and objectToXml could go on without end.
  if (depth > ExternalInterfaceMessage::kMaxDepth) {
    throw RuntimeError(kErrBadValue, value); // a value that holds itself, or nearly
  }
  switch (value.getType()) {
  case Variant::kUndefined: out += "<undefined/>"; return;
  case Variant::kNull: out += "<null/>"; return;
  case Variant::kBoolean: out += value.getBool() ? "<true/>" : "<false/>"; return;
  case Variant::kNumber: {
    const double d = value.doGetDouble();
    char text[64];
    // isfinite comes first, and the range test keeps the int conversion within 32 bits. So 3.0 is
    // written "3", 3.5 "3.500000", and 3000000000, whole but too large, "3000000000.000000".
    if (std::isfinite(d) && d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0) {
      std::snprintf(text, sizeof text, "%d", static_cast<int>(value.getInteger()));
    } else {
      std::snprintf(text, sizeof text, "%f", d);
    }
    out += std::string("<number>") + text + "</number>";
    return;
  }
  case Variant::kString:
    out += "<string>" + ExternalInterfaceMessage::escapeText(value.getString()).encode() + "</string>";
    return;
  case Variant::kScriptObject: {
    Array array;
    if (toArray(value, array)) {
      arrayToXml(array, out, depth);
      return;
    }
    LiveObject* object = toLiveObject(value);
    if (!object) {
      throw RuntimeError(kErrBadValue, value);
    }
    // toLiveObject hands over a reference. hold takes one of its own and that first one is
    // released, so the object lives through objectToXml and is let go even when that throws.
    Variant hold;
    hold.setLiveObject(object);
    object->release();
    objectToXml(object, out, depth);
    return;
  }
  case Variant::kLiveObject: {
    LiveObject* object = value.getLiveObject();
    if (!object) {
      throw RuntimeError(kErrNoObject);
    }
    if (object->getClassName() == String("XML")) {
      String text;
      object->toString(text);
      out += "<string>" + ExternalInterfaceMessage::escapeText(text).encode() + "</string>";
      return;
    }
    objectToXml(object, out, depth);
    return;
  }
  case Variant::kArray: {
    Array array;
    if (!value.getArray(array)) {
      throw RuntimeError(kErrNoObject);
    }
    arrayToXml(array, out, depth);
    return;
  }
  default: throw RuntimeError(kErrBadValue, value);
  }
}

} // namespace

// The message ----------------------------------------------------------------------------------------

ExternalInterfaceMessage* ExternalInterfaceMessage::fromValue(const Variant& value) {
  auto* m = new ExternalInterfaceMessage;
  m->fValue = value;
  return m;
}

ExternalInterfaceMessage* ExternalInterfaceMessage::fromCall(const String& functionName, const Array& arguments) {
  auto* m = new ExternalInterfaceMessage;
  m->fIsCall = true;
  m->fFunctionName = functionName;
  m->fArguments = arguments;
  return m;
}

// Nothing is read here, so bad text shows up as an error at the first getter, not at creation.
// Empty text is not pending: getValue() then returns the untouched, undefined fValue. As with the
// other two makers, the caller ends the message with destroy().
ExternalInterfaceMessage* ExternalInterfaceMessage::fromXml(const String& text, bool readAsCall) {
  auto* m = new ExternalInterfaceMessage;
  m->fHasText = true;
  m->fText = text;
  m->fIsCall = readAsCall && !text.empty();
  m->fPending = !text.empty();
  return m;
}

String ExternalInterfaceMessage::escapeText(const String& text) {
  return String(Replaced(text, false));
}

String ExternalInterfaceMessage::escapeName(const String& name) {
  return String(Replaced(name, true));
}

String ExternalInterfaceMessage::valueToXml(const Variant& value) {
  std::string out;
  WriteValue(value, out, 0);
  return String(out.c_str());
}

String ExternalInterfaceMessage::toXml() const {
  if (fHasText) {
    return fText;
  }
  if (!fIsCall) {
    return valueToXml(fValue);
  }
  std::string out = "<invoke name=\"" + escapeName(fFunctionName).encode() + "\" returntype=\"xml\">";
  if (fArguments.length() > 0) {
    out += "<arguments>";
    for (uint32_t i = 0; i < fArguments.length(); ++i) {
      WriteValue(fArguments[i], out, 1);
    }
    out += "</arguments>";
  }
  out += "</invoke>";
  return String(out.c_str());
}

// Reads by the current fIsCall. fPending is cleared on the last line alone, so a failure above
// leaves the text to be read again by the next getter.
void ExternalInterfaceMessage::parse() {
  std::unique_ptr<XmlNode> top = ParseXml(fText);
  if (!top || !top->element) {
    Expected("XML string");
  }
  if (!fIsCall) {
    fValue = valueFromXml(top.get());
  } else {
    if (top->name != "invoke") {
      Expected("invoke");
    }
    const std::string* name = top->attribute("name");
    if (!name || name->empty()) {
      Expected("function name");
    }
    fFunctionName = String(name->c_str());
    const XmlNode* first = top->firstChild();
    // An empty arguments element is how a call without arguments is read: the loop below then adds
    // nothing.
    if (!first || !first->element || first->name != "arguments") {
      Expected("arguments");
    }
    fArguments = Array(); // a parse tried again starts afresh
    for (const auto& child : first->children) {
      fArguments.append(valueFromXml(child.get()));
    }
  }
  fPending = false;
}

// The getter picks the reading, whatever fromXml was told. The first reading that succeeds is
// final: after getArguments() or getFunctionName() has read the text, this returns fValue as it
// was, undefined.
Variant ExternalInterfaceMessage::getValue() {
  if (fPending) {
    fIsCall = false;
    parse();
  }
  return fValue;
}

Array ExternalInterfaceMessage::getArguments() {
  if (fPending) {
    fIsCall = true;
    parse();
  }
  return fArguments;
}

// Shares one parse with getArguments(): whichever runs first fills both fields.
String ExternalInterfaceMessage::getFunctionName() {
  if (fPending) {
    fIsCall = true;
    parse();
  }
  return fFunctionName;
}

} // namespace Wendlin
