//===- application/content/XmlStack.cpp - The stacks of a folder ----------===//
#include "application/content/XmlStack.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <mutex>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/ExpatInterface.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/StackFrameRates.h"
#include "application/content/XmlText.h"
#include "application/shell/PPreferences.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CSystemTime.h"

namespace KelvraUI {

// The dirinfo element is left open here and WriteStacks does not close it, so the closing tag is
// up to whoever finishes the text.
const char kDirinfoHeader[] =
    "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<dirinfo>";

namespace {

std::mutex gStackIdLock;
int32_t gNextStackId = 0; // guarded by gStackIdLock

// A decimal number of the attribute, or the fallback when the text does
// not start with one or it is out of the type's range.
template <class T> T ParseNumber(const char* text, T fallback) {
  T value{};
  const char* end = text + std::strlen(text);
  // Digits with other text after them still count, so "12px" gives 12. A leading blank or plus
  // sign gives the fallback, and so does a minus sign for an unsigned type.
  const auto [stop, error] = std::from_chars(text, end, value);
  (void)stop;
  return error == std::errc() ? value : fallback;
}

// Puts the value between single quotes as it stands; free text such as keys and property values
// must be escaped by the caller first.
void AppendAttribute(std::string& text, const char* name, const std::string& value) {
  text += ' ';
  text += name;
  text += "='";
  text += value;
  text += '\'';
}

} // namespace

// Records ---------------------------------------------------------------------------------

int32_t NextStackId() {
  std::lock_guard<std::mutex> hold(gStackIdLock);
  // Past 2147483646 the counter starts again at 0 and answers 0, so the
  // next call answers 0 once more.
  if (gNextStackId > std::numeric_limits<int32_t>::max() - 1) {
    gNextStackId = 0;
    return 0;
  }
  return gNextStackId++;
}

void SetNextStackId(int32_t next) {
  std::lock_guard<std::mutex> hold(gStackIdLock);
  gNextStackId = next;
}

KelvraStack::KelvraStack() : fSerial(NextStackId()) {
  // The rate table must hold at least three entries. Index 2 stands when the preference is empty
  // or names no rate in the table.
  fFrameRate = &GetStackPlaybackFrameRates()[2];
  fFramePeriod = 1.0 / fFrameRate->rate;
  // The preference's own default when there is no preference store.
  PPreferences* prefs = GetPreferences();
  if (const Tarvo::CString rate = prefs != nullptr ? prefs->GetStackFrameRate() : Tarvo::CString("29.97");
      !rate.IsEmpty())
    SetFrameRateByName(rate);
}

KelvraStack::~KelvraStack() = default;

// An unknown name selects index 2, not the rate set before. The period is worked out again with
// each change of rate; a rate of 25 gives 0.04.
void KelvraStack::SetFrameRateByName(const Tarvo::CString& text) {
  const std::vector<StackFrameRate>& rates = GetStackPlaybackFrameRates();
  fFrameRate = &rates[2];
  for (const StackFrameRate& rate : rates)
    if (rate.name.UTF8String() == text.UTF8String())
      fFrameRate = &rate;
  fFramePeriod = 1.0 / fFrameRate->rate;
}

void KelvraStack::SetFrameRateByCommand(const Tarvo::CItemID& command) {
  const std::vector<StackFrameRate>& rates = GetStackPlaybackFrameRates();
  // An unknown command falls back to the first rate, unlike an unknown name, which falls back to
  // the third.
  fFrameRate = &rates[0];
  for (const StackFrameRate& rate : rates)
    if (rate.menuCommand == command)
      fFrameRate = &rate;
  fFramePeriod = 1.0 / fFrameRate->rate;
}

void KelvraStack::AddMembers(int32_t n) {
  fMemberCount += n;
  // Being in use follows the count: a stack whose last member goes drops out of GetStack but keeps
  // its record, so the numbers of the stacks after it do not shift.
  fInUse = fMemberCount != 0;
}

void KelvraStack::RemoveMembers(int32_t n) {
  // The count is not clamped, so callers must take away no more members than were added; a count
  // below 0 would still read as in use.
  fMemberCount -= n;
  fInUse = fMemberCount != 0;
}

void KelvraStack::StartPlayback(std::unique_ptr<Tarvo::CTimer> timer, long first, long start,
                                long end) {
  firstIndex = first;
  currentIndex = startIndex = start;
  lastIndex = end;
  lastFrameTime = Tarvo::CSystemTime::Now().Seconds();
  // Replaces and destroys the timer of an earlier playback. The indices, the time and the playing
  // flag are all in place before the new timer starts, so its first tick finds them set. A null
  // timer is accepted: the stack then counts as playing without ticks.
  playbackTimer = std::move(timer);
  playing = true;
  if (playbackTimer)
    playbackTimer->StartTicking();
}

// Keeps the timer and the indices; only the flag and the ticking change. Calling it for a stack
// that is not playing does no harm.
void KelvraStack::StopPlayback() {
  playing = false;
  if (playbackTimer && playbackTimer->IsTicking())
    playbackTimer->StopTicking();
}

bool KelvraStack::SetProperty(const Tarvo::CString& key, const Tarvo::CString& value, int32_t type) {
  if (key.IsEmpty())
    return false;
  // A key already present gets the new type and value. The pair holds the type first and the value
  // second, the order GetProperty and WriteStacks read it in.
  fProperties[key.UTF8String()] = {type, value};
  return true;
}

bool KelvraStack::GetProperty(const Tarvo::CString& key, Tarvo::CString& value, int32_t& type) const {
  if (key.IsEmpty())
    return false;
  const auto found = fProperties.find(key.UTF8String());
  // For an empty or unknown key the caller's value and type stay untouched.
  if (found == fProperties.end())
    return false;
  type = found->second.first;
  value = found->second.second;
  return true;
}

int32_t KelvraStack::RemoveProperty(const Tarvo::CString& key) {
  return static_cast<int32_t>(fProperties.erase(key.UTF8String()));
}

// The collection ------------------------------------------------------------------------------

XmlStack::XmlStack(const BrowserNodeRef& folder)
    : fMembers(std::make_unique<UserSortOrderMap>()), fInCollection(folder && folder->IsAssortment()) {}

XmlStack::~XmlStack() = default;

KelvraStack* XmlStack::GetRecord(int32_t n) const {
  // Stack numbers start at 1, and 0 stands for no stack. With three records, 3 answers the one at
  // index 2, while 0 and 4 answer null.
  return n >= 1 && n <= CountStacks() ? fRecords[static_cast<size_t>(n - 1)].get() : nullptr;
}

// Unlike GetRecord, this also answers null for a record that is no longer in use, so callers must
// test the result even for a number within range.
KelvraStack* XmlStack::GetStack(int32_t n) const {
  KelvraStack* record = GetRecord(n);
  return record != nullptr && record->IsInUse() ? record : nullptr;
}

bool XmlStack::AnyStackInUse() const {
  for (const auto& r : fRecords)
    if (r->IsInUse())
      return true;
  return false;
}

bool XmlStack::AnyCollapsedStack() const {
  for (const auto& r : fRecords)
    if (r->IsInUse() && !r->expanded)
      return true;
  return false;
}

bool XmlStack::AnyExpandedStack() const {
  for (const auto& r : fRecords)
    if (r->IsInUse() && r->expanded)
      return true;
  return false;
}

int32_t XmlStack::NewStack() {
  fRecords.push_back(std::make_unique<KelvraStack>());
  // The record went in at the end, so the new count is its number.
  return CountStacks();
}

bool XmlStack::FindStackOfKey(const Tarvo::CString& key, int32_t& position, int32_t& stack) const {
  stack = 0;
  if (!fMembers || !fMembers->Lookup(key, position))
    return false;
  // A key can be known without a stack number at its position; the answer is then true with stack
  // 0.
  if (position >= 0 && static_cast<size_t>(position) < fMemberStacks.size())
    stack = fMemberStacks[static_cast<size_t>(position)];
  return true;
}

bool XmlStack::RemoveMemberKey(const Tarvo::CString& key) {
  // Takes away the key alone; the stack's member count changes only through RemoveMembers.
  return fMembers && fMembers->Erase(key);
}

// The records hold plain pointers to cells, so this must run before a cell is destroyed. One cell
// can fill several of the three roles, which is why each is tested on its own.
void XmlStack::ForgetCell(const BrowserCell* cell) {
  for (const auto& record : fRecords) {
    if (record->topCell == cell)
      record->topCell = nullptr;
    if (record->displayCell == cell)
      record->displayCell = nullptr;
    if (record->playbackCell == cell) {
      // Without its playback cell the stack cannot go on playing, so the flag and the timer go
      // along with the pointer.
      record->playbackCell = nullptr;
      record->playing = false;
      record->playbackTimer.reset();
    }
  }
}

int32_t XmlStack::MemberPosition(const Tarvo::CString& key) const {
  int32_t position = -1;
  return fMembers && fMembers->Lookup(key, position) ? position : -1;
}

int32_t XmlStack::StackNumberOfItem(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < fMemberStacks.size() ? fMemberStacks[static_cast<size_t>(index)]
                                                                         : 0;
}

void XmlStack::AddCell(BrowserCell& cell, int32_t n) {
  Tarvo::CString key;
  if (fMembers && cell.GetPane().UserOrder().GetItemKey(cell, key, true)) {
    // The key and its number are appended together: fMemberStacks[i] must name the stack of the
    // key at position i, or FindStackOfKey would answer for the wrong member.
    fMembers->Append(key);
    fMemberStacks.push_back(n);
  }
  // The member counts even when no key could be made for the cell.
  if (KelvraStack* record = GetStack(n))
    record->AddMembers(1);
}

// Reading --------------------------------------------------------------------------------------

namespace {
void StartHandler(void* data, const char* name, const char** attributes) {
  // The parser hands back the pointer given to Vexa8Expat_SetUserData, which ReadStacks sets to
  // the XmlStack itself.
  static_cast<XmlStack*>(data)->StartElement(name, attributes);
}
void EndHandler(void* data, const char* name) { static_cast<XmlStack*>(data)->EndElement(name); }
} // namespace

bool XmlStack::ReadStacks(const Tarvo::CString& text) {
  if (text.IsEmpty())
    return false;
  // -1 means outside any stack element; StartElement then ignores everything but a new stack.
  fCurrent = -1;
  Vexa8ExpatParser parser = Vexa8Expat_ParserCreate(nullptr);
  Vexa8Expat_SetUserData(parser, this);
  Vexa8Expat_SetBase(parser, "Stacks XML");
  Vexa8Expat_SetElementHandler(parser, &StartHandler, &EndHandler);
  const std::string bytes = text.UTF8String();
  // The last argument marks this as the final piece, since the whole text goes in at once. The
  // result is not looked at: after a parse error the stacks read up to that point stay, and the
  // answer is still true.
  Vexa8Expat_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1);
  Vexa8Expat_ParserFree(parser);
  fCurrent = -1;
  return true;
}

