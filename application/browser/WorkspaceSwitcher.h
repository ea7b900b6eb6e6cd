//===- application/browser/WorkspaceSwitcher.h - The workspace switcher ---===//
//
// The names of the visible workspaces in the order the user gave them, and
// the switcher in the browser tool bar that shows them.
//
//   OrderedWorkspaceNames   the process's one list: the user's and the
//                           extensions' workspaces first, then the built-in
//                           ones by their keys, unless the preference
//                           "orderedWorkspaceNames" holds an order; then
//                           the names it does not hold come first and its
//                           own follow in its order. Its change counter goes
//                           up whenever the names differ from the last ones
//                           handed out.
//   WorkspaceSwitcherModel  what the application tells when its workspaces
//                           change (Invalidate): every switcher frame then
//                           builds its names again.
//   WorkspaceSwitcherFrame  the frame inside "Browser/Switcher/Super": one
//                           name per visible workspace that fits, the
//                           window's own drawn selected; a click applies
//                           that workspace to the window.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_WORKSPACESWITCHER_H
#define APPLICATION_BROWSER_WORKSPACESWITCHER_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"
#include "framework/views/CFramePane.h"

namespace KelvraUI {

class BrowserWindow;
class WorkspaceLists;

class OrderedWorkspaceNames {
public:
  static OrderedWorkspaceNames& Instance();
  /// The names the lists hold now (none without lists), in the user's
  /// order; counter (when given) gets the change counter.
  std::vector<Tarvo::CString> GetNames(WorkspaceLists* lists, uint32_t* counter = nullptr);
  /// The next GetNames counts as a change.
  void Invalidate() { fValid = false; }

private:
  OrderedWorkspaceNames() = default;
  std::vector<Tarvo::CString> fNames;
  uint32_t fCounter = 0;
  bool fValid = false;
};

class WorkspaceSwitcherFrame;

class WorkspaceSwitcherModel {
public:
  static WorkspaceSwitcherModel& Instance();
  /// The names are stale: every frame rebuilds.
  void Invalidate();
  void AddFrame(WorkspaceSwitcherFrame* frame);
  void RemoveFrame(WorkspaceSwitcherFrame* frame);

private:
  WorkspaceSwitcherModel() = default;
  std::vector<WorkspaceSwitcherFrame*> fFrames;
};

class WorkspaceSwitcherFrame : public Tarvo::CFramePane {
public:
  static constexpr int32_t kPadding = 8;

  WorkspaceSwitcherFrame(Tarvo::CView& parent, Tarvo::CExpressView& layout);
  ~WorkspaceSwitcherFrame() override;
  /// "WorkspaceSwitcherFrame": a frame pane of the layout's size.
  static Tarvo::CViewBuilderBase* GetBuilder();

  struct Entry {
    Tarvo::CString name;    // the workspace's name in the list
    Tarvo::CString display; // what the frame shows
    Tarvo::CRectL rect;     // in the frame's coordinates, set when laid out
  };
  /// The names again, laid out in the frame's width; redraws.
  void Rebuild();
  const std::vector<Entry>& Entries() const { return fEntries; }
  /// Applies the workspace of the entry at index to the window; false for
  /// no such entry.
  bool ChooseEntry(size_t index);

  void Draw(const Tarvo::CRegion& region) override;
  void Click(const Tarvo::CMouseClick& click) override;
  void AdjustView(const Tarvo::CRectL& delta) override;

private:
  BrowserWindow* GetBrowserWindow() const;
  void Layout();
  std::vector<Entry> fEntries;
  uint32_t fCounter = 0;
};

/// Makes the frame's builder and has the application's workspace changes
/// reach the switchers.
void InstallWorkspaceSwitcher();

} // namespace KelvraUI

#endif
