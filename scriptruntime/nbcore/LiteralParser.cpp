//===- scriptruntime/nbcore/LiteralParser.cpp - Object and array literals -===//
//
// The text form of values that resources and scripts hand over as strings:
// {name: value, ...} and [value, ...], with numbers (decimal, fraction,
// exponent, 0x hexadecimal, a leading sign), texts in single or double
// quotes with the script language's simple escapes, true, false, null,
// undefined and nested literals. Names are script names, quoted texts or
// numbers. Nesting is limited so that hostile text cannot exhaust the stack.
//
//===----------------------------------------------------------------------===//

#include <cmath>
#include <cstdlib>
#include <string>

#include "scriptruntime/nbcore/LiveObject.h"

namespace NbCore {

namespace {

// Turns literal text into values by recursive descent. One cursor, fPos, moves over the UTF-16
// units; readValue picks a branch from what stands there and goes back to readObject or readArray
// for nested literals. The small readers of names, texts, numbers and words record no error; their
// callers do so through fail, which keeps the first one. LiveObject::parse and Array::parse each
// run one reader from depth 0, then ask atEnd, and on failure call where. The limit counts
// literals inside the outermost one: one met at depth 63 is read, at depth 64 refused.
constexpr int kMaxDepth = 64;

// Holds a reference to the text's units, so the text must outlive the reader. A reader serves one
// parse, as nothing sets fCode back to 0.
class LiteralReader {
public:
  explicit LiteralReader(const String& text) : fText(text.units()) {}

  // A comma must be followed by another name, so {a: 1,} fails at the brace. With LiveObject's own
  // createIDForName and put, a repeated new name finds the same id and its last value stays.
  bool readObject(LiveObject& into, int depth) {
    skipSpace();
    if (!take(u'{')) {
      return fail();
    }
    skipSpace();
    if (take(u'}')) {
      return true;
    }
    for (;;) {
      String name;
      if (!readName(name)) {
        return fail();
      }
      skipSpace();
      if (!take(u':')) {
        return fail();
      }
      // The id is needed before the value is read, since readValue hands it to createLocal when
      // the value names a class.
      uint32_t id = 0;
      int32_t code = into.createIDForName(name, id);
      if (code != 0) {
        fCode = code;
        return false;
      }
      Variant value;
      if (!readValue(value, depth, &into, id)) {
        return false;
      }
      Error error;
      code = into.put(id, value, &error);
      if (code != 0) {
        fCode = code;
        return false;
      }
      skipSpace();
      if (take(u',')) {
        skipSpace();
        continue;
      }
      if (take(u'}')) {
        return true;
      }
      return fail();
    }
  }

  // Items are read without an owner, so the form with a class name is not accepted in an array.
  // Empty places are refused as well: [1,,2] and [1,] fail.
  bool readArray(Array& into, int depth) {
    skipSpace();
    if (!take(u'[')) {
      return fail();
    }
    skipSpace();
    if (take(u']')) {
      return true;
    }
    for (;;) {
      Variant value;
      if (!readValue(value, depth)) {
        return false;
      }
      if (into.length() >= kMaxLiveArrayLength) {
        return fail();
      }
      into.append(value);
      skipSpace();
      if (take(u',')) {
        continue;
      }
      if (take(u']')) {
        return true;
      }
      return fail();
    }
  }

  /// Only white space may follow the literal.
  bool atEnd() {
    skipSpace();
    return fPos == fText.size() || fail();
  }

  int32_t code() const { return fCode; }
  void where(int32_t* line, int32_t* offset) const {
    int32_t lines = 0;
    for (std::size_t i = 0; i < fFailPos && i < fText.size(); ++i) {
      if (fText[i] == u'\n') {
        ++lines;
      }
    }
    if (line) {
      *line = lines;
    }
    if (offset) {
      *offset = static_cast<int32_t>(fFailPos);
    }
  }

private:
  // The first failure is the one reported: calls further out may come here again while they unwind
  // and must not replace its code and position.
  bool fail() {
    if (fCode == 0) {
      fCode = kErrSyntax;
      fFailPos = fPos;
    }
    return false;
  }

  bool take(char16_t c) {
    if (fPos < fText.size() && fText[fPos] == c) {
      ++fPos;
      return true;
    }
    return false;
  }

  char16_t peek() const { return fPos < fText.size() ? fText[fPos] : 0; }

  void skipSpace() {
    while (fPos < fText.size()) {
      const char16_t c = fText[fPos];
      if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xA0 ||
          c == 0xFEFF) {
        ++fPos;
      } else {
        break;
      }
    }
  }

