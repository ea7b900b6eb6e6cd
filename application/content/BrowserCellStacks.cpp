//===- application/content/BrowserCellStacks.cpp - A cell's stack ----------===//
#include "application/content/BrowserCell.h"

#include "application/content/BrowserPane.h"
#include "application/content/PaneUserOrder.h"
#include "application/content/StackScrubberTracker.h"
#include "application/content/XmlStack.h"
#include "framework/runtime/CSystemTime.h"

namespace KelvraUI {

namespace {
// Moves a filtered-out cell's count from one stack's record to another's.
void MoveFilteredMember(XmlStack& stacks, int32_t from, int32_t to) {
  // Each record is looked up and checked on its own, so a side without one is skipped while the
  // other is still updated. SetFilteredOut relies on this by passing 0 for "no stack".
  if (from == to)
    return;
  if (KelvraStack* record = stacks.GetRecord(from))
    record->RemoveFilteredMembers(1);
  if (KelvraStack* record = stacks.GetRecord(to))
    record->AddFilteredMembers(1);
}
} // namespace

void BrowserCell::SetStackNumber(int32_t number) {
  // Must run while fStackNumber still holds the old number. A filtered-out cell going from stack 3
  // to stack 5 takes one off record 3's filtered count and adds one to record 5's.
  if (fFilteredOut)
    MoveFilteredMember(GetPane().GetStacks(), fStackNumber, number);
  fStackNumber = number;
  if (number > 0)
    GetPane().GetStacks().AddCell(*this, number);
}

void BrowserCell::SetFilteredOut(bool on) {
  // Repeated calls with the same state stop here; otherwise the stack's filtered count would go up
  // or down twice for one cell.
  if (on == fFilteredOut)
    return;
  fFilteredOut = on;
  if (on)
    MoveFilteredMember(GetPane().GetStacks(), 0, fStackNumber);
  else
    MoveFilteredMember(GetPane().GetStacks(), fStackNumber, 0);
}

KelvraStack* BrowserCell::GetStack() const {
  // Numbers of 0 or below mean the cell is in no stack. Callers check for null even after a
  // positive number, since the lookup itself can come back empty.
  return fStackNumber > 0 ? GetPane().GetStacks().GetStack(fStackNumber) : nullptr;
}

bool BrowserCell::IsStackTop(bool* expanded) const {
  KelvraStack* stack = GetStack();
  if (stack == nullptr || stack->topCell != this)
    return false;
  // Written only when the cell is the top; on a false return the caller's value stays as it was.
  if (expanded != nullptr)
    *expanded = stack->expanded;
  return true;
}

bool BrowserCell::IsCollapsedStackTop() const {
  bool expanded = false;
  // The order matters: IsStackTop fills expanded before it is read, and its false result keeps an
  // ordinary member, whose expanded is still false, from passing as a collapsed top.
  return IsStackTop(&expanded) && !expanded;
}

bool BrowserCell::IsTopOfExpandedStack() const {
  bool expanded = false;
  return IsStackTop(&expanded) && expanded;
}

bool BrowserCell::IsInCollapsedStack() const {
  KelvraStack* stack = GetStack();
  return stack != nullptr && !stack->expanded;
}

bool BrowserCell::IsStackPlaying() const {
  KelvraStack* stack = GetStack();
  return stack != nullptr && stack->playing;
}

bool BrowserCell::CanShowStackScrubber() const {
  KelvraStack* stack = GetStack();
  // The scrubber needs a cell at least 96 wide and at least 10 members; a stack of 9 gets none.
  return stack != nullptr && Measures().bounds.right - Measures().bounds.left >= 96 &&
         stack->GetMemberCount() > 9;
}

BrowserCell* BrowserCell::GetStackFrameCell() const {
  KelvraStack* stack = GetStack();
  return stack != nullptr ? stack->displayCell : nullptr;
}

bool BrowserCell::MakeStackTop() {
  KelvraStack* stack = GetStack();
  if (stack == nullptr)
    return false;
  stack->SetTopCell(this);
  return true;
}

Tarvo::CRectL BrowserCell::GetStackScrubberRect() const {
  KelvraStack* stack = GetStack();
  // Scrubber and play geometry lives on the stack, so its members share one value and the last
  // write wins. A cell without a stack reads a default rectangle and its writes are dropped.
  return stack != nullptr ? stack->scrubberRect : Tarvo::CRectL();
}

void BrowserCell::SetStackScrubberRect(const Tarvo::CRectL& rect) {
  if (KelvraStack* stack = GetStack())
    stack->scrubberRect = rect;
}

int32_t BrowserCell::GetStackScrubberWidth() const {
  KelvraStack* stack = GetStack();
  return stack != nullptr ? stack->scrubberWidth : 0;
}

void BrowserCell::SetStackScrubberWidth(int32_t width) {
  if (KelvraStack* stack = GetStack())
    stack->scrubberWidth = width;
}

Tarvo::CRectL BrowserCell::GetStackPlayRect() const {
  KelvraStack* stack = GetStack();
  return stack != nullptr ? stack->playRect : Tarvo::CRectL();
}

void BrowserCell::SetStackPlayRect(const Tarvo::CRectL& rect) {
  if (KelvraStack* stack = GetStack())
    stack->playRect = rect;
}

// Looks up the cell's user-order key among the stored stacks. The first cell to arrive becomes top
// if there is none yet, and the one whose key equals displayKey becomes the display cell. Each
// successful call adds a member, so call it once per cell.
bool BrowserCell::JoinStackByKey() {
  Tarvo::CString key;
  int32_t position = 0, number = 0;
  XmlStack& stacks = GetPane().GetStacks();
  if (GetPane().UserOrder().GetItemKey(*this, key, true) &&
      stacks.FindStackOfKey(key, position, number)) {
    if (fFilteredOut)
      MoveFilteredMember(stacks, fStackNumber, number);
    fStackNumber = number;
    if (KelvraStack* stack = stacks.GetStack(number)) {
      if (stack->topCell == nullptr)
        stack->SetTopCell(this);
      stack->AddMembers(1);
      if (stack->displayKey.UTF8String() == key.UTF8String())
        stack->displayCell = this;
    }
  }
  // Also true when the key was not found but the cell already had a stack number.
  return fStackNumber > 0;
}

// Playback ---------------------------------------------------------------------------------

namespace {
// The timer carries the stack, not the cell, so the stack must outlive it. A cleared playbackCell
// is the signal to stop ticking.
void OnPlaybackTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now, const Tarvo::CSystemTime&,
                     void* data) {
  auto* stack = static_cast<KelvraStack*>(data);
  if (stack->playbackCell == nullptr) {
    timer.StopTicking();
    return;
  }
  stack->playbackCell->StepStackPlayback(now.Seconds());
}
} // namespace

