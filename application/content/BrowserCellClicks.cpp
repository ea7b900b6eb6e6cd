//===- application/content/BrowserCellClicks.cpp - A cell's clicks and commands ===//
//
// The double click that opens the selection (Command on a folder: a new
// window), the links of a cell's text lines, and the cell's own commands
// and menu items.
//
// A link runs as script only when its target is a display template's own
// link text; a target drawn from a file's metadata is only ever looked up
// as a node URI, so no file can choose script for a click to run.
//
//===----------------------------------------------------------------------===//

#include <memory>
#include <set>
#include <string>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/Draw2DContext.h"
#include "application/content/KelvraTaskStack.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/RatingTasks.h"
#include "application/content/RatingTracker.h"
#include "application/content/StackScrubberTracker.h"
#include "application/content/XmlStack.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/ScriptServices.h"
#include "application/shell/UsageLogging.h"
#include "common/ZFileSpec.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CKeyboardMod.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CMouseWait.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// Capability bits handed to TestCapability. The callers here take only an answer of 1 as yes; any
// other answer leaves the action off.
constexpr int32_t kLinkCanDelete = 0x4;
constexpr int32_t kCellCanLabelOrRate = 0x20000;
constexpr int32_t kLinkCanGetFileUrl = 0x100;

// The script first binds "inspectorThumbnail" and "pivotThumbnail" to
// Thumbnail objects of the node; the URI goes in as a string literal, so no
// name can add script of its own.
bool RunWithScriptingHost(ScriptServices& scripts, const CString& script,
                          const BrowserNodeRef& node, CString* result) {
  // The node is dereferenced at once, so callers must pass one that is not null; both
  // RunInspectorScript overloads check that first.
  const std::string uri = ScriptStringLiteral(node->GetURI().UTF8String());
  const std::string prelude = "var inspectorThumbnail = new Thumbnail(" + uri +
                              ");\nvar pivotThumbnail = new Thumbnail(" + uri + ");";
  // Two separate runs: the script relies on the variables bound by the first still being there in
  // the second. If the first fails, the script is not run and result is not written.
  return scripts.ExecuteScript(CString::FromUTF8(prelude), nullptr) && scripts.ExecuteScript(script, result);
}

bool HasModifier(const Tarvo::CKeyboardMod& mods, uint32_t bit) { return (mods.Flags() & bit) != 0; }

// Waits for the pointer to move 2 pixels within 0.2 s of the press; a
// release or the time running out first is no move.
class ScrubberWait : public Tarvo::CMouseWait {
public:
  using Tarvo::CMouseWait::CMouseWait;
  bool Moved(const Tarvo::CMouseClick& click) {
    // Cleared for each press, so that a timeout from an earlier wait cannot veto this one.
    fTimedOut = false;
    return Wait(click, Tarvo::CPointL(2, 2), Tarvo::CSystemTime(0.2)) && !fTimedOut;
  }
  // Wait's answer alone is not taken as a move. When the base class stops idling, the flag set
  // here makes Moved answer false even if Wait returned true.
  bool TrackIdle(const Tarvo::CSystemTime& now) override {
    const bool going = Tarvo::CMouseWait::TrackIdle(now);
    if (!going)
      fTimedOut = true;
    return going;
  }

private:
  bool fTimedOut = false;
};

} // namespace

bool RunInspectorScript(ScriptServices& scripts, const CString& script,
                        const BrowserNodeRef& node) {
  return node && RunWithScriptingHost(scripts, script, node, nullptr);
}

bool RunInspectorScript(ScriptServices& scripts, const CString& script, const BrowserNodeRef& node,
                        CString* result) {
  // Cleared before the node is checked, so a null node or a failed run leaves an empty result and
  // not the text of an earlier call.
  if (result != nullptr)
    result->Clear();
  return node && RunWithScriptingHost(scripts, script, node, result);
}

bool IsScriptLinkTarget(const CString& target) {
  std::string text = target.UTF8String();
  // Shorter text cannot hold the prefix, and the loop below would index past its end.
  if (text.size() < 13)
    return false;
  // Lowers ASCII letters by hand, so the outcome does not depend on the locale. Only this copy
  // changes; the script after the prefix keeps its case.
  for (size_t i = 0; i < 13; ++i)
    text[i] = static_cast<char>(text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i]);
  return text.compare(0, 13, "javascript://") == 0;
}

