//===- platform/xmp/XmpUtils.cpp ------------------------------------------===//
//
// Conversions, dates, base64, array text and packet-wide operations of the XMP
// library.
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/xmp/XmpMeta.h"
#include "platform/xmp/XmpNamespaces.h"
#include "platform/xmp/XmpPath.h"
#include "platform/xmp/XmpUtilsImpl.h"

namespace plat::xmp {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Folds ASCII letters only; other bytes have to match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return NormalizeLang(a) == NormalizeLang(b);
}

// --- Date arithmetic on the proleptic Gregorian calendar -------------------

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so that the leap day is the last day of the year and the month
  // lengths before it follow one formula. January and February therefore belong to the previous
  // year.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down. That keeps
  // yoe within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Day 0 is 1970-01-01. For that date y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and
  // 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil. For z = 0 it finds era 4, doe 135080, yoe 369 and doy 306, hence mp =
// 10, which gives day 1, month 1 and, after the March correction, year 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The divisions take out the leap days passed so far, so that dividing by 365 cannot spill into
  // the next year on the last day of a leap year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Dates from callers that fill the fields without the presence flags still
// count as having what they fill.
bool HasDate(const XMP_DateTime& d) { return d.hasDate || d.year || d.month || d.day; }
// A midnight time without the flag has nothing but zero fields and so counts as no time at all.
bool HasTime(const XMP_DateTime& d) {
  return d.hasTime || d.hour || d.minute || d.second || d.nanoSecond;
}
bool HasZone(const XMP_DateTime& d) { return d.hasTimeZone || d.tzSign || d.tzHour || d.tzMinute; }

// Ignores the zone and the nanoseconds: the result is the clock reading taken as if it were UTC. A
// missing month or day counts as 1, and a day beyond the month's end runs on, so February 31 of a
// common year equals March 3.
std::int64_t ToSeconds(const XMP_DateTime& d) {
  unsigned month = d.month >= 1 && d.month <= 12 ? static_cast<unsigned>(d.month) : 1;
  unsigned day = d.day >= 1 && d.day <= 31 ? static_cast<unsigned>(d.day) : 1;
  return DaysFromCivil(d.year, month, day) * 86400 + std::int64_t(d.hour) * 3600 +
         std::int64_t(d.minute) * 60 + d.second;
}

void FromSeconds(std::int64_t s, XMP_DateTime& d) {
  // Rounds down for negative values so that `rest` stays within 0 to 86399. For s = -1, days is -1
  // and rest is 86399, which reads 23:59:59 on 1969-12-31.
  std::int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  std::int64_t rest = s - days * 86400;
  std::int64_t y;
  unsigned m, dd;
  CivilFromDays(days, y, m, dd);
  // The year field has 32 bits while the day count has 64, so a shift across the limit must fail
  // rather than wrap.
  if (y < INT32_MIN || y > INT32_MAX)
    Fail(kXMPErr_BadValue, "Date out of range");
  d.year = static_cast<std::int32_t>(y);
  d.month = static_cast<std::int32_t>(m);
  d.day = static_cast<std::int32_t>(dd);
  d.hour = static_cast<std::int32_t>(rest / 3600);
  d.minute = static_cast<std::int32_t>(rest / 60 % 60);
  d.second = static_cast<std::int32_t>(rest % 60);
}

// Seconds to add to UTC to get the local reading: tzSign -1 with 5 hours and 30 minutes gives
// -19800. A zero sign gives 0 whatever the hour and minute say.
std::int32_t ZoneSeconds(const XMP_DateTime& d) {
  return d.tzSign * (d.tzHour * 3600 + d.tzMinute * 60);
}

// Stores the sign apart from the magnitude, so tzHour and tzMinute are never negative: -19800
// becomes sign -1, hour 5, minute 30.
void SetZone(XMP_DateTime& d, long offsetSeconds) {
  d.hasTimeZone = true;
  d.tzSign = offsetSeconds > 0 ? 1 : offsetSeconds < 0 ? -1 : 0;
  long a = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
  d.tzHour = static_cast<std::int32_t>(a / 3600);
  d.tzMinute = static_cast<std::int32_t>(a / 60 % 60);
}

// Offset of the process's time zone at that instant, positive east of UTC and including any
// daylight saving in force then. A time the C library cannot convert counts as UTC.
long LocalOffsetAt(std::int64_t utcSeconds) {
  time_t t = static_cast<time_t>(utcSeconds);
  struct tm local {};
  if (!localtime_r(&t, &local))
    return 0;
  return local.tm_gmtoff;
}

// Month and day may be 0, which stands for "not given". The day is not compared with the month's
// length, and second 60 is refused.
void CheckDate(const XMP_DateTime& d) {
  if (d.month < 0 || d.month > 12 || d.day < 0 || d.day > 31 || d.hour < 0 || d.hour > 23 ||
      d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59 || d.nanoSecond < 0 ||
      d.nanoSecond > 999999999 || d.tzHour < 0 || d.tzHour > 23 || d.tzMinute < 0 ||
      d.tzMinute > 59 || d.tzSign < -1 || d.tzSign > 1)
    Fail(kXMPErr_BadParam, "Invalid date value");
}

