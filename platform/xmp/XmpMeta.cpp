//===- platform/xmp/XmpMeta.cpp -------------------------------------------===//
//
// Property reads and writes on one XMP packet.
//
//===----------------------------------------------------------------------===//
#include "platform/xmp/XmpMeta.h"

#include <functional>

#include "platform/xmp/XmpPath.h"
#include "platform/xmp/XmpUtilsImpl.h"

namespace plat::xmp {

namespace {

// Looks up and edits properties in the node tree of one packet. A read expands its path, skips the
// tree walk when the schema summary rules the schema out, and hands back the text and options of
// the node it finds; the typed reads convert that text first. A write holds a Changing guard while
// it runs, checks its input, finds or creates the node and usually leaves the change itself to
// SetNodeValue. Most item and field calls only build a longer path and pass it on, while
// setArrayItem and appendArrayItem work on the array's child list.
constexpr std::uint32_t kArrayFormBits = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered |
                                         kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText;
// Clears kNewImplicitNode, the one option bit that the read calls keep from their callers.
constexpr std::uint32_t kReportedBits = ~(kNewImplicitNode);

// Indexes count from 1: index 3 of dc:subject gives dc:subject[3]. kXMP_ArrayLastItem is tested
// before the range check, so it is accepted whatever its number.
std::string ItemPath(std::string_view arrayName, std::int32_t index) {
  if (index == kXMP_ArrayLastItem)
    return std::string(arrayName) + "[last()]";
  if (index < 1)
    Fail(kXMPErr_BadParam, "Array index must be larger than zero");
  return std::string(arrayName) + "[" + std::to_string(index) + "]";
}

// The tests run from the narrowest form to the widest, so that each added bit triggers the next:
// alt-text alone comes out as alt-text, alternate, ordered and array. In the reverse order it
// would gain only the alternate bit.
std::uint32_t ImplyArrayBits(std::uint32_t options) {
  if (options & kXMP_PropArrayIsAltText)
    options |= kXMP_PropArrayIsAlternate;
  if (options & kXMP_PropArrayIsAlternate)
    options |= kXMP_PropArrayIsOrdered;
  if (options & kXMP_PropArrayIsOrdered)
    options |= kXMP_PropValueIsArray;
  return options;
}

// Null passes, as it stands for a property without text, such as an empty array.
void CheckValue(const char* value) {
  if (value && !IsValidUtf8(value))
    Fail(kXMPErr_BadUnicode, "Property value is not valid UTF-8");
}

// The node of a path, looked up only when the tree may hold its schema
// (the path's first step, its alias followed). Bad paths throw either way.
Node* FindExisting(const Meta& meta, std::string_view ns, std::string_view path) {
  const std::shared_ptr<const ExpandedPath> steps = KeptPath(ns, path);
  if (steps->empty() || !meta.mayHoldSchema((*steps)[0].name))
    return nullptr;
  // meta is const, so root() picks the overload that keeps the schema summary; the other one would
  // clear it at each read. The cast only suits FindNode's parameter, and false asks it to create
  // nothing.
  return FindNode(const_cast<Node&>(meta.root()), *steps, false);
}

// Maps a URI to one of bits 0 to 62. The modulus is 63 so that bit 63 stays free as the mark of a
// finished summary. Two URIs may share a bit, which costs a needless tree walk but never hides a
// schema.
std::uint64_t SchemaBit(std::string_view uri) {
  return std::uint64_t{1} << (std::hash<std::string_view>{}(uri) % 63);
}

// Null means absent, which the typed reads turn into false. A struct or array throws instead, as
// it has no single text to convert.
const Node* SimpleNode(const Meta& meta, std::string_view ns, std::string_view path) {
  Node* n = FindExisting(meta, ns, path);
  if (n && n->isComposite())
    Fail(kXMPErr_BadXPath, "Property must be simple");
  return n;
}

} // namespace

// Implied bits are filled in first, so that the tests below see the array bit even when a caller
// passed only kXMP_PropArrayIsAltText. Bits outside the final mask are dropped without an error.
std::uint32_t VerifySetOptions(std::uint32_t options, const char* value) {
  options = ImplyArrayBits(options);
  if ((options & kXMP_PropValueIsStruct) && (options & kXMP_PropValueIsArray))
    Fail(kXMPErr_BadOptions, "IsStruct and IsArray options are mutually exclusive");
  if ((options & kXMP_PropValueIsURI) && (options & kXMP_PropCompositeMask))
    Fail(kXMPErr_BadOptions, "Structs and arrays can't have \"value\" options");
  if (value && (options & kXMP_PropCompositeMask))
    Fail(kXMPErr_BadOptions, "Structs and arrays can't have values");
  if ((options & kXMP_InsertBeforeItem) && (options & kXMP_InsertAfterItem))
    Fail(kXMPErr_BadOptions, "Only one of InsertBeforeItem and InsertAfterItem is allowed");
  return options & (kXMP_PropValueIsURI | kXMP_PropCompositeMask | kXMP_DeleteExisting |
                    kXMP_InsertBeforeItem | kXMP_InsertAfterItem);
}

// Text goes into a simple node; neither text nor form blanks a simple node and leaves a composite
// alone; a form without text makes a simple node an empty struct or array, or is checked against
// the form already there. Forms are compared bit for bit, so the options must already have their
// implied array bits.
void SetNodeValue(Node& node, const char* value, std::uint32_t options) {
  // Comes first, so that the tests below judge the node as clear() leaves it and not by its former
  // content.
  if (options & kXMP_DeleteExisting)
    node.clear();
  std::uint32_t form = options & kXMP_PropCompositeMask;
  if (value) {
    if (node.isComposite())
      Fail(kXMPErr_BadXPath, "Composite nodes can't have values");
    node.value = value;
    // The URI bit follows this call alone: text written without it turns a URI into plain text.
    // The node's other option bits stay.
    node.options = (node.options & ~kXMP_PropValueIsURI) | (options & kXMP_PropValueIsURI);
    return;
  }
  if (form == 0) {
    if (!node.isComposite())
      node.value.clear();
    return;
  }
  std::uint32_t existing = node.options & kXMP_PropCompositeMask;
  if (existing == 0) {
    node.value.clear();
    node.options = (node.options & ~kXMP_PropValueIsURI) | form;
    return;
  }
  // A plain array request fits any existing array, so kXMP_PropValueIsArray on an ordered array
  // changes nothing. The reverse, an ordered form asked of a plain array, is a mismatch and
  // throws.
  bool compatible =
      existing == form || (form == kXMP_PropValueIsArray && (existing & kXMP_PropValueIsArray));
  if (!compatible)
    Fail(kXMPErr_BadXPath, "Requested and existing composite form mismatch");
}

bool Meta::mayHoldSchema(std::string_view uri) const {
  std::uint64_t bits = schemaBits_.load(std::memory_order_relaxed);
  if (bits == 0) {
    // Bit 63 keeps the summary of an empty tree different from 0, which means not known; without
    // it such a tree would be summarised again at each lookup.
    bits = std::uint64_t{1} << 63;
    for (const auto& s : root_.children)
      bits |= SchemaBit(s->name);
    schemaBits_.store(bits, std::memory_order_relaxed);
  }
  return (bits & SchemaBit(uri)) != 0;
}

void Meta::copyFrom(const Meta& other) {
  // Without this test a copy onto itself would clear the children before cloning them.
  if (&other == this)
    return;
  const Changing changing(*this);
  root_.name = other.root_.name;
  root_.children.clear();
  for (const auto& s : other.root_.children)
    root_.children.push_back(CloneNode(*s, &root_));
  carried_.clear();
  // CarriedAliases owns its nodes through unique_ptr and cannot be copied whole, so each one is
  // rebuilt from clones. A null before or after says that the property was absent, and stays null.
  for (const CarriedAliases& c : other.carried_) {
    CarriedAliases copy;
    copy.actualUri = c.actualUri;
    copy.actualName = c.actualName;
    copy.arrayForm = c.arrayForm;
    if (c.before)
      copy.before = CloneNode(*c.before, nullptr);
    if (c.after)
      copy.after = CloneNode(*c.after, nullptr);
    for (const CarriedAliases::Alias& a : c.aliases)
      copy.aliases.push_back({a.schemaUri, CloneNode(*a.node, nullptr)});
    carried_.push_back(std::move(copy));
  }
}

// Bytes held from a parse in parts go too, so the next parse does not start with them.
void Meta::clear() {
  const Changing changing(*this);
  root_.name.clear();
  root_.children.clear();
  carried_.clear();
  pending_.reset();
}

// Either output may be null when the caller does not want it, and neither is touched when the
// property is absent.
bool Meta::getProperty(std::string_view ns, std::string_view path, std::string* value,
                       std::uint32_t* options) const {
  Node* n = FindExisting(*this, ns, path);
  if (!n)
    return false;
  if (value)
    *value = n->value;
  if (options)
    *options = n->options & kReportedBits;
  return true;
}

bool Meta::getArrayItem(std::string_view ns, std::string_view arrayName, std::int32_t index,
                        std::string* value, std::uint32_t* options) const {
  return getProperty(ns, ItemPath(arrayName, index), value, options);
}

bool Meta::getStructField(std::string_view ns, std::string_view structName,
                          std::string_view fieldNS, std::string_view fieldName, std::string* value,
                          std::uint32_t* options) const {
  return getProperty(ns, std::string(structName) + "/" + QualifyName(fieldNS, fieldName), value,
                     options);
}

bool Meta::getLocalizedText(std::string_view ns, std::string_view altTextName,
                            std::string_view genericLang, std::string_view specificLang,
                            std::string* actualLang, std::string* value,
                            std::uint32_t* options) const {
  if (specificLang.empty())
    Fail(kXMPErr_BadParam, "Empty specific language");
  Node* arr = FindExisting(*this, ns, altTextName);
  if (!arr)
    return false;
  if (!arr->isAltText())
    Fail(kXMPErr_BadXPath, "Localized text array is not alt-text");
  // The whole array is checked before an item is chosen, so one malformed item throws even when
  // the wanted language is there. The lang() results read below rely on this check.
  for (const auto& item : arr->children) {
    if (item->isComposite())
      Fail(kXMPErr_BadXPath, "Alt-text array item is not simple");
    if (!item->lang())
      Fail(kXMPErr_BadXPath, "Alt-text array item has no language qualifier");
  }
  const Node* chosen = FindLangItem(*arr, specificLang);
  if (!chosen && !genericLang.empty()) {
    std::string generic = NormalizeLang(genericLang);
    for (const auto& item : arr->children) {
      std::string l = NormalizeLang(*item->lang());
      // With "en" as the generic language, items in "en" and "en-us" match, but "eng" does not,
      // because a hyphen must follow the prefix.
      if (l == generic ||
          (l.size() > generic.size() && l.compare(0, generic.size(), generic) == 0 &&
           l[generic.size()] == '-')) {
        chosen = item.get();
        break;
      }
    }
  }
  if (!chosen)
    chosen = FindLangItem(*arr, "x-default");
  if (!chosen && !arr->children.empty())
    chosen = arr->children.front().get();
  // Only an array without items gets here with nothing chosen.
  if (!chosen)
    return false;
  if (actualLang)
    *actualLang = *chosen->lang();
  if (value)
    *value = chosen->value;
  if (options)
    *options = chosen->options & kReportedBits;
  return true;
}

bool Meta::getDate(std::string_view ns, std::string_view path, XMP_DateTime* value,
                   std::uint32_t* options) const {
  const Node* n = SimpleNode(*this, ns, path);
  if (!n)
    return false;
  // A local takes the result, so a conversion that throws leaves the caller's outputs as they
  // were. It runs even when value is null, so a caller asking only for the options still has the
  // text converted.
  XMP_DateTime date;
  ConvertToDate(n->value, &date);
  if (value)
    *value = date;
  if (options)
    *options = n->options & kReportedBits;
  return true;
}

bool Meta::getInt(std::string_view ns, std::string_view path, std::int32_t* value,
                  std::uint32_t* options) const {
  const Node* n = SimpleNode(*this, ns, path);
  if (!n)
    return false;
  std::int32_t v = ConvertToInt(n->value);
  if (value)
    *value = v;
  if (options)
    *options = n->options & kReportedBits;
  return true;
}

bool Meta::getBool(std::string_view ns, std::string_view path, bool* value,
                   std::uint32_t* options) const {
  const Node* n = SimpleNode(*this, ns, path);
  if (!n)
    return false;
  bool v = ConvertToBool(n->value);
  if (value)
    *value = v;
  if (options)
    *options = n->options & kReportedBits;
  return true;
}

// An absent array and an empty one both count 0; use doesPropertyExist to tell them apart. A
// simple property or a struct throws.
std::int32_t Meta::countArrayItems(std::string_view ns, std::string_view arrayName) const {
  Node* arr = FindExisting(*this, ns, arrayName);
  if (!arr)
    return 0;
  if (!arr->isArray())
    Fail(kXMPErr_BadXPath, "The named property is not an array");
  return static_cast<std::int32_t>(arr->children.size());
}

bool Meta::doesPropertyExist(std::string_view ns, std::string_view path) const {
  return FindExisting(*this, ns, path) != nullptr;
}

void Meta::setProperty(std::string_view ns, std::string_view path, const char* value,
                       std::uint32_t options) {
  const Changing changing(*this);
  // Options and text are checked before FindNode may create nodes, so input refused here leaves
  // the tree unchanged.
  options = VerifySetOptions(options, value);
  CheckValue(value);
  Node* node = FindNode(root_, *KeptPath(ns, path), true, options);
  if (!node)
    Fail(kXMPErr_BadXPath, "Specified property does not exist");
  SetNodeValue(*node, value, options);
}

// Replaces or inserts an item of an array that must already exist; appendArrayItem is the call
// that can create one.
void Meta::setArrayItem(std::string_view ns, std::string_view arrayName, std::int32_t index,
                        const char* value, std::uint32_t options) {
  const Changing changing(*this);
  options = VerifySetOptions(options, value);
  CheckValue(value);
  Node* arr = FindNode(root_, *KeptPath(ns, arrayName), false);
  if (!arr)
    Fail(kXMPErr_BadXPath, "Specified array does not exist");
  if (!arr->isArray())
    Fail(kXMPErr_BadXPath, "The named property is not an array");
  // With 3 items, kXMP_ArrayLastItem becomes 3, and index 3 with kXMP_InsertAfterItem becomes 4,
  // the place past the end. Index 0 with that flag becomes 1, the front. In an empty array the
  // last item is 0, which fails unless the flag lifts it to 1. The 64-bit type keeps the increment
  // from overflowing at the largest index.
  auto count = static_cast<std::int64_t>(arr->children.size());
  std::int64_t position = index == kXMP_ArrayLastItem ? count : index;
  bool insert = (options & (kXMP_InsertBeforeItem | kXMP_InsertAfterItem)) != 0;
  if (options & kXMP_InsertAfterItem)
    ++position;
  if (position < 1 || position > count + 1)
    Fail(kXMPErr_BadIndex, "Array index out of bounds");
  std::uint32_t itemOptions = options & ~(kXMP_InsertBeforeItem | kXMP_InsertAfterItem);
  // Position count + 1 has no item to replace, so it appends even without an insert flag.
  if (!insert && position <= count) {
    SetNodeValue(*arr->children[position - 1], value, itemOptions);
    return;
  }
  // The item is filled before it joins the array, so a value or form that SetNodeValue refuses
  // leaves the array unchanged.
  auto item = std::make_unique<Node>(arr, "[]", std::string(), 0);
  SetNodeValue(*item, value, itemOptions);
  arr->children.insert(arr->children.begin() + (position - 1), std::move(item));
}

// The array form matters only when the array has to be created. An existing array keeps its own,
// whatever was asked, though bits that are not array bits still throw.
void Meta::appendArrayItem(std::string_view ns, std::string_view arrayName,
                           std::uint32_t arrayOptions, const char* value,
                           std::uint32_t itemOptions) {
  const Changing changing(*this);
  arrayOptions = ImplyArrayBits(arrayOptions);
  if (arrayOptions & ~kArrayFormBits)
    Fail(kXMPErr_BadOptions, "Only array form flags allowed for arrayOptions");
  itemOptions = VerifySetOptions(itemOptions, value);
  CheckValue(value);
  ExpandedPath path = ExpandPath(ns, arrayName);
  Node* arr = FindNode(root_, path, false);
  if (arr) {
    if (!arr->isArray())
      Fail(kXMPErr_BadXPath, "The named property is not an array");
  } else {
    if (!(arrayOptions & kXMP_PropValueIsArray))
      Fail(kXMPErr_BadOptions, "Explicit arrayOptions required to create new array");
    arr = FindNode(root_, path, true, arrayOptions);
    if (!arr)
      Fail(kXMPErr_BadXPath, "Failed to find or create array node");
    // Covers a node that comes back from FindNode without the array form, which the new item needs
    // in its parent.
    if (!arr->isArray()) {
      SetNodeValue(*arr, nullptr, arrayOptions);
    }
  }
  auto item = std::make_unique<Node>(arr, "[]", std::string(), 0);
  // VerifySetOptions lets the insert flags through, but an append has only one place to go, so
  // they are dropped.
  SetNodeValue(*item, value, itemOptions & ~(kXMP_InsertBeforeItem | kXMP_InsertAfterItem));
  arr->addChild(std::move(item));
}

void Meta::setStructField(std::string_view ns, std::string_view structName,
                          std::string_view fieldNS, std::string_view fieldName, const char* value,
                          std::uint32_t options) {
  // setProperty makes a second guard inside this one, which does no harm, since each only stores 0
  // in the summary.
  const Changing changing(*this);
  setProperty(ns, std::string(structName) + "/" + QualifyName(fieldNS, fieldName), value, options);
}

// Sets the text of one language, creating the array if needed, and keeps x-default in step with
// the item it mirrors. FindLangItem is asked for both items first, because what happens to one
// depends on the other's old text.
void Meta::setLocalizedText(std::string_view ns, std::string_view altTextName,
                            std::string_view /*genericLang*/, std::string_view specificLang,
                            std::string_view value, std::uint32_t /*options*/) {
  const Changing changing(*this);
  if (specificLang.empty())
    Fail(kXMPErr_BadParam, "Empty specific language");
  if (!IsValidUtf8(value))
    Fail(kXMPErr_BadUnicode, "Property value is not valid UTF-8");
  constexpr std::uint32_t kAltText = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered |
                                     kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText;
  Node* arr = FindNode(root_, *KeptPath(ns, altTextName), true, kAltText);
  if (!arr)
    Fail(kXMPErr_BadXPath, "Failed to find or create array node");
  // An alternative array without items may still become alt-text, as it holds nothing that could
  // lack a language. One with items must have the bit already.
  if (!arr->isAltText()) {
    if (arr->children.empty() && (arr->options & kXMP_PropArrayIsAlternate))
      arr->options |= kXMP_PropArrayIsAltText;
    else
      Fail(kXMPErr_BadXPath, "Localized text array is not alt-text");
  }
  for (const auto& item : arr->children)
    if (item->isComposite() || !item->lang())
      Fail(kXMPErr_BadXPath, "Alt-text array item is not simple with a language");

  bool specificIsDefault = NormalizeLang(specificLang) == "x-default";
  Node* xDefault = FindLangItem(*arr, "x-default");
  Node* match = FindLangItem(*arr, specificLang);
  // With x-default and en-us both "Sea", setting en-us to "Lake" changes both; had x-default been
  // "Meer", it would stay. Setting x-default itself also changes each item that held its old text.
  if (match) {
    if (specificIsDefault) {
      // Items that carried the old default text follow it.
      std::string old = match->value;
      for (auto& item : arr->children)
        if (item.get() != match && item->value == old)
          item->value = value;
    } else if (xDefault && xDefault != match && xDefault->value == match->value) {
      xDefault->value = value;
    }
    // Written last, because both branches above compare other items with the old text.
    match->value = value;
  } else if (arr->children.empty()) {
    // The first text of an empty array also becomes x-default, so that getLocalizedText finds a
    // default when asked for other languages.
    AddLangItem(*arr, "x-default", value);
    if (!specificIsDefault)
      AddLangItem(*arr, specificLang, value);
  } else if (specificIsDefault) {
    AddLangItem(*arr, "x-default", value);
  } else {
    AddLangItem(*arr, specificLang, value);
  }
  // An array holding only an fr item gains an x-default copy when that item is set. With two or
  // more items and no default, none is added.
  if (!FindLangItem(*arr, "x-default") && arr->children.size() == 1)
    AddLangItem(*arr, "x-default", arr->children.front()->value);
}

// Deleting an absent property is no error, but a bad path still throws.
void Meta::deleteProperty(std::string_view ns, std::string_view path) {
  const Changing changing(*this);
  Node* n = FindNode(root_, *KeptPath(ns, path), false);
  if (n)
    DeleteNode(n);
}

void Meta::deleteArrayItem(std::string_view ns, std::string_view arrayName, std::int32_t index) {
  const Changing changing(*this);
  deleteProperty(ns, ItemPath(arrayName, index));
}

} // namespace plat::xmp
