//===- formats/handlers/pdf/engine/StreamJudge.cpp - What a PDF may inflate ===//
//
// The judge of a document's cross-reference streams, over its bytes alone.
// Objects are found as qpdf finds them when it rebuilds a damaged file:
// at every "obj" keyword, so that no string or comment before a header can
// hide it. A dictionary is read as qpdf's parser reads one: a flat list of
// objects paired into keys and values, a value that stands where a key
// should gets a key of its own, a last key without a value is null, and a
// later key wins over an earlier one of the same name.
//
//===----------------------------------------------------------------------===//
#include "formats/handlers/pdf/engine/StreamJudge.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/budget/ReadBudget.h"

namespace kobrel {
namespace {

bool IsSpace(unsigned char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsDelimiter(unsigned char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != 0; }
bool IsRegular(unsigned char c) { return !IsSpace(c) && !IsDelimiter(c); }
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One object of a dictionary's top level, as far as the judge needs it.
struct Value {
  enum Kind { kName, kNumber, kKeyword, kString, kArray, kDictionary, kReference } kind = kKeyword;
  std::string text;                // a name (escapes read), a number or a keyword
  std::vector<Value> items;        // an array's names, numbers, keywords and references
};

class Reader {
public:
  Reader(const unsigned char* data, size_t size, size_t at) : fData(data), fSize(size), fAt(at) {}

  size_t At() const { return fAt; }
  bool AtEnd() const { return fAt >= fSize; }
  unsigned char Peek(size_t ahead = 0) const { return fAt + ahead < fSize ? fData[fAt + ahead] : 0; }
  bool Has(const char* word) const {
    const size_t n = std::strlen(word);
    return fSize - std::min(fSize, fAt) >= n && std::memcmp(fData + fAt, word, n) == 0;
  }

  void SkipSpaceAndComments() {
    while (!AtEnd()) {
      if (IsSpace(Peek())) {
        ++fAt;
      } else if (Peek() == '%') {
        while (!AtEnd() && Peek() != '\r' && Peek() != '\n') ++fAt;
      } else {
        return;
      }
    }
  }

  std::string Regular() {
    std::string out;
    while (!AtEnd() && IsRegular(Peek())) out += char(fData[fAt++]);
    return out;
  }

  std::string Name() { // after the slash
    std::string out;
    while (!AtEnd() && IsRegular(Peek())) {
      const unsigned char c = fData[fAt++];
      if (c == '#' && HexValue(Peek()) >= 0 && HexValue(Peek(1)) >= 0) {
        out += char(HexValue(Peek()) * 16 + HexValue(Peek(1)));
        fAt += 2;
      } else {
        out += char(c);
      }
    }
    return out;
  }

  bool SkipString() { // after "("
    int depth = 1;
    while (!AtEnd()) {
      const unsigned char c = fData[fAt++];
      if (c == '\\') {
        ++fAt;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return true;
      }
    }
    return false;
  }

  bool SkipHexString() { // after "<"
    while (!AtEnd())
      if (fData[fAt++] == '>') return true;
    return false;
  }

  // One object; arrays keep their direct names, numbers, keywords and
  // references (a filter list), dictionaries nothing. Depth is counted,
  // never recursed into.
  bool Object(Value& out) {
    SkipSpaceAndComments();
    if (AtEnd()) return false;
    if (Peek() == '/') {
      ++fAt;
      out.kind = Value::kName;
      out.text = Name();
      return true;
    }
    if (Peek() == '(') {
      ++fAt;
      out.kind = Value::kString;
      return SkipString();
    }
    if (Has("<<")) {
      fAt += 2;
      out.kind = Value::kDictionary;
      return SkipNested(">>");
    }
    if (Peek() == '<') {
      ++fAt;
      out.kind = Value::kString;
      return SkipHexString();
    }
    if (Peek() == '[') {
      ++fAt;
      out.kind = Value::kArray;
      for (;;) {
        SkipSpaceAndComments();
        if (AtEnd()) return false;
        if (Peek() == ']') {
          ++fAt;
          return true;
        }
        if (Peek() == '[') {
          ++fAt;
          if (!SkipArray()) return false;
          out.items.push_back(Value{Value::kDictionary, {}, {}}); // stands for "not plain"
          continue;
        }
        if (Has("<<") || Peek() == '(' || Peek() == '<') {
          Value nested;
          if (!Object(nested)) return false;
          out.items.push_back(Value{Value::kDictionary, {}, {}}); // stands for "not plain"
          continue;
        }
        Value item;
        if (!Object(item)) return false;
        Reference(item);
        out.items.push_back(std::move(item));
      }
    }
    if (IsRegular(Peek())) {
      out.text = Regular();
      out.kind = IsNumber(out.text) ? Value::kNumber : Value::kKeyword;
      return true;
    }
    ++fAt; // a stray delimiter: ")", "]", ">" or "{" "}"
    out.kind = Value::kKeyword;
    return true;
  }

  // A number followed by a number and "R" is a reference.
  void Reference(Value& value) {
    if (value.kind != Value::kNumber) return;
    const size_t saved = fAt;
    SkipSpaceAndComments();
    const std::string generation = Regular();
    SkipSpaceAndComments();
    if (!generation.empty() && IsNumber(generation) && Peek() == 'R' && !IsRegular(Peek(1))) {
      ++fAt;
      value.kind = Value::kReference;
      return;
    }
    fAt = saved;
  }

  // The top level of a dictionary (after "<<"), keys paired as qpdf pairs them.
  bool Dictionary(std::map<std::string, Value>& out) {
    std::string key;
    bool haveKey = false;
    int fake = 0;
    for (;;) {
      SkipSpaceAndComments();
      if (AtEnd()) return false;
      if (Has(">>")) {
        fAt += 2;
        if (haveKey) out[key] = Value{Value::kKeyword, "null", {}};
        return true;
      }
      Value value;
      if (!Object(value)) return false;
      Reference(value);
      if (!haveKey) {
        if (value.kind == Value::kName) {
          key = value.text;
          haveKey = true;
          continue;
        }
        key = std::string(1, '\x01') + "fake" + std::to_string(++fake);
      }
      out[key] = std::move(value);
      haveKey = false;
    }
  }

private:
  static bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    bool digit = false;
    for (size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c >= '0' && c <= '9') digit = true;
      else if (!((c == '-' || c == '+') && i == 0) && c != '.') return false;
    }
    return digit;
  }