// --- Array text ------------------------------------------------------------

struct QuotePair {
  // Either may be several bytes long in UTF-8, so the code matches them as substrings and advances
  // by their size rather than by one.
  std::string open, close;
};

// clang-format off
const QuotePair kKnownQuotes[] = {
    {"\"", "\""}, {"\xE2\x80\x9C", "\xE2\x80\x9D"}, {"\xC2\xAB", "\xC2\xBB"},
    {"\xE2\x80\x98", "\xE2\x80\x99"}, {"\xE2\x80\x9E", "\xE2\x80\x9C"},
};
// clang-format on

size_t Utf8Length(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

bool NeedsQuotes(std::string_view item, const QuotePair& q) {
  // SplitItems skips runs of separators, so an unquoted empty item would vanish: "a; ; b" reads
  // back as two items.
  if (item.empty())
    return true;
  if (item.front() == ' ' || item.back() == ' ' || item.front() == '\t' || item.back() == '\t')
    return true;
  for (char c : item)
    if (c == ';' || c == ',' || static_cast<unsigned char>(c) < 0x20)
      return true;
  if (item.find(q.open) != std::string_view::npos || item.find(q.close) != std::string_view::npos)
    return true;
  // An item that merely begins with one of the known opening quotes would be taken as quoted by
  // SplitItems, even when `q` is a different pair.
  for (const auto& k : kKnownQuotes)
    if (item.substr(0, k.open.size()) == k.open)
      return true;
  return false;
}

std::string Quote(std::string_view item, const QuotePair& q) {
  std::string out = q.open;
  for (size_t i = 0; i < item.size();) {
    // Doubling marks a closing quote that belongs to the text: a"b becomes "a""b", and SplitItems
    // folds the pair back into one. An opening quote that differs from the closing one needs no
    // such mark.
    if (item.substr(i, q.close.size()) == q.close) {
      out += q.close;
      out += q.close;
      i += q.close.size();
    } else {
      out.push_back(item[i++]);
    }
  }
  out += q.close;
  return out;
}

// Skips separators, then reads one item, quoted or plain, until the text ends. Blanks separate
// only in front of an item; inside a plain one they are text, so "New York; Rome" gives two items.
std::vector<std::string> SplitItems(std::string_view text, bool allowCommas) {
  std::vector<std::string> items;
  auto isSeparator = [allowCommas](char c) {
    return c == ';' || (allowCommas && c == ',') || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSeparator(text[i]))
      ++i;
    // Trailing separators must not produce an empty last item.
    if (i >= text.size())
      break;
    const QuotePair* quote = nullptr;
    for (const auto& k : kKnownQuotes)
      if (text.substr(i, k.open.size()) == k.open) {
        quote = &k;
        break;
      }
    std::string item;
    if (quote) {
      i += quote->open.size();
      for (;;) {
        // An unterminated quote is accepted and takes everything up to the end of the text.
        if (i >= text.size())
          break;
        if (text.substr(i, quote->close.size()) == quote->close) {
          i += quote->close.size();
          // Two closing quotes in a row are one literal quote and the item goes on; a single one
          // ends the quoted part.
          if (text.substr(i, quote->close.size()) == quote->close) {
            item += quote->close;
            i += quote->close.size();
            continue;
          }
          break;
        }
        // Copies a whole UTF-8 character at a time, so the search for the closing quote starts on
        // character boundaries. The min keeps a truncated last character inside the text.
        size_t n = std::min(Utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        item.append(text.substr(i, n));
        i += n;
      }
      // Text between the closing quote and the next separator stays with the item.
      while (i < text.size() && text[i] != ';' && !(allowCommas && text[i] == ','))
        item += text[i++];
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
        item.pop_back();
    } else {
      while (i < text.size() && text[i] != ';' && !(allowCommas && text[i] == ',') &&
             text[i] != '\r' && text[i] != '\n')
        item += text[i++];
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
        item.pop_back();
    }
    items.push_back(std::move(item));
  }
  return items;
}

// --- Packet operations -----------------------------------------------------

bool IsEmptyValue(const Node& n) { return n.isComposite() ? n.children.empty() : n.value.empty(); }

// Swaps the node in place, so the order of the siblings is kept. `old` is destroyed by the
// assignment and must not be used afterwards; if it is not a child of `parent`, the replacement is
// dropped.
void ReplaceChild(Node& parent, Node& old, std::unique_ptr<Node> replacement) {
  replacement->parent = &parent;
  for (auto& c : parent.children)
    if (c.get() == &old) {
      c = std::move(replacement);
      return;
    }
}

// Merges one source node into the child of destParent with the same name. Without replaceOld an
// existing simple value wins, structs merge field by field, alt-text merges by language and other
// arrays gain the items they lack.
void AppendSubtree(Node& destParent, const Node& src, bool replaceOld, bool deleteEmpty) {
  Node* dest = destParent.findChild(src.name);
  // Checked before anything else, so an empty source value deletes its counterpart under
  // deleteEmpty even when replaceOld is off, and is never copied.
  if (deleteEmpty && IsEmptyValue(src)) {
    if (dest)
      DeleteNode(dest);
    return;
  }
  if (!dest) {
    destParent.addChild(CloneNode(src, &destParent));
    return;
  }
  if (replaceOld) {
    ReplaceChild(destParent, *dest, CloneNode(src, &destParent));
    return;
  }
  // Values of different forms cannot be merged, so the destination keeps its own.
  if ((src.options & kXMP_PropCompositeMask) != (dest->options & kXMP_PropCompositeMask))
    return;
  if (!src.isComposite())
    return;
  if (src.isStruct()) {
    for (const auto& f : src.children)
      AppendSubtree(*dest, *f, false, deleteEmpty);
    if (deleteEmpty && dest->children.empty())
      DeleteNode(dest);
    return;
  }
  if (src.isAltText()) {
    for (const auto& item : src.children) {
      const std::string* lang = item->lang();
      if (!lang)
        continue;
      // Items are paired by language, since they all share the name "[]". A language already
      // present keeps its text.
      Node* existing = FindLangItem(*dest, *lang);
      if (item->value.empty()) {
        if (deleteEmpty && existing)
          dest->removeChild(existing);
        continue;
      }
      if (!existing) {
        // The clone gets its parent here because the insertions below bypass addChild.
        auto copy = CloneNode(*item, dest);
        // The default language goes to the front, all others to the end.
        if (EqualsNoCase(*lang, "x-default"))
          dest->children.insert(dest->children.begin(), std::move(copy));
        else
          dest->children.push_back(std::move(copy));
      }
    }
    return;
  }
  for (const auto& item : src.children) {
    bool present = false;
    // Items just added are compared as well, so equal items within the source are added once. For
    // source [a, b, b] and destination [a] the result is [a, b].
    for (const auto& d : dest->children)
      present = present || NodesEqual(*item, *d);
    if (!present)
      dest->addChild(CloneNode(*item, dest));
  }
}

// Returns true when the schema itself was removed. `schema` is destroyed then, and a caller
// looping over the root must not advance its index. A null schema is accepted and gives false.
bool RemoveSchemaProperties(Node& root, Node* schema, bool doAll) {
  if (!schema)
    return false;
  for (size_t i = 0; i < schema->children.size();) {
    // Erasing moves the next property into position i, so the index advances only when a property
    // is kept.
    if (doAll || !Namespaces::IsInternal(schema->name, schema->children[i]->name))
      schema->children.erase(schema->children.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  if (schema->children.empty()) {
    root.removeChild(schema);
    return true;
  }
  return false;
}

// The cast serves FindNode's signature alone; the lookup is asked not to create anything. A
// missing or non-array property reads as an empty list.
std::vector<std::string> ReadNameBag(const Meta& meta, const char* name) {
  std::vector<std::string> names;
  Node* bag = FindNode(const_cast<Node&>(meta.root()), ExpandPath(kMultiFileNS, name), false);
  if (bag && bag->isArray())
    for (const auto& item : bag->children)
      names.push_back(item->value);
  return names;
}

void WriteNameBag(Meta& meta, const char* name, const std::vector<std::string>& names) {
  // Deleting first makes this a full replacement; otherwise names from an earlier run would remain
  // in the bag.
  meta.deleteProperty(kMultiFileNS, name);
  meta.setProperty(kMultiFileNS, name, nullptr, kXMP_PropValueIsArray);
  for (const auto& n : names)
    meta.appendArrayItem(kMultiFileNS, name, kXMP_PropValueIsArray, n.c_str(), 0);
}

// Every top-level property of a packet outside the multi-file bookkeeping,
// as (schema URI, node).
template <typename F> void ForEachProperty(const Node& root, F visit) {
  // `visit` must not add or remove nodes in `root`, since that would invalidate these loops.
  // Callers that need to change the same tree collect the names first.
  for (const auto& schema : root.children) {
    if (schema->name == kMultiFileNS)
      continue;
    for (const auto& p : schema->children)
      visit(schema->name, *p);
  }
}

} // namespace

// --- Conversions -------------------------------------------------------------

bool ConvertToBool(std::string_view text) {
  // Empty input is reported as a bad parameter, whereas text that is present but unknown is a bad
  // value.
  if (text.empty())
    Fail(kXMPErr_BadParam, "Empty convert-from string");
  if (EqualsNoCase(text, "true") || EqualsNoCase(text, "t") || text == "1")
    return true;
  if (EqualsNoCase(text, "false") || EqualsNoCase(text, "f") || text == "0")
    return false;
  Fail(kXMPErr_BadValue, "Invalid Boolean string");
}

std::int32_t ConvertToInt(std::string_view text) {
  if (text.empty())
    Fail(kXMPErr_BadParam, "Empty convert-from string");
  std::string s(text);
  // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  long long v;
  // "0x1F" is read from offset 2 in base 16 and gives 31. A bare "0x" is too short to count as
  // hex, stops the decimal parse at the x and is refused.
  bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  if (hex)
    v = std::strtoll(s.c_str() + 2, &end, 16);
  else
    v = std::strtoll(s.c_str(), &end, 10);
  const char* start = hex ? s.c_str() + 2 : s.c_str();
  // The checks demand at least one digit, no trailing text and a value that fits 32 bits. Hex is
  // no bit pattern: 0xFFFFFFFF exceeds INT32_MAX and is refused rather than becoming -1.
  if (end == start || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX ||
      std::isspace(static_cast<unsigned char>(s[0])) || (hex && s.size() > 2 && s[2] == '-'))
    Fail(kXMPErr_BadValue, "Invalid integer string");
  return static_cast<std::int32_t>(v);
}

// Reads a year, year-month, full date, date with time, or time alone. The result is built in a
// local, so `date` is untouched when the text is refused.
void ConvertToDate(std::string_view text, XMP_DateTime* date) {
  if (text.empty())
    Fail(kXMPErr_BadParam, "Empty convert-from string");
  XMP_DateTime d;
  size_t pos = 0;
  auto bad = [] { Fail(kXMPErr_BadValue, "Invalid date string"); };
  // Reads up to maxCount digits at `pos`, advances past them and checks both count and range. The
  // callers' limit of nine digits also keeps `v` from overflowing.
  auto digits = [&](size_t minCount, size_t maxCount, std::int32_t lo, std::int32_t hi) {
    size_t start = pos;
    std::int64_t v = 0;
    while (pos < text.size() && IsDigit(text[pos]) && pos - start < maxCount)
      v = v * 10 + (text[pos++] - '0');
    if (pos - start < minCount || v < lo || v > hi)
      bad();
    return static_cast<std::int32_t>(v);
  };
  // A colon in third place tells "10:30" from a year. Without it, the leading digits would be read
  // as the year 10.
  bool timeOnly =
      text[0] == 'T' || (text.size() > 2 && IsDigit(text[0]) && IsDigit(text[1]) && text[2] == ':');
  if (!timeOnly) {
    bool negative = text[0] == '-';
    if (negative)
      ++pos;
    d.year = digits(1, 9, 0, 999999999);
    if (negative)
      d.year = -d.year;
    d.hasDate = true;
    if (pos < text.size() && text[pos] == '-') {
      ++pos;
      d.month = digits(2, 2, 1, 12);
      if (pos < text.size() && text[pos] == '-') {
        ++pos;
        d.day = digits(2, 2, 1, 31);
      }
    }
    if (pos == text.size()) {
      *date = d;
      return;
    }
    // A time needs a complete date in front of it: "2024-05T10:00" is refused because the day is
    // still 0.
    if (text[pos] != 'T' || d.day == 0)
      bad();
  }
  if (text[pos] == 'T')
    ++pos;
  d.hour = digits(2, 2, 0, 23);
  if (pos >= text.size() || text[pos] != ':')
    bad();
  ++pos;
  d.minute = digits(2, 2, 0, 59);
  d.hasTime = true;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    d.second = digits(2, 2, 0, 59);
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      size_t start = pos;
      std::int32_t ns = 0;
      while (pos < text.size() && IsDigit(text[pos])) {
        // Digits beyond the ninth are consumed but dropped, so finer fractions are truncated, not
        // rounded, and `ns` cannot overflow.
        if (pos - start < 9)
          ns = ns * 10 + (text[pos] - '0');
        ++pos;
      }
      if (pos == start)
        bad();
      // Scales to nanoseconds: ".25" leaves ns = 25 after two digits, and seven multiplications by
      // ten make it 250000000.
      for (size_t n = std::min<size_t>(pos - start, 9); n < 9; ++n)
        ns *= 10;
      d.nanoSecond = ns;
    }
  }
  if (pos < text.size()) {
    char c = text[pos];
    if (c == 'Z') {
      ++pos;
      d.hasTimeZone = true;
    } else if (c == '+' || c == '-') {
      ++pos;
      d.tzSign = c == '+' ? 1 : -1;
      d.tzHour = digits(2, 2, 0, 23);
      // The colon is optional, so "+0530" and "+05:30" give the same zone.
      if (pos < text.size() && text[pos] == ':')
        ++pos;
      d.tzMinute = digits(2, 2, 0, 59);
      d.hasTimeZone = true;
      // "+00:00" and "-00:00" are stored like "Z", with no sign.
      if (d.tzHour == 0 && d.tzMinute == 0)
        d.tzSign = 0;
    }
  }
  // Anything left over, such as a second zone or a trailing blank, makes the whole text invalid.
  if (pos != text.size())
    bad();
  *date = d;
}