void BrowserCell::StartStackPlayback() {
  KelvraStack* stack = GetStack();
  if (stack == nullptr || stack->playing || stack->expanded)
    return;
  if (stack->displayCell == nullptr)
    stack->displayCell = stack->topCell;
  Tarvo::CCellList* hidden = GetPane().GetHiddenBlock();
  const long first = GetPane().FindFirstHiddenMember(hidden, fStackNumber);
  long start = BrowserPane::IndexOfCell(hidden, stack->displayCell);
  // A display cell that is not in the hidden block, such as a top that is shown, starts playback
  // at the first hidden member.
  if (start < 0)
    start = first;
  const long last = GetPane().FindLastHiddenMember(hidden, fStackNumber);
  // At least one further member must follow the start. With hidden members at 4 to 8, a start at 4
  // plays; a start at 8 lands in the else branch, which clears the display cell so that the next
  // start begins at 4.
  if (start != -1 && start < last) {
    stack->playbackCell = this;
    stack->StartPlayback(std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(stack->GetFramePeriod()),
                                                         &OnPlaybackTimer, stack),
                         first, start, last);
  } else {
    stack->displayCell = nullptr;
    stack->playing = false;
    GetPane().RedrawCell(BrowserPane::IndexOfCell(GetPane().Cells(), this), false);
  }
}

