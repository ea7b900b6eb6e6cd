//===- application/preview/KelvraStack.cpp - Stack records and playback rates
#include "application/preview/KelvraStack.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/shell/PPreferences.h"
#include "framework/runtime/CMutex.h"
#include "framework/runtime/CTimer.h"

namespace KelvraUI {

namespace {
// Builds stack records, times their flip-book playback and answers queries over one folder's set
// of stacks. A new record takes its rate from the shared table, then its id from the locked
// counter. StartPlayback and StopPlayback switch the state that GetPlaybackPercent reads: stored
// indexes while playing, cell positions in the pane otherwise. XmlStack reads the records'
// hasMembers and expanded flags, so its answers depend on AddMembers and RemoveMembers keeping the
// first in step with the count.
Tarvo::CMutex gIdLock;
int32_t gNextId = 0;

/// The cell's index among the pane's shown cells; -1 when absent.
long ShownIndex(const BrowserCell* cell) {
  if (cell == nullptr)
    return -1;
  const BrowserPane& pane = cell->GetPane();
  const int32_t count = pane.GetShownCellCount();
  for (int32_t i = 0; i < count; ++i)
    if (pane.GetShownCell(i) == cell)
      return i;
  return -1;
}
} // namespace

const std::vector<StackFrameRate>& GetStackPlaybackFrameRates() {
  // Built once and never changed, so pointers and references to entries stay valid. Positions
  // matter: the constructor takes [3] and the two setters fall back to [0] and [2], so reordering
  // the rows changes those defaults.
  static const std::vector<StackFrameRate> table = [] {
    // The fractional rates are floats widened to double, so 23.976f does not equal the double
    // literal 23.976. Match entries by name or command, not by rate.
    struct Row {
      const char *name, *label, *command;
      double rate;
    } rows[] = {
        {"23.976", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate23p976=23.976", "StackFrameRate23p976",
         static_cast<double>(23.976f)},
        {"24.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate24p00=24.00", "StackFrameRate24p00", 24},
        {"25.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate25p00=25.00", "StackFrameRate25p00", 25},
        {"29.97", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate29p97=29.97", "StackFrameRate29p97",
         static_cast<double>(29.97f)},
        {"30.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate30p00=30.00", "StackFrameRate30p00", 30},
        {"50.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate50p00=50.00", "StackFrameRate50p00", 50},
        {"59.94", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate59p94=59.94", "StackFrameRate59p94",
         static_cast<double>(59.94f)},
        {"60.0", "$$$/Kelvra/ThumbnailMenu/Menu/FrameRate60p00=60.00", "StackFrameRate60p00", 60},
    };
    std::vector<StackFrameRate> out;
    for (const Row& r : rows)
      out.push_back({Tarvo::CString(r.name), r.rate, Tarvo::CString(r.label),
                     Tarvo::CItemID(r.command)});
    return out;
  }();
  return table;
}

int32_t NextStackId() {
  Tarvo::CMutexLocker lock(gIdLock);
  // The test comes before the increment, so the counter never overflows: 2147483646 is the last
  // value handed out before the return to 0.
  if (gNextId > 2147483646) {
    gNextId = 0;
    return 0;
  }
  return gNextId++;
}

Tarvo::CString MakeStackItemKey(const Tarvo::CString& key) {
  const std::string bytes = key.UTF8String();
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()),
                          static_cast<uInt>(bytes.size()));
  // Eight digits and the terminating null. The shifts fix the byte order on every platform: a CRC
  // of 0x12345678 gives "78563412".
  char text[9];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", static_cast<unsigned>(crc & 0xFF),
                static_cast<unsigned>((crc >> 8) & 0xFF), static_cast<unsigned>((crc >> 16) & 0xFF),
                static_cast<unsigned>((crc >> 24) & 0xFF));
  return Tarvo::CString(text);
}

KelvraStack::KelvraStack() {
  // This comes first so that a missing or empty preference leaves "29.97". A preference that is
  // set but matches no entry ends at "25.0" instead, through SetFrameRateByName.
  TakeRate(GetStackPlaybackFrameRates()[3]);
  if (PPreferences* prefs = GetPreferences()) {
    const Tarvo::CString name = prefs->GetStackFrameRate();
    if (!name.IsEmpty())
      SetFrameRateByName(name);
  }
  fStackId = NextStackId();
}

void KelvraStack::TakeRate(const StackFrameRate& entry) {
  fFrameRate = entry;
  fFrameInterval = 1.0 / entry.rate;
}

void KelvraStack::AddMembers(int32_t n) {
  fMemberCount += n;
  // The flag starts true in a new record although the count is 0; from the first change on it
  // follows the count.
  hasMembers = fMemberCount != 0;
}

void KelvraStack::RemoveMembers(int32_t n) {
  fMemberCount -= n;
  hasMembers = fMemberCount != 0;
}

void KelvraStack::StartPlayback(Tarvo::CTimer* timer, int32_t firstIndex, int32_t startIndex,
                                int32_t endIndex) {
  fFirstIndex = firstIndex;
  currentIndex = startIndex;
  fStartIndex = startIndex;
  fEndIndex = endIndex;
  fPlaybackStart = Tarvo::CSystemTime::Now();
  fPlaybackTimer = timer;
  // All playback state is in place before the timer starts, so a tick finds the new indexes. A
  // null timer still leaves the record playing.
  playing = true;
  if (timer != nullptr)
    timer->StartTicking();
}