// Writes the shortest form that holds the given fields: with a time of 10:30 and no seconds it
// ends in "T10:30". A zone is written only along with a time.
std::string ConvertFromDate(const XMP_DateTime& d) {
  CheckDate(d);
  bool hasDate = HasDate(d), hasTime = HasTime(d);
  char buf[96];
  std::string out;
  // A value with neither date nor time still prints its year, as "0000", so the result is never
  // empty.
  if (hasDate || !hasTime) {
    if (d.year < 0)
      std::snprintf(buf, sizeof buf, "-%04lld", -static_cast<long long>(d.year));
    else
      std::snprintf(buf, sizeof buf, "%04d", d.year);
    out = buf;
    int month = d.month, day = d.day;
    // ConvertToDate accepts a time only after a full date, so missing parts are filled in: year
    // 2024 with hour 10 gives "2024-01-01T10:00".
    if (hasTime) {
      month = month ? month : 1;
      day = day ? day : 1;
    }
    if (month) {
      std::snprintf(buf, sizeof buf, "-%02d", month);
      out += buf;
      if (day) {
        std::snprintf(buf, sizeof buf, "-%02d", day);
        out += buf;
      }
    }
  }
  if (!hasTime)
    return out;
  std::snprintf(buf, sizeof buf, "T%02d:%02d", d.hour, d.minute);
  out += buf;
  if (d.second || d.nanoSecond) {
    std::snprintf(buf, sizeof buf, ":%02d", d.second);
    out += buf;
    if (d.nanoSecond) {
      std::snprintf(buf, sizeof buf, ".%09d", d.nanoSecond);
      std::string frac = buf;
      // Stops at the latest at the last non-zero digit, which exists because nanoSecond is not 0.
      // 250000000 prints as ".250000000" and shrinks to ".25".
      while (frac.back() == '0')
        frac.pop_back();
      out += frac;
    }
  }
  if (HasZone(d)) {
    if (d.tzSign == 0 || (d.tzHour == 0 && d.tzMinute == 0)) {
      out += "Z";
    } else {
      std::snprintf(buf, sizeof buf, "%c%02d:%02d", d.tzSign < 0 ? '-' : '+', d.tzHour, d.tzMinute);
      out += buf;
    }
  }
  return out;
}

