//===- application/dialogs/DebugPane.cpp ----------------------------------===//
#include "application/dialogs/DebugPane.h"

#include "application/browser/BrowserWindow.h"
#include "application/dialogs/DebugList.h"
#include "application/dialogs/DiagnosticsPages.h"
#include "application/shell/CommandIDs.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CEditNumber.h"
#include "framework/controls/CSystemButton.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/views/CBuilders.h"
#include "framework/windows/CWindowBuilder.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CString;

namespace {

// Ties the diagnostics list of a browser window to the controls around it and to a small dialog
// that edits its refresh period. Pane and dialog keep no pointer to the list: each use looks it up
// by identifier and has to allow for null. Commands start, stop or record values, while a page
// choice arrives as one parsed identifier that HandleMenu reads for the check mark and HandleValue
// reads to switch the page. The dialog reaches the same list through its owner window, reading the
// period as it opens and writing it back on OK. InstallDebugPane has to run before either view is
// built by name.
constexpr char kListID[] = "Kelvra/DebugPane/DebugList";
constexpr char kRefreshID[] = "Kelvra/DebugPane/RefreshValuesButton";
constexpr char kRecordID[] = "Kelvra/DebugPane/RecordValuesButton";
constexpr char kMenuBaseID[] = "Kelvra/DebugPanelMenu/Base";
constexpr char kPageCommand[] = "DebugPage";
constexpr char kIntervalID[] = "Kelvra/DebugRefreshDialog/TimeIntervalEdit";
constexpr char kRefreshOKID[] = "Kelvra/DebugRefreshDialog/OKButton";
constexpr char kRefreshCancelID[] = "Kelvra/DebugRefreshDialog/CancelButton";
/// The framework's automatic position over the owner.
constexpr long kAutoPosition = 2;

class DebugPaneBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  DebugPaneBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("DebugPane") {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    if (dynamic_cast<BrowserWindow*>(parent.GetWindow()) == nullptr)
      return nullptr;
    return new DebugPane(parent, view);
  }
};

class RefreshDialogBuilder : public Tarvo::CWindowBuilder<DebugRefreshDialog> {
public:
  RefreshDialogBuilder() : Tarvo::CWindowBuilder<DebugRefreshDialog>("DebugRefreshDialog") {}
};

/// The page an item or value names: the first pair's value, empty when
/// there is none; false for anything but a page choice.
bool PageChoice(const CObjID& id, CString& page) {
  if (!IsCommandID(id, CString(kPageCommand)))
    return false;
  CommandIDPairs pairs;
  // The && binds tighter than the ?:, so front() is reached only after a successful parse that
  // gave at least one pair. "DebugPage?name?Session" yields "Session". An identifier that matches
  // but carries no pairs still counts as a page choice, with an empty name.
  page = ParseCommandID(id, CString(kPageCommand), pairs) && !pairs.empty() ? pairs.front().second : CString();
  return true;
}

} // namespace

DebugList* GetDebugList(const Tarvo::CWindow* window) {
  // dynamic_cast passes null through, so a missing child and a child of another type give the same
  // null as a null window; callers need a single test.
  return window != nullptr ? dynamic_cast<DebugList*>(window->FindChildPane(CObjID(kListID), true)) : nullptr;
}

// The pane ----------------------------------------------------------------------------------------

DebugPane::DebugPane(Tarvo::CView& parent, Tarvo::CExpressView& view) : PBrowserTabPane(parent, view) {}

DebugPane::~DebugPane() = default;

Tarvo::CViewBuilderBase* DebugPane::GetPaneBuilder() {
  // Constructed on the first call and kept until the program ends, so repeated calls give the same
  // builder and callers must not delete it.
  static DebugPaneBuilder builder;
  return &builder;
}

DebugList* DebugPane::GetDebugList() const {
  return dynamic_cast<DebugList*>(FindChildPane(CObjID(kListID), true));
}