void KelvraStack::StopPlayback() {
  playing = false;
  // The pointer is kept after the stop, so a repeated call asks the same timer again, and that
  // timer must still exist.
  if (fPlaybackTimer != nullptr && fPlaybackTimer->IsTicking())
    fPlaybackTimer->StopTicking();
}

uint32_t KelvraStack::GetPlaybackPercent() {
  if (fCurrentCell == nullptr)
    return 0;
  if (!live)
    return static_cast<uint32_t>(fPlaybackPercentage);
  long position = 0, base = 0;
  if (playing) {
    // While playing, the stored indexes stand in for a search of the pane. With first index 4,
    // current index 6 and 8 members the result is (6 - 4 + 2) / 8 x 100 = 50.
    position = currentIndex;
    base = fFirstIndex;
  } else {
    position = ShownIndex(fCurrentCell);
    if (position < 0)
      return 0;
    base = ShownIndex(fTopCell);
    if (base < 0)
      return 0;
  }
  float percent = static_cast<float>(position - base + 2) / static_cast<float>(fMemberCount) * 100.0f;
  if (!(percent > 0))
    percent = 0; // also a member count of 0 (not a number)
  // Converting a float beyond the range of uint32_t is undefined, so such values, infinity
  // included, are capped first.
  const uint32_t answer = percent >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(percent);
  // Kept for calls made while the record is not live; the early returns of 0 leave the older value
  // in place.
  fPlaybackPercentage = static_cast<int32_t>(answer);
  return answer;
}

void KelvraStack::SetFrameRateByCommand(const Tarvo::CItemID& command) {
  const std::vector<StackFrameRate>& table = GetStackPlaybackFrameRates();
  const StackFrameRate* chosen = &table[0];
  for (const StackFrameRate& entry : table)
    if (entry.menuCommand == command) {
      chosen = &entry;
      break;
    }
  TakeRate(*chosen);
}

void KelvraStack::SetFrameRateByName(const Tarvo::CString& name) {
  const std::vector<StackFrameRate>& table = GetStackPlaybackFrameRates();
  const StackFrameRate* chosen = &table[2];
  for (const StackFrameRate& entry : table)
    if (entry.name == name) {
      chosen = &entry;
      break;
    }
  TakeRate(*chosen);
}

bool KelvraStack::SetProperty(const Tarvo::CString& key, const Tarvo::CString& value, int32_t type) {
  if (key.IsEmpty())
    return false;
  // An existing key has both its type and its value replaced.
  fProperties[key] = {type, value};
  return true;
}

bool KelvraStack::GetProperty(const Tarvo::CString& key, Tarvo::CString& value,
                              int32_t& type) const {
  if (key.IsEmpty() || fProperties.empty())
    return false;
  // On failure neither output is written, so the caller's values survive.
  auto it = fProperties.find(key);
  if (it == fProperties.end())
    return false;
  type = it->second.first;
  value = it->second.second;
  return true;
}

int32_t KelvraStack::RemoveProperty(const Tarvo::CString& key) {
  return static_cast<int32_t>(fProperties.erase(key));
}

// The folder's stacks ---------------------------------------------------------------------

KelvraStack* XmlStack::GetStack(int32_t n) {
  if (n < 1 || n > CountStacks())
    return nullptr;
  KelvraStack& stack = fStacks[static_cast<size_t>(n - 1)];
  // A stack without members still counts in CountStacks but answers null here. The pointer leads
  // into the vector, so adding or removing stacks can invalidate it.
  return stack.hasMembers ? &stack : nullptr;
}

bool XmlStack::HasCollapsedStack() const {
  for (const KelvraStack& s : fStacks)
    if (s.hasMembers && !s.expanded)
      return true;
  return false;
}

bool XmlStack::HasExpandedStack() const {
  for (const KelvraStack& s : fStacks)
    if (s.hasMembers && s.expanded)
      return true;
  return false;
}

bool XmlStack::HasStackWithMembers() const {
  for (const KelvraStack& s : fStacks)
    if (s.hasMembers)
      return true;
  return false;
}

int32_t XmlStack::StackNumberOfItem(int32_t item) const {
  if (item < 0 || item >= static_cast<int32_t>(fItemStacks.size()))
    return 0;
  return fItemStacks[static_cast<size_t>(item)];
}

bool XmlStack::FindItem(const Tarvo::CString& key, int32_t& stack, int32_t& item) const {
  auto it = fKeys.find(key);
  if (it == fKeys.end())
    return false;
  item = it->second;
  // A known key whose item belongs to no stack still answers true, with stack set to 0.
  stack = StackNumberOfItem(item);
  return true;
}

// Only the key goes; the item's entry in fItemStacks stays, so the other items keep their indexes.
bool XmlStack::RemoveItemKey(const Tarvo::CString& key) { return fKeys.erase(key) != 0; }

void XmlStack::EndElement(const char* name) {
  // Other elements ending inside a stack leave the current number alone.
  if (name != nullptr && std::strcmp(name, "stack") == 0)
    fCurrentStack = -1;
}

} // namespace KelvraUI
