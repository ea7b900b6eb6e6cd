//===- application/browser/WorkspaceSwitcher.cpp - The workspace switcher -===//

#include "application/browser/WorkspaceSwitcher.h"

#include <algorithm>

#include "application/browser/BrowserWindow.h"
#include "application/browser/BrowserWorkspace.h"
#include "application/browser/FramePaneBuilder.h"
#include "application/content/Draw2DContext.h"
#include "application/shell/ApplicationTexts.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UsageLogging.h"
#include "application/shell/Workspaces.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/views/CBuilders.h"
#include "application/browser/WindowWorkspaceState.h"

namespace KelvraUI {

using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Visible workspaces are gathered as the user's, then the extensions', then the standard ones by
// key index. A stored order, if there is one, then rearranges them.
std::vector<CString> ComputeNames(WorkspaceLists* given) {
  std::vector<CString> names;
  if (given == nullptr)
    return names;
  WorkspaceLists& lists = *given;
  for (const WorkspaceList& list : {lists.ListUserWorkspaces(false), lists.ListExtensionWorkspaces(false)})
    for (BrowserWorkspace* workspace : list)
      if (workspace != nullptr && workspace->IsVisible())
        names.push_back(workspace->GetName());
  WorkspaceList standard = lists.GetStandardWorkspaces();
  // The stable sort leaves workspaces with equal key indices in the order the list gave them.
  std::stable_sort(standard.begin(), standard.end(), [](BrowserWorkspace* a, BrowserWorkspace* b) {
    return a->GetKeyIndex() < b->GetKeyIndex();
  });
  for (BrowserWorkspace* workspace : standard)
    if (workspace != nullptr && workspace->IsVisible())
      names.push_back(workspace->GetName());
  // The user's order: names it does not hold first, then its own, in turn.
  std::vector<CString> order;
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr || !prefs->GetStringArray(CString("orderedWorkspaceNames"), order) || order.empty())
    return names;
  // With names A, B, C, D and a stored order of C, X, A, C the result is B, D, C, A: X names no
  // visible workspace and the second C is a repeat.
  std::vector<CString> out;
  for (const CString& name : names)
    if (std::find(order.begin(), order.end(), name) == order.end())
      out.push_back(name);
  for (const CString& name : order)
    if (std::find(names.begin(), names.end(), name) != names.end() &&
        std::find(out.begin(), out.end(), name) == out.end())
      out.push_back(name);
  return out;
}

/// The workspaces of the window's application; null without one.
WorkspaceLists* ListsOf(const BrowserWindow* window) {
  PApplication* app = window != nullptr ? window->GetServices().Application() : nullptr;
  return app != nullptr ? &app->Workspaces() : nullptr;
}

} // namespace

// The list ----------------------------------------------------------------------------------

OrderedWorkspaceNames& OrderedWorkspaceNames::Instance() {
  // Allocated once and not deleted, so it stays valid for frames destroyed late in shutdown.
  static OrderedWorkspaceNames* names = new OrderedWorkspaceNames();
  return *names;
}

std::vector<CString> OrderedWorkspaceNames::GetNames(WorkspaceLists* lists, uint32_t* counter) {
  // Workspaces change in many ways (files, preferences, extensions): the
  // names are read again each time and count as a change when they differ.
  std::vector<CString> names = ComputeNames(lists);
  // The counter also rises after an invalidation with equal names. Frames compare it with the
  // value of their last layout to see whether their entries are stale.
  if (!fValid || names != fNames) {
    fNames = names;
    fValid = true;
    ++fCounter;
  }
  if (counter != nullptr)
    *counter = fCounter;
  return fNames;
}

// The model ---------------------------------------------------------------------------------

WorkspaceSwitcherModel& WorkspaceSwitcherModel::Instance() {
  // Kept for the life of the process like the names, since each frame's destructor calls
  // RemoveFrame on it.
  static WorkspaceSwitcherModel* model = new WorkspaceSwitcherModel();
  return *model;
}