Tarvo::CString XmlStack::MemberKey(const char* value) const {
  return MemberKeyToLookupKey(Tarvo::CString::FromUTF8(value), fInCollection);
}

void XmlStack::PadMemberStacks() {
  // Compares the sizes instead of adding one number per item, so an Append that does not lengthen
  // the list adds no number either. With three keys, two numbers and stack 2 open, one 2 is added.
  while (fMembers && fMemberStacks.size() < fMembers->Count())
    fMemberStacks.push_back(fCurrent);
}

void XmlStack::StartElement(const char* name, const char** attributes) {
  if (std::strcmp(name, "dirinfo") == 0)
    return;
  if (std::strcmp(name, "stack") == 0) {
    // The constructor has already set a serial number and the preferred frame rate, so a missing
    // framerate attribute leaves that preference in force.
    auto record = std::make_unique<KelvraStack>();
    // Expat passes names and values in turn and ends the array with a null, hence the step of two.
    for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
      const char* attribute = a[0];
      const char* value = a[1];
      if (std::strcmp(attribute, "version") == 0)
        record->version = ParseNumber<uint32_t>(value, 1);
      else if (std::strcmp(attribute, "expanded") == 0)
        record->expanded = std::strcmp(value, "true") == 0;
      else if (std::strcmp(attribute, "framerate") == 0)
        record->SetFrameRateByName(Tarvo::CString::FromUTF8(value));
      else if (std::strcmp(attribute, "pausedCell") == 0)
        record->displayKey = StoredKeyToLookupKey(Tarvo::CString::FromUTF8(value), fInCollection);
      else if (std::strcmp(attribute, "onionskin") == 0)
        record->onionSkin = ParseNumber<uint32_t>(value, 0);
    }
    fRecords.push_back(std::move(record));
    // From here until the closing tag, items and properties belong to this stack.
    fCurrent = CountStacks();
    return;
  }
  if (fCurrent < 0 || GetStack(fCurrent) == nullptr)
    return;
  if (std::strcmp(name, "files") == 0) {
    if (!fMembers)
      fMembers = std::make_unique<UserSortOrderMap>();
  } else if (std::strcmp(name, "item") == 0) {
    // Fills the key list only; the record's member count is not raised while reading.
    if (fMembers)
      for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2)
        if (std::strcmp(a[0], "key") == 0 && a[1][0] != '\0')
          fMembers->Append(MemberKey(a[1]));
  } else if (std::strcmp(name, "property") == 0) {
    // Keys and values are taken as the parser decoded them: decoding them
    // again would turn a stored "&lt;" into "<".
    Tarvo::CString key, value;
    int32_t type = 0;
    for (const char** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
      if (std::strcmp(a[0], "key") == 0)
        key = Tarvo::CString::FromUTF8(a[1]);
      else if (std::strcmp(a[0], "value") == 0)
        value = Tarvo::CString::FromUTF8(a[1]);
      else if (std::strcmp(a[0], "type") == 0)
        type = ParseNumber<int32_t>(a[1], 0);
    }
    // Cannot be null here, as the test above has already returned for a stack that GetStack does
    // not answer. A property without a key is refused by SetProperty.
    GetStack(fCurrent)->SetProperty(key, value, type);
  }
  PadMemberStacks();
}

