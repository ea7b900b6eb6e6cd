//===- wendlin/support/ValueRoutines.cpp - Shared value and text routines -===//

#include "wendlin/support/ValueRoutines.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

// Both factors stay 1.0: script units are native units.
constexpr double kScaleX = 1.0;
constexpr double kScaleY = 1.0;

// One hook serves the whole process. The context is handed back to it unread, so whoever installs
// the pair must keep the context alive until the hook is replaced or removed.
ScriptMethodHook gHook = nullptr;
void* gHookContext = nullptr;

/// The number a value stands for as a number member takes it: a number,
/// or a text that reads as one. 0 and the number, or the failure's code.
int32_t ValidateNumber(const Variant& value, double& out) {
  // Other types, such as booleans and objects, are refused, not converted, and out is then left
  // alone. A number is passed on even when it is NaN or infinite, which is why the callers test
  // std::isfinite themselves.
  if (value.getType() == Variant::kNumber) {
    out = value.doGetDouble();
    return 0;
  }
  if (value.getType() == Variant::kString) {
    const double d = value.doGetDouble();
    if (!std::isnan(d)) {
      out = d;
      return 0;
    }
  }
  return kErrBadValue;
}

// Converting a double outside the int32_t range is undefined in C++, so NaN and both ends are
// settled before the cast. 3e9 gives 2147483647, and -2.7 gives -2 because the cast drops the
// fraction.
int32_t TruncateToInt(double d) {
  if (std::isnan(d)) {
    return 0;
  }
  if (d >= 2147483647.0) {
    return 2147483647;
  }
  if (d <= -2147483648.0) {
    return -2147483647 - 1;
  }
  return static_cast<int32_t>(d);
}

} // namespace

// Arguments and numbers ----------------------------------------------------------------------

Variant requireArgument(const Array& arguments, uint32_t index) {
  const Variant& v = arguments[index];
  if (v.isUndefined()) {
    throw RuntimeError(kErrMissingArgument);
  }
  return v;
}

// Unlike toNumber, this has no type test: whatever doGetDouble makes of the value is accepted as
// long as it is finite.
double toFiniteNumber(const Variant& value) {
  const double d = value.doGetDouble();
  if (!std::isfinite(d)) {
    throw RuntimeError(kErrBadValue, value);
  }
  return d;
}

double toNumber(const Variant& value, bool nonNegative) {
  double d = 0;
  if (const int32_t code = ValidateNumber(value, d)) {
    throw RuntimeError(code, value);
  }
  // This comes before the sign test, so negative infinity is reported as a bad value (19) and not
  // as out of range (41).
  if (!std::isfinite(d)) {
    throw RuntimeError(kErrBadValue, value);
  }
  if (nonNegative && d < 0) {
    throw RuntimeError(kErrOutOfRange, value);
  }
  return d;
}

double toNumberInRange(const Variant& value, double minimum, double maximum) {
  // Passing false leaves negative numbers to the range test below, so minimum may itself be
  // negative. Both bounds belong to the range.
  const double d = toNumber(value, false);
  if (d < minimum || d > maximum) {
    throw RuntimeError(kErrOutOfRange, value);
  }
  return d;
}

namespace {

/// The whole number a value stands for: not a number: the validation's code
/// without the value; not finite: 19, not whole: 41, each with the value.
double WholeNumber(const Variant& value) {
  double d = 0;
  if (const int32_t code = ValidateNumber(value, d)) {
    throw RuntimeError(code);
  }
  if (!std::isfinite(d)) {
    throw RuntimeError(kErrBadValue, value);
  }
  if (d != std::trunc(d)) {
    throw RuntimeError(kErrOutOfRange, value);
  }
  return d;
}

} // namespace

// There is no range test here: a whole number beyond int32_t gets whatever getInteger makes of it.
// Callers that need the exact number use toIntegerInRange.
int32_t toInteger(const Variant& value) {
  return Variant(WholeNumber(value)).getInteger();
}

int32_t toIntegerInRange(const Variant& value, int32_t minimum, int32_t maximum) {
  const int32_t n = toInteger(value);
  // The last comparison catches whole numbers that do not fit int32_t. Should 4294967297 come back
  // from toInteger as 1, it would pass a range of 0 to 10, but 4294967297.0 differs from 1.0 and
  // the value is refused.
  if (n < minimum || n > maximum || value.doGetDouble() != static_cast<double>(n)) {
    throw RuntimeError(kErrOutOfRange, value);
  }
  return n;
}

uint32_t toUnsignedInteger(const Variant& value) {
  const double d = WholeNumber(value);
  // The test must precede the cast, which is undefined for doubles outside the target's range.
  // 4294967295 is exact as a double, so the upper bound itself is accepted.
  if (d < 0 || d > 4294967295.0) {
    throw RuntimeError(kErrOutOfRange, value);
  }
  return static_cast<uint32_t>(d);
}

