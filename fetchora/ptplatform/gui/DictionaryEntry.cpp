//===- fetchora/ptplatform/gui/DictionaryEntry.cpp ------------------------===//
//
// Dictionary entries, their serialised form and the escape passes for values.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/DictionaryEntry.h"

#include "fetchora/ptplatform/gui/UnicodeUtil.h"

#include <cstring>
#include <ostream>
#include <string>

namespace vantic {
bool EnableVQHatEscapes = false;
}

namespace vantic_private {

namespace {

struct EscapeRow {
  unsigned short after;
  unsigned short result;
};

const EscapeRow sBackslashEscapeTable[] = {
    {'"', 0x0022}, {'n', 0x000A}, {'r', 0x000D}, {'t', 0x0009}, {'b', 0x0008},
};

// The full caret table; without the switch the first row is left out.
const EscapeRow VQHatEscapeTable[] = {
    {'e', 0x00E9}, {'Q', 0x0022}, {'[', 0x201C}, {']', 0x201D}, {'{', 0x2018}, {'}', 0x2019},
    {'C', 0x00A9}, {'R', 0x00AE}, {'T', 0x2122}, {'D', 0x00B0}, {'B', 0x2022}, {'#', 0x2318},
    {'!', 0x00AC}, {'I', 0x2206}, {'S', 0x2211}, {'n', 0x000A}, {'r', 0x000D},
};

struct EscapeView {
  const EscapeRow* rows;
  size_t count;
};

EscapeView HatEscapeTable() {
  static const EscapeView sHatEscapeTable =
      vantic::EnableVQHatEscapes
          ? EscapeView{VQHatEscapeTable, std::size(VQHatEscapeTable)}
          : EscapeView{VQHatEscapeTable + 1, std::size(VQHatEscapeTable) - 1};
  return sHatEscapeTable;
}

bool LookUpEscape(const EscapeRow* rows, size_t count, unsigned short after,
                  unsigned short& result) {
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].after == after) {
      result = rows[i].result;
      return true;
    }
  }
  return false;
}

struct EntityRow {
  const char* name;
  unsigned short codePoint;
};

// Searched in this order; names compare case-sensitively.
const EntityRow charEntityReference[] = {
    {"endl", 0x000D},
    {"tab", 0x0009},
    {"cr", 0x000D},
    {"lf", 0x000A},
    // Latin-1 set, U+00A0 to U+00FF.
    {"nbsp", 0xA0},
    {"iexcl", 0xA1},
    {"cent", 0xA2},
    {"pound", 0xA3},
    {"curren", 0xA4},
    {"yen", 0xA5},
    {"brvbar", 0xA6},
    {"sect", 0xA7},
    {"uml", 0xA8},
    {"copy", 0xA9},
    {"ordf", 0xAA},
    {"laquo", 0xAB},
    {"not", 0xAC},
    {"shy", 0xAD},
    {"reg", 0xAE},
    {"macr", 0xAF},
    {"deg", 0xB0},
    {"plusmn", 0xB1},
    {"sup2", 0xB2},
    {"sup3", 0xB3},
    {"acute", 0xB4},
    {"micro", 0xB5},
    {"para", 0xB6},
    {"middot", 0xB7},
    {"cedil", 0xB8},
    {"sup1", 0xB9},
    {"ordm", 0xBA},
    {"raquo", 0xBB},
    {"frac14", 0xBC},
    {"frac12", 0xBD},
    {"frac34", 0xBE},
    {"iquest", 0xBF},
    {"Agrave", 0xC0},
    {"Aacute", 0xC1},
    {"Acirc", 0xC2},
    {"Atilde", 0xC3},
    {"Auml", 0xC4},
    {"Aring", 0xC5},
    {"AElig", 0xC6},
    {"Ccedil", 0xC7},
    {"Egrave", 0xC8},
    {"Eacute", 0xC9},
    {"Ecirc", 0xCA},
    {"Euml", 0xCB},
    {"Igrave", 0xCC},
    {"Iacute", 0xCD},
    {"Icirc", 0xCE},
    {"Iuml", 0xCF},
    {"ETH", 0xD0},
    {"Ntilde", 0xD1},
    {"Ograve", 0xD2},
    {"Oacute", 0xD3},
    {"Ocirc", 0xD4},
    {"Otilde", 0xD5},
    {"Ouml", 0xD6},
    {"times", 0xD7},
    {"Oslash", 0xD8},
    {"Ugrave", 0xD9},
    {"Uacute", 0xDA},
    {"Ucirc", 0xDB},
    {"Uuml", 0xDC},
    {"Yacute", 0xDD},
    {"THORN", 0xDE},
    {"szlig", 0xDF},
    {"agrave", 0xE0},
    {"aacute", 0xE1},
    {"acirc", 0xE2},
    {"atilde", 0xE3},
    {"auml", 0xE4},
    {"aring", 0xE5},
    {"aelig", 0xE6},
    {"ccedil", 0xE7},
    {"egrave", 0xE8},
    {"eacute", 0xE9},
    {"ecirc", 0xEA},
    {"euml", 0xEB},
    {"igrave", 0xEC},
    {"iacute", 0xED},
    {"icirc", 0xEE},
    {"iuml", 0xEF},
    {"eth", 0xF0},
    {"ntilde", 0xF1},
    {"ograve", 0xF2},
    {"oacute", 0xF3},
    {"ocirc", 0xF4},
    {"otilde", 0xF5},
    {"ouml", 0xF6},
    {"divide", 0xF7},
    {"oslash", 0xF8},
    {"ugrave", 0xF9},
    {"uacute", 0xFA},
    {"ucirc", 0xFB},
    {"uuml", 0xFC},
    {"yacute", 0xFD},
    {"thorn", 0xFE},
    {"yuml", 0xFF},
    // Special set.
    {"quot", 34},
    {"amp", 38},
    {"lt", 60},
    {"gt", 62},
    {"OElig", 338},
    {"oelig", 339},
    {"Scaron", 352},
    {"scaron", 353},
    {"Yuml", 376},
    {"circ", 710},
    {"tilde", 732},
    {"ensp", 8194},
    {"emsp", 8195},
    {"thinsp", 8201},
    {"zwnj", 8204},
    {"zwj", 8205},
    {"lrm", 8206},
    {"rlm", 8207},
    {"ndash", 8211},
    {"mdash", 8212},
    {"lsquo", 8216},
    {"rsquo", 8217},
    {"sbquo", 8218},
    {"ldquo", 8220},
    {"rdquo", 8221},
    {"bdquo", 8222},
    {"dagger", 8224},
    {"Dagger", 8225},
    {"permil", 8240},
    {"lsaquo", 8249},
    {"rsaquo", 8250},
    {"euro", 8364},
};
static_assert(std::size(charEntityReference) == 4 + 96 + 32);