void XmlStack::EndElement(const char* name) {
  if (std::strcmp(name, "stack") == 0)
    fCurrent = -1;
}

// Writing --------------------------------------------------------------------------------------

void XmlStack::WriteStacks(BrowserPane& pane, std::string& text, bool headerWritten) {
  // Both member lists are rebuilt from the pane's cells as they are written, so they match the
  // text afterwards. They are emptied even when no stack is in use and nothing is written.
  fMemberStacks.clear();
  fMembers = std::make_unique<UserSortOrderMap>();
  if (!AnyStackInUse())
    return;
  if (!headerWritten)
    text += kDirinfoHeader;
  auto writtenKey = [&](BrowserCell* cell, Tarvo::CString& key) {
    const BrowserNodeRef node = pane.GetAliasedNode(cell);
    // A folder that is a collection identifies its members by URI key, any other folder by item
    // sort key. When no key can be made, the member is left out of the text.
    return fInCollection ? MakeUriKey(node, key) : MakeItemSortKey(node, key, false);
  };
  for (int32_t n = 1; n <= CountStacks(); ++n) {
    KelvraStack* record = GetStack(n);
    // A skipped stack leaves no trace in the text. If only stacks 1 and 3 are written, reading
    // them into an empty collection numbers them 1 and 2.
    if (record == nullptr || record->GetMemberCount() == 0)
      continue;
    text += "\n<stack";
    AppendAttribute(text, "version", std::to_string(record->version));
    AppendAttribute(text, "expanded", record->expanded ? "true" : "false");
    AppendAttribute(text, "framerate", record->GetFrameRate().name.UTF8String());
    AppendAttribute(text, "onionskin", std::to_string(record->onionSkin));
    // The display cell may by now belong to another stack, and its key must not be written for
    // this one.
    if (BrowserCell* display = record->displayCell;
        display != nullptr && display->GetStackNumber() == n) {
      Tarvo::CString key;
      if (writtenKey(display, key))
        AppendAttribute(text, "pausedCell", PaneUserOrder::EscapeForXml(key).UTF8String());
    }
    text += " >";
    text += "\n<files>";
    auto writeMember = [&](BrowserCell* cell) {
      Tarvo::CString key;
      // The pane's lists mix the cells of all stacks, so each stack picks out its own by number.
      if (cell == nullptr || cell->GetStackNumber() != n || !writtenKey(cell, key))
        return;
      text += "\n\t<item key='";
      text += PaneUserOrder::EscapeForXml(key).UTF8String();
      text += "' />";
      // Stored in the lookup form that reading also produces, not in the written form, so lookups
      // work the same after saving as after loading.
      fMembers->Append(MemberKeyToLookupKey(key, fInCollection));
      fMemberStacks.push_back(n);
    };
    // Shown cells are searched only for a stack with a top cell. They come before the hidden ones,
    // and this order sets the member positions.
    if (record->topCell != nullptr)
      for (int32_t i = 0; i < pane.GetShownCellCount(); ++i)
        writeMember(pane.GetShownCell(i));
    for (int32_t i = 0; i < pane.GetHiddenCellCount(); ++i)
      writeMember(pane.GetHiddenCell(i));
    text += "\n</files>";
    if (!record->GetProperties().empty()) {
      text += "\n<properties>";
      for (const auto& [key, property] : record->GetProperties()) {
        text += "\n\t<property";
        // The parser undoes this escaping on reading, so StartElement takes the text without
        // decoding it again.
        AppendAttribute(text, "key", XmlEscape(Tarvo::CString::FromUTF8(key)).UTF8String());
        AppendAttribute(text, "value", XmlEscape(property.second).UTF8String());
        AppendAttribute(text, "type", std::to_string(property.first));
        text += " />";
      }
      text += "\n</properties>";
    }
    text += "\n</stack>";
  }
}