void BrowserCell::StepStackPlayback(double now) {
  KelvraStack* stack = GetStack();
  if (stack == nullptr || !stack->playing)
    return;
  const double period = stack->GetFramePeriod();
  // A whisker of slack so that a timer due exactly on the period counts it.
  const auto frames = static_cast<long>((now - stack->lastFrameTime) / period + 1e-9);
  stack->lastFrameTime += static_cast<double>(frames) * period;
  const long next = stack->currentIndex + frames;
  Tarvo::CCellList* hidden = GetPane().GetHiddenBlock();
  BrowserCell* member = GetPane().GetHiddenCell(next);
  const long shown = BrowserPane::IndexOfCell(GetPane().Cells(), this);
  // The hidden block may have changed since the start, so the member at next must exist and still
  // belong to this stack; otherwise playback ends as it does past the last index.
  if (next <= stack->lastIndex && member != nullptr && member->GetStackNumber() == fStackNumber &&
      hidden != nullptr) {
    stack->displayCell = member;
    stack->currentIndex = next;
    GetPane().RedrawCell(shown, true);
    stack->playbackTimer->ResetTime();
  } else {
    stack->displayCell = nullptr;
    stack->playing = false;
    stack->playbackCell = nullptr;
    GetPane().RedrawCell(shown, false);
    stack->playbackTimer->StopTicking();
  }
}

void BrowserCell::StopStackPlayback() {
  KelvraStack* stack = GetStack();
  if (stack == nullptr || !stack->playing || stack->expanded)
    return;
  stack->StopPlayback();
  stack->playbackCell = nullptr;
  GetPane().RedrawCell(BrowserPane::IndexOfCell(GetPane().Cells(), this), false);
  GetPane().SaveDirinfo(false, false);
}

// The scrubber --------------------------------------------------------------------------------

uint32_t StackScrubberTracker::PositionAt(int32_t x, const Tarvo::CRectL& scrubber, int32_t width,
                                          uint32_t previous) {
  // Yields 0 to 100, truncated: 30 pixels into a width of 120 gives 25. A width of 0 keeps the
  // previous position and avoids dividing by zero.
  if (width == 0)
    return previous;
  const int32_t offset = x - scrubber.left;
  if (offset <= 0)
    return 0;
  if (offset > width)
    return 100;
  return static_cast<uint32_t>(static_cast<float>(offset) / static_cast<float>(width) * 100.0f);
}

StackScrubberTracker::StackScrubberTracker(BrowserPane& pane, BrowserCell& cell, uint32_t start)
    : Tarvo::CTracker(&pane, 0), fPane(pane), fCell(cell), fPosition(start) {}

bool StackScrubberTracker::TrackBegin() {
  // Cleared first so that a second begin does not double the list. The tracked cell comes first,
  // then the hidden members in hidden-block order.
  fMembers.clear();
  fMembers.push_back(&fCell);
  const int32_t n = fCell.GetStackNumber();
  for (int32_t i = 0; i < fPane.GetHiddenCellCount(); ++i)
    if (BrowserCell* c = fPane.GetHiddenCell(i); c != nullptr && c->GetStackNumber() == n)
      fMembers.push_back(c);
  return true;
}

bool StackScrubberTracker::TrackChange(bool, bool) {
  fPosition = PositionAt(CurrentState().Where().x, fCell.GetStackScrubberRect(),
                         fCell.GetStackScrubberWidth(), fPosition);
  // Redraws during tracking pass true, as playback steps do; TrackEnd passes false for the final
  // one, after saving.
  fPane.RedrawCell(BrowserPane::IndexOfCell(fPane.Cells(), &fCell), true);
  return true;
}

void StackScrubberTracker::TrackEnd(bool) {
  fPane.SaveDirinfo(false, false);
  fPane.RedrawCell(BrowserPane::IndexOfCell(fPane.Cells(), &fCell), false);
}

} // namespace KelvraUI