// Answers true even when the target names no node: the click was on a link and counts as used, so
// ClickCell does no selecting or dragging with it.
bool BrowserCell::FollowLink(const CellLink& link) {
  if (link.templateText && IsScriptLinkTarget(link.target)) {
    const std::string text = link.target.UTF8String();
    RunInspectorScript(GetPane().GetHost().GetServices().Scripts(),
                       CString::FromUTF8(text.substr(13)), GetNode());
    return true;
  }
  const BrowserNodeRef target = KelvraCore::KelvraNode::GetNode(link.target, CString());
  if (target)
    GetPane().GetHost().ShowNode(target);
  return true;
}

bool BrowserCell::FollowLinkAt(const Tarvo::CPointL& point) {
  // The click that selects a cell therefore never follows a link in it as well; ClickCell asks
  // here before it changes the selection.
  if (!IsSelected())
    return false;
  bool followed = false;
  for (const CellLink& link : Measures().links)
    if (link.rect.Contains(point))
      followed = FollowLink(link) || followed;
  // Links may overlap, and each one under the point is followed: FollowLink stands left of the ||
  // above, so an earlier success does not skip it.
  return followed;
}

// The timer is made on first use and keeps that first callback and this cell as its data, so each
// timer slot must always be passed the same callback.
void BrowserCell::StartClickTimer(std::unique_ptr<Tarvo::CTimer>& timer,
                                  void (*callback)(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                                   const Tarvo::CSystemTime&, void*)) {
  if (!timer)
    timer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime::DoubleClick(), callback, this);
  // After MultiClickCell has set the flag, the click belongs to a double click and must not start
  // another delayed action. ClickCell clears the flag when it is done.
  if (!fMultiClickSeen) {
    timer->StartTicking();
    timer->ResetTime();
  }
}

BrowserCell::ClickState& BrowserCell::EnsureClickState() {
  if (!fClickState)
    fClickState = std::make_unique<ClickState>();
  return *fClickState;
}

// An index outside the shown cells, such as a negative one for a cell no longer in the pane,
// leaves nothing selected.
void BrowserCell::SelectAlone(long index) {
  Tarvo::CSelectionArray alone(static_cast<unsigned long>(GetPane().GetShownCellCount()), false, 16);
  if (index >= 0 && index < GetPane().GetShownCellCount())
    alone[index] = true;
  GetPane().SetSelection(alone, 2, true);
}

// Runs once the double-click time has passed without a second click; MultiClickCell stops the
// timer otherwise. Stopping it first makes the action happen once per click and not at every
// interval.
void BrowserCell::OnRenameClickTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                     const Tarvo::CSystemTime&, void* data) {
  timer.StopTicking();
  auto* cell = static_cast<BrowserCell*>(data);
  cell->SelectAlone(BrowserPane::IndexOfCell(cell->GetPane().Cells(), cell));
  cell->GetPane().BeginInlineRename(*cell);
}

void BrowserCell::OnSelectOnlyTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                    const Tarvo::CSystemTime&, void* data) {
  timer.StopTicking();
  auto* cell = static_cast<BrowserCell*>(data);
  cell->SelectAlone(BrowserPane::IndexOfCell(cell->GetPane().Cells(), cell));
}

// Carries out a pending narrowing of the selection at once, without waiting for the timer. Does
// nothing when no narrowing is pending, because it has already run or a double click cancelled it.
void BrowserCell::FinishSelectOnlyClick() {
  if (!fClickState || !fClickState->selectOnly || !fClickState->selectOnly->IsTicking())
    return;
  fClickState->selectOnly->StopTicking();
  SelectAlone(BrowserPane::IndexOfCell(GetPane().Cells(), this));
}

// Has nothing to do but stop: the timer serves as a mark. While it ticks, MultiClickCell knows
// that the rating was set by the first half of a double click and puts it back.
void BrowserCell::OnRatingClickTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                     const Tarvo::CSystemTime&, void*) {
  timer.StopTicking();
}