  // An array inside an array (after its "["), however deep, passed over
  // with a count of its brackets: a file may nest them by the thousand.
  bool SkipArray() {
    int64_t depth = 1;
    while (!AtEnd()) {
      if (Peek() == '(') {
        ++fAt;
        if (!SkipString()) return false;
      } else if (Has("<<") || Has(">>")) {
        fAt += 2;
      } else if (Peek() == '<') {
        ++fAt;
        if (!SkipHexString()) return false;
      } else if (Peek() == '[') {
        ++fAt;
        ++depth;
      } else if (Peek() == ']') {
        ++fAt;
        if (--depth == 0) return true;
      } else if (Peek() == '%') {
        SkipSpaceAndComments();
      } else {
        ++fAt;
      }
    }
    return false;
  }

  bool SkipNested(const char* close) {
    int depth = 1;
    while (!AtEnd()) {
      if (Peek() == '(') {
        ++fAt;
        if (!SkipString()) return false;
      } else if (Has("<<")) {
        fAt += 2;
        ++depth;
      } else if (Has(close)) {
        fAt += std::strlen(close);
        if (--depth == 0) return true;
      } else if (Peek() == '<') {
        ++fAt;
        if (!SkipHexString()) return false;
      } else if (Peek() == '%') {
        SkipSpaceAndComments();
      } else {
        ++fAt;
      }
    }
    return false;
  }

  const unsigned char* fData;
  size_t fSize;
  size_t fAt;
};

// Flate inside Flate, fed a piece at a time; counts what the last gives.
class InflateChain {
public:
  explicit InflateChain(size_t levels, uint64_t limit) : fLimit(limit) {
    for (size_t i = 0; i < levels; ++i) {
      auto z = std::make_unique<z_stream>();
      std::memset(z.get(), 0, sizeof(z_stream));
      if (inflateInit(z.get()) != Z_OK) {
        fFailed = true;
        return;
      }
      fLevels.push_back(std::move(z));
      fEnded.push_back(false);
    }
  }
  ~InflateChain() {
    for (auto& z : fLevels) inflateEnd(z.get());
  }
  InflateChain(const InflateChain&) = delete;
  InflateChain& operator=(const InflateChain&) = delete;

  // False once past the limit.
  bool Feed(const unsigned char* data, size_t n) { return !fFailed && Level(0, data, n); }
  uint64_t Out() const { return fOut; }
  bool Done() const { return fFailed || fEnded.empty() || fEnded[0]; }

private:
  bool Level(size_t level, const unsigned char* data, size_t n) {
    if (level == fLevels.size()) {
      fOut += n;
      return fOut <= fLimit;
    }
    if (fEnded[level]) return true;
    z_stream& z = *fLevels[level];
    unsigned char buffer[16384];
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(n);
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      const int status = inflate(&z, Z_NO_FLUSH);
      const size_t made = sizeof buffer - z.avail_out;
      if (made > 0 && !Level(level + 1, buffer, made)) return false;
      if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR)) {
        fEnded[level] = true; // its end, or damage: what follows is not read
        return true;
      }
      if (status == Z_BUF_ERROR && made == 0) break;
    } while (z.avail_in > 0 || z.avail_out == 0);
    return true;
  }

  std::vector<std::unique_ptr<z_stream>> fLevels;
  std::vector<bool> fEnded;
  uint64_t fLimit;
  uint64_t fOut = 0;
  bool fFailed = false;
};

