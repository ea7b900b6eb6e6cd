//===- application/shell/MenuStandIns.cpp ---------------------------------===//
#include "application/shell/MenuStandIns.h"

#include <algorithm>

namespace KelvraUI {

namespace {

// Keeps paths under integer keys and gives each a short text that tells it from other paths with
// the same file name. Get splits the stored paths into segments, lengthens the tail of its own
// path until no rival shares it, then cuts the front to the limit. Repeated, leading and trailing
// slashes leave no segment, so "/a//b/" gives "a" and "b".
std::vector<std::string> Segments(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty())
      parts.push_back(part);
    if (slash == std::string::npos)
      break;
    start = slash + 1;
  }
  return parts;
}

/// The last count segments joined by "/".
std::string Tail(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = parts.size() - std::min(count, parts.size()); i < parts.size(); ++i) {
    if (!out.empty())
      out += '/';
    out += parts[i];
  }
  return out;
}

} // namespace

void DisplayNameSet::Add(const Tarvo::CString& path, int32_t key) { fPaths[key] = path.UTF8String(); }

Tarvo::CString DisplayNameSet::Get(int32_t key) const {
  const auto it = fPaths.find(key);
  if (it == fPaths.end())
    return Tarvo::CString();
  const std::vector<std::string> mine = Segments(it->second);
  if (mine.empty())
    return Tarvo::CString::FromUTF8(it->second);
  std::vector<std::vector<std::string>> others;
  for (const auto& [otherKey, otherPath] : fPaths) {
    std::vector<std::string> parts = Segments(otherPath);
    // An identical path under another key is no rival: no tail could tell the two apart, so both
    // get the same text.
    if (otherKey != key && otherPath != it->second && !parts.empty() && parts.back() == mine.back())
      others.push_back(std::move(parts));
  }
  // For "/a/x/p.jpg" against "/b/x/p.jpg", "p.jpg" and "x/p.jpg" match, so count ends at 3 with
  // "a/x/p.jpg".
  size_t count = 1;
  for (; count < mine.size(); ++count) {
    bool distinct = true;
    for (const auto& other : others)
      if (Tail(other, count) == Tail(mine, count))
        distinct = false;
    if (distinct)
      break;
  }
  std::string text = Tail(mine, count);
  // At most fLimit characters: the start gives way to an ellipsis.
  size_t characters = 0;
  for (unsigned char c : text)
    characters += (c & 0xC0) != 0x80;
  // Limit 5 turns "ab/photo" into an ellipsis and "hoto"; limits 0 and 1 cut nothing.
  if (fLimit > 1 && characters > fLimit) {
    size_t keep = fLimit - 1;
    size_t at = text.size();
    while (at > 0 && keep > 0) {
      --at;
      if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80)
        --keep;
    }
    text = "\xE2\x80\xA6" + text.substr(at);
  }
  return Tarvo::CString::FromUTF8(text);
}

} // namespace KelvraUI