// ClickCell asks this first. True means the click is used up; false hands it on to the ordinary
// handling of ratings, links, selection and drags. The areas are tried in order: scrubber, play
// button, strip, badge, edge of the pile.
bool BrowserCell::ClickStackTop(const Tarvo::CMouseClick& click, long index,
                                const Tarvo::CRectL& rect) {
  bool expanded = false;
  if (GetStackNumber() < 0 || !IsStackTop(&expanded))
    return false;
  KelvraStack* stack = GetStack();
  const Tarvo::CPointL point = click.Where();
  const Tarvo::CKeyboardMod& mods = click.Modifiers();
  const bool command = HasModifier(mods, Tarvo::CKeyboardMod::kCommand);
  const bool shift = HasModifier(mods, Tarvo::CKeyboardMod::kShift);
  const bool scrubbable = CanShowStackScrubber();
  if (scrubbable && GetStackScrubberRect().Contains(point)) {
    GetPane().StopStackPlayback();
    ScrubberWait wait(GetPane());
    if (!wait.Moved(click))
      return false; // an ordinary click
    GetPane().SelectNone(2, true);
    const int32_t width = GetStackScrubberWidth();
    // The place of the press as a percentage of the scrubber's width: 50 pixels from the left of a
    // 200-pixel scrubber gives 25. A width of zero, or a press left of the start, gives 0.
    const double share =
        width > 0 ? static_cast<double>(point.x - GetStackScrubberRect().left) / width * 100.0 : 0.0;
    auto tracker =
        std::make_unique<StackScrubberTracker>(GetPane(), *this, static_cast<uint32_t>(share > 0 ? share : 0));
    // The cell takes ownership on the next line, so a plain pointer is kept to call Track. It is
    // dead once SetScrubberTracker(nullptr) has run.
    StackScrubberTracker* running = tracker.get();
    SetScrubberTracker(std::move(tracker));
    // Redrawn after the tracker is set and before tracking starts: DrawStackFrame picks the member
    // to show from the cell's tracker, so the pressed position appears at once.
    RedrawCell(false);
    running->Track(click);
    SetScrubberTracker(nullptr);
    LogUsageEvent("ScrubberPlayback", "BrowserCell::ClickCell");
    return true;
  }
  if (scrubbable && GetStackPlayRect().Contains(point)) {
    if (IsStackPlaying()) {
      StopStackPlayback();
      GetPane().SelectNone(2, true);
      LogUsageEvent("StopStackPlayback", "BrowserCell::ClickCell");
    } else {
      StartStackPlayback();
      LogUsageEvent("PlayStackPlayback", "BrowserCell::ClickCell");
    }
    return true;
  }
  if (scrubbable && point.x >= GetStackBadgeRect().right && point.x <= rect.right - 1 && point.y >= 0 &&
      point.y <= GetStackPlayRect().bottom + 2)
    return true; // the strip beside the badge
  // A collapsed stack that shows another member in place of its top opens on a click anywhere in
  // the cell not already taken above, not just on the badge.
  const bool showsMember = !expanded && stack != nullptr && stack->displayCell != nullptr &&
                           stack->displayCell != this;
  if (GetStackBadgeRect().Contains(point) || showsMember) {
    if (!command && !shift) {
      const long count = GetPane().GetShownCellCount();
      // When the stack is about to collapse, its other members keep their selected state. With the
      // top at index 4 and a member count of 3, the loop covers cells 5 and 6; for a collapsed
      // stack it covers none.
      const long keepUpTo = !expanded ? index + 1
                                      : index + (stack != nullptr ? stack->GetMemberCount() : 1);
      Tarvo::CSelectionArray selection(static_cast<unsigned long>(count), false, 16);
      for (long i = index + 1; i < keepUpTo && i < count; ++i)
        selection[i] = GetPane().GetShownCell(i)->IsSelected();
      // The top is left unselected while another member is on display in its place.
      selection[index] = !(stack != nullptr && stack->displayCell != nullptr);
      GetPane().SetSelection(selection, 0, true);
    }
    if (stack != nullptr) {
      // Holds just this stack's number, so other stacks keep their state.
      const std::set<int32_t> numbers{GetStackNumber()};
      if (expanded) {
        GetPane().CollapseStacks(&numbers);
        LogUsageEvent("CollapseAllStacks", "BrowserCell::ClickCell");
      } else {
        GetPane().ExpandStacks(&numbers);
        LogUsageEvent("ExpandAllStacks", "BrowserCell::ClickCell");
      }
      GetPane().SaveDirinfo(false, false);
    }
    fMultiClickSeen = false;
    return true;
  }
  // The edge of the pile, 7 pixels deep, only on thumbnails of 49 or more.
  const int32_t inset = GetPane().GetThumbnailSize() >= 49 ? 7 : 0;
  // Two nested rectangles with the same top left corner; the band between them runs along the
  // right and bottom edges. In a cell 100 pixels wide, pile ends at 93 and front at 86.
  const Tarvo::CRectL pile(rect.left, rect.top, rect.right - inset, rect.bottom - inset);
  const Tarvo::CRectL front(rect.left, rect.top, rect.right - 2 * inset, rect.bottom - 2 * inset);
  if (inset > 0 && pile.Contains(point) && !front.Contains(point)) {
    const long count = GetPane().GetShownCellCount();
    Tarvo::CSelectionArray selection(static_cast<unsigned long>(count), false, 16);
    // With Command or Shift the other cells stay as they are; without them this cell alone ends up
    // selected.
    if (command || shift)
      for (long i = 0; i < count; ++i)
        selection[i] = GetPane().GetShownCell(i)->IsSelected();
    selection[index] = true;
    GetPane().SetSelection(selection, 0, true);
    // Option always selects the whole stack; a click without it switches between the whole stack
    // and the top alone.
    SetWholeStackSelected(HasModifier(mods, Tarvo::CKeyboardMod::kOption) ? true
                                                                           : !IsWholeStackSelected());
    // The whole-stack mark is not part of the selection array, so the pane is told of this change
    // separately.
    GetPane().SelectionChanged(1, false);
    RedrawCell(false);
    fMultiClickSeen = false;
    return true;
  }
  return false;
}

