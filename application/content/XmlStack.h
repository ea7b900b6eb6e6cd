//===- application/content/XmlStack.h - The stacks of a folder --------------===//
//
// A stack groups items of one folder that the content pane shows as one
// cell, its top, while it is collapsed, and one after the other while it
// is expanded. XmlStack holds a pane's stacks: the records (stack number n
// is record n - 1, numbers are never reused while the pane shows the
// folder), the members map from member key to position, and the member-to-
// stack table that gives each position its stack number. The folder's
// dirinfo document stores them; ReadStacks reads its stack sections and
// WriteStacks writes them (the pane writes the rest of the document).
//
// A record (KelvraStack) keeps its state, its playback and scrubber
// figures, its member count (in use exactly while it is not 0), how many
// of its members the hidden test leaves out, and its script properties. Records refer to cells without owning them.
//
// Main thread only, but for the records' id counter, which has its own
// lock.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_XMLSTACK_H
#define APPLICATION_CONTENT_XMLSTACK_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application/content/BrowserNodeAdapter.h"
#include "application/content/ItemKeys.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CRect.h"
#include "framework/runtime/CTimer.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserCell;
class BrowserPane;
struct StackFrameRate;

/// Property types of a stack's script properties.
enum StackPropertyType : int32_t { kStackPropertyText = 0, kStackPropertyInteger = 1,
                                   kStackPropertyBoolean = 2 };

class KelvraStack {
public:
  KelvraStack();
  virtual ~KelvraStack();
  KelvraStack(const KelvraStack&) = delete;
  KelvraStack& operator=(const KelvraStack&) = delete;

  /// The table's third entry ("25.0"), then the one whose text matches.
  void SetFrameRateByName(const Tarvo::CString& text);
  /// The table's first entry, then the one with the menu command.
  void SetFrameRateByCommand(const Tarvo::CItemID& command);
  const StackFrameRate& GetFrameRate() const { return *fFrameRate; }
  double GetFramePeriod() const { return fFramePeriod; }

  /// Change the member count; the record is in use while it is not 0.
  void AddMembers(int32_t n);
  void RemoveMembers(int32_t n);
  /// No members, but still in use: the next save writes the document
  /// without this stack.
  void ClearMemberCount() { fMemberCount = 0; }
  int32_t GetMemberCount() const { return fMemberCount; }
  bool IsInUse() const { return fInUse; }

  /// The members the pane's hidden test currently leaves out (hidden
  /// files, folders, rejects, the Filter panel), not those a collapsed
  /// stack keeps out of sight.
  void AddFilteredMembers(int32_t n) { fFilteredMembers += n; }
  void RemoveFilteredMembers(int32_t n) { fFilteredMembers -= n; }
  int32_t GetFilteredMembers() const { return fFilteredMembers; }

  void SetTopCell(BrowserCell* cell) { topCell = cell; }
  int32_t GetSerial() const { return fSerial; }

  /// Takes the timer the pane made (period = the frame period), keeps the
  /// indexes into the hidden list, notes the start time and starts it.
  void StartPlayback(std::unique_ptr<Tarvo::CTimer> timer, long first, long start, long end);
  /// Not playing; the timer stops when it is ticking and is kept.
  void StopPlayback();

  /// Adds or replaces a property; false (and nothing kept) for an empty key.
  bool SetProperty(const Tarvo::CString& key, const Tarvo::CString& value, int32_t type);
  /// False for an empty key or one without a property.
  bool GetProperty(const Tarvo::CString& key, Tarvo::CString& value, int32_t& type) const;
  /// The number of properties removed, 0 or 1.
  int32_t RemoveProperty(const Tarvo::CString& key);
  using Properties = std::map<std::string, std::pair<int32_t, Tarvo::CString>>;
  const Properties& GetProperties() const { return fProperties; }

