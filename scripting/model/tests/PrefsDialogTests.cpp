// The script object of the preferences dialog: pages a script adds, the
// buttons "close" presses, and an object kept after its dialog has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PreferencePanels.h"
#include "application/dialogs/tests/DialogScriptEvents.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/panels/PanelRegistry.h"
#include "framework/controls/CListBox.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/FrameworkIDs.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/host/WendlinWrapper.h"
#include "scripting/host/tests/FakeScriptUI.h"
#include "scripting/model/PreferencesDialog.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

using KelvraUI::PPreferencesDialog;
using KelvraUI::testing::S;
using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;

namespace {

constexpr int32_t kCancelEvent = 18;

// Keeps the values in the order given, as a script call would pass them; an empty list stands for
// a call without arguments.
Array Args(std::initializer_list<Variant> values) {
  Array out;
  for (const Variant& v : values) {
    out.append(v);
  }
  return out;
}

} // namespace

// Runs the script object against a real preferences dialog, without a script engine: Make opens
// the dialog, Call invokes a member by its four-letter ID, and fScripts records the script events
// the dialog sends. The fixture owns the window through fWindow, so a test ends the dialog early
// by resetting it, while a script object made with new belongs to the test, which gives it back
// with release().
class PrefsDialogScripts : public KelvraUI::testing::DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // A skip in the base SetUp only returns from that function, so this override has to stop by
    // itself. TearDown still runs after a skip and makes the same check.
    if (IsSkipped()) {
      return;
    }
    KelvraUI::PivotViewPanelRegistry::DeleteInstance();
    // The setter hands back the scripting object that was installed before, which TearDown puts
    // back; fScripts is a member and must not stay installed once the fixture is gone.
    fPreviousScripts = process->Services().SetDialogScripting(&fScripts);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The window goes first, so whatever it reports while closing still finds fScripts
      // installed.
      fWindow.reset();
      process->Services().SetDialogScripting(fPreviousScripts);
      KelvraUI::PivotViewPanelRegistry::DeleteInstance();
    }
    DialogTest::TearDown();
  }
  PPreferencesDialog* Make() {
    KelvraUI::InstallPreferencesDialog();
    fWindow.reset(Tarvo::MakeWindowFromResourceName("PPreferencesDialog.yvo", nullptr));
    // The cast gives null both for a missing window and for one of another class, so each test
    // checks the result before using it.
    auto* dialog = dynamic_cast<PPreferencesDialog*>(fWindow.get());
    if (dialog != nullptr) {
      dialog->Open();
    }
    return dialog;
  }
  // Returns the member's error code, 0 for success, and drops its result; a test that needs the
  // result calls the object directly.
  static int32_t Call(KelvraDomPrefsDialog& object, uint32_t member, const Array& args) {
    Variant result;
    return object.call(member, args, result, nullptr);
  }

  /// The kinds of the preferences' script events so far.
  std::vector<int32_t> Kinds() const {
    std::vector<int32_t> kinds;
    for (const auto& event : fScripts.events)
      kinds.push_back(event.kind);
    return kinds;
  }

  std::unique_ptr<Tarvo::CWindow> fWindow;
  KelvraUI::testing::DialogScriptEvents fScripts;
  KelvraUI::DialogScripts* fPreviousScripts = nullptr;
};

TEST_F(PrefsDialogScripts, PagesAreAppendedInOrderAndThePageShownStaysSelected) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  Tarvo::CListBox* list = d->PanelList();
  ASSERT_NE(list, nullptr);
  // The list may already hold pages of its own, so positions count from here: with n pages before,
  // A lands at index n and B at n + 1.
  const long before = list->ItemCount();
  const long selected = list->GetSelectedPosition();
  auto* object = new KelvraDomPrefsDialog(d);
  EXPECT_EQ(Call(*object, MemberID("addp"), Args({Variant(NbCore::String("A"))})), 0);
  EXPECT_EQ(Call(*object, MemberID("addp"), Args({Variant(NbCore::String("B"))})), 0);
  ASSERT_EQ(list->ItemCount(), before + 2);
  EXPECT_EQ(S(list->GetItemByIndex(before)->Text()), "A");
  EXPECT_EQ(S(list->GetItemByIndex(before + 1)->Text()), "B");
  EXPECT_EQ(list->GetSelectedPosition(), selected);
  object->release();
}