XMP_DateTime CurrentDateTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  XMP_DateTime d;
  // Seconds since 1970 are passed without any local offset, so the fields hold UTC.
  FromSeconds(now.tv_sec, d);
  d.nanoSecond = static_cast<std::int32_t>(now.tv_nsec);
  d.hasDate = d.hasTime = d.hasTimeZone = true;
  return d;
}

// Adds the local zone to a zone-less time without shifting the clock reading: 10:30 stays 10:30. A
// value that already has a zone is refused, because relabelling it would change the instant.
void SetTimeZone(XMP_DateTime* date) {
  CheckDate(*date);
  if (HasZone(*date))
    Fail(kXMPErr_BadParam, "SetTimeZone can only be used on zone-less times");
  XMP_DateTime local = *date;
  // A bare time has no date from which to look up the offset, so today's is borrowed. It goes into
  // the copy; `date` gains only the zone.
  if (!HasDate(local)) {
    XMP_DateTime now = CurrentDateTime();
    local.year = now.year;
    local.month = now.month;
    local.day = now.day;
  }
  // The offset in force at that local time: first guess from the time as if
  // it were UTC, then once more at the corrected instant.
  std::int64_t asUtc = ToSeconds(local);
  long offset = LocalOffsetAt(asUtc);
  // Local time minus offset is UTC: for 12:00 at offset -18000 the second lookup asks about 17:00
  // UTC. This matters when a daylight saving change lies between the two instants.
  offset = LocalOffsetAt(asUtc - offset);
  SetZone(*date, offset);
}