  /// While false, the playback percentage stays where it was last worked
  /// out.
  bool live = true;
  bool expanded = true;
  uint32_t version = 1;
  uint32_t onionSkin = 0;
  BrowserCell* topCell = nullptr;
  bool playing = false;
  Tarvo::CString displayKey;
  BrowserCell* displayCell = nullptr;
  std::unique_ptr<Tarvo::CTimer> playbackTimer;
  BrowserCell* playbackCell = nullptr; // the cell the timer steps
  double lastFrameTime = 0;
  long firstIndex = -1, currentIndex = -1, lastIndex = -1, startIndex = -1;
  uint32_t progressPercent = 0;
  Tarvo::CRectL scrubberRect;
  int32_t scrubberWidth = 0;
  Tarvo::CRectL playRect;

private:
  bool fInUse = true;
  int32_t fMemberCount = 0;
  int32_t fFilteredMembers = 0;
  const StackFrameRate* fFrameRate = nullptr;
  double fFramePeriod = 0;
  int32_t fSerial = 0;
  Properties fProperties;
};

/// The next stack id: 0, 1, ... 2147483646, then 0 again (so 0 twice).
/// Any thread.
int32_t NextStackId();
/// Sets the counter (tests).
void SetNextStackId(int32_t next);

class XmlStack {
public:
  /// The folder's node decides whether keys are URI checksums.
  explicit XmlStack(const BrowserNodeRef& folder = BrowserNodeRef());
  ~XmlStack();
  XmlStack(const XmlStack&) = delete;
  XmlStack& operator=(const XmlStack&) = delete;

  bool IsInCollection() const { return fInCollection; }
  int32_t CountStacks() const { return static_cast<int32_t>(fRecords.size()); }
  /// The record of stack number n when it is in use, else null.
  KelvraStack* GetStack(int32_t n) const;
  /// The record of stack number n, in use or not (null outside).
  KelvraStack* GetRecord(int32_t n) const;
  bool AnyStackInUse() const;
  bool AnyCollapsedStack() const;
  bool AnyExpandedStack() const;
  /// Appends a record with the defaults; answers its number.
  int32_t NewStack();

  /// The stack that lists the key; false when the key is not a member.
  bool FindStackOfKey(const Tarvo::CString& key, int32_t& position, int32_t& stack) const;
  bool RemoveMemberKey(const Tarvo::CString& key);
  /// Registers the cell (by its lookup key) as a member of stack n.
  void AddCell(BrowserCell& cell, int32_t n);
  /// Clears every record's references to the cell (it is going away).
  void ForgetCell(const BrowserCell* cell);
  /// The member's position, -1 when the key is not a member.
  int32_t MemberPosition(const Tarvo::CString& key) const;
  UserSortOrderMap* GetMembersMap() const { return fMembers.get(); }
  /// The stack number of the member at that position; 0 outside.
  int32_t StackNumberOfItem(int32_t index) const;

  /// Reads the stack sections of a dirinfo document; what was read before
  /// an error stays. False only for an empty text.
  bool ReadStacks(const Tarvo::CString& text);
  /// Appends the stack sections of the pane's cells to text, and the
  /// document's header first unless headerWritten; the members map is
  /// rebuilt from what was written. Nothing without a record in use.
  void WriteStacks(BrowserPane& pane, std::string& text, bool headerWritten);

  /// How far playback or the last scrub went, in percent; kept on the
  /// record too.
  uint32_t GetPlaybackPercent(BrowserPane& pane, KelvraStack& record) const;

  // The stacks reader's handlers.
  void StartElement(const char* name, const char** attributes);
  void EndElement(const char* name);

private:
  Tarvo::CString MemberKey(const char* value) const;
  void PadMemberStacks();

  std::vector<std::unique_ptr<KelvraStack>> fRecords;
  int32_t fCurrent = -1;
  std::vector<int32_t> fMemberStacks;
  std::unique_ptr<UserSortOrderMap> fMembers;
  bool fInCollection = false;
};

/// The header that opens every dirinfo document and its root element.
extern const char kDirinfoHeader[];

} // namespace KelvraUI

#endif