String toText(const Variant& value) {
  return value.getType() == Variant::kString ? value.getString() : value.toString();
}

bool toArray(const Variant& value, Array& out) {
  return value.getArray(out);
}

LiveObject* toLiveObject(const Variant& value) {
  try {
    if (LiveObject* live = value.getLiveObject()) {
      // The caller releases the result on either path: here a reference is added, while a newly
      // made object is handed over with the one it was created with.
      live->addRef();
      return live;
    }
    const NbCore::ScriptObject* object = value.getScriptObject();
    if (!object || object->isFunction()) {
      return nullptr;
    }
    // A plain object is recognized by its text, so one whose toString answers something else is
    // refused. Converting to text may fail, and the outer catch turns that into null like other
    // failures.
    const String text = value.toString();
    if (text.cmp("[object Object]") != 0 && text.cmp("Object") != 0) {
      return nullptr;
    }
    NbCore::HashTable table;
    if (!value.getObjectProperties(table, 0x64010000, nullptr)) {
      return nullptr;
    }
    LiveObject* made = new LiveObject(String(), true);
    std::vector<String> keys;
    table.getKeys(keys);
    for (const String& key : keys) {
      // The keys come from this same table, so the result of find is used without a null test. If
      // one property cannot be created, the half-filled object is released instead of returned.
      if (made->createProperty(key, *table.find(key, false)) != 0) {
        made->release();
        return nullptr;
      }
    }
    return made;
  } catch (...) {
    return nullptr;
  }
}

int32_t getMemberByName(LiveObject* object, const String& name, Variant& result) {
  if (!object) {
    return kErrNoObject;
  }
  uint32_t id = 0;
  int32_t kind = 0;
  // A failed lookup returns before get is called, so result is then untouched.
  if (const int32_t code = object->getIDForName(name, id, kind, 0x10000)) {
    return code;
  }
  return object->get(id, result, nullptr);
}

bool sameValue(const Variant& a, const Variant& b) {
  // Values of different types are unequal without any conversion, so the number 1 does not equal
  // the text "1".
  if (a.getType() != b.getType()) {
    return false;
  }
  if (a.getType() == Variant::kLiveObject) {
    LiveObject* x = a.getLiveObject();
    LiveObject* y = b.getLiveObject();
    // Two null pointers count as equal, and one null pointer equals no object. Both are tested
    // before operator== dereferences them.
    return x == y || (x && y && *x == *y);
  }
  if (a.getType() == Variant::kArray) {
    Array x, y;
    a.getArray(x);
    b.getArray(y);
    if (x.length() != y.length()) {
      return false;
    }
    for (uint32_t i = 0; i < x.length(); ++i) {
      if (!sameValue(x[i], y[i])) {
        return false;
      }
    }
    return true;
  }
  return a == b;
}

// Text ---------------------------------------------------------------------------------------

String splitAtAny(String& text, const String& set) {
  for (std::size_t i = 0; i < text.length(); ++i) {
    if (set.find(text[i]) != String::npos) {
      // The head is copied before text is cut. Splitting "a,b" at "," returns "a" and leaves ",b";
      // a second call would return an empty head and leave text unchanged, so a looping caller
      // must remove the separator itself.
      String head = text.substr(0, i);
      text = text.substr(i);
      return head;
    }
  }
  return text;
}

namespace {

bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

} // namespace

String stripSpace(const String& text) {
  std::size_t b = 0;
  std::size_t e = text.length();
  while (b < e && IsSpace(text[b])) {
    ++b;
  }
  // Stopping at b keeps the two ends from crossing: for text that is all white space b has already
  // reached e, and the result is empty.
  while (e > b && IsSpace(text[e - 1])) {
    --e;
  }
  return text.substr(b, e - b);
}

bool splitTypeWord(const String& text, String& head, String& rest) {
  std::size_t at = String::npos;
  for (std::size_t i = 0; i < text.length(); ++i) {
    const char16_t c = text[i];
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'{') {
      at = i;
      break;
    }
  }
  // The separator stays at the start of what follows the word, so "group{a}" gives "group" and
  // "{a}", with the brace kept for whoever parses the rest.
  if (at == String::npos || at == 0) {
    head = text;
    return false;
  }
  head = text.substr(0, at);
  rest = stripSpace(text.substr(at));
  return true;
}