const char* const charEntityReferenceCharByCodePoint[] = {"U+", "u", ""};

struct HexDigits {
  unsigned char value[256];
  constexpr HexDigits() : value() {
    for (int i = 0; i < 256; ++i)
      value[i] = 255;
    for (int i = 0; i < 10; ++i)
      value['0' + i] = static_cast<unsigned char>(i);
    for (int i = 0; i < 6; ++i) {
      value['A' + i] = static_cast<unsigned char>(10 + i);
      value['a' + i] = static_cast<unsigned char>(10 + i);
    }
  }
};
constexpr HexDigits hexDigitTab;

// True when the ASCII text begins the units at text (length units remain).
bool BeginsWith(const unsigned short* text, size_t length, const char* ascii, size_t n) {
  if (length < n)
    return false;
  for (size_t i = 0; i < n; ++i)
    if (text[i] != static_cast<unsigned char>(ascii[i]))
      return false;
  return true;
}

void WriteUnits(std::ostream& out, const unsigned short* units, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned short u = units[i];
    out.write(reinterpret_cast<const char*>(&u), 2);
  }
}

void WriteUnit(std::ostream& out, unsigned short u) { WriteUnits(out, &u, 1); }

} // namespace

DictionaryEntry::DictionaryEntry(const unsigned char* key, size_t keyLength,
                                 const unsigned short* text, size_t count)
    : ByteRunKey(key, keyLength, true), mValue(ConvertEscapeSequences(text, count)) {}

DictionaryEntry::DictionaryEntry(const unsigned char* key, size_t keyLength,
                                 const unsigned char* rawValue, size_t byteCount)
    : ByteRunKey(key, keyLength, true), mValue(rawValue, byteCount) {}

void DictionaryEntry::Serialize(std::ostream& out, bool binary,
                                const vantic::EncodingInfo* encoding) const {
  SerializeKey(out, binary, encoding);
  SerializeValue(out, binary, encoding);
}

void DictionaryEntry::SerializeKey(std::ostream& out, bool binary,
                                   const vantic::EncodingInfo* encoding) const {
  if (binary) {
    ByteRunKey::Serialize(out, binary, encoding);
    return;
  }
  WriteUnit(out, '"');
  for (size_t i = 0; i < KeyLength(); ++i)
    WriteUnit(out, KeyData()[i]);
  WriteUnit(out, '=');
}

