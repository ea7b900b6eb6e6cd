//===- application/browser/BrowserController.cpp --------------------------===//
#include "application/browser/BrowserController.h"

#include "application/browser/BrowserDocument.h"
#include "application/browser/MessagingTargets.h"
#include "application/shell/SynchronizedWindows.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "core/cache/KelvraNode.h"
#include "framework/runtime/CApplication.h"
#include "framework/support/CException.h"
#include "framework/views/CCursor.h"
#include "application/browser/WindowHangers.h"
#include "application/browser/WindowSelectionRelay.h"

namespace KelvraUI {
namespace {

using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

CString ControllerText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

/// Clears a flag on every way out.
class FlagScope {
public:
  // The destructor sets the flag to false and does not restore an earlier value, so two nested
  // scopes on one flag would clear it too early. OnPathChanged returns while fUpdating is set,
  // which keeps its own scope from nesting.
  explicit FlagScope(bool& flag) : fFlag(flag) { fFlag = true; }
  ~FlagScope() { fFlag = false; }
  // A copy would clear the flag when it went away, while the first scope still relied on it.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

private:
  bool& fFlag;
};

} // namespace

namespace BrowserIDs {
// Each identifier is a static inside its function, built at the first call, so code that runs
// during static initialisation can ask for one without depending on the order of the source files.
#define KELVRA_BROWSER_ID(name, text)                                                               \
  Tarvo::CObjID name() {                                                                          \
    static const Tarvo::CObjID id(text);                                                          \
    return id;                                                                                    \
  }
KELVRA_BROWSER_ID(SetTarget, "kBrowser_SetTarget")
KELVRA_BROWSER_ID(SetTargetWithForce, "kBrowser_SetTargetWithForce")
KELVRA_BROWSER_ID(RebuildPathPopup, "kBrowser_RebuildPathPopup")
KELVRA_BROWSER_ID(RenameNode, "kBrowser_RenameNode")
KELVRA_BROWSER_ID(TaskFailure, "kBrowser_TaskFailure")
KELVRA_BROWSER_ID(EjectNode, "kBrowser_EjectNode")
KELVRA_BROWSER_ID(SetTabEnabled, "kBrowser_SetTabEnabled")
KELVRA_BROWSER_ID(InitialIterationStarted, "kBrowserEvent_InitialIterationStarted")
KELVRA_BROWSER_ID(PreloaderCompleted, "kBrowserEvent_PreloaderCompleted")
#undef KELVRA_BROWSER_ID
} // namespace BrowserIDs

// Neither pointer is owned: the document deletes both the window and this controller. The methods
// test for null before they use either one.
BrowserController::BrowserController(BrowserDocument* document, BrowserWindow* window)
    : fDocument(document), fWindow(window) {}

bool BrowserController::HandleOther(const Tarvo::CMessage& msg) {
  // A message of another class fails the cast and is ignored, yet still counts as handled.
  const auto* message = dynamic_cast<const BrowserMessage*>(&msg);
  if (message == nullptr || fDocument == nullptr)
    return true;
  if (message->ID() == BrowserIDs::SetTarget()) {
    fDocument->SetPath(message->Path(), false);
  } else if (message->ID() == BrowserIDs::SetTargetWithForce()) {
    fDocument->SetPath(message->Path(), true);
    // The pending mark is taken off after SetPath has returned, and also when SetPath reported
    // failure, since its result is not looked at.
    if (fWindow != nullptr)
      fWindow->SetForcedRefreshPending(false);
  }
  return true;
}

// Path changes ---------------------------------------------------------------------------

void BrowserController::OnPathChanged() {
  // Setting the watched node below can lead back here. The flag turns such a nested call away
  // before it touches the window.
  if (fUpdating || fDocument == nullptr || fWindow == nullptr)
    return;
  Tarvo::CWaitCursor wait;
  const KelvraCore::NodeList path = fDocument->GetPath();
  const KelvraNodeRef leaf = fDocument->GetLeaf();
  {
    // The flag covers the change of the watched node and nothing more. The closing brace clears
    // it, also when an exception leaves the block, so later path changes are not shut out.
    FlagScope updating(fUpdating);
    if (fWindow->GetNodeAdapter() == nullptr)
      throw Tarvo::CException();
    fWindow->SetUserClicked(false);
    const WindowContentMode contentMode = fWindow->GetContentMode();
    try {
      fWindow->SetWatchedNode(path.empty() ? KelvraNodeRef() : leaf);
    } catch (...) {
      // The content mode read before the change is put back, then the exception goes on to
      // BrowserDocument::SwitchPath, which restores the old path and returns false.
      fWindow->SetContentMode(contentMode);
      throw;
    }
  }
  // A different leaf means that the path changed again while the watched node was being set. The
  // local path and leaf are then out of date and must not reach the recent folders, the title or
  // the history.
  if (fDocument->GetLeaf() != leaf)
    return;
  // The folder is remembered before the title is made, because GetWindowTitle may rename the
  // recent-folder entry of a web leaf, and that entry has to be there first.
  if (!path.empty())
    fDocument->RememberRecentFolder(path);
  UpdateWindowTitle();
  // A step through the history must not be added to it: AddToHistory cuts off the entries after
  // the current one, so going back would lose the way forward. The buttons are updated after this,
  // since they depend on the history index.
  if (!fNavigatingHistory && leaf)
    fDocument->AddToHistory(path);
  fWindow->Hangers().UpdateHangers();
  UpdateNavigationButtons();
  // The application's children can be other kinds of document, so each one is cast. The window of
  // this controller gets the message too.
  if (Tarvo::CApplication* app = Tarvo::CApplication::Get())
    for (unsigned long i = 0; i < app->ChildCount(); ++i)
      if (auto* document = dynamic_cast<BrowserDocument*>(app->ChildAt(i)))
        if (BrowserWindow* window = document->GetWindow())
          window->ReceiveOther(BrowserMessage(this, BrowserIDs::RebuildPathPopup(), KelvraCore::NodeList()));
  fWindow->SelectionRelay().UpdateToolButtons();
  fWindow->UpdateStatusText(false);
  if (fWindow->GetContentMode() != kContentThumbnails)
    fWindow->GetNodeAdapter()->SelectNone(0, false);
}

// Title ----------------------------------------------------------------------------------------

CString BrowserController::GetWindowTitle() const {
  if (fDocument == nullptr)
    return ControllerText("$$$/Kelvra/BrowserPane/WindowTitleGeneric=Tovik Kelvra");
  const KelvraNodeRef leaf = fDocument->GetLeaf();
  const CString name = leaf ? leaf->GetName() : CString();
  const CString& owner = fDocument->GetOwner();
  CString ownerText;
  // The owner is compared in its raw "$$$" form and converted for display afterwards. Comparing
  // the converted text would fail wherever the two differ.
  if (owner == CString(kMiniKelvraOwner)) {
    ownerText = ControllerText(kMiniKelvraOwner);
  } else if (!owner.IsEmpty()) {
    const CString app = GetTargetDisplayName(owner);
    // An owner without a display name leaves ownerText empty, and the title takes the plain form
    // with the suffix.
    if (!app.IsEmpty()) {
      ownerText =
          ControllerText("$$$/Kelvra/BrowserPane/WindowTitleOpeningIn=Opening in ^0");
      ownerText.ReplaceHatParam(0, app);
    }
  }
  // Making the title also brings the recent-folder entry of a web leaf up to date, so this const
  // method can change the application's list.
  if (leaf && leaf->GetDisplayMode().CompareASCII("web", true) == 0)
    fDocument->UpdateRecentFolderName(leaf);
  if (name.IsEmpty())
    return ControllerText("$$$/Kelvra/BrowserPane/WindowTitleGeneric=Tovik Kelvra");
  // With the default texts, a folder "Photos" gives "Photos - Opening in X" when an application X
  // owns the window, and "Photos - Tovik Kelvra" when there is no owner text.
  CString title;
  if (!ownerText.IsEmpty()) {
    title = ControllerText("$$$/Kelvra/BrowserPane/WindowTitleFolderPrefix=^0 - ");
    title.ReplaceHatParam(0, name);
    title.Append(ownerText);
  } else {
    title = ControllerText("$$$/Kelvra/BrowserPane/WindowTitleWithSuffix=^0 - Tovik Kelvra");
    title.ReplaceHatParam(0, name);
  }
  return title;
}

void BrowserController::UpdateWindowTitle() {
  if (fWindow == nullptr)
    return;
  CString title = GetWindowTitle();
  if (SynchronizedWindowGroup* group = fWindow->GetWindowGroup())
    title = group->MakeTitle(fWindow, title);
  fWindow->SetTitle(title);
}

// History --------------------------------------------------------------------------------------

bool BrowserController::CanGoBack() const {
  return fDocument != nullptr && fDocument->GetHistoryIndex() > 0;
}

bool BrowserController::CanGoForward() const {
  return fDocument != nullptr &&
         fDocument->GetHistoryIndex() + 1 < static_cast<int32_t>(fDocument->GetHistory().size());
}

void BrowserController::StepBack(bool toOldest) {
  if (fDocument == nullptr || fDocument->GetHistory().empty())
    return;
  // From index 2 the target is 1; from index 0 it is -1 and nothing happens. The current path goes
  // along as the selection, so the folder being left is selected in the one that is shown.
  const int32_t target = toOldest ? 0 : fDocument->GetHistoryIndex() - 1;
  if (target < 0)
    return;
  GoToHistoryEntry(target, fDocument->GetPath(), 1);
}

void BrowserController::StepForward(bool toNewest) {
  if (fDocument == nullptr || fDocument->GetHistory().empty())
    return;
  const int32_t count = static_cast<int32_t>(fDocument->GetHistory().size());
  const int32_t target = toNewest ? count - 1 : fDocument->GetHistoryIndex() + 1;
  // With three entries and index 2 the target would be 3, which is past the end, so the call does
  // nothing.
  if (target >= count)
    return;
  GoToHistoryEntry(target, KelvraCore::NodeList(), 0);
}

void BrowserController::GoToHistoryEntry(int32_t index, const KelvraCore::NodeList& select,
                                         int32_t direction) {
  if (fDocument == nullptr)
    return;
  const std::vector<KelvraCore::NodeList>& history = fDocument->GetHistory();
  // An index outside the list gives an empty path, which ends the loop below and skips the move.
  auto entry = [&](int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(history.size()) ? history[static_cast<size_t>(i)]
                                                                : KelvraCore::NodeList();
  };
  KelvraCore::NodeList path = entry(index);
  // Vanished entries go, with their recent-folder entries; an emptied
  // history leaves nothing to go to.
  while (!path.empty() && path.back() && !path.back()->Exists()) {
    fDocument->RemoveFromHistory(path);
    fDocument->RemoveFromRecentFolders(path);
    const int32_t n = static_cast<int32_t>(history.size());
    // Take A, B, C with B gone. Going back to index 1 leaves A, C and lowers the index to 0, which
    // is A. Going forward keeps index 1, which is now C. The index is lowered when going forward
    // only if the last entry was removed.
    if (direction == 1) {
      if (index > 0)
        --index;
    } else if (index > 0 && index >= n) {
      --index;
    }
    path = entry(index);
  }
  if (!path.empty()) {
    // While this is set, OnPathChanged does not record the path. The index is stored before
    // SetPath because OnPathChanged reads it to enable the buttons.
    fNavigatingHistory = true;
    fDocument->SetHistoryIndex(index);
    // An assortment's linked files are not known yet, so the left node
    // itself is selected.
    if (!select.empty() && select.back())
      fDocument->SelectNode(select.back(), false);
    fDocument->SetPath(path, false);
    fNavigatingHistory = false;
  }
  // SetPath returns early when the leaf is already shown, and is not called when no entry is left,
  // so the buttons are updated here as well.
  UpdateNavigationButtons();
}

void BrowserController::HandleMissingFolder() {
  if (fDocument == nullptr || fDocument->GetPath().empty())
    return;
  const KelvraCore::NodeList path = fDocument->GetPath();
  // Force is needed, because without it SetPath returns at once for the leaf it already has and
  // would not notice that the folder is gone.
  fDocument->SetPath(path, true);
}

void BrowserController::StepUp() {
  if (fDocument == nullptr || fDocument->GetPath().empty())
    return;
  const KelvraNodeRef leaf = fDocument->GetLeaf();
  if (!leaf)
    return;
  const KelvraNodeRef parent = leaf->GetParent();
  if (!parent)
    return;
  // Going up is a new step, so it has to be recorded in the history.
  fNavigatingHistory = false;
  fDocument->SelectNode(leaf, false);
  fDocument->NavigateTo(parent, false);
}

void BrowserController::UpdateNavigationButtons() {
  if (fWindow == nullptr || fDocument == nullptr)
    return;
  fWindow->SetButtonAble(Tarvo::CObjID("Kelvra/BrowserWindow/BackButton"), CanGoBack());
  fWindow->SetButtonAble(Tarvo::CObjID("Kelvra/BrowserWindow/ForwardButton"), CanGoForward());
  const Tarvo::CObjID up("Kelvra/BrowserWindow/UpOneButton");
  const KelvraCore::NodeList& path = fDocument->GetPath();
  const KelvraNodeRef leaf = fDocument->GetLeaf();
  if (leaf && leaf->IsArbitraryCollection(nullptr)) {
    fWindow->SetButtonAble(up, false);
    return;
  }
  // A path of one node has to ask that node for its parent. A longer path already holds its
  // ancestors, and its first node serves as proof that there is somewhere to go up to.
  KelvraNodeRef parent;
  if (path.size() == 1 && leaf)
    parent = leaf->GetParent();
  else if (path.size() > 1)
    parent = path.front();
  fWindow->SetButtonAble(up, parent != nullptr);
}

} // namespace KelvraUI
