//===- application/dialogs/tests/PreferencesListsTests.cpp ----------------===//
//
// The lists and views of the preferences dialog: the metadata field list's
// disclosure memory and check marks, the inspector panel list, the
// favourites check boxes and script panels.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <memory>

#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PPreferencesMetadataList.h"
#include "application/dialogs/PreferencePanels.h"
#include "application/dialogs/PreferencesPivotList.h"
#include "application/dialogs/tests/DialogScriptEvents.h"
#include "application/dialogs/tests/DialogTestSupport.h"
#include "application/panels/PanelRegistry.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/PPreferences.h"
#include "framework/layout/CExpressView.h"
#include "framework/controls/CListBox.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CSwitchPane.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CObjID;
using Tarvo::CString;

// Three groups with different shapes: the first has one visible and one hidden field, the second
// one visible field, the third one hidden field without a label. Their heads therefore get 2, 1
// and 0 rows.
PreferenceFieldGroupList SampleGroups() {
  PreferenceFieldGroupList groups(3);
  groups[0] = {CString("$$$/Tests/Head/File=File Properties"), CString("fileRoot"), 0,
               {{CString("$$$/Tests/Name=Name"), 0, true}, {CString("$$$/Tests/Size=Size"), 1, false}}};
  groups[1] = {CString("$$$/Tests/Head/Camera=Camera Data"), CString("cameraRoot"), 0,
               {{CString("$$$/Tests/Lens=Lens"), 0, true}}};
  // One field without a label: no field row, still counted.
  groups[2] = {CString("$$$/Tests/Head/Audio=Audio"), CString("audioRoot"), 0, {{CString(), 0, false}}};
  return groups;
}

// Keeps the stored order, so comparisons against it check the order of the ids as well as their
// presence. The conversion to std::string lets gtest compare and print them.
std::vector<std::string> Disclosed() {
  std::vector<CString> stored;
  GetPreferences()->GetStringArray(CString("disclosedMetaPrefCategories"), stored);
  std::vector<std::string> out;
  for (const CString& s : stored)
    out.push_back(s.UTF8String());
  return out;
}

// Each test starts without remembered disclosure and without a panel registry, so nothing carries
// over from the one before. Lists under test are built inside the host window, while the
// preferences dialog is a window of its own.
class PreferencesLists : public DialogTest {
protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The base class may skip the test, and a skip only returns from its own SetUp. Without this
    // check the set-up would go on; TearDown makes the same check because nothing was built then.
    if (IsSkipped())
      return;
    // An id left in this key would decide which heads open in the next metadata list.
    GetPreferences()->RemoveValue(CString("disclosedMetaPrefCategories"), true);
    PivotViewPanelRegistry::DeleteInstance();
    // The services hold a pointer to a member of this fixture, so the earlier object is kept and
    // put back before the fixture dies.
    previousScripts = process->Services().SetDialogScripting(&scripts);
    host.reset(Tarvo::MakeWindowFromResourceName("InputDialog.yvo", nullptr));
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // Windows go first, while the scripting object and the registry they may use still exist.
      window.reset();
      host.reset();
      process->Services().SetDialogScripting(previousScripts);
      PivotViewPanelRegistry::DeleteInstance();
    }
    DialogTest::TearDown();
  }
  std::unique_ptr<PPreferencesMetadataList> MetadataList(PreferenceFieldGroupList& groups) {
    // The list works on the caller's groups through the pointer. Tests read the effect of a click
    // from their own vector, which must outlive the list.
    auto list = std::make_unique<PPreferencesMetadataList>(*host, Tarvo::CRectL(0, 0, 300, 300), &groups);
    list->InitializeView();
    return list;
  }
  static PPreferencesMetadataHead* Head(PPreferencesMetadataList& list, unsigned long i) {
    // Gives null for a child that is not a head. Callers use the result unchecked, so the index
    // must be below the root's child count.
    return dynamic_cast<PPreferencesMetadataHead*>(list.GetRoot()->GetChildByIndex(i));
  }
  PPreferencesDialog* MakeDialog() {
    InstallPreferencesDialog();
    // The fixture's window owns the dialog and the returned pointer is only borrowed: it ends with
    // the next reset. The new window is built before reset destroys an earlier one, so a test that
    // needs the old one gone first must reset it itself.
    window.reset(Tarvo::MakeWindowFromResourceName("PPreferencesDialog.yvo", nullptr));
    auto* dialog = dynamic_cast<PPreferencesDialog*>(window.get());
    if (dialog != nullptr)
      dialog->Open();
    return dialog;
  }

  /// The preferences' script events.
  DialogScriptEvents scripts;
  DialogScripts* previousScripts = nullptr;
  std::unique_ptr<Tarvo::CWindow> host;
  std::unique_ptr<Tarvo::CWindow> window;
};

