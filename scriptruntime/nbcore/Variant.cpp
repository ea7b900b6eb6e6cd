//===- scriptruntime/nbcore/Variant.cpp - One script value ----------------===//

#include "scriptruntime/nbcore/Variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scriptruntime/nbcore/LiveObject.h"

namespace NbCore {

namespace {

// Holds one script value as a type tag plus the field that belongs to it, and converts it to a
// boolean, number or text on request. Setters secure the new content first where it could depend
// on the old, then call release() and set the tag. Live objects are counted by hand through
// addRef() and release(), while script objects and arrays are shared through shared_ptr. Array and
// HashTable store Variants, so destroying a table or array gives up the references inside it.
// kEmpty exists because getString() and getFilePath() return references and need a lasting object
// for other kinds.
const String kEmpty;

/// The script language's text of a number: integers without a fraction,
/// otherwise the shortest text that reads back as the same number.
std::string NumberText(double d) {
  if (std::isnan(d)) {
    return "NaN";
  }
  if (std::isinf(d)) {
    return d < 0 ? "-Infinity" : "Infinity";
  }
  // Catches negative zero too, which "%.0f" would print as "-0".
  if (d == 0) {
    return "0";
  }
  if (std::fabs(d) < 1e21 && d == std::trunc(d)) {
    // Below 1e21 there are at most 21 digits, so sign and terminator fit as well.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[40];
  // Tries more digits until the text reads back exactly: 1.25 fails as "1" and "1.2" and stops at
  // "1.25". Seventeen digits are enough for every double.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) {
      break;
    }
  }
  // The C library writes "1e-07"; the script language writes "1e-7".
  std::string text(buf);
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string digits = text.substr(e + 2);
    // Keeps the last digit, so the exponent can't become empty. "07" becomes "7".
    while (digits.size() > 1 && digits[0] == '0') {
      digits.erase(0, 1);
    }
    text = mantissa + "e" + (sign == '-' ? "-" : "+") + digits;
  }
  return text;
}

double TextToNumber(const String& s) {
  std::string bytes = s.encode();
  std::size_t b = bytes.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) {
    // Empty or blank text counts as zero, not as NaN.
    return 0.0;
  }
  std::size_t e = bytes.find_last_not_of(" \t\r\n\f\v");
  bytes = bytes.substr(b, e - b + 1);
  if (bytes.size() > 2 && bytes[0] == '0' && (bytes[1] == 'x' || bytes[1] == 'X')) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(bytes.c_str() + 2, &end, 16);
    // The whole rest must be hex digits: "0x1F" gives 31 and "0x1G" gives NaN.
    return (end && *end == 0) ? static_cast<double>(v) : std::nan("");
  }
  if (bytes == "Infinity" || bytes == "+Infinity") {
    return INFINITY;
  }
  if (bytes == "-Infinity") {
    return -INFINITY;
  }
  char* end = nullptr;
  const double v = std::strtod(bytes.c_str(), &end);
  // Text left over, as in "12px", gives NaN. The letter test refuses spellings such as "inf" and
  // "nan" that strtod accepts but the script language does not; "Infinity" was dealt with above.
  if (!end || *end != 0 || bytes.find_first_of("iInN") != std::string::npos) {
    return std::nan("");
  }
  return v;
}

} // namespace

// HashTable ---------------------------------------------------------------------------------

const Variant* HashTable::find(const String& name, bool ignoreCase) const {
  // The exact name wins. Only when it is absent does the slower scan run, and it returns the first
  // match in key order.
  auto it = fEntries.find(name);
  if (it != fEntries.end()) {
    return &it->second;
  }
  if (ignoreCase) {
    const String lower = name.toLower();
    for (const auto& [key, value] : fEntries) {
      if (key.toLower() == lower) {
        return &value;
      }
    }
  }
  return nullptr;
}

// Adds an undefined value when the name is absent. Map entries don't move, so the reference stays
// valid while others are added.
Variant& HashTable::operator[](const String& name) {
  return fEntries[name];
}

void HashTable::getKeys(std::vector<String>& out) const {
  // Appends to out without clearing it, in the order of the keys' code units.
  for (const auto& [key, value] : fEntries) {
    out.push_back(key);
  }
}

// Variant -----------------------------------------------------------------------------------

Variant::Variant(int32_t, const String& className, const Array* arguments) {
  LiveObject* factory = LiveObject::getFactory(className);
  if (!factory) {
    // The type stays undefined; only the text marks this as a seed, and getSeedClass() reads it.
    fText = className;
    return;
  }
  LiveObject* instance = nullptr;
  if (factory->clone(instance) != 0 || !instance) {
    // When cloning or initialize() fails, the value stays undefined with no seed name, and the
    // error is not passed on.
    return;
  }
  const Array none;
  Error error;
  if (instance->initialize(arguments ? *arguments : none, &error) == 0) {
    setLiveObject(instance);
  }
  // setLiveObject() took a reference of its own, so this gives up the one held here. After a
  // failed initialize() it is the only one given up.
  instance->release();
}

