//===- core/query/SearchSpecification.cpp - A search and its query string ===//

#include "core/query/SearchSpecification.h"

#include <map>
#include <string>

#include "framework/text/NumberConversion.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Works on single bytes, so every byte of a non-ASCII character is escaped. "&" and "%" are left
// out of the list because they separate items and begin escapes; "=" may stay, since the reader
// splits an item at its first "=" only.
bool KeptAsItIs(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  for (const char* p = "-_.!~*'();/?:@=+$,"; *p; ++p)
    if (c == static_cast<unsigned char>(*p))
      return true;
  return false;
}

/// Well-formed UTF-8: no overlong forms, no surrogates, nothing above
/// U+10FFFF.
bool IsUTF8(const std::string& bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    std::size_t extra = 0;
    uint32_t cp = 0;
    // The lead byte gives the number of bytes to follow and the top bits of the code point. C0 and
    // C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so they reach the
    // last branch.
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Refuses a sequence cut off by the end of the text before the loop below could read past it.
    // The subtraction cannot wrap, as i is less than n.
    if (n - i - 1 < extra)
      return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80)
        return false;
      // For C3 A9 the code point starts as 0x03, and shifting by 6 and adding 0x29 gives 0xE9.
      cp = (cp << 6) | (d & 0x3F);
    }
    // Two-byte forms need no check, since C2 already gives at least 0x80. ED A0 80 comes to 0xD800
    // and is refused as a surrogate.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return true;
}

// Only the value is escaped, so the key must be plain text without "&", "=" or "%".
void AppendItem(std::string& out, const std::string& key, const CString& value) {
  out += '&';
  out += key;
  out += '=';
  out += EscapeQueryValue(value).UTF8String();
}

// Case is folded for ASCII letters only, whatever the locale. Text that goes on after the prefix
// still matches.
bool StartsWith(const std::string& text, const char* prefix, bool caseSensitive) {
  std::size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size())
      return false;
    char a = text[i];
    char b = prefix[i];
    if (!caseSensitive) {
      if (a >= 'A' && a <= 'Z')
        a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z')
        b = static_cast<char>(b - 'A' + 'a');
    }
    if (a != b)
      return false;
  }
  return true;
}

} // namespace