uint32_t XmlStack::GetPlaybackPercent(BrowserPane& pane, KelvraStack& record) const {
  if (record.displayCell == nullptr || record.GetMemberCount() == 0)
    return 0;
  // A stack that is not live answers the percentage worked out last.
  if (!record.live)
    return record.progressPercent;
  long i = 0, f = 0;
  if (record.playing) {
    i = record.currentIndex;
    f = record.firstIndex;
  } else {
    // When not playing, the place is looked up in the hidden block; during playback the record's
    // own indices serve.
    i = BrowserPane::IndexOfCell(pane.GetHiddenBlock(), record.displayCell);
    f = pane.FindFirstHiddenMember(pane.GetHiddenBlock(), record.displayCell->GetStackNumber());
  }
  if (i < 0 || f < 0)
    return 0;
  // With five members, the first hidden one gives 2 / 5 = 40 and the fourth 5 / 5 = 100: the added
  // 2 counts from one and leaves room for a member ahead of the hidden ones.
  const float p = static_cast<float>(i - f + 2) / static_cast<float>(record.GetMemberCount()) * 100.0f;
  // Converting a negative float to an unsigned type is undefined, so an index well before the
  // first one gives 0.
  record.progressPercent = p < 0 ? 0u : static_cast<uint32_t>(p);
  return record.progressPercent;
}

} // namespace KelvraUI