// Nothing stored means all groups open, so closing all of them cannot be stored as nothing. The
// "~" entry tells the two cases apart.
TEST_F(PreferencesLists, EveryGroupStartsOpenAndClosingAllLeavesTheNoneMark) {
  PreferenceFieldGroupList groups = SampleGroups();
  {
    auto list = MetadataList(groups);
    ASSERT_EQ(list->GetRoot()->GetChildCount(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
      EXPECT_TRUE(Head(*list, i)->IsOpen()) << i;
    for (unsigned long i = 0; i < 3; ++i)
      Head(*list, i)->ClickSlot(*list, Tarvo::CMouseClick(), 5, 8); // the triangle: x <= 17
    EXPECT_EQ(Disclosed(), std::vector<std::string>{"~"});
    EXPECT_EQ(groups[0].fields[0].visible, true) << "opening and closing toggles nothing";
  }
  // The first list died with its scope, so this one can know of the closed groups only from the
  // stored preference.
  auto again = MetadataList(groups);
  for (unsigned long i = 0; i < 3; ++i)
    EXPECT_FALSE(Head(*again, i)->IsOpen()) << i;
  // 17 is the last x that still counts as the triangle. Opening a group adds its id behind "~" and
  // does not replace the mark.
  Head(*again, 1)->ClickSlot(*again, Tarvo::CMouseClick(), 17, 8);
  EXPECT_EQ(Disclosed(), (std::vector<std::string>{"~", "cameraRoot"}));
}

// The state sums up the fields: 0 for none visible, 1 for some, 2 for all. A click on a mixed
// group shows everything first, so {true, false} goes to {true, true} and then to {false, false}.
TEST_F(PreferencesLists, AGroupsCheckAreaShowsThenHidesAllItsFields) {
  PreferenceFieldGroupList groups = SampleGroups();
  auto list = MetadataList(groups);
  PPreferencesMetadataHead* file = Head(*list, 0);
  ASSERT_EQ(file->GetChildCount(), 2u);
  EXPECT_EQ(groups[0].state, 1) << "partly visible: the dash mark";
  file->ClickSlot(*list, Tarvo::CMouseClick(), 24, 8);
  EXPECT_EQ(groups[0].state, 2);
  EXPECT_TRUE(groups[0].fields[0].visible && groups[0].fields[1].visible);
  file->ClickSlot(*list, Tarvo::CMouseClick(), 24, 8);
  EXPECT_EQ(groups[0].state, 0);
  EXPECT_FALSE(groups[0].fields[0].visible || groups[0].fields[1].visible);
  // A field row toggles its own field and the group's state follows.
  file->GetChildByIndex(1)->ClickSlot(*list, Tarvo::CMouseClick(), 40, 8);
  // Both fields were hidden by the last click, so turning on the second alone gives {false, true}
  // and state 1.
  EXPECT_TRUE(groups[0].fields[1].visible);
  EXPECT_EQ(groups[0].state, 1);
  // The lone unlabelled field has no row, yet the check area toggles it.
  PPreferencesMetadataHead* audio = Head(*list, 2);
  EXPECT_EQ(audio->GetChildCount(), 0u);
  audio->ClickSlot(*list, Tarvo::CMouseClick(), 24, 8);
  EXPECT_TRUE(groups[2].fields[0].visible);
}

// The click changes the panel's own flag in the registry, with no dialog to confirm it.
TEST_F(PreferencesLists, AnInspectorRowTogglesItsPanelAtOnce) {
  PivotViewPanelRegistry* registry = PivotViewPanelRegistry::Instance();
  registry->AddPanel(PanelModel::Make(CString("Camera"), CString(), true, false, 1));
  registry->AddPanel(PanelModel::Make(CString("Map"), CString(), true, false, 2));
  PreferencesPivotList list(*host, Tarvo::CRectL(0, 0, 427, 200));
  list.InitializeView();
  ASSERT_EQ(list.GetRoot()->GetChildCount(), 2u);
  auto* map = dynamic_cast<PreferencesPivotItem*>(list.GetRoot()->GetChildByIndex(1));
  ASSERT_NE(map, nullptr);
  map->ClickSlot(list, Tarvo::CMouseClick(), 200, 10);
  // Looked up as "map" here and as "Map" below: the panel is found under either spelling.
  EXPECT_FALSE(registry->FindPanel(CString("map"))->displayInInspectorView);
  map->ClickSlot(list, Tarvo::CMouseClick(), 200, 10);
  EXPECT_TRUE(registry->FindPanel(CString("Map"))->displayInInspectorView);
  // From here on the registry pointer and its panels must not be used. A list built after the
  // deletion has no rows.
  PivotViewPanelRegistry::DeleteInstance();
  PreferencesPivotList empty(*host, Tarvo::CRectL(0, 0, 427, 200));
  empty.InitializeView();
  EXPECT_EQ(empty.GetRoot()->GetChildCount(), 0u);
}

TEST_F(PreferencesLists, FavouritesFillTwoColumnsRowByRow) {
  PlacesModel* model = PlacesModel::Instance();
  ASSERT_NE(model, nullptr);
  PPreferencesDialog* d = MakeDialog();
  ASSERT_NE(d, nullptr);
  int32_t n = 0;
  // Box ids run from 0 without gaps, so the first id without a box is the count. It depends on the
  // standard places of the machine.
  while (d->FindChildPane(PlacesCheckButton::BoxID(n), true) != nullptr)
    ++n;
  // The first dialog has only served for counting; the next one builds its boxes from the longer
  // model. With 4 places found, fav4, fav5 and fav6 are added.
  window.reset();
  // Seven boxes in all: the standard places and shown favourites up to it.
  for (int i = n; i < 7; ++i)
    model->AddPlace(PlacesModel::kShown, Node(Folder("fav" + std::to_string(i))));
  d = MakeDialog();
  ASSERT_NE(d, nullptr);
  Tarvo::CView* container = d->FindChildPane(CObjID("Kelvra/PreferencesDialog/General/PlacesContainerPane"), true);
  ASSERT_NE(container, nullptr);
  int32_t count = 0;
  while (d->FindChildPane(PlacesCheckButton::BoxID(count), true) != nullptr)
    ++count;
  // The loop above adds nothing in this case, and the sizes below hold for exactly seven boxes.
  if (n > 7)
    GTEST_SKIP() << "more than seven standard places here";
  ASSERT_EQ(count, 7);
  const int32_t h = Tarvo::CMarkButton::DefaultHeightFor(Tarvo::kCheckButton);
  // Seven boxes in two columns take four rows of h + 5 each, plus 15. With h = 18 that is 4 * 23 +
  // 15 = 107.
  EXPECT_EQ(container->EnclosureView().Height(), 4 * (h + 5) + 15);
  const Tarvo::CRectL first = d->FindChildPane(PlacesCheckButton::BoxID(0), true)->EnclosureView();
  const Tarvo::CRectL second = d->FindChildPane(PlacesCheckButton::BoxID(1), true)->EnclosureView();
  const Tarvo::CRectL last = d->FindChildPane(PlacesCheckButton::BoxID(6), true)->EnclosureView();
  EXPECT_EQ(second.top, first.top);
  EXPECT_GT(second.left, first.left);
  EXPECT_EQ(last.left, first.left) << "the seventh alone in the left column";
  // Index 6 is row 3, column 0, hence three row heights below the first box.
  EXPECT_EQ(last.top, first.top + 3 * (h + 5));
}

TEST_F(PreferencesLists, AUserFavouriteTurnedOffAndOnTellsScripts) {
  PlacesModel* model = PlacesModel::Instance();
  const std::string path = Folder("shoot");
  ASSERT_TRUE(model->AddPlace(PlacesModel::kShown, Node(path)));
  PPreferencesDialog* d = MakeDialog();
  ASSERT_NE(d, nullptr);
  PlacesCheckButton* box = dynamic_cast<PlacesCheckButton*>(d->FindChildPane(PlacesCheckButton::BoxID(0), true));
  // Box 0 was fetched before the loop and the body fetches i + 1, so the boxes are tried in order.
  // If none matches, the search ends on null and the assertion below reports it.
  for (int32_t i = 0; box != nullptr && box->Entry().uri.UTF8String().find("shoot") == std::string::npos; ++i)
    box = dynamic_cast<PlacesCheckButton*>(d->FindChildPane(PlacesCheckButton::BoxID(i + 1), true));
  ASSERT_NE(box, nullptr);
  const std::string uri = box->Entry().uri.UTF8String();
  // Drops what was recorded up to now, so only the two clicks are compared.
  scripts.events.clear();
  box->ButtonClicked();
  EXPECT_EQ(box->GetValue(), Tarvo::kOff);
  EXPECT_GE(model->IndexOfPlace(PlacesModel::kHidden, C(uri)), 0);
  box->ButtonClicked();
  EXPECT_EQ(box->GetValue(), Tarvo::kOn);
  EXPECT_GE(model->IndexOfPlace(PlacesModel::kShown, C(uri)), 0);
  std::vector<std::pair<int32_t, std::string>> told;
  for (const DialogScriptEvents::Event& event : scripts.events)
    told.emplace_back(event.kind, event.Extra("uri"));
  // Kind 22 tells of the box turned off and 23 of it turned on, in the order of the clicks.
  EXPECT_EQ(told, (std::vector<std::pair<int32_t, std::string>>{{22, uri}, {23, uri}}));
  // Cancel puts the model back as it was at opening.
  box->ButtonClicked();
  // The third click has just turned the favourite off, so finding it shown afterwards is the work
  // of the cancel.
  d->HandleCancelButton();
  EXPECT_GE(model->IndexOfPlace(PlacesModel::kShown, C(uri)), 0);
}

// Script panels get ids from 0 upwards in the order they are added, apart from their row in the
// list.
TEST_F(PreferencesLists, ScriptPanelsComeLastWithTheirIds) {
  PPreferencesDialog* d = MakeDialog();
  ASSERT_NE(d, nullptr);
  const long rows = d->PanelList()->ItemCount();
  EXPECT_EQ(d->AddPanel(CString("Uploads")), 0);
  EXPECT_EQ(d->AddPanel(CString("Captions")), 1);
  Tarvo::CSwitchPane* switcher = d->PanelSwitcher();
  ASSERT_EQ(d->PanelList()->ItemCount(), rows + 2);
  EXPECT_EQ(S(d->PanelList()->GetItemByIndex(rows)->Text()), "Uploads");
  EXPECT_EQ(S(d->PanelList()->GetItemByIndex(rows + 1)->Text()), "Captions");
  EXPECT_NE(switcher->GetCaseByID(PPreferencePanel::PanelID(0)), nullptr);
  // The switcher's index runs one ahead of the list's row: with 10 rows before, "Captions" is row
  // 11 but case 12.
  EXPECT_EQ(switcher->CaseIDToIndex(PPreferencePanel::PanelID(1)), static_cast<unsigned long>(rows + 2));
  EXPECT_NE(d->GetPanelWendlinPane(1), nullptr);
  // Only ids 0 and 1 were handed out; another id gives null.
  EXPECT_EQ(d->GetPanelWendlinPane(2), nullptr);
}

} // namespace
} // namespace KelvraUI