CString EscapeQueryValue(const CString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text.UTF8String()) {
    if (KeptAsItIs(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The byte is unsigned, so both halves index within 0 to 15; a space, 0x20, becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return CString::FromUTF8(out);
}

// On false, out may hold part of the text and must not be used.
bool UnescapeQueryBytes(const std::string& text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != '%') {
      out += static_cast<char>(c);
      continue;
    }
    // An escape needs three bytes counted from the "%"; "%2" at the end leaves two and fails.
    if (text.size() - i < 3)
      return false;
    const int high = HexDigitValue(static_cast<unsigned char>(text[i + 1]));
    const int low = HexDigitValue(static_cast<unsigned char>(text[i + 2]));
    if (high < 0 || low < 0)
      return false;
    // "%c3" gives 12 * 16 + 3 = 195. The two digits are skipped below and the "%" by the loop
    // itself.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked on the whole result, because one character may be spread over several escapes.
  return IsUTF8(out);
}

CString UnescapeQueryValue(const CString& text) {
  std::string out;
  // An empty answer may also come from empty text; a caller that must tell the two apart needs
  // UnescapeQueryBytes.
  if (!UnescapeQueryBytes(text.UTF8String(), out))
    return CString();
  return CString::FromUTF8(out);
}

CString SearchSpecification::MakeQueryString() const {
  // Version and conjunction are written even for default values, because the reader refuses a text
  // without them.
  std::string out = "version=2";
  out += conjunction == 1 ? "&conjunction=or" : "&conjunction=and";
  if (maximumResults > 0)
    out += "&maxResults=" + std::to_string(maximumResults);
  if (rankField.NotEmpty())
    AppendItem(out, "rank", rankField);
  if (quickSearchItem.NotEmpty())
    AppendItem(out, "quickSearchItem", quickSearchItem);
  if (quickSearchValue.NotEmpty())
    AppendItem(out, "quickSearchValue", quickSearchValue);
  for (std::size_t i = 0; i < conditionList.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const SearchCondition& condition = conditionList[i];
    AppendItem(out, "field" + n, condition.searchField);
    // A code without a name is written as an empty one, and the reader then refuses the text.
    out += "&op" + n + "=" + SearchCondition::OperatorName(condition.operatorType).UTF8String();
    // Written even when empty; without the item the reader would give this condition the operand
    // of the one before it.
    AppendItem(out, "value" + n, condition.operand);
  }
  for (std::size_t i = 0; i < scopeSpecifiers.size(); ++i)
    AppendItem(out, "scope" + std::to_string(i + 1), scopeSpecifiers[i]);
  return CString::FromUTF8(out);
}

bool SearchSpecification::ParseQueryString(const CString& text) {
  const std::string bytes = text.UTF8String();
  // Keys in byte order: "field10" comes before "field2".
  std::map<std::string, std::string> fields, operators, values, scopes;
  int32_t version = 0;
  bool sawConjunction = false;
  int32_t readConjunction = 0;
  int32_t readMaximum = 0;
  std::string rank, quickItem, quickValue;

  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('&', start);
    if (end == std::string::npos)
      end = bytes.size();
    const std::string item = bytes.substr(start, end - start);
    // A final "&" ends the loop here and is accepted, while a leading or doubled "&" gives an
    // empty item, which has no "=" and is refused.
    start = end + 1;
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos)
      return false;
    const std::string key = item.substr(0, equals);
    std::string value;
    // A bad escape does not refuse the text by itself; the item simply reads as empty.
    if (!UnescapeQueryBytes(item.substr(equals + 1), value))
      value.clear();
    if (key == "version") {
      version = Tarvo::StringToInt32(CString::FromUTF8(value));
    } else if (key == "conjunction") {
      readConjunction = value == "or" ? 1 : 0;
      sawConjunction = true;
    } else if (key == "maxResults") {
      readMaximum = Tarvo::StringToInt32(CString::FromUTF8(value));
      // "0" and text that is no number both read as 0 and are refused; the word "maxResults" is
      // let through as no limit.
      if (readMaximum == 0 && value != "maxResults")
        return false;
    } else if (key == "rank") {
      rank = value;
    } else if (StartsWith(key, "field", true)) {
      fields[key] = value;
    } else if (StartsWith(key, "op", false)) {
      // Any case of the prefix is stored and counted, but the lookup below wants "op" exactly, so
      // "OP1" is never found.
      operators[key] = value;
    } else if (StartsWith(key, "value", false)) {
      values[key] = value;
    } else if (StartsWith(key, "scope", false)) {
      scopes[key] = value;
    } else if (StartsWith(key, "quickSearchItem", false)) {
      quickItem = value;
    } else if (StartsWith(key, "quickSearchValue", false)) {
      quickValue = value;
    } else {
      return false;
    }
  }
  // Nothing has been stored in the members yet, so a refusal up to here leaves them unchanged.
  // Equal counts, with an operator found for each field below, leave no operator over.
  if (!sawConjunction || version != 2 || fields.empty() || fields.size() != operators.size())
    return false;

  conjunction = readConjunction;
  maximumResults = readMaximum;
  rankField = CString::FromUTF8(rank);
  quickSearchItem = CString::FromUTF8(quickItem);
  quickSearchValue = CString::FromUTF8(quickValue);

  std::vector<SearchCondition> read;
  std::string lastOperand;
  for (const auto& [key, field] : fields) {
    // Skips the five letters of "field". The rest need not be a number; it only has to match the
    // other keys.
    const std::string suffix = key.substr(5);
    const auto op = operators.find("op" + suffix);
    int32_t code = 0;
    if (op == operators.end() || !SearchCondition::OperatorFromName(CString::FromUTF8(op->second), code)) {
      // Also drops conditions held before the call; the single values set above stay.
      conditionList.clear();
      return false;
    }
    const auto operand = values.find("value" + suffix);
    if (operand == values.end()) {
      // Codes up to kDoesNotExist work without an operand, so "op1=exists" passes with no
      // "value1".
      if (code > SearchCondition::kDoesNotExist) {
        conditionList.clear();
        return false;
      }
      // A condition without a value keeps the operand read before it.
    } else {
      lastOperand = operand->second;
    }
    // The last member stays empty because the text has no item for a second operand.
    read.push_back({CString::FromUTF8(field), code, CString::FromUTF8(lastOperand), CString()});
  }
  // Added only once every condition has been read, so a failure never leaves half of them. Scopes
  // follow in the byte order of their keys, "scope10" before "scope2".
  conditionList.insert(conditionList.end(), read.begin(), read.end());
  for (const auto& [key, scope] : scopes)
    scopeSpecifiers.push_back(CString::FromUTF8(scope));
  return true;
}

int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace KelvraCore