bool IsFlate(const Value& v) { return v.kind == Value::kName && (v.text == "FlateDecode" || v.text == "Fl"); }
bool IsNull(const Value& v) { return v.kind == Value::kKeyword && v.text == "null"; }

// The number of Flate filters a stream's dictionary names; false with why
// when it names what cannot be judged.
bool FlateLevels(const std::map<std::string, Value>& dict, size_t& levels, std::string& why) {
  levels = 0;
  const auto filter = dict.find("Filter");
  if (filter == dict.end() || IsNull(filter->second)) return true;
  const Value& f = filter->second;
  if (f.kind == Value::kName) {
    if (!IsFlate(f)) {
      why = "a cross-reference stream in the filter /" + f.text;
      return false;
    }
    levels = 1;
  } else if (f.kind == Value::kArray) {
    for (const Value& item : f.items) {
      if (!IsFlate(item)) {
        why = "a cross-reference stream in a filter that is not Flate";
        return false;
      }
    }
    levels = f.items.size();
  } else {
    why = "a cross-reference stream whose filter is not stated plainly";
    return false;
  }
  if (levels < 2) return true;
  const auto parms = dict.find("DecodeParms");
  if (parms == dict.end() || IsNull(parms->second)) return true;
  const Value& p = parms->second;
  bool plain = p.kind == Value::kArray;
  for (size_t i = 0; plain && i + 1 < std::min(levels, p.items.size()); ++i)
    plain = IsNull(p.items[i]);
  if (!plain) {
    why = "a cross-reference stream with decoding parameters inside its filters";
    return false;
  }
  return true;
}

} // namespace

uint64_t CrossReferenceLimit(uint64_t fileBytes) {
  const uint64_t byFile = fileBytes > UINT64_MAX / kCrossReferenceBytesPerFileByte
                              ? UINT64_MAX
                              : fileBytes * kCrossReferenceBytesPerFileByte;
  return std::min(plat::budget::kMaxAllocationBytes, std::max(byFile, kMinCrossReferenceBytes));
}

bool JudgeCrossReferenceStreams(const unsigned char* data, size_t size, std::string& why, uint64_t* inflated) {
  const uint64_t limit = CrossReferenceLimit(size);
  // Headers inside strings make dictionaries read more than once; a file
  // that makes them read past this is not judged, and so not opened.
  const uint64_t maxRead = uint64_t(kCrossReferenceBytesPerFileByte) * size + (uint64_t(1) << 20);
  uint64_t read = 0, total = 0;
  if (inflated) *inflated = 0;
  for (size_t at = 0; data != nullptr && at + 3 <= size; ++at) {
    const void* hit = ::memmem(data + at, size - at, "obj", 3);
    if (hit == nullptr) break;
    at = size_t(static_cast<const unsigned char*>(hit) - data);
    if ((at > 0 && IsRegular(data[at - 1])) || (at + 3 < size && IsRegular(data[at + 3]))) continue;
    Reader r(data, size, at + 3);
    r.SkipSpaceAndComments();
    if (!r.Has("<<")) continue;
    Reader d(data, size, r.At() + 2);
    std::map<std::string, Value> dict;
    const bool parsed = d.Dictionary(dict);
    read += d.At() - at;
    if (read > maxRead) {
      why = "a document whose objects cannot be told apart";
      return false;
    }
    if (!parsed) continue;
    const auto type = dict.find("Type");
    if (type == dict.end() || type->second.kind != Value::kName || type->second.text != "XRef") continue;
    d.SkipSpaceAndComments();
    if (!d.Has("stream") || IsRegular(d.Peek(6))) continue;
    size_t start = d.At() + 6;
    if (start < size && data[start] == '\r') ++start;
    if (start < size && data[start] == '\n') ++start;
    size_t levels = 0;
    if (!FlateLevels(dict, levels, why)) return false;
    if (levels == 0) continue; // its bytes are what it holds
    InflateChain chain(levels, limit - total);
    for (size_t from = start; from < size && !chain.Done(); from += 65536) {
      if (!chain.Feed(data + from, std::min<size_t>(65536, size - from))) {
        if (inflated) *inflated = total + chain.Out();
        why = "cross-reference streams that inflate past " + std::to_string(limit >> 10) + " KB";
        return false;
      }
    }
    total += chain.Out();
    if (inflated) *inflated = total;
  }
  return true;
}

} // namespace kobrel