void ConvertToUTCTime(XMP_DateTime* date) {
  CheckDate(*date);
  // Without a zone the instant is unknown, so the value is left as it is.
  if (!HasZone(*date))
    return;
  bool hadDate = HasDate(*date);
  std::int32_t ns = date->nanoSecond;
  // 10:30 at +02:00 is 37800 - 7200 = 30600 seconds into the day, that is 08:30 UTC. Crossing
  // midnight changes the date as well.
  std::int64_t s = ToSeconds(*date) - ZoneSeconds(*date);
  FromSeconds(s, *date);
  date->nanoSecond = ns;
  date->hasDate = hadDate || date->hasDate;
  date->hasTime = true;
  SetZone(*date, 0);
}

void ConvertToLocalTime(XMP_DateTime* date) {
  CheckDate(*date);
  if (!HasZone(*date)) {
    // A zone-less time is taken to be local already, so it is labelled rather than shifted.
    SetTimeZone(date);
    return;
  }
  // Afterwards ToSeconds yields true UTC seconds, which the offset lookup requires; it would
  // otherwise be asked about the wrong instant.
  ConvertToUTCTime(date);
  std::int64_t utc = ToSeconds(*date);
  long offset = LocalOffsetAt(utc);
  std::int32_t ns = date->nanoSecond;
  FromSeconds(utc + offset, *date);
  date->nanoSecond = ns;
  date->hasDate = date->hasTime = true;
  SetZone(*date, offset);
}

// --- Base64 ------------------------------------------------------------------