String mnemonicChar(const String& text) {
  for (std::size_t i = 0; i < text.length(); ++i) {
    if (text[i] != u'&') {
      continue;
    }
    if (i + 1 >= text.length()) {
      return String();
    }
    if (text[i + 1] == u'&') {
      // Without this step the second "&" would be read as a marker of its own. In "A && &B" the
      // pair is passed over and the result is "B".
      ++i; // a doubled "&" stands for itself
      continue;
    }
    return text.substr(i + 1, 1);
  }
  return String();
}

String stripMnemonics(const String& text) {
  std::u16string first;
  const std::u16string& in = text.units();
  if (text.find(String("(&")) != String::npos) {
    std::size_t i = 0;
    while (i < in.size()) {
      // A group is exactly four units, and the length test keeps in[i + 3] inside the text.
      // "Open(&O)..." becomes "Open..." in this pass.
      if (i + 4 <= in.size() && in[i] == u'(' && in[i + 1] == u'&' && in[i + 3] == u')') {
        i += 4;
        if (i < in.size()) {
          first += in[i++];
        }
        continue;
      }
      first += in[i++];
    }
  } else {
    first = in;
  }
  std::u16string out;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] == u'&') {
      // Whatever follows an "&" is copied without being examined, which handles both cases at
      // once: "A && &B" becomes "A & B". An "&" at the very end is dropped.
      if (i + 1 < first.size()) {
        out += first[++i];
      }
      continue;
    }
    out += first[i];
  }
  return String(out);
}

bool containsListWord(const String& list, const String& word) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(u',', start);
    // Items are compared with their spaces: in "a, b" the second item is " b", which does not
    // match "b".
    const String item = list.substr(start, comma == String::npos ? String::npos : comma - start);
    if (item == word) {
      return true;
    }
    if (comma == String::npos) {
      return false;
    }
    start = comma + 1;
  }
}

bool endsWith(const String& text, const char* suffix) {
  const String tail(suffix);
  // The length test must come first, because the unsigned subtraction would wrap around for a text
  // shorter than the suffix.
  return text.length() >= tail.length() && text.substr(text.length() - tail.length()) == tail;
}

String hexId(uintptr_t value) {
  // Two digits per byte and the terminating zero, enough for the largest uintptr_t.
  char buf[2 * sizeof(uintptr_t) + 1];
  std::snprintf(buf, sizeof buf, "%04llX", static_cast<unsigned long long>(value));
  return String(buf);
}

// Units --------------------------------------------------------------------------------------

uint32_t clampToUnsigned(double value) {
  // NaN needs its own test since it fails every comparison and would reach the cast. Fractions are
  // dropped, so 7.9 gives 7.
  if (std::isnan(value) || value <= 0) {
    return 0;
  }
  if (value >= 4294967295.0) {
    return 4294967295u;
  }
  return static_cast<uint32_t>(value);
}

void toScriptPoint(int32_t& x, int32_t& y) {
  x = TruncateToInt(x / kScaleX);
  y = TruncateToInt(y / kScaleY);
}

void toScriptSize(uint32_t& width, uint32_t& height) {
  width = clampToUnsigned(width / kScaleX);
  height = clampToUnsigned(height / kScaleY);
}

void toScriptRect(uint32_t& x, uint32_t& y, uint32_t& width, uint32_t& height) {
  x = clampToUnsigned(x / kScaleX);
  width = clampToUnsigned(width / kScaleX);
  y = clampToUnsigned(y / kScaleY);
  height = clampToUnsigned(height / kScaleY);
}

void toScriptRectF(double& left, double& top, double& right, double& bottom) {
  // Edges stay doubles here, so fractions and negative coordinates survive, unlike in
  // toScriptRect, which clamps to unsigned numbers.
  left /= kScaleX;
  right /= kScaleX;
  top /= kScaleY;
  bottom /= kScaleY;
}

void toNativePoint(int32_t& x, int32_t& y) {
  x = TruncateToInt(x * kScaleX);
  y = TruncateToInt(y * kScaleY);
}

void toNativeSize(uint32_t& width, uint32_t& height) {
  width = clampToUnsigned(width * kScaleX);
  height = clampToUnsigned(height * kScaleY);
}

// The host's method call -----------------------------------------------------------------------

void setScriptMethodHook(ScriptMethodHook hook, void* context) {
  gHook = hook;
  gHookContext = context;
}

int32_t callScriptMethod(const Variant& self, const String& name, const Array& arguments, Variant& result,
                         NbCore::Error* error) {
  if (!gHook) {
    if (error) {
      const Variant argument(name);
      error->push(kErrNoMethodHook, &argument);
    }
    return kErrNoMethodHook;
  }
  // The encoded name needs a variable of its own to outlive the call. The pointer is good only
  // until the hook returns, so a hook that keeps the name must copy it.
  const std::string utf8 = name.encode();
  return gHook(gHookContext, self, utf8.c_str(), arguments, result, error);
}

} // namespace Wendlin