void DictionaryEntry::SerializeValue(std::ostream& out, bool binary,
                                     const vantic::EncodingInfo* encoding) const {
  const unsigned short* units = mValue.GetData();
  const size_t count = mValue.GetLength();
  if (binary) {
    if (!encoding) {
      WriteUnits(out, units, count);
      return;
    }
    const size_t size = UnicodeUtil::FromUnicodeSize(units, count, encoding);
    std::string bytes(size, '\0');
    const size_t written =
        UnicodeUtil::UnicodeToCString(units, count, bytes.data(), size, encoding);
    out.write(bytes.data(), std::streamsize(written));
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    switch (units[i]) {
    case 0x000D:
      WriteUnit(out, '\\');
      WriteUnit(out, 'r');
      break;
    case 0x0022:
      WriteUnit(out, '\\');
      WriteUnit(out, '"');
      break;
    case 0x000A:
      WriteUnit(out, '\\');
      WriteUnit(out, 'n');
      break;
    default: WriteUnit(out, units[i]);
    }
  }
  WriteUnit(out, '"');
  WriteUnit(out, 0x000A);
}

UnicodeRun DictionaryEntry::ConvertEscapeSequences(const unsigned short* text, size_t length) {
  if (length == 0)
    return UnicodeRun();
  const EscapeView hat = HatEscapeTable();
  Buffer<unsigned short> out(length);
  for (size_t i = 0; i < length; ++i) {
    const unsigned short c = text[i];
    if ((c != '\\' && c != '^') || i + 1 == length) {
      out.Append(c);
      continue;
    }
    const unsigned short after = text[++i];
    unsigned short result = 0;
    const bool found = c == '\\' ? LookUpEscape(sBackslashEscapeTable,
                                                std::size(sBackslashEscapeTable), after, result)
                                 : LookUpEscape(hat.rows, hat.count, after, result);
    if (found) {
      out.Append(result);
    } else {
      out.Append(c);
      if (after != c)
        out.Append(after);
    }
  }
  return ConvertEscapeSequencesISO(out.Data(), out.Count());
}

UnicodeRun DictionaryEntry::ConvertEscapeSequencesISO(const unsigned short* text, size_t length) {
  Buffer<unsigned short> out(length ? length : 1);
  size_t i = 0;
  while (i < length) {
    const unsigned short c = text[i];
    if (c != '#') {
      out.Append(c);
      ++i;
      continue;
    }
    // Copies the number sign and goes on after it unless a whole
    // reference "#{...}" stands here.
    size_t end = 0;
    unsigned short codePoint = 0;
    if (length - i >= 4 && text[i + 1] == '{') {
      const unsigned short* name = text + i + 2;
      const size_t remain = length - i - 2;
      bool matched = false;
      for (const EntityRow& row : charEntityReference) {
        const size_t n = std::strlen(row.name);
        if (BeginsWith(name, remain, row.name, n)) {
          matched = true;
          if (n < remain && name[n] == '}') {
            codePoint = row.codePoint;
            end = i + 2 + n + 1;
          }
          break;
        }
      }
      size_t consumed = 0;
      if (!matched &&
          FindCharEntityReferencePairCharByCodePoint(name, remain, codePoint, consumed) &&
          consumed < remain && name[consumed] == '}')
        end = i + 2 + consumed + 1;
    }
    if (end) {
      out.Append(codePoint);
      i = end;
    } else {
      out.Append(c);
      ++i;
    }
  }
  return UnicodeRun(out.Data(), out.Count());
}

bool DictionaryEntry::FindCharEntityReferencePairCharByCodePoint(const unsigned short* text,
                                                                 size_t length,
                                                                 unsigned short& codePoint,
                                                                 size_t& consumed) {
  size_t start = length; // no prefix taken
  for (const char* prefix : charEntityReferenceCharByCodePoint) {
    const size_t n = std::strlen(prefix);
    if (n < length && BeginsWith(text, length, prefix, n)) {
      start = n;
      break;
    }
  }
  if (start >= length)
    return false;
  unsigned int value = 0;
  size_t digits = 0;
  while (digits < 4 && start + digits < length) {
    const unsigned short u = text[start + digits];
    if (u > 0xFF || hexDigitTab.value[u] == 255)
      break;
    value = value * 16 + hexDigitTab.value[u];
    ++digits;
  }
  if (digits == 0)
    return false;
  codePoint = static_cast<unsigned short>(value);
  consumed = start + digits;
  return true;
}

} // namespace vantic_private