void BrowserCell::ClickCell(const Tarvo::CMouseClick& click, long index, long x, long y) {
  const Tarvo::CPointL point = click.Where();
  const Tarvo::CRectL rect = GetPane().GetCellRectAt(index);
  GetPane().NoteClick();
  if (ClickStackTop(click, index, rect))
    return;
  BrowserCellRenderer* renderer = GetPane().GetRenderer();
  bool ratingHandled = false, wasSelected = false, onSelectedName = false;
  if (renderer != nullptr) {
    const bool inName = renderer->GetNameRect(*this, rect).Contains(point);
    Tarvo::CRectL rating;
    // A rating takes clicks only in a cell that is already selected, unlocked and able to be
    // rated, and the name wins where the two overlap.
    if (!inName && IsSelected() && fNode &&
        fNode->TestCapability(kCellCanLabelOrRate, KelvraCore::CallbackRef()) == 1 && !HasLock() &&
        renderer->HitTestRating(*this, point, rating)) {
      // Must be read before tracking changes it: MultiClickCell restores this value if the click
      // turns out to be the first of a double click.
      EnsureClickState().ratingBeforeClick = GetRating();
      RatingTracker tracker(GetPane(), *this, rating, Draw2DContext::GetRatingGlyphsWidth(1, 0), true);
      tracker.Track(click);
      StartClickTimer(EnsureClickState().rating, &BrowserCell::OnRatingClickTimer);
      // Looked up again after tracking instead of trusting the index passed in; a cell no longer
      // in the pane is not redrawn.
      const long at = BrowserPane::IndexOfCell(GetPane().Cells(), this);
      if (at >= 0)
        GetPane().RedrawCell(at, false);
      if (!tracker.WasCancelled()) {
        fMultiClickSeen = false;
        return;
      }
      // A cancelled rating goes on as a press that may still become a drag, but it follows no link
      // and starts neither a rename nor a change of selection.
      ratingHandled = true;
    } else if (IsSelected()) {
      wasSelected = true;
      onSelectedName = inName;
    }
  }
  if (!ratingHandled && FollowLinkAt(point)) {
    fMultiClickSeen = false;
    return;
  }
  GetPane().CloseEditField();
  // Only an unselected cell goes to the base class. A selected one keeps the whole selection for
  // now, so that a drag can take all of it along.
  if (!IsSelected()) {
    Tarvo::CCellSheetItem::ClickCell(click, index, x, y);
    wasSelected = false;
  }
  // A press that moves on becomes a drag of the selection. The drag runs
  // the event loop, which may destroy this cell: then nothing more happens.
  // The pane is asked through a reference taken first: a cell that went
  // has no members left to read.
  BrowserPane& pane = GetPane();
  pane.SetCurrentClickedCell(this);
  const bool dragged = IsSelected() && pane.Drags().TrackCellDrag(click);
  // Compares addresses only and reads no member, so it holds for a destroyed cell too, provided
  // the pane's clicked cell is reset when the cell goes.
  if (pane.GetCurrentClickedCell() != this)
    return;
  GetPane().SetCurrentClickedCell(nullptr);
  if (dragged) {
    fMultiClickSeen = false;
    return;
  }
  const Tarvo::CKeyboardMod& mods = click.Modifiers();
  const bool command = HasModifier(mods, Tarvo::CKeyboardMod::kCommand);
  const bool shift = HasModifier(mods, Tarvo::CKeyboardMod::kShift);
  // A plain click on the name of a selected cell starts a rename, but only after the double-click
  // time, so that a double click there opens the cell instead.
  if (onSelectedName && !command && !shift) {
    StartClickTimer(EnsureClickState().rename, &BrowserCell::OnRenameClickTimer);
  } else if (!ratingHandled && wasSelected) {
    // With cells 1, 2 and 3 selected and a click on 2, Command leaves 1 and 3, Shift leaves 1 and
    // 2. Command wins when both are held.
    if (command || shift) {
      // Command takes the cell out of the selection, Shift every cell after it.
      Tarvo::CSelectionArray selection(static_cast<unsigned long>(GetPane().GetShownCellCount()), false, 16);
      for (long i = 0; i < GetPane().GetShownCellCount(); ++i)
        selection[i] = command ? (i != index && GetPane().GetShownCell(i)->IsSelected())
                               : (i <= index && GetPane().GetShownCell(i)->IsSelected());
      GetPane().SetSelection(selection, 2, true);
    } else if (GetPane().GetSelectedNodes(false).size() > 1) {
      StartClickTimer(EnsureClickState().selectOnly, &BrowserCell::OnSelectOnlyTimer);
      GetPane().SetSelectOnlyCell(this);
    }
  }
  fMultiClickSeen = false;
}