void WorkspaceSwitcherModel::Invalidate() {
  OrderedWorkspaceNames::Instance().Invalidate();
  // The loop runs over a copy, because a frame may come or go while another rebuilds. The search
  // in the live list skips a frame that has been removed, whose pointer must not be used.
  const std::vector<WorkspaceSwitcherFrame*> frames = fFrames;
  for (WorkspaceSwitcherFrame* frame : frames)
    if (std::find(fFrames.begin(), fFrames.end(), frame) != fFrames.end())
      frame->Rebuild();
}

void WorkspaceSwitcherModel::AddFrame(WorkspaceSwitcherFrame* frame) { fFrames.push_back(frame); }

void WorkspaceSwitcherModel::RemoveFrame(WorkspaceSwitcherFrame* frame) {
  fFrames.erase(std::remove(fFrames.begin(), fFrames.end(), frame), fFrames.end());
}

// The frame ---------------------------------------------------------------------------------

WorkspaceSwitcherFrame::WorkspaceSwitcherFrame(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CFramePane(parent, layout) {
  // Registered for exactly its lifetime, so the model holds no pointer to a destroyed frame.
  WorkspaceSwitcherModel::Instance().AddFrame(this);
}

WorkspaceSwitcherFrame::~WorkspaceSwitcherFrame() { WorkspaceSwitcherModel::Instance().RemoveFrame(this); }

Tarvo::CViewBuilderBase* WorkspaceSwitcherFrame::GetBuilder() {
  // Built on the first call and shared by later ones; InstallWorkspaceSwitcher calls this only to
  // bring it into being.
  static FramePaneBuilder<WorkspaceSwitcherFrame> builder("WorkspaceSwitcherFrame");
  return &builder;
}

BrowserWindow* WorkspaceSwitcherFrame::GetBrowserWindow() const {
  // Null when the frame sits in another kind of window; ListsOf accepts that and the frame then
  // stays empty.
  return dynamic_cast<BrowserWindow*>(GetWindow());
}

void WorkspaceSwitcherFrame::Layout() {
  // Cleared before the early return, so a frame without lists or port keeps no old entries to
  // click on.
  fEntries.clear();
  WorkspaceLists* lists = ListsOf(GetBrowserWindow());
  // Stores the counter these entries belong to, which Draw checks.
  const std::vector<CString> names = OrderedWorkspaceNames::Instance().GetNames(lists, &fCounter);
  Tarvo::CSystemPort* port = GetPort();
  if (lists == nullptr || port == nullptr)
    return;
  Draw2DContext context(*port);
  const TextStyle& style = GetPanelItemTextStyle(false);
  const CRectL bounds = Bounds();
  int32_t x = bounds.left + 2;
  for (const CString& name : names) {
    BrowserWorkspace* workspace = lists->FindWorkspaceByName(name);
    // A name without a workspace takes no room: x has not moved yet.
    if (workspace == nullptr)
      continue;
    Entry entry;
    entry.name = name;
    entry.display = workspace->GetDisplayName();
    // The same conversions as Draw applies to the current name; the two must stay alike or no
    // entry is marked as selected.
    entry.display.ConvertZString();
    if (UseUpperCaseTabAndWorkspaceNames())
      entry.display.SetUppercase();
    const int32_t width = context.GetStyledTextWidth(entry.display, style) + 2 * kPadding;
    // Only whole names show; the Workspace menu offers all of them.
    if (x + width > bounds.right - 2)
      break;
    // Entries touch without a gap: from a left bound of 0, a first width of 60 covers 2 to 62 and
    // the next entry starts at 62.
    entry.rect = CRectL(x, bounds.top + 1, x + width, bounds.bottom - 1);
    x += width;
    fEntries.push_back(entry);
  }
}

void WorkspaceSwitcherFrame::Rebuild() {
  Layout();
  RedrawView(false);
}

void WorkspaceSwitcherFrame::AdjustView(const CRectL& delta) {
  Tarvo::CFramePane::AdjustView(delta);
  // Layout reads Bounds, so it comes after the base class has taken the new size.
  Layout();
}

void WorkspaceSwitcherFrame::Draw(const Tarvo::CRegion& region) {
  Tarvo::CFramePane::Draw(region);
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  uint32_t counter = 0;
  // Asks for the names only to learn the counter, so a change nobody announced is still picked up
  // at the next drawing.
  OrderedWorkspaceNames::Instance().GetNames(ListsOf(GetBrowserWindow()), &counter);
  // Empty entries are laid out again too, as an earlier layout may have run without a port.
  if (fEntries.empty() || counter != fCounter)
    Layout();
  BrowserWindow* window = GetBrowserWindow();
  CString current;
  if (window != nullptr)
    current = window->WorkspaceState().GetCurrentWorkspace().GetDisplayName();
  current.ConvertZString();
  if (UseUpperCaseTabAndWorkspaceNames())
    current.SetUppercase();
  Draw2DContext context(*port, Bounds());
  const bool dark = IsUIDark();
  for (size_t i = 0; i < fEntries.size(); ++i) {
    const Entry& entry = fEntries[i];
    // Matched by display text, so two workspaces showing the same name are both marked.
    const bool selected = entry.display == current;
    TextStyle style = GetPanelItemTextStyle(false);
    style.hAlign = 2;
    style.color = dark ? 0xFFDDDDDD : 0xFF202020;
    if (selected) {
      // The window's workspace: a darker box with light text.
      context.SetFillGray(dark ? 0.75f : 0.35f, 1.0f);
      context.FillRect(entry.rect);
      style.color = dark ? 0xFF101010 : 0xFFFFFFFF;
    }
    context.DrawStyledText(entry.display, entry.rect, style);
    // The line stands between neighbours; the last entry has none after it.
    if (i + 1 < fEntries.size()) {
      context.SetStrokeGray(dark ? 0.5f : 0.7f, 1.0f);
      context.StrokeLine(Tarvo::CPointL(entry.rect.right, entry.rect.top + 3),
                         Tarvo::CPointL(entry.rect.right, entry.rect.bottom - 3));
    }
  }
}

void WorkspaceSwitcherFrame::Click(const Tarvo::CMouseClick& click) {
  const Tarvo::CPointL where = click.Where();
  for (size_t i = 0; i < fEntries.size(); ++i)
    if (where.x >= fEntries[i].rect.left && where.x < fEntries[i].rect.right) {
      ChooseEntry(i);
      // Returns without touching the entries again, as a rebuild caused by the choice would
      // replace them.
      return;
    }
  Tarvo::CFramePane::Click(click);
}

bool WorkspaceSwitcherFrame::ChooseEntry(size_t index) {
  BrowserWindow* window = GetBrowserWindow();
  WorkspaceLists* lists = ListsOf(window);
  // The index is checked here too, so callers other than Click may pass any number.
  if (window == nullptr || lists == nullptr || index >= fEntries.size())
    return false;
  // Entries hold names, not pointers, so a workspace removed since the layout is found missing
  // here and nothing is posted.
  BrowserWorkspace* workspace = lists->FindWorkspaceByName(fEntries[index].name);
  if (workspace == nullptr)
    return false;
  LogUsageEvent("WorkspaceSwitcher", "WorkspaceSwitcherFrame::Click");
  const Tarvo::CItemID id =
      MakeCommandID(Tarvo::CObjID("Workspace"), {{CString("WorkspaceName"), workspace->GetDisplayName()}});
  // The frame applies nothing itself: the window receives the command with the display name. True
  // means the message was posted, not that the workspace was applied.
  Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(this, id), window, Tarvo::CMessageEvent::kRouteTarget, 1);
  return true;
}

void InstallWorkspaceSwitcher() {
  WorkspaceSwitcherFrame::GetBuilder();
}

} // namespace KelvraUI
