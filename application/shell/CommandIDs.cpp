//===- application/shell/CommandIDs.cpp -----------------------------------===//
#include "application/shell/CommandIDs.h"

#include <string>
#include <string_view>
#include <vector>

namespace KelvraUI {

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, start)) {
    out.append(text, start, hit - start);
    out.append(to);
    start = hit + from.size();
  }
  out.append(text, start, std::string::npos);
  text.swap(out);
}

std::string NameOf(const Tarvo::CObjID& id) {
  unsigned long length = 0;
  const char* name = id.GetName(length);
  return name != nullptr ? std::string(name, length) : std::string();
}

bool HasPrefix(const std::string& name, const std::string& prefix) {
  return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name[prefix.size()] == '?';
}

} // namespace

Tarvo::CString EscapeCommandValue(const Tarvo::CString& value) {
  std::string text = value.UTF8String();
  ReplaceAll(text, "&", "&amp;");
  ReplaceAll(text, "?", "&#63;");
  return Tarvo::CString::FromUTF8(text);
}

Tarvo::CString UnescapeCommandValue(const Tarvo::CString& value) {
  std::string text = value.UTF8String();
  ReplaceAll(text, "&#63;", "?");
  ReplaceAll(text, "&amp;", "&");
  return Tarvo::CString::FromUTF8(text);
}

Tarvo::CItemID MakeCommandID(const Tarvo::CObjID& base, const CommandIDPairs& pairs) {
  std::string name = NameOf(base);
  for (const auto& [key, value] : pairs) {
    name += '?';
    name += key.UTF8String();
    name += '?';
    name += EscapeCommandValue(value).UTF8String();
  }
  return Tarvo::CItemID(name.c_str());
}

bool ParseCommandID(const Tarvo::CObjID& id, const Tarvo::CString& prefix, CommandIDPairs& out) {
  const std::string name = NameOf(id);
  if (!HasPrefix(name, prefix.UTF8String()))
    return false;
  // Split at the bytes the values were escaped for: a value that is not
  // UTF-8 may hold bytes the strings would read as "?" (an overlong form),
  // and must not be cut there. A last value that was empty is still a value.
  std::vector<std::string> segments;
  for (size_t start = 0;;) {
    const size_t mark = name.find('?', start);
    segments.push_back(name.substr(start, mark == std::string::npos ? std::string::npos : mark - start));
    if (mark == std::string::npos)
      break;
    start = mark + 1;
  }
  if (segments.size() <= 2 || segments.size() % 2 == 0)
    return false;
  out.clear();
  for (size_t k = 1; k + 1 < segments.size(); k += 2)
    out.emplace_back(Tarvo::CString::FromUTF8(segments[k]),
                     UnescapeCommandValue(Tarvo::CString::FromUTF8(segments[k + 1])));
  return true;
}

bool IsCommandID(const Tarvo::CObjID& id, const Tarvo::CString& prefix) {
  return HasPrefix(NameOf(id), prefix.UTF8String());
}

} // namespace KelvraUI