bool BrowserCell::MultiClickCell(const Tarvo::CMouseClick& click, unsigned long clicks, long index,
                                 long, long) {
  if (clicks <= 1)
    return false;
  // Set before any further return, so that the ClickCell belonging to this click starts no timer.
  fMultiClickSeen = true;
  if (GetPane().GetWindow() == nullptr)
    return false;
  ClickState none;
  ClickState& timers = fClickState ? *fClickState : none;
  // The first click's delayed rename or narrowing is called off; otherwise it would run after the
  // double click has opened the selection.
  for (std::unique_ptr<Tarvo::CTimer>* timer : {&timers.rename, &timers.selectOnly})
    if (*timer && (*timer)->IsTicking())
      (*timer)->StopTicking();
  if (timers.rating && timers.rating->IsTicking()) {
    // A rating click a moment ago was the first of a double click: the
    // rating goes back, as a task of its own.
    timers.rating->StopTicking();
    const long at = BrowserPane::IndexOfCell(GetPane().Cells(), this);
    if (at >= 0)
      GetPane().RedrawCell(at, false);
    const KelvraCore::NodeList nodes = GetPane().GetSelectedNodes(true);
    if (timers.ratingBeforeClick <= 5 && !nodes.empty())
      GetUndoStack().Do(new SetRatingTask(GetPane().GetHost().GetServices(), nodes,
                                          static_cast<int16_t>(timers.ratingBeforeClick), false));
  }
  const Tarvo::CKeyboardMod& mods = click.Modifiers();
  if (HasModifier(mods, Tarvo::CKeyboardMod::kCommand)) {
    // Command narrows the selection even when the cell is no folder; that case then goes on to the
    // ordinary open below, with this cell alone.
    SelectAlone(index);
    if (fNode && fNode->IsContainer()) {
      GetPane().GetHost().OpenInNewWindow(fNode);
      return true;
    }
  }
  GetPane().SetLastDoubleClickedCell(this);
  GetPane().PostWindowCommand(HasModifier(mods, Tarvo::CKeyboardMod::kOption)
                              ? "OpenByDoubleClickAndHide"
                              : "OpenByDoubleClick");
  return true;
}