Variant::Variant(const Variant& other)
    : fType(other.fType), fBool(other.fBool), fNumber(other.fNumber), fText(other.fText),
      fLive(other.fLive), fObject(other.fObject), fArray(other.fArray) {
  if (fLive) {
    // The copied pointer needs a count of its own; the shared_ptr members count themselves.
    fLive->addRef();
  }
}

Variant::Variant(Variant&& other) noexcept
    : fType(other.fType), fBool(other.fBool), fNumber(other.fNumber), fText(std::move(other.fText)),
      fLive(other.fLive), fObject(std::move(other.fObject)), fArray(std::move(other.fArray)) {
  // The reference moves over without a change of count. Clearing the source keeps its destructor
  // from releasing it.
  other.fLive = nullptr;
  other.fType = kUndefined;
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // The full copy comes first because other may lie inside an array that this value holds and is
    // about to drop.
    Variant copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    LiveObject* old = fLive;
    fType = other.fType;
    fBool = other.fBool;
    fNumber = other.fNumber;
    fText = std::move(other.fText);
    fLive = other.fLive;
    fObject = std::move(other.fObject);
    fArray = std::move(other.fArray);
    other.fLive = nullptr;
    other.fType = kUndefined;
    if (old) {
      // Released last: this may destroy the object and run its code, and by then the value is
      // already complete.
      old->release();
    }
  }
  return *this;
}

Variant::~Variant() {
  release();
}

// Drops the content but leaves fType alone, so a setter must set the type right after. fLive is
// cleared before the object is released, so the pointer can't be released twice.
void Variant::release() {
  LiveObject* old = fLive;
  fLive = nullptr;
  fObject.reset();
  fArray.reset();
  fText = String();
  if (old) {
    old->release();
  }
}

bool Variant::getBool() const {
  switch (fType) {
  case kBoolean: return fBool;
  case kNumber: return fNumber != 0 && !std::isnan(fNumber);
  // Only the empty text is false; "0" and "false" are true.
  case kString: return !fText.empty();
  case kScriptObject:
  case kLiveObject:
  case kArray:
  case kFile: return true;
  default: return false;
  }
}

double Variant::doGetDouble() const {
  switch (fType) {
  case kBoolean: return fBool ? 1.0 : 0.0;
  case kNumber: return fNumber;
  case kString: return TextToNumber(fText);
  case kNull: return 0.0;
  case kLiveObject: {
    Variant v;
    // A valueOf() result that is itself a live object is refused, which keeps this from recursing
    // through a chain of objects.
    if (fLive->valueOf(v) == 0 && v.getType() != kLiveObject) {
      return v.doGetDouble();
    }
    return std::nan("");
  }
  default: return std::nan("");
  }
}

int32_t Variant::getInteger() const {
  const double d = doGetDouble();
  if (std::isnan(d) || std::isinf(d)) {
    return 0;
  }
  const double t = std::fmod(std::trunc(d), 4294967296.0);
  // Brings the remainder into 0 to 2^32 - 1 before the casts, since casting an out-of-range double
  // is undefined. 4294967295 gives -1, and -1.5 is cut to -1, becomes 4294967295 and gives -1
  // again.
  const double u = t < 0 ? t + 4294967296.0 : t;
  return static_cast<int32_t>(static_cast<uint32_t>(u));
}

const String& Variant::getString() const {
  return fType == kString ? fText : kEmpty;
}

const String& Variant::getFilePath() const {
  return fType == kFile ? fText : kEmpty;
}

bool Variant::getArray(Array& out) const {
  if (fType != kArray) {
    return false;
  }
  out = fArray ? *fArray : Array();
  return true;
}

String Variant::toString() const {
  switch (fType) {
  case kUndefined: return String("undefined");
  case kNull: return String("null");
  case kBoolean: return String(fBool ? "true" : "false");
  case kNumber: return String(NumberText(fNumber).c_str());
  case kString:
  case kFile: return fText;
  case kScriptObject: return fObject ? fObject->toString() : String("[object Object]");
  case kLiveObject: {
    // The object's own toString member when it has one.
    uint32_t id = 0;
    int32_t kind = 0;
    if (fLive->getIDForName(String("toString"), id, kind, 0x10000) == 0 && kind == kMethod) {
      Variant result;
      // If the call fails or returns another live object, the object's built-in text below is
      // used.
      if (fLive->call(id, Array(), result, nullptr) == 0 && result.getType() != kLiveObject) {
        return result.toString();
      }
    }
    String out;
    fLive->toString(out);
    return out;
  }
  case kArray: {
    String out;
    if (fArray) {
      for (uint32_t i = 0; i < fArray->length(); ++i) {
        if (i) {
          out += u',';
        }
        const Variant& item = (*fArray)[i];
        // Undefined and null entries leave their place empty: 1, null, 2 gives "1,,2". A nested
        // array adds its own commas without brackets.
        if (!item.isUndefined() && !item.isNull()) {
          out += item.toString();
        }
      }
    }
    return out;
  }
  }
  return String();
}