std::string EncodeToBase64(std::string_view raw) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes takes four characters: four bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((raw.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < raw.size(); i += 3) {
    // Three bytes form one 24-bit number that is cut into four 6-bit indexes: "Man" is 0x4D616E,
    // giving 19, 22, 5, 46 and so "TWFu". The casts to uint8_t stop bytes above 0x7F from being
    // sign-extended over their neighbours.
    std::uint32_t v = (std::uint32_t(std::uint8_t(raw[i])) << 16) |
                      (std::uint32_t(std::uint8_t(raw[i + 1])) << 8) | std::uint8_t(raw[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left; the missing ones count as zero bits and are marked by padding. "M"
  // gives "TQ==" and "Ma" gives "TWE=".
  if (i < raw.size()) {
    std::uint32_t v = std::uint32_t(std::uint8_t(raw[i])) << 16;
    if (i + 1 < raw.size())
      v |= std::uint32_t(std::uint8_t(raw[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < raw.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string DecodeFromBase64(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size() / 4 * 3);
  std::uint32_t acc = 0;
  int count = 0, pad = 0;
  for (char c : encoded) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
      continue;
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '=')
      v = -1;
    else
      Fail(kXMPErr_BadParam, "Invalid base64 character");
    if (v < 0) {
      // One byte needs at least two characters, so '=' can stand only in third or fourth place of
      // a group.
      if (count < 2)
        Fail(kXMPErr_BadParam, "Invalid base64 padding");
      ++pad;
      // Padding still fills its six bits with zeros, which keeps the real bits at the positions
      // the output below expects.
      v = 0;
    } else if (pad) {
      Fail(kXMPErr_BadParam, "Invalid base64 padding");
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    if (++count == 4) {
      // For "TQ==" acc is 0x4D0000 and pad is 2, so just the first byte, "M", is written.
      out += static_cast<char>(acc >> 16);
      if (pad < 2)
        out += static_cast<char>((acc >> 8) & 0xFF);
      if (pad < 1)
        out += static_cast<char>(acc & 0xFF);
      acc = 0;
      count = 0;
      if (pad)
        pad = 3; // nothing may follow padding
    }
  }
  // Unpadded input such as "TQ" ends in the middle of a group and is refused. Empty input passes
  // and gives an empty result.
  if (count != 0)
    Fail(kXMPErr_BadParam, "Invalid base64 string length");
  return out;
}

// --- Array text ----------------------------------------------------------------

std::string CatenateArrayItems(const Meta& meta, std::string_view ns, std::string_view arrayName,
                               const char* separator, const char* quotes,
                               std::uint32_t /*options*/) {
  // A missing array gives empty text, while a property of the wrong form fails below.
  Node* arr = FindNode(const_cast<Node&>(meta.root()), ExpandPath(ns, arrayName), false);
  if (!arr)
    return std::string();
  if (!arr->isArray() || (arr->options & kXMP_PropArrayIsAlternate))
    Fail(kXMPErr_BadParam, "Named property must be a non-alternate array");
  std::string sep = separator && *separator ? separator : "; ";
  QuotePair q{"\"", "\""};
  if (quotes && *quotes) {
    std::string_view qs(quotes);
    // The first UTF-8 character opens and the rest closes: "[]" gives open "[" and close "]",
    // while a single character serves as both.
    size_t n = std::min(Utf8Length(static_cast<unsigned char>(qs[0])), qs.size());
    q.open = std::string(qs.substr(0, n));
    q.close = qs.size() > n ? std::string(qs.substr(n)) : q.open;
  }
  std::string out;
  for (size_t i = 0; i < arr->children.size(); ++i) {
    const Node& item = *arr->children[i];
    if (item.isComposite())
      Fail(kXMPErr_BadParam, "Array items must be simple");
    if (i)
      out += sep;
    // Empty items come out as a bare pair of quotes, so their place in the list stays visible.
    out += NeedsQuotes(item.value, q) ? Quote(item.value, q) : item.value;
  }
  return out;
}

// Replaces the items of an array with those found in `text`, creating the array if needed. The
// order of the result is that of the text; old items not named in it are dropped.
void SeparateArrayItems(Meta& meta, std::string_view ns, std::string_view arrayName,
                        std::uint32_t options, std::string_view text) {
  if (!IsValidUtf8(text))
    Fail(kXMPErr_BadUnicode, "Text is not valid UTF-8");
  bool allowCommas = (options & kXMPUtil_AllowCommas) != 0;
  std::uint32_t form = options & (kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered |
                                  kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText);
  if (form & kXMP_PropArrayIsAltText)
    Fail(kXMPErr_BadOptions, "Cannot separate into alt-text");
  // Each form implies the wider one, alternate to ordered and ordered to array, so a caller may
  // pass just the narrowest bit.
  if (form & kXMP_PropArrayIsAlternate)
    form |= kXMP_PropArrayIsOrdered;
  if (form & kXMP_PropArrayIsOrdered)
    form |= kXMP_PropValueIsArray;

  ExpandedPath path = ExpandPath(ns, arrayName);
  Node* arr = FindNode(meta.root(), path, false);
  // An existing array keeps its own form; the form in `options` serves only to create one.
  if (arr) {
    if (!arr->isArray())
      Fail(kXMPErr_BadXPath, "Named property must be an array");
  } else {
    if (!(form & kXMP_PropValueIsArray))
      Fail(kXMPErr_BadOptions, "Options can only provide array form");
    arr = FindNode(meta.root(), path, true, form);
    if (!arr)
      Fail(kXMPErr_BadXPath, "Failed to find or create array node");
    if (!arr->isArray())
      SetNodeValue(*arr, nullptr, form);
  }
  // Decided from the node rather than from `options`, because an existing array may differ from
  // what the caller asked for.
  bool unordered = !(arr->options & kXMP_PropArrayIsOrdered);
  std::vector<std::unique_ptr<Node>> old = std::move(arr->children);
  arr->children.clear();
  for (std::string& value : SplitItems(text, allowCommas)) {
    // In an unordered array repeats are dropped: "a; b; a" gives two items there and three in an
    // ordered array.
    if (unordered) {
      bool dup = false;
      for (const auto& c : arr->children)
        dup = dup || c->value == value;
      if (dup)
        continue;
    }
    std::unique_ptr<Node> item;
    // Reusing the old node keeps its qualifiers. Each can be used once: moving it out leaves a
    // null entry, hence the test of `o` before it is dereferenced.
    for (auto& o : old)
      if (o && !o->isComposite() && o->value == value) {
        item = std::move(o);
        break;
      }
    if (!item)
      item = std::make_unique<Node>(arr, "[]", std::move(value), 0);
    arr->addChild(std::move(item));
  }
}

// --- Packet operations -----------------------------------------------------------

void RemoveProperties(Meta& meta, const char* ns, const char* propName, std::uint32_t options) {
  bool doAll = (options & kXMPUtil_DoAllProperties) != 0;
  bool aliases = (options & kXMPUtil_IncludeAliases) != 0;
  std::string_view schemaNS = ns ? ns : "";
  std::string_view name = propName ? propName : "";
  Node& root = meta.root();
  if (!name.empty()) {
    if (schemaNS.empty())
      Fail(kXMPErr_BadParam, "Property name requires schema namespace");
    ExpandedPath path = ExpandPath(schemaNS, name);
    Node* node = FindNode(root, path, false);
    // The test uses the expanded path, whose first step is the schema and second the top-level
    // property, so a nested path is judged by the property it lies in.
    if (node && (doAll || !Namespaces::IsInternal(path[0].name, path[1].name)))
      DeleteNode(node);
    return;
  }
  if (!schemaNS.empty()) {
    RemoveSchemaProperties(root, FindSchema(root, schemaNS, false), doAll);
    if (aliases) {
      Namespaces::ForEachAliasIn(schemaNS, [&](const char* aliasName, const Alias& a) {
        Node* actual = FindNode(root, ExpandPath(schemaNS, aliasName), false);
        if (!actual || (!doAll && Namespaces::IsInternal(a.actualNS, a.actualName)))
          return;
        // The parent has to be read before DeleteNode, because `actual` is gone afterwards. An
        // alias to an array item would otherwise leave an empty array behind.
        Node* array = a.arrayForm ? actual->parent : nullptr;
        DeleteNode(actual);
        if (array && array->children.empty())
          DeleteNode(array);
      });
    }
    return;
  }
  for (size_t i = 0; i < root.children.size();)
    if (!RemoveSchemaProperties(root, root.children[i].get(), doAll))
      ++i;
}

void AppendProperties(const Meta& source, Meta& dest, std::uint32_t options) {
  bool doAll = (options & kXMPUtil_DoAllProperties) != 0;
  bool replaceOld = (options & kXMPUtil_ReplaceOldValues) != 0;
  bool deleteEmpty = (options & kXMPUtil_DeleteEmptyValues) != 0;
  // Appending to itself would change the very vectors the loops below walk through.
  if (&source == &dest)
    return;
  for (const auto& schema : source.root().children) {
    Node* destSchema = nullptr;
    for (const auto& prop : schema->children) {
      if (!doAll && Namespaces::IsInternal(schema->name, prop->name))
        continue;
      // Looked up only when there is something to append, so a schema with nothing but skipped
      // properties leaves no trace in the destination.
      if (!destSchema)
        destSchema = FindSchema(dest.root(), schema->name, true);
      AppendSubtree(*destSchema, *prop, replaceOld, deleteEmpty);
      // The schema may have been created just now for a property that was then skipped as empty,
      // or may have lost its last one. The pointer is reset so that the next property looks it up
      // again.
      if (destSchema->children.empty()) {
        dest.root().removeChild(destSchema);
        destSchema = nullptr;
      }
    }
  }
}

void DuplicateSubtree(const Meta& source, Meta& dest, std::string_view sourceNS,
                      std::string_view sourceRoot, std::string_view destNS,
                      std::string_view destRoot, std::uint32_t /*options*/) {
  if (sourceNS.empty())
    Fail(kXMPErr_BadParam, "Source namespace is required");
  if (destNS.empty())
    destNS = sourceNS;
  if (sourceRoot.empty()) {
    // The whole schema: each of its properties replaces the destination's.
    if (!destRoot.empty())
      Fail(kXMPErr_BadParam, "A schema can only be copied to a schema");
    Node* schema = FindSchema(const_cast<Node&>(source.root()), sourceNS, false);
    if (!schema)
      Fail(kXMPErr_BadXPath, "Can't find source subtree");
    // All copies are made before the first write, so source and destination may be the same
    // packet.
    std::vector<std::unique_ptr<Node>> copies;
    for (const auto& p : schema->children)
      copies.push_back(CloneNode(*p, nullptr));
    for (auto& copy : copies) {
      // Strips the prefix, so "dc:title" gives "title" and ExpandPath can supply the one that
      // belongs to destNS. MoveContents does not carry the name over, so the target keeps its new
      // one.
      std::string local = copy->name.substr(copy->name.find(':') + 1);
      Node* target = FindNode(dest.root(), ExpandPath(destNS, local), true,
                              copy->options & kXMP_PropCompositeMask);
      target->clear();
      MoveContents(*copy, *target);
    }
    return;
  }
  if (destRoot.empty())
    destRoot = sourceRoot;
  Node* src = FindNode(const_cast<Node&>(source.root()), ExpandPath(sourceNS, sourceRoot), false);
  if (!src)
    Fail(kXMPErr_BadXPath, "Can't find source subtree");
  // Copied before the target is created, since creating nodes in the same packet could alter the
  // source subtree.
  auto copy = CloneNode(*src, nullptr);
  Node* target = FindNode(dest.root(), ExpandPath(destNS, destRoot), true,
                          copy->options & kXMP_PropCompositeMask);
  if (!target)
    Fail(kXMPErr_BadXPath, "Can't create destination root node");
  // Qualifiers of the target stay when the source is a qualifier-less value.
  target->clear();
  MoveContents(*copy, *target);
}

// Folds one more file into a running summary. `merged` holds the values shared by all files so
// far, "Common" their names and "Mixed" the names that differ or are missing somewhere. Two files
// with equal titles but different creators leave the title in Common and the creator in Mixed.
void CollectMultiFileXMP(const Meta& input, Meta& merged, std::uint32_t /*options*/) {
  Namespaces::Register(kMultiFileNS, "kvMultiFile");
  std::int32_t files = 0;
  try {
    merged.getInt(kMultiFileNS, "Files", &files, nullptr);
  } catch (const Failure&) {
    // A count that cannot be read is treated as no count, so the summary starts afresh.
    files = 0;
  }
  std::vector<std::string> common, mixed;
  if (files <= 0) {
    merged.copyFrom(input);
    // The input may carry bookkeeping from an earlier merge, which must not be mistaken for this
    // one's.
    RemoveProperties(merged, kMultiFileNS, nullptr, kXMPUtil_DoAllProperties);
    ForEachProperty(merged.root(),
                    [&](const std::string&, const Node& p) { common.push_back(p.name); });
  } else {
    common = ReadNameBag(merged, "Common");
    mixed = ReadNameBag(merged, "Mixed");
    // Names move one way, from common to mixed. The search keeps a name that is already mixed from
    // being listed twice.
    auto markMixed = [&](const std::string& name) {
      common.erase(std::remove(common.begin(), common.end(), name), common.end());
      if (std::find(mixed.begin(), mixed.end(), name) == mixed.end())
        mixed.push_back(name);
    };
    // Holds copies of the names, because the nodes are deleted only after the walk over the same
    // tree has ended.
    std::vector<std::pair<std::string, std::string>> differing;
    ForEachProperty(merged.root(), [&](const std::string& uri, const Node& p) {
      Node* schema = FindSchema(const_cast<Node&>(input.root()), uri, false);
      Node* other = schema ? schema->findChild(p.name) : nullptr;
      if (!other || !NodesEqual(p, *other))
        differing.emplace_back(uri, p.name);
    });
    for (const auto& [uri, name] : differing) {
      Node* schema = FindSchema(merged.root(), uri, false);
      if (Node* p = schema ? schema->findChild(name) : nullptr)
        DeleteNode(p);
      markMixed(name);
    }
    // A property found only in this input was lacking in an earlier file or is already mixed;
    // either way its value is not taken over.
    ForEachProperty(input.root(), [&](const std::string& uri, const Node& p) {
      Node* schema = FindSchema(merged.root(), uri, false);
      if (!schema || !schema->findChild(p.name))
        markMixed(p.name);
    });
  }
  merged.setProperty(kMultiFileNS, "Files", std::to_string(files + 1).c_str(), 0);
  WriteNameBag(merged, "Common", common);
  WriteNameBag(merged, "Mixed", mixed);
}

// Writes the edited summary back to one file. Shared values overwrite those in `output`, mixed
// properties absent from `merged` stay as they are, and common ones deleted from `merged` are
// deleted here too.
void DistributeMultiFileXMP(const Meta& merged, Meta& output, std::uint32_t /*options*/) {
  if (&merged == &output)
    return;
  ForEachProperty(merged.root(), [&](const std::string& uri, const Node& p) {
    Node* schema = FindSchema(output.root(), uri, true);
    if (Node* existing = schema->findChild(p.name))
      ReplaceChild(*schema, *existing, CloneNode(p, schema));
    else
      schema->addChild(CloneNode(p, schema));
  });
  for (const std::string& name : ReadNameBag(merged, "Common")) {
    size_t colon = name.find(':');
    if (colon == std::string::npos)
      continue;
    // The bag stores names alone, so the schema is recovered from the prefix. Names without a
    // prefix, or with one not registered, are skipped.
    std::string uri = Namespaces::UriOf(name.substr(0, colon));
    if (uri.empty())
      continue;
    Node* inMerged = FindSchema(const_cast<Node&>(merged.root()), uri, false);
    // Still present, so the loop above has already written it. Only a name listed as common but
    // gone from `merged` counts as deleted.
    if (inMerged && inMerged->findChild(name))
      continue;
    Node* schema = FindSchema(output.root(), uri, false);
    if (Node* p = schema ? schema->findChild(name) : nullptr)
      DeleteNode(p);
  }
}

} // namespace plat::xmp