// True means the command was dealt with here, even if it had nothing to act on, as with an onion
// skin command on a cell without a stack. Names not listed go to the base class.
bool BrowserCell::HandleCommand(const Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  const std::string name = id.GetNameString().UTF8String();
  if (name == "Thumbnail/Open") {
    GetPane().PostWindowCommand(HasModifier(message.Modifiers(), Tarvo::CKeyboardMod::kOption)
                                ? "OpenAndHide"
                                : "Open");
  } else if (name == "Thumbnail/Rename") {
    GetPane().RenameNode(fNode);
  } else if (name == "Thumbnail/InstallScript") {
    // The script installer asks first and copies the file into the
    // user's start-up scripts folder.
    Tarvo::CString path;
    // A result of 0 is taken as success; the path must also be non-empty before the installer is
    // called.
    if (fNode && fNode->GetFileSpec().GetFullPath(path, true, false, false) == 0 && !path.IsEmpty())
      GetPane().GetHost().GetServices().Scripts().InstallStartupScript(path);
  } else if (name == "Thumbnail/Delete" || name == "MoveToTrash" || id == Tarvo::kCmnd_Clear.ID()) {
    GetPane().MoveSelectionToTrash();
  } else if (name == "PromoteToTopOfStack" || name == "Stacks/StackPromoteToTop") {
    GetPane().PromoteToStackTop(this);
  } else if (name == "StackEnableOnionSkin" || name == "StackDisableOnionSkin") {
    if (KelvraStack* stack = GetStack()) {
      stack->onionSkin = name == "StackEnableOnionSkin" ? 1 : 0;
      GetPane().SaveDirinfo(false, false);
      // The kept layer was made with the old opacity. Dropping it after the flag is set makes the
      // redraw build one with the new opacity.
      ReleaseImage();
      RedrawCell(false);
    }
  } else {
    return Tarvo::CCellSheetItem::HandleCommand(message);
  }
  return true;
}

bool BrowserCell::HandleMenu(const Tarvo::CMenuMessage& message) {
  if (!fNode)
    return Tarvo::CCellSheetItem::HandleMenu(message);
  const Tarvo::CObjID id = message.ID();
  const std::string name = id.GetNameString().UTF8String();
  if (name == "Thumbnail/Delete" || name == "MoveToTrash" || id == Tarvo::kCmnd_Clear.ID()) {
    // One deletable node in the selection is enough to enable the item; an empty selection leaves
    // it disabled.
    bool any = false;
    for (const BrowserNodeRef& node : GetPane().GetSelectedNodes(false))
      any = any || (node && node->TestCapability(kLinkCanDelete, KelvraCore::CallbackRef()) == 1);
    message.SetEnabled(any);
  } else if (name == "Thumbnail/Open") {
    // Both conditions must hold, so the item stays disabled for a plain file.
    message.SetEnabled(fNode->TestCapability(kLinkCanGetFileUrl, KelvraCore::CallbackRef()) == 1 &&
                       fNode->IsContainer());
  } else if (name == "Thumbnail/RevealInKelvra") {
  } else if (name == "StackEnableOnionSkin" && GetStack() != nullptr) {
    message.SetEnabled(true);
  } else {
    return Tarvo::CCellSheetItem::HandleMenu(message);
  }
  return true;
}

} // namespace KelvraUI