  static bool isNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$' ||
           (c >= 0x80 && UnicodeUtils::isSymbolStart(c));
  }
  static bool isNameChar(char16_t c) {
    return isNameStart(c) || (c >= u'0' && c <= u'9') || (c >= 0x80 && UnicodeUtils::isSymbolChar(c));
  }

  // A number used as a name goes through its value, so {0x10: v} and {16: v} name the same member.
  bool readName(String& out) {
    const char16_t c = peek();
    if (c == u'"' || c == u'\'') {
      return readString(out);
    }
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.') {
      double d = 0;
      if (!readNumber(d)) {
        return false;
      }
      Variant v(d);
      out = v.toString();
      return true;
    }
    if (!isNameStart(c)) {
      return false;
    }
    const std::size_t start = fPos;
    while (fPos < fText.size() && isNameChar(fText[fPos])) {
      ++fPos;
    }
    out = String(fText.substr(start, fPos - start));
    return true;
  }

  bool readString(String& out) {
    const char16_t quote = fText[fPos++];
    std::u16string units;
    while (fPos < fText.size()) {
      char16_t c = fText[fPos++];
      if (c == quote) {
        out = String(std::move(units));
        return true;
      }
      if (c == u'\n' || c == u'\r') {
        return false;
      }
      if (c == u'\\') {
        if (fPos >= fText.size()) {
          return false;
        }
        c = fText[fPos++];
        switch (c) {
        case u'n': units += u'\n'; break;
        case u't': units += u'\t'; break;
        case u'r': units += u'\r'; break;
        case u'b': units += u'\b'; break;
        case u'f': units += u'\f'; break;
        case u'v': units += u'\v'; break;
        case u'0': units += char16_t(0); break;
        case u'x':
        case u'u': {
          const int digits = c == u'x' ? 2 : 4;
          // The loop reads its digits without looking for the end of the text, so they must all be
          // there. For \x41 value becomes 4, then 4 * 16 + 1 = 65, the letter A.
          if (fPos + digits > fText.size()) {
            return false;
          }
          char16_t value = 0;
          for (int i = 0; i < digits; ++i) {
            const char16_t h = fText[fPos++];
            int d = (h >= u'0' && h <= u'9')   ? h - u'0'
                    : (h >= u'a' && h <= u'f') ? h - u'a' + 10
                    : (h >= u'A' && h <= u'F') ? h - u'A' + 10
                                               : -1;
            if (d < 0) {
              return false;
            }
            value = static_cast<char16_t>(value * 16 + d);
          }
          units += value;
          break;
        }
        default: units += c; break;
        }
        continue;
      }
      units += c;
    }
    return false;
  }

  // Each false answer puts fPos back to where the number began, sign included, so the error is
  // reported there.
  bool readNumber(double& out) {
    const std::size_t start = fPos;
    std::string ascii;
    if (peek() == u'-' || peek() == u'+') {
      ascii += static_cast<char>(fText[fPos++]);
    }
    if (peek() == u'0' && fPos + 1 < fText.size() && (fText[fPos + 1] == u'x' || fText[fPos + 1] == u'X')) {
      fPos += 2;
      double value = 0;
      std::size_t digits = 0;
      for (; fPos < fText.size(); ++fPos, ++digits) {
        const char16_t h = fText[fPos];
        int d = (h >= u'0' && h <= u'9')   ? h - u'0'
                : (h >= u'a' && h <= u'f') ? h - u'a' + 10
                : (h >= u'A' && h <= u'F') ? h - u'A' + 10
                                           : -1;
        if (d < 0) {
          break;
        }
        // Kept in a double, so that a long row of digits loses precision instead of wrapping
        // round.
        value = value * 16 + d;
      }
      if (digits == 0) {
        fPos = start;
        return false;
      }
      out = ascii == "-" ? -value : value;
      return true;
    }
    bool sawDigit = false;
    while (fPos < fText.size()) {
      const char16_t c = fText[fPos];
      if (c >= u'0' && c <= u'9') {
        sawDigit = true;
      } else if (c == u'e' || c == u'E') {
        if (!sawDigit) {
          break;
        }
        ascii += 'e';
        ++fPos;
        if (peek() == u'-' || peek() == u'+') {
          ascii += static_cast<char>(fText[fPos++]);
        }
        continue;
      } else if (c != u'.') {
        break;
      }
      ascii += static_cast<char>(c);
      ++fPos;
    }
    if (!sawDigit) {
      // "Infinity" and "-Infinity"
      static const std::u16string kInfinity = u"Infinity";
      if (fText.compare(fPos, kInfinity.size(), kInfinity) == 0) {
        fPos += kInfinity.size();
        out = ascii == "-" ? -INFINITY : INFINITY;
        return true;
      }
      fPos = start;
      return false;
    }
    char* end = nullptr;
    // The loop only gathers characters; strtod judges their form. For 1.2.3 it stops at the second
    // point, so *end is not 0 and the text is refused. 1e999 has a correct form and gives
    // infinity.
    out = std::strtod(ascii.c_str(), &end);
    if (!end || *end != 0) {
      fPos = start;
      return false;
    }
    return true;
  }

  bool readWord(const char16_t* word) {
    std::size_t n = 0;
    while (word[n]) {
      ++n;
    }
    // A word counts only when no name character follows it: nullable is not null.
    if (fText.compare(fPos, n, word) != 0 || (fPos + n < fText.size() && isNameChar(fText[fPos + n]))) {
      return false;
    }
    fPos += n;
    return true;
  }

  /// A class name followed by a braced body; fPos is left as it was when
  /// the text is no such value.
  bool readClassName(String& out) {
    // On success fPos stands at the brace, which readObject then takes. A word such as true is
    // tried here first and given back when no brace follows.
    const std::size_t start = fPos;
    if (!isNameStart(peek())) {
      return false;
    }
    while (fPos < fText.size() && isNameChar(fText[fPos])) {
      ++fPos;
    }
    String name(fText.substr(start, fPos - start));
    skipSpace();
    if (peek() != u'{') {
      fPos = start;
      return false;
    }
    out = std::move(name);
    return true;
  }

  bool readValue(Variant& out, int depth, LiveObject* owner = nullptr, uint32_t id = 0) {
    skipSpace();
    const char16_t c = peek();
    String className;
    // Only a member's value has an owner that can make the object: {a: Foo {x: 1}} asks the owner
    // for a Foo. When this try fails, fPos has not moved and c is still the current unit.
    if (owner && readClassName(className)) {
      if (depth >= kMaxDepth) {
        return fail();
      }
      LiveObject* object = nullptr;
      const int32_t code = owner->createLocal(&object, className, id);
      if (code != 0 || !object) {
        if (fCode == 0) {
          fCode = code != 0 ? code : kErrFailed;
          fFailPos = fPos;
        }
        return false;
      }
      const bool ok = readObject(*object, depth + 1);
      if (ok) {
        out.setLiveObject(object);
      }
      // The reader's own reference ends here on both paths; out has been given the object only
      // when its body was read completely.
      object->release();
      return ok;
    }
    if (c == u'{' || c == u'[') {
      if (depth >= kMaxDepth) {
        return fail();
      }
      if (c == u'[') {
        Array items;
        if (!readArray(items, depth + 1)) {
          return false;
        }
        out.setArray(items);
        return true;
      }
      LiveObject* object = new LiveObject(String(), true);
      const bool ok = readObject(*object, depth + 1);
      if (ok) {
        out.setLiveObject(object);
      }
      object->release();
      return ok;
    }
    if (c == u'"' || c == u'\'') {
      String text;
      if (!readString(text)) {
        return fail();
      }
      out.setString(text);
      return true;
    }
    if (readWord(u"true")) {
      out.setBool(true);
      return true;
    }
    if (readWord(u"false")) {
      out.setBool(false);
      return true;
    }
    if (readWord(u"null")) {
      out.setNull();
      return true;
    }
    if (readWord(u"undefined")) {
      out.doErase();
      return true;
    }
    if (readWord(u"NaN")) {
      out.setDouble(NAN);
      return true;
    }
    double d = 0;
    if (readNumber(d)) {
      out.setDouble(d);
      return true;
    }
    return fail();
  }

  const std::u16string& fText;
  std::size_t fPos = 0;
  std::size_t fFailPos = 0;
  int32_t fCode = 0;
};

} // namespace

// The object is filled in place, so after an error it can hold the members read before it. line
// and offset are written on failure only.
int32_t LiveObject::parse(const String& text, uint32_t, int32_t* line, int32_t* offset) {
  LiteralReader reader(text);
  if (reader.readObject(*this, 0) && reader.atEnd()) {
    return 0;
  }
  reader.where(line, offset);
  return reader.code();
}

// Reads into a separate array, so this one keeps its old items when the text is wrong, even if the
// fault lies after the closing bracket.
int32_t Array::parse(const String& text, uint32_t, int32_t* line, int32_t* offset) {
  LiteralReader reader(text);
  Array items;
  if (reader.readArray(items, 0) && reader.atEnd()) {
    *this = items;
    return 0;
  }
  reader.where(line, offset);
  return reader.code();
}

} // namespace NbCore