void Variant::doToString(int32_t) {
  if (fType != kString) {
    // The text is complete before setString() drops the old content it was made from.
    setString(toString());
  }
}

bool Variant::getObjectProperties(HashTable& table, uint32_t flags, void*) const {
  if (fType != kScriptObject || !fObject) {
    return false;
  }
  std::vector<String> names;
  fObject->getPropertyNames(names, flags);
  for (const String& name : names) {
    // Creates the entry before reading, so a name is listed even when the engine can't read its
    // value. Entries already in table are kept.
    Variant& slot = table[name];
    fObject->getProperty(name, slot);
  }
  return true;
}

void Variant::doErase() {
  release();
  fType = kUndefined;
}

void Variant::setNull() {
  release();
  fType = kNull;
}

void Variant::setBool(bool b) {
  release();
  fType = kBoolean;
  fBool = b;
}

void Variant::setDouble(double d) {
  release();
  fType = kNumber;
  fNumber = d;
}

void Variant::setString(const String& s) {
  // s may be this value's own text, as in v.setString(v.getString()), and release() would empty
  // it.
  String copy = s;
  release();
  fType = kString;
  fText = std::move(copy);
}

void Variant::setString(String&& s) {
  String taken = std::move(s);
  release();
  fType = kString;
  fText = std::move(taken);
}

void Variant::setLiveObject(LiveObject* object, int32_t) {
  if (object) {
    // Added before release() in case the same object is set again: a count of 1 goes to 2 and back
    // to 1, where the other order would destroy the object.
    object->addRef();
  }
  release();
  if (object) {
    fType = kLiveObject;
    fLive = object;
  } else {
    fType = kNull;
  }
}

void Variant::setScriptObject(std::shared_ptr<ScriptObject> object) {
  release();
  if (object) {
    fType = kScriptObject;
    fObject = std::move(object);
  } else {
    fType = kNull;
  }
}

void Variant::setArray(const Array& array) {
  // Copied before release(), since array may be the very one this value holds, reached through
  // peekArray().
  auto copy = std::make_shared<const Array>(array);
  release();
  fType = kArray;
  fArray = std::move(copy);
}

void Variant::setArray(Array&& array) {
  auto taken = std::make_shared<const Array>(std::move(array));
  release();
  fType = kArray;
  fArray = std::move(taken);
}

void Variant::setFile(const String& path) {
  String copy = path;
  release();
  fType = kFile;
  fText = std::move(copy);
}

// Kinds are never converted, so the number 1 and the text "1" differ, and NaN differs from itself.
// Arrays are compared by their shared storage, which copies of one value have in common.
bool Variant::operator==(const Variant& other) const {
  if (fType != other.fType) {
    return false;
  }
  switch (fType) {
  case kUndefined:
  case kNull: return true;
  case kBoolean: return fBool == other.fBool;
  case kNumber: return fNumber == other.fNumber;
  case kString:
  case kFile: return fText == other.fText;
  case kLiveObject: return fLive == other.fLive;
  case kScriptObject:
    return fObject && other.fObject && fObject->identity() == other.fObject->identity();
  case kArray: return fArray == other.fArray;
  }
  return false;
}

// Array -------------------------------------------------------------------------------------

bool Array::operator==(const Array& other) const {
  if (fItems.size() != other.fItems.size()) {
    return false;
  }
  for (std::size_t i = 0; i < fItems.size(); ++i) {
    // Uses Variant's equality, so an array with a NaN entry is not equal even to itself.
    if (!(fItems[i] == other.fItems[i])) {
      return false;
    }
  }
  return true;
}

Variant& Array::operator[](uint32_t index) {
  if (index >= fItems.size()) {
    // Growing can move the entries, so references taken earlier become invalid. On a non-const
    // array even a read past the end comes here and lengthens it.
    fItems.resize(static_cast<std::size_t>(index) + 1);
  }
  return fItems[index];
}

const Variant& Array::operator[](uint32_t index) const {
  // One shared constant answers every read past the end, so the array doesn't grow.
  static const Variant undefined;
  return index < fItems.size() ? fItems[index] : undefined;
}

} // namespace NbCore
