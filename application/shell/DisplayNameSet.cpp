//===- application/shell/DisplayNameSet.cpp -------------------------------===//
#include "application/shell/DisplayNameSet.h"

#include <algorithm>

namespace KelvraUI {

namespace {

/// The path's pieces between "/"; a trailing "/" adds no empty piece.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/') {
      out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  if (start < path.size())
    out.push_back(path.substr(start));
  return out;
}

size_t Characters(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    count += (c & 0xC0) != 0x80;
  return count;
}

constexpr char kVolumes[] = "/Volumes/";

} // namespace

// Entries -------------------------------------------------------------------------------------

void DisplayNameEntry::Show(uint32_t index) {
  if (std::find(fShown.begin(), fShown.end(), index) == fShown.end()) {
    fShown.push_back(index);
    std::sort(fShown.begin(), fShown.end());
  }
}

void DisplayNameEntry::AddId(int32_t id) {
  if (std::find(fIds.begin(), fIds.end(), id) == fIds.end())
    fIds.push_back(id);
}

void DisplayNameEntry::Complete() {
  if (fCompleted)
    return;
  fCompleted = true;
  fSegments = Split(fPath.UTF8String());
  const size_t count = fSegments.size();
  // For an absolute path segment 0 is the empty piece before the leading
  // "/" and segment 1 its first folder.
  Show(count == 1 ? 0 : 1);
  if (count > 2) {
    fEndsNamed = true;
    for (size_t n = count - 1; n >= 2; --n) {
      if (!fSegments[n].empty()) {
        Show(static_cast<uint32_t>(n));
        break;
      }
      fEndsNamed = false;
    }
  }
}

// The set -------------------------------------------------------------------------------------

void DisplayNameSet::TellApart(DisplayNameEntry& a, DisplayNameEntry& b) {
  // Compared from the parent folders upwards: the first folder in which
  // the two differ, at the same distance from the end, shows in both.
  const size_t na = a.fSegments.size();
  const size_t nb = b.fSegments.size();
  for (size_t i = 2; i <= na && i <= nb; ++i) {
    if (na - i == 0) {
      if (nb - i != 0)
        b.Show(static_cast<uint32_t>(nb - i));
      return;
    }
    if (nb - i == 0) {
      a.Show(static_cast<uint32_t>(na - i));
      return;
    }
    if (b.fSegments[nb - i] != a.fSegments[na - i]) {
      a.Show(static_cast<uint32_t>(na - i));
      b.Show(static_cast<uint32_t>(nb - i));
      return;
    }
  }
}

bool DisplayNameSet::Add(DisplayNameEntry entry, int32_t id) {
  const std::string name = entry.fName.UTF8String();
  entry.Complete();
  const auto [first, last] = fEntries.equal_range(name);
  for (auto it = first; it != last; ++it) {
    DisplayNameEntry& stored = it->second;
    if (stored.fPath == entry.fPath) {
      stored.AddId(id);
      return false;
    }
    if (stored.fSegments.size() > 1 && entry.fSegments.size() > 1)
      TellApart(entry, stored);
  }
  entry.AddId(id);
  // An equal key goes after those already there.
  fEntries.emplace_hint(last, name, std::move(entry));
  return true;
}

Tarvo::CString DisplayNameSet::GetDisplayName(const Tarvo::CString& name,
                                              const Tarvo::CString& path) const {
  const auto [first, last] = fEntries.equal_range(name.UTF8String());
  const DisplayNameEntry* found = nullptr;
  size_t count = 0;
  for (auto it = first; it != last; ++it, ++count)
    if (found == nullptr && it->second.fPath == path)
      found = &it->second;
  if (found == nullptr)
    return path;
  if (count == 1)
    return found->fName;
  std::string text = found->fPath.UTF8String();
  if (text.rfind(kVolumes, 0) == 0)
    text.erase(0, sizeof(kVolumes) - 1);
  if (fMaximumLength < 0 || Characters(text) <= static_cast<size_t>(fMaximumLength))
    return Tarvo::CString::FromUTF8(text);

  const std::vector<std::string>& segments = found->fSegments;
  const auto segment = [&](uint32_t g) { return g < segments.size() ? segments[g] : std::string(); };
  std::vector<uint32_t> shown = found->fShown;
  std::vector<std::string> pieces;
  uint32_t previous = 0;
  if (!shown.empty() && segment(shown[0]) == "Volumes") {
    // The name then begins with the volume's name.
    previous = shown[0];
    shown[0] = previous + 1;
    if (shown.size() > 1 && shown[1] == shown[0])
      shown.erase(shown.begin() + 1);
  } else {
    pieces.emplace_back();
  }
  for (uint32_t g : shown) {
    if (g > previous + 1)
      pieces.emplace_back("...");
    pieces.push_back(segment(g));
    previous = g;
  }
  if (!found->fEndsNamed)
    pieces.emplace_back();
  std::string joined;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (i != 0)
      joined += '/';
    joined += pieces[i];
  }
  return Tarvo::CString::FromUTF8(joined);
}

DisplayNameEntry DisplayNameSet::FindEntryById(int32_t id) const {
  for (const auto& [key, stored] : fEntries)
    if (std::find(stored.fIds.begin(), stored.fIds.end(), id) != stored.fIds.end()) {
      DisplayNameEntry out(stored.fName, stored.fPath);
      out.fDisplayName = GetDisplayName(stored.fName, stored.fPath);
      return out;
    }
  return DisplayNameEntry();
}

std::vector<const DisplayNameEntry*> DisplayNameSet::Entries() const {
  std::vector<const DisplayNameEntry*> out;
  out.reserve(fEntries.size());
  for (const auto& [key, stored] : fEntries)
    out.push_back(&stored);
  return out;
}

Tarvo::CString GetLastPathSegment(const Tarvo::CString& path) {
  const std::vector<std::string> segments = Split(path.UTF8String());
  return segments.empty() ? Tarvo::CString() : Tarvo::CString::FromUTF8(segments.back());
}

} // namespace KelvraUI
