//===- application/preview/KelvraStack.h - Stack records and playback rates -===//
//
// A stack groups items of a folder under one thumbnail of the content
// pane; a collapsed stack of frames plays like a flip book at its frame
// rate. KelvraStack is the record of one stack: flags, member counts, the
// playback position and timer, the frame rate and free-form properties.
// The table of playback rates is the one the thumbnail menu and the
// preferences offer; new stacks take the rate that "StackFrameRate" names
// (default "29.97").
//
// Item keys are eight lower-case hexadecimal digits of the CRC-32 of the
// key's UTF-8 bytes, least significant byte first.
//
// Stack ids come from one process-wide counter under its own lock
// (NextStackId may run on any thread); everything else is main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_KELVRASTACK_H
#define APPLICATION_PREVIEW_KELVRASTACK_H

#include <cstdint>
#include <map>
#include <vector>

#include "framework/runtime/CObjID.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CTimer;
} // namespace Tarvo

namespace KelvraUI {

class BrowserCell;

struct StackFrameRate {
  Tarvo::CString name;
  double rate = 0;
  /// A localised-string key with its default text.
  Tarvo::CString menuLabel;
  Tarvo::CItemID menuCommand;
};

/// The eight rates in menu order, built on first use.
const std::vector<StackFrameRate>& GetStackPlaybackFrameRates();
/// The counter's value, then the counter goes up by 1; past 2147483646 it
/// starts again at 0 (and answers 0).
int32_t NextStackId();
Tarvo::CString MakeStackItemKey(const Tarvo::CString& key);

class KelvraStack {
public:
  /// The defaults, the rate the preference names, a new id.
  KelvraStack();
  virtual ~KelvraStack() = default;
  KelvraStack(const KelvraStack&) = default;
  KelvraStack& operator=(const KelvraStack&) = default;

  void AddMembers(int32_t n);
  void RemoveMembers(int32_t n);
  void AddFilteredMembers(int32_t n) { fFilteredMembers += n; }
  void RemoveFilteredMembers(int32_t n) { fFilteredMembers -= n; }
  void SetTopCell(BrowserCell* cell) { fTopCell = cell; }
  void SetCurrentCell(BrowserCell* cell) { fCurrentCell = cell; }
  int32_t GetId() const { return fStackId; }

  /// Stores the indexes and the timer, playing from now, and starts the
  /// timer (which stays the caller's).
  void StartPlayback(Tarvo::CTimer* timer, int32_t firstIndex, int32_t startIndex, int32_t endIndex);
  /// Stops a ticking timer; the record does not delete it.
  void StopPlayback();
  /// (position - base + 2) / members x 100, clamped at 0; 0 without a
  /// current cell; the stored value while not live.
  uint32_t GetPlaybackPercent();

  /// The entry with the menu command, else the first ("23.976").
  void SetFrameRateByCommand(const Tarvo::CItemID& command);
  /// The entry of that exact name, else the third ("25.0").
  void SetFrameRateByName(const Tarvo::CString& name);

  bool SetProperty(const Tarvo::CString& key, const Tarvo::CString& value, int32_t type);
  bool GetProperty(const Tarvo::CString& key, Tarvo::CString& value, int32_t& type) const;
  int32_t RemoveProperty(const Tarvo::CString& key);

  // Fields
  bool live = true;
  int32_t version = 1;
  bool hasMembers = true;
  bool expanded = true;
  int32_t onionSkin = 0;
  bool playing = false;
  Tarvo::CString pausedCellName;
  int32_t currentIndex = 0;

  BrowserCell* GetTopCell() const { return fTopCell; }
  BrowserCell* GetCurrentCell() const { return fCurrentCell; }
  const StackFrameRate& GetFrameRate() const { return fFrameRate; }
  double GetFrameInterval() const { return fFrameInterval; }
  Tarvo::CTimer* GetPlaybackTimer() const { return fPlaybackTimer; }
  const Tarvo::CSystemTime& GetPlaybackStart() const { return fPlaybackStart; }
  int32_t GetFirstIndex() const { return fFirstIndex; }
  int32_t GetStartIndex() const { return fStartIndex; }
  int32_t GetEndIndex() const { return fEndIndex; }
  int32_t GetMemberCount() const { return fMemberCount; }
  int32_t GetFilteredMembers() const { return fFilteredMembers; }
  /// Properties by key: (type, value).
  const std::map<Tarvo::CString, std::pair<int32_t, Tarvo::CString>>& GetProperties() const {
    return fProperties;
  }

private:
  void TakeRate(const StackFrameRate& entry);

  BrowserCell* fTopCell = nullptr;
  BrowserCell* fCurrentCell = nullptr;
  StackFrameRate fFrameRate;
  double fFrameInterval = 0;
  Tarvo::CTimer* fPlaybackTimer = nullptr;
  Tarvo::CSystemTime fPlaybackStart;
  int32_t fPlaybackPercentage = 0;
  int32_t fContentRecords[2][4] = {};
  int32_t fFirstIndex = 0;
  int32_t fEndIndex = 0;
  int32_t fStartIndex = 0;
  int32_t fMemberCount = 0;
  int32_t fFilteredMembers = 0;
  int32_t fStackId = 0;
  std::map<Tarvo::CString, std::pair<int32_t, Tarvo::CString>> fProperties;
};

/// STAND-IN for the content pane's stacks of one folder (content pane and
/// renderers), which reads and writes the folder's stacks file: the stack
/// records, the item key table and each item's stack number, with the
/// queries the menus and the script layer ask. Stacks are numbered from 1.
class XmlStack {
public:
  std::vector<KelvraStack>& Stacks() { return fStacks; }
  /// Item index by key.
  std::map<Tarvo::CString, int32_t>& Keys() { return fKeys; }
  /// The stack number of each item (0: none).
  std::vector<int32_t>& ItemStacks() { return fItemStacks; }

  int32_t CountStacks() const { return static_cast<int32_t>(fStacks.size()); }
  /// Null unless 1 <= n <= CountStacks() and the stack has members.
  KelvraStack* GetStack(int32_t n);
  bool HasCollapsedStack() const;
  bool HasExpandedStack() const;
  bool HasStackWithMembers() const;
  int32_t StackNumberOfItem(int32_t item) const;
  bool FindItem(const Tarvo::CString& key, int32_t& stack, int32_t& item) const;
  bool RemoveItemKey(const Tarvo::CString& key);
  /// The stacks-file parser's end of an element.
  void EndElement(const char* name);
  int32_t CurrentStackNumber() const { return fCurrentStack; }
  void SetCurrentStackNumber(int32_t n) { fCurrentStack = n; }

private:
  std::vector<KelvraStack> fStacks;
  std::map<Tarvo::CString, int32_t> fKeys;
  std::vector<int32_t> fItemStacks;
  int32_t fCurrentStack = -1;
};

} // namespace KelvraUI

#endif