bool DebugPane::HandleCommand(const Tarvo::CCommandMessage& msg) {
  const CObjID id = msg.ID();
  // May be null. The two menu items below do without it; the button branches test it before use.
  DebugList* list = GetDebugList();
  if (id == Tarvo::CItemID(kMenuBaseID, 2, 0)) {
    Tarvo::CExpressView().RunWindowFromResourceName("DebugRefreshDialog.yvo", GetWindow());
    return true;
  }
  if (id == Tarvo::CItemID(kMenuBaseID, 2, 1)) {
    ToggleNodeCacheThreshold();
    return true;
  }
  if (id == CObjID(kRefreshID)) {
    auto* button = dynamic_cast<Tarvo::CButtonControl*>(FindChildPane(CObjID(kRefreshID), true));
    // An on button is taken to mean that the list is refreshing on its timer, so this press stops
    // it; off, or no button at all, means start.
    const bool on = button != nullptr && button->GetValue() == Tarvo::kOn;
    if (list != nullptr && on) {
      list->StopRefresh();
      button->SetValue(Tarvo::kOff);
    } else if (list != nullptr) {
      // StartRefresh tells whether it goes on repeating. A single refresh leaves the button off,
      // so the next press refreshes again instead of stopping a timer that isn't running.
      const bool repeating = list->StartRefresh();
      if (button != nullptr)
        button->SetValue(repeating ? Tarvo::kOn : Tarvo::kOff);
    }
    return true;
  }
  if (id == CObjID(kRecordID)) {
    // The pages record first, whether or not there is a list, and the open pages are refreshed
    // after that; in the other order the list would show the values from before the recording.
    for (DebugPage* page : GetDebugPages())
      page->Record();
    if (list != nullptr) {
      list->RefreshOpenPages();
      list->InitializeView();
    }
    return true;
  }
  return Tarvo::CMessenger::HandleCommand(msg);
}

bool DebugPane::HandleMenu(const Tarvo::CMenuMessage& msg) {
  CString page;
  // Sets the check mark and nothing more: the message still goes on to the base handler. Without a
  // list the mark is left as it was.
  if (PageChoice(msg.ID(), page))
    if (DebugList* list = GetDebugList())
      msg.SetChecked(page == list->GetCurrentPage());
  return Tarvo::CMessenger::HandleMenu(msg);
}

bool DebugPane::HandleValue(const Tarvo::CValueMessage& msg) {
  CString page;
  if (PageChoice(msg.ID(), page)) {
    if (DebugList* list = GetDebugList())
      list->SetCurrentPage(page);
    // A page choice is claimed even when no list could take it, so it isn't passed on to the base
    // handler.
    return true;
  }
  return Tarvo::CMessenger::HandleValue(msg);
}

// The refresh-period dialog -------------------------------------------------------------------

DebugRefreshDialog::DebugRefreshDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {}

DebugRefreshDialog::~DebugRefreshDialog() = default;

Tarvo::CViewBuilderBase* DebugRefreshDialog::GetBuilder() {
  static RefreshDialogBuilder builder;
  return &builder;
}

DebugList* DebugRefreshDialog::OwnerList() const {
  auto* owner = dynamic_cast<BrowserWindow*>(Owner());
  return owner != nullptr ? KelvraUI::GetDebugList(owner) : nullptr;
}

void DebugRefreshDialog::InitializeView() {
  Tarvo::CDialog::InitializeView();
  // The base class sets up the view first; the field is then filled with the list's present
  // period, so pressing OK without an edit hands the same period back.
  AutoPosition(kAutoPosition);
  if (DebugList* list = OwnerList())
    if (auto* field = dynamic_cast<Tarvo::CEditNumber*>(FindChildPane(CObjID(kIntervalID), true)))
      field->SetValue(Tarvo::CNumber(list->GetRefreshPeriod()));
}

Tarvo::CPushButton* DebugRefreshDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kRefreshOKID), true));
}

Tarvo::CPushButton* DebugRefreshDialog::GetCancelButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kRefreshCancelID), true));
}

bool DebugRefreshDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == CObjID(kRefreshOKID)) {
    HandleOK();
    return true;
  }
  if (msg.ID() == CObjID(kRefreshCancelID)) {
    HandleCancel();
    return true;
  }
  return Tarvo::CWindow::HandleCommand(msg);
}

void DebugRefreshDialog::HandleOK() {
  // The list gets its period before closing starts. With no list or no field the value is dropped
  // and the dialog closes all the same.
  if (DebugList* list = OwnerList())
    if (auto* field = dynamic_cast<Tarvo::CEditNumber*>(FindChildPane(CObjID(kIntervalID), true)))
      list->SetRefreshPeriod(field->GetValue().Value());
  SetClosing(true);
}

void DebugRefreshDialog::HandleCancel() { SetClosing(true); }

void InstallDebugPane() {
  // The calls are made for their side effect: the first call of a getter constructs its static
  // builder, and that construction registers the name. Later calls add nothing.
  DebugPane::GetPaneBuilder();
  DebugList::GetPaneBuilder();
  DebugRefreshDialog::GetBuilder();
}

} // namespace KelvraUI