TEST_F(PrefsDialogScripts, APageIsAScriptUIGroupInTheDialogsWindow) {
  testing::FakeScriptUI scriptUI;
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  auto* object = new KelvraDomPrefsDialog(d);
  Variant group;
  ASSERT_EQ(object->call(MemberID("addp"), Args({Variant(NbCore::String("Mine"))}), group, nullptr), 0);
  ASSERT_NE(group.getLiveObject(), nullptr) << "a group, not a number";
  EXPECT_EQ(group.getLiveObject()->getClassName().encode(), "Group");
  // This is a reference to the live log, so the count after the second page also sees what that
  // call added.
  const std::vector<std::string>& heard = testing::FakeLog().heard;
  // The lines below index back from the end, which needs at least three entries.
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard[heard.size() - 3], "host window window") << "the dialog's element, made once";
  EXPECT_EQ(heard[heard.size() - 2], "container group Mine in window with view");
  EXPECT_EQ(heard.back(), "attach 00");
  EXPECT_NE(dynamic_cast<KelvraUI::KelvraWendlinPane*>(d->GetPanelWendlinPane(0)), nullptr);
  ASSERT_EQ(object->call(MemberID("addp"), Args({Variant(NbCore::String("More"))}), group, nullptr), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "host window window"), 1);
  object->release();
  // The window is a member and would outlive the local scriptUI, so it is closed here while the
  // fake still exists.
  fWindow.reset();
}

TEST_F(PrefsDialogScripts, AClosingDialogSendsItsDisposePaneCommandOnce) {
  process->Services().SetScripts(&GetScriptingServices());
  testing::FakeScriptUI scriptUI;
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  // Senders are logged as untyped addresses, and a base class part can lie at another address than
  // the whole object, so the cast to CMessenger decides which address is compared. It has to
  // happen before the window is deleted; afterwards the pointer is only compared, not followed.
  const void* dialog = static_cast<Tarvo::CMessenger*>(d);
  // Cleared after the dialog has opened, so that only what its closing sends is counted.
  testing::FakeLog().commandSenders.clear();
  testing::FakeLog().heard.clear();
  fWindow.reset();
  const std::vector<const void*>& senders = testing::FakeLog().commandSenders;
  EXPECT_EQ(std::count(senders.begin(), senders.end(), dialog), 1) << "the dialog's messenger sends it once";
  const std::string dispose = "command " + Tarvo::kMsg_DisposePane.ID().GetNameString().UTF8String();
  const std::vector<std::string>& heard = testing::FakeLog().heard;
  EXPECT_NE(std::find(heard.begin(), heard.end(), dispose), heard.end());
}

TEST_F(PrefsDialogScripts, CloseFalsePressesCancel) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  auto* object = new KelvraDomPrefsDialog(d);
  // Drops the events of opening, so a cancel event found later comes from the call to close.
  fScripts.events.clear();
  EXPECT_EQ(Call(*object, MemberID("cloz"), Args({Variant(false)})), 0);
  const std::vector<int32_t> kinds = Kinds();
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), kCancelEvent), kinds.end());
  object->release();
}

TEST_F(PrefsDialogScripts, AnObjectKeptPastItsDialogAddsNothingAndClosesNothing) {
  PPreferencesDialog* d = Make();
  ASSERT_NE(d, nullptr);
  auto* object = new KelvraDomPrefsDialog(d);
  fWindow.reset();
  fScripts.events.clear();
  // The object notices that its dialog is gone and answers null instead of an old pointer.
  EXPECT_EQ(object->GetDialog(), nullptr);
  // Adding a page without a dialog is an error, 1, whereas closing a dialog that is already gone
  // succeeds with 0 and sends no event.
  EXPECT_EQ(Call(*object, MemberID("addp"), Args({Variant(NbCore::String("A"))})), 1);
  EXPECT_EQ(Call(*object, MemberID("cloz"), Args({})), 0);
  EXPECT_TRUE(fScripts.events.empty());
  object->release();
  // The factory has no dialog either.
  KelvraDomPrefsDialog factory;
  EXPECT_EQ(Call(factory, MemberID("addp"), Args({Variant(NbCore::String("A"))})), 1);
}

} // namespace KelvraScripting
