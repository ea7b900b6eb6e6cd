// The content pane's context menus on real files in a private folder: the
// background menu's items and separators, the item menu's script, lock,
// thumbnail and develop-settings items, a failure that empties the menu,
// and the context clicks that select a cell alone and clear the selection;
// a Command-double-click on a folder opens it in a new window, and a double
// click right after a rating click takes the rating back.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/ClassicBrowserNodeAdapter.h"
#include "application/content/DevelopSettingsPaste.h"
#include "application/content/RatingTasks.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/SystemServices.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "formats/handlers/GloamFormat.h"
#include "core/fileops/SetRatingsOperator.h"
#include "core/fileops/tests/FileOperatorTestSupport.h"
#include "framework/drawing/CImagePort.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CTracker.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CContext.h"
#include "framework/windows/CWindow.h"
#include "platform/menu/PlatMenuTesting.h"
#include "platform/win/PlatWin.h"
#include "platform/loop/PlatLoop.h"
#include "platform/menu/PlatMenu.h"

using namespace KelvraUI;
using KelvraCore::KelvraNodeRef;
using KelvraCore::fileops_test::Write;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

/// Texts of the menu's items, "-" for a separator, ">" before a submenu.
std::vector<std::string> Texts(const Tarvo::CGroupItem& menu) {
  std::vector<std::string> out;
  for (unsigned long i = 0; i < menu.ItemCount(); ++i) {
    Tarvo::CMenuItem* item = menu.GetItem(i);
    // The kind of an item is read from its dynamic type, and separators are sorted out first, so
    // GetText is called only on items that are not separators.
    if (dynamic_cast<Tarvo::CSeparatorItem*>(item) != nullptr)
      out.push_back("-");
    else
      out.push_back((dynamic_cast<Tarvo::CSubMenuItem*>(item) != nullptr ? ">" : "") +
                    item->GetText().UTF8String());
  }
  return out;
}
// Matches whole texts, including the marks that Texts adds: a submenu is found as ">Sort", while a
// search for "Sort" fails. A negative check therefore needs the exact spelling too, or it passes
// without testing anything.
bool Has(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Stands for the browser window the pane lives in.
char gWindow;

/// Answers the favourite, the batch rename's test, a Sort menu (or throws
/// in it) and one raw preset.
struct Menus final : NoThumbnailMenus {
  // Compares whole URIs, so a test makes its folder the favourite by copying the folder's own URI
  // into favorite.
  bool IsFavorite(const CString& uri) override { return uri == favorite; }
  // One file among the nodes is enough. Null nodes and containers do not count, and an empty list
  // gives false, which is why "Batch Rename..." shows up only once a photo is selected.
  bool CanBatchRename(const KelvraCore::NodeList& nodes) override {
    for (const KelvraNodeRef& node : nodes)
      if (node && !node->IsContainer())
        return true;
    return false;
  }
  // Defined further down, after OneItemMenu, which it uses.
  Tarvo::CMenu* MakeSortMenu() override;
  // Appends to the caller's list. The single name comes back as the last item of the Develop
  // Settings submenu.
  void GloamPresetNames(std::vector<CString>& names) override { names.push_back(CString("Warm")); }
  bool HaveCopiedGloamPreset() override { return copied; }
  CString favorite;
  bool copied = false;
  bool throwInSort = false;
};

struct MenuHost : NoWindowPaneHost {
  // The address of gWindow only serves as a pointer that is not null. No BrowserWindow lives
  // there, so nothing a test reaches through this host may dereference it.
  BrowserWindow* GetWindow() override { return reinterpret_cast<BrowserWindow*>(&gWindow); }
  BrowserNodeRef GetCurrentNode() override { return folder; }
  void OpenInNewWindow(const BrowserNodeRef& node) override { newWindows.push_back(node); }
  // Falls back to the base class's services while the pointer is null, that is before SetUp hands
  // the application's over and after TearDown takes them back.
  const ApplicationServices& GetServices() override {
    return services != nullptr ? *services : BrowserPaneHost::GetServices();
  }
  /// The test's application's, handed over once it is made.
  const ApplicationServices* services = nullptr;
  BrowserNodeRef folder;
  std::vector<BrowserNodeRef> newWindows;
};

struct MenuListener : Tarvo::CMessenger {};

// The index counts shown cells. An index that matches none of them, such as -1, leaves every cell
// deselected. The flags are set on the cells directly, so the pane has to be told afterwards that
// its selection changed.
void SelectAloneIn(BrowserPane& pane, long index) {
  for (int32_t i = 0; i < pane.GetShownCellCount(); ++i)
    pane.GetShownCell(i)->SetSelected(i == index);
  pane.MarkSelectionDirty();
}

// The item is attached to the menu through its constructor, so no pointer to it is kept here. The
// text doubles as the item's ID.
Tarvo::CMenu* OneItemMenu(const char* text) {
  auto* menu = new Tarvo::CMenu(CString(), Tarvo::CMenuID(), Tarvo::CItemFlags(20));
  new Tarvo::CCommandItem(menu, CString(text), Tarvo::CItemID(text), Tarvo::CItemFlags(0));
  return menu;
}

// Throws before anything is allocated, so the failure leaves no half-made menu behind. Whoever is
// filling a context menu at that moment sees the exception.
Tarvo::CMenu* Menus::MakeSortMenu() {
  if (throwInSort)
    throw std::runtime_error("sort");
  return OneItemMenu("By Name");
}

class ThumbnailMenus : public KelvraCore::fileops_test::FileOperatorTest {
protected:
  // Runs once before the first test of the suite, ahead of any fixture's SetUp, so the panes and
  // menus made there find the event loop in place.
  static void SetUpTestSuite() { plat::InitEventLoop(0, nullptr, true); }
  void SetUp() override {
    // The base class goes first: the steps below and the tests work in its fSource folder.
    FileOperatorTest::SetUp();
    // The fixture keeps a plain pointer and never deletes it; TearDown ends the preferences
    // through PPreferences::Terminate.
    prefs = new PPreferences("com.tovik.Kelvra.ThumbnailMenuTests");
    context.Activate();
    app = std::make_unique<PApplication>();
    app->Services().SetThumbnailMenus(&menus);
    // Handed over before the pane is built with this host, so the pane gets the application's
    // services from its first question on. The pointer leads into app and must not outlive it.
    host.services = &app->Services();
    host.folder = Ready(fSource);
    pane = std::make_unique<BrowserPane>(context, CRectL(0, 0, 400, 300), &host);
    pane->SetCellSize(CPointL(49, 39), true, true);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp. The pane goes first because it was built on the
    // context and the host, then the host drops its pointer into the application, and only then is
    // the application destroyed.
    pane.reset();
    host.services = nullptr;
    app.reset();
    PPreferences::Terminate();
    FileOperatorTest::TearDown();
  }
  /// A cell for a new file of the name.
  KelvraNodeRef Add(const std::string& name) {
    // Five bytes of text under any extension, not a real image. Tests that need capabilities, lock
    // flags or settings therefore put them on the node's cache element by hand.
    Write(fSource + "/" + name, "bytes");
    const KelvraNodeRef node = Ready(fSource + "/" + name);
    pane->AddCell(node, true);
    return node;
  }
  // Sets every shown cell one way or the other, so an earlier selection never lingers. An empty
  // list clears the selection, and a node without a shown cell is ignored.
  void SelectOnly(const std::vector<KelvraNodeRef>& nodes) {
    for (int32_t i = 0; i < pane->GetShownCellCount(); ++i) {
      BrowserCell* cell = pane->GetShownCell(i);
      cell->SetSelected(std::find(nodes.begin(), nodes.end(), cell->GetNode()) != nodes.end());
    }
    pane->MarkSelectionDirty();
  }
  // Does not touch the selection, so a test calls SelectOnly first. The texts are copied out, so a
  // result kept in a variable stays as it was when the menu is filled again.
  std::vector<std::string> ItemMenu(const KelvraNodeRef& item) {
    return Texts(*pane->GetCellContextMenu(item));
  }
  std::vector<std::string> Background() { return Texts(*pane->GetNothingContextMenu()); }

  PPreferences* prefs = nullptr;
  Menus menus;
  /// The application, whose services a test may replace.
  std::unique_ptr<PApplication> app;
  MenuHost host;
  MenuListener listener;
  Tarvo::CImage image{Tarvo::kRGBImage, 32, 400, 300};
  // Has to be declared after listener and image, which its initializer uses, since members are
  // built in the order of declaration. The image, the context and the pane share the size 400 by
  // 300.
  Tarvo::CContext context{&listener, image, CRectL(0, 0, 400, 300), Tarvo::kView_NoOptions,
                          Tarvo::CObjID()};
  std::unique_ptr<BrowserPane> pane;
};

TEST_F(ThumbnailMenus, TheBackgroundMenuOffersTheFoldersItemsAndNeverStartsWithASeparator) {
  // The whole list is compared, order included. Nothing is selected and no favourite is set yet,
  // hence no batch rename and "Add" rather than "Remove".
  EXPECT_EQ(Background(), (std::vector<std::string>{"New Folder", ">Sort", "-", "Reveal in File Manager",
                                                    "Add to Favorites"}));
  menus.favorite = host.folder->GetURI();
  const KelvraNodeRef photo = Add("photo.jpg");
  // Two changes show up in one refill: the favourite set above turns the last folder item into
  // "Remove from Favorites", and the selected file makes CanBatchRename true.
  SelectOnly({photo});
  EXPECT_EQ(Background(), (std::vector<std::string>{"New Folder", ">Sort", "-", "Reveal in File Manager",
                                                    "Remove from Favorites", "Batch Rename..."}))
      << "refilled at each opening";
  // A folder that takes no new folder: Sort comes first, with no separator.
  host.folder->GetCacheElement()->RemoveCapabilities(0x2);
  const std::vector<std::string> readOnly = Background();
  // ASSERT rather than EXPECT, because front() on an empty vector is undefined.
  ASSERT_FALSE(readOnly.empty());
  EXPECT_EQ(readOnly.front(), ">Sort");
  EXPECT_FALSE(Has(readOnly, "New Folder"));
  EXPECT_FALSE(Has(readOnly, "Paste")) << "an empty clipboard";
  // Without a folder the menu stays empty.
  host.folder.reset();
  EXPECT_TRUE(Background().empty());
}

TEST_F(ThumbnailMenus, OneScriptFileOffersInstallAndTwoDoNot) {
  const KelvraNodeRef one = Add("tool.jsx");
  const KelvraNodeRef two = Add("other.jsx");
  SelectOnly({one});
  const std::vector<std::string> single = ItemMenu(one);
  EXPECT_TRUE(Has(single, "Install"));
  EXPECT_TRUE(Has(single, "Purge Cache for Selection"));
  EXPECT_TRUE(Has(single, "Move to Trash"));
  EXPECT_TRUE(Has(single, ">Sort"));
  EXPECT_NE(single.front(), "-");
  // The menu is still asked for the first script. Only the selection has grown from one to two, so
  // it is the selection that takes "Install" away, not the item clicked.
  SelectOnly({one, two});
  EXPECT_FALSE(Has(ItemMenu(one), "Install"));
  const KelvraNodeRef photo = Add("photo.JSX");
  SelectOnly({photo});
  EXPECT_FALSE(Has(ItemMenu(photo), "Install")) << "the extension is compared case-sensitively";
}

TEST_F(ThumbnailMenus, ProofQualityNeverOffersAQuickThumbnail) {
  const KelvraNodeRef photo = Add("photo.jpg");
  SelectOnly({photo});
  prefs->SetThumbnailQuality(CString("proof"), false);
  EXPECT_FALSE(Has(ItemMenu(photo), "Generate Quick Thumbnail"));
}

/// Records each application of develop settings.
struct PasteRecord final : DevelopSettingsServices {
  // Each call adds one entry to both lists, so applied.size() counts the calls and applied[i]
  // belongs to requests[i]. The last parameter is left untouched.
  void ApplyDevelopSettings(const KelvraCore::NodeList& nodes, const DevelopSettingsRequest& request,
                            KelvraCore::NodeList&) override {
    std::vector<std::string> names;
    for (const auto& node : nodes)
      names.push_back(node->GetName().UTF8String());
    applied.push_back(names);
    requests.push_back(request);
  }
  std::vector<std::vector<std::string>> applied;
  std::vector<DevelopSettingsRequest> requests;
};

TEST_F(ThumbnailMenus, PastingSettingsAppliesThemOnceToEveryItemThatHasOrTakesThem) {
  const KelvraNodeRef raw = Add("photo.nef");
  const KelvraNodeRef edited = Add("edited.jpg");
  const KelvraNodeRef plain = Add("plain.jpg");
  Velmira::GloamFormat converter;
  Velmira::GloamFormat::SetInstance(&converter);
  // SetInstance holds a plain pointer to the local converter. This guard is declared after the
  // converter, so it is destroyed first and clears the pointer while the converter still exists.
  struct Unset {
    ~Unset() { Velmira::GloamFormat::SetInstance(nullptr); }
  } unset;
  // All three files get the same capability bits, so these cannot be what keeps plain.jpg out of
  // the paste below. The difference comes from the raw support type and the settings that the
  // other two receive.
  for (const KelvraNodeRef& node : {raw, edited, plain})
    node->GetCacheElement()->AddContentCapabilities(0x1 | 0x200);
  raw->GetInfoset(KelvraCore::kGloamInfoset);
  raw->GetCacheElement()->SetGloamStatus(
      KelvraCore::InfosetStatus(Tarvo::CString("s"), KelvraCore::kStatusGood, 0));
  raw->GetCacheElement()->SetRawSupportType(1); // the converter's raw file
  {
    // The JPEG has settings of its own.
    auto element = edited->GetCacheElement();
    edited->GetInfoset(KelvraCore::kQuickMetadataInfoset);
    element->SetQuickMetadataStatus(
        KelvraCore::InfosetStatus(Tarvo::CString("s"), KelvraCore::kStatusGood, 0));
    // This block is all that sets edited.jpg apart from plain.jpg, and it is enough to bring
    // edited.jpg into the list of files pasted to.
    element->GetQuickMetadataInfoset()->AddDescriptors(0x200000);
  }
  PasteRecord paste;
  app->Services().SetDevelopSettings(&paste);
  SelectOnly({raw, edited, plain});
  // Repeated after each change of selection, before the adapter is asked whether settings can be
  // applied or told to paste them.
  pane->GetAdapter().UpdateDevelopSettingsState(false);
  ASSERT_TRUE(pane->GetAdapter().CanApplyDevelopSettings());
  DevelopSettingsRequest request;
  request.kind = DevelopSettingsRequest::kNamed;
  request.text = Tarvo::CString("Warm");
  // The result is true although one of the three selected files is passed over: a file that does
  // not qualify does not fail the paste.
  EXPECT_TRUE(pane->GetAdapter().PasteDevelopSettings(request));
  ASSERT_EQ(paste.applied.size(), 1u) << "the files are all here: applied at once";
  EXPECT_EQ(paste.applied[0], (std::vector<std::string>{"photo.nef", "edited.jpg"}));
  EXPECT_EQ(paste.requests[0].text.UTF8String(), "Warm");
  EXPECT_FALSE(IsDevelopSettingsPasteRunning());

  // Nothing the converter takes: nothing is applied.
  SelectOnly({plain});
  pane->GetAdapter().UpdateDevelopSettingsState(false);
  // Still true, though the count stays at 1. The result tells that the selection could be handled,
  // not that settings were applied; the empty selection below is the case that gives false.
  EXPECT_TRUE(pane->GetAdapter().PasteDevelopSettings(request));
  EXPECT_EQ(paste.applied.size(), 1u);
  // A selection without develop settings pastes nothing.
  SelectOnly({});
  pane->GetAdapter().UpdateDevelopSettingsState(false);
  EXPECT_FALSE(pane->GetAdapter().PasteDevelopSettings(request));
}

TEST_F(ThumbnailMenus, ARawFileOffersTheConverterAndItsSettingsAndPasteOnlyAfterACopy) {
  const KelvraNodeRef raw = Add("photo.nef");
  Velmira::GloamFormat converter;
  Velmira::GloamFormat::SetInstance(&converter);
  // A failed ASSERT leaves the test by returning, and this destructor still runs then, so the next
  // test does not find a pointer to a dead converter.
  struct Unset {
    ~Unset() { Velmira::GloamFormat::SetInstance(nullptr); }
  } unset;
  // The converter takes the file (its handler would say so of a real one).
  raw->GetCacheElement()->AddContentCapabilities(0x1 | 0x200); // canDoGloam, canGetThumbnail
  SelectOnly({raw});
  pane->GetAdapter().UpdateDevelopSettingsState(false);
  ASSERT_TRUE(pane->GetAdapter().CanApplyDevelopSettings());
  const std::vector<std::string> menu = ItemMenu(raw);
  EXPECT_TRUE(Has(menu, "Open in Gloam..."));
  ASSERT_TRUE(Has(menu, ">Develop Settings"));
  Tarvo::CMenuItem* item = pane->GetCellContextMenu(raw)->LocateItem(Tarvo::CItemID("DevelopSettings"));
  auto* develop = dynamic_cast<Tarvo::CSubMenuItem*>(item);
  ASSERT_NE(develop, nullptr);
  // No paste item is in the list because copied is still false. "Warm" after the last separator is
  // the name that GloamPresetNames supplied.
  EXPECT_EQ(Texts(*develop->Submenu()),
            (std::vector<std::string>{"Gloam Defaults", "Previous Conversion", "-", "Copy Settings",
                                      "Clear Settings", "-", "Warm"}));
  menus.copied = true;
  // The submenu is looked up anew because asking for the menu fills it again. The pointer from the
  // earlier filling must not be used after that.
  develop = dynamic_cast<Tarvo::CSubMenuItem*>(
      pane->GetCellContextMenu(raw)->LocateItem(Tarvo::CItemID("DevelopSettings")));
  ASSERT_NE(develop, nullptr);
  EXPECT_TRUE(Has(Texts(*develop->Submenu()), "Paste Settings..."));
  // This file is given no capability bits, unlike the raw one, so the converter's item has to be
  // missing although the converter is still installed.
  const KelvraNodeRef photo = Add("photo.jpg");
  SelectOnly({photo});
  pane->GetAdapter().UpdateDevelopSettingsState(false);
  EXPECT_FALSE(Has(ItemMenu(photo), "Open in Gloam..."));
}

TEST_F(ThumbnailMenus, LockItemsFollowTheLockedStatesOfTheNodes) {
  const KelvraNodeRef locked = Add("locked.jpg");
  const KelvraNodeRef open = Add("open.jpg");
  // The lock is set as a flag on the cache element. The file on disk is not touched, so the menu
  // has to follow the node's state.
  locked->GetCacheElement()->AddItemFlags(0x200);
  SelectOnly({locked});
  const std::vector<std::string> single = ItemMenu(locked);
  EXPECT_TRUE(Has(single, "Unlock Item"));
  EXPECT_FALSE(Has(single, "Lock Item"));
  SelectOnly({open});
  EXPECT_TRUE(Has(ItemMenu(open), "Lock Item"));
  SelectOnly({locked, open});
  // With both states in the selection each action has something to do, so both items appear,
  // worded for all items. With a single node only the action that changes its state is offered.
  const std::vector<std::string> mixed = ItemMenu(locked);
  EXPECT_TRUE(Has(mixed, "Lock All Items"));
  EXPECT_TRUE(Has(mixed, "Unlock All Items"));
}

TEST_F(ThumbnailMenus, AFailureWhileFillingEmptiesTheMenuAndPassesOn) {
  const KelvraNodeRef photo = Add("photo.jpg");
  SelectOnly({photo});
  // A first filling has to succeed, so the failures below are known to come from the Sort menu and
  // not from the set-up.
  ASSERT_FALSE(ItemMenu(photo).empty());
  menus.throwInSort = true;
  Tarvo::CMenu* menu = nullptr;
  EXPECT_THROW(menu = pane->GetCellContextMenu(photo), std::runtime_error);
  EXPECT_THROW(pane->GetNothingContextMenu(), std::runtime_error);
  menus.throwInSort = false;
  ThumbnailContextMenu fresh;
  // An item from before the filling. If only the items added during the failed filling were
  // removed, it would survive and the count below would be 1 instead of 0.
  new Tarvo::CCommandItem(&fresh, CString("Old"), Tarvo::CItemID("Old"), Tarvo::CItemFlags(0));
  menus.throwInSort = true;
  EXPECT_THROW(BuildBackgroundContextMenu(fresh, &pane->GetAdapter()), std::runtime_error);
  EXPECT_EQ(fresh.ItemCount(), 0u);
  (void)menu;
}

TEST_F(ThumbnailMenus, AContextClickSelectsAnUnselectedCellAloneAndEmptySpaceClearsTheSelection) {
  const KelvraNodeRef first = Add("a.jpg");
  const KelvraNodeRef second = Add("b.jpg");
  SelectOnly({first});
  const Tarvo::CMouseClick click(CPointL(5, 5), Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0),
                                 Tarvo::CObjID(), Tarvo::CObjID(Tarvo::kMsg_MouseDown));
  plat::ChooseInNextMenuForTesting(0); // the menu closes without a choice
  // Index 1 is the cell that SelectOnly left unselected. The click has to move the selection
  // there, not extend it to two cells.
  pane->ClickSheetCellContext(click, 1, 2, 2);
  EXPECT_FALSE(pane->GetShownCell(0)->IsSelected());
  EXPECT_TRUE(pane->GetShownCell(1)->IsSelected());
  // The context selecting state has ended by the time the click returns, even though the menu
  // closed without a choice.
  EXPECT_FALSE(pane->IsContextSelecting());
  EXPECT_EQ(pane->GetSelectedNodes(true).size(), 1u);
  // The adapter's menu is the pane's item menu for that node.
  EXPECT_EQ(pane->GetAdapter().GetContextMenu(second), pane->GetCellContextMenu(second));
  // The prepared choice holds for one menu only, so it is set again before the second click.
  plat::ChooseInNextMenuForTesting(0);
  pane->ClickNothingContext(click);
  EXPECT_TRUE(pane->GetSelectedNodes(true).empty());
}

TEST_F(ThumbnailMenus, DoubleClicksOpenAFolderInANewWindowWithCommandAndTakeBackARatingClick) {
  if (!plat::HaveWindows())
    GTEST_SKIP() << "no GUI platform";
  // A pane in a window: only then do double clicks act.
  Tarvo::CWindow window(nullptr, Tarvo::kWin_Document, Tarvo::CFlags<unsigned long>(Tarvo::kWin_NoFeatures),
                        Tarvo::CWindowState(Tarvo::kWinState_Normal, CRectL(100, 100, 500, 400)),
                        Tarvo::CObjID(), false);
  window.BuildWindow();
  // Built on the window instead of the fixture's context and not deleted here. The fixture's own
  // pane stays unused in this test, which is also why the cells are added by hand and not through
  // Add.
  auto* inWindow = new BrowserPane(window, CRectL(0, 0, 400, 300), &host);
  inWindow->SetCellSize(CPointL(49, 39), true, true);
  Write(fSource + "/a.jpg", "bytes");
  const KelvraNodeRef photo = Ready(fSource + "/a.jpg");
  std::filesystem::create_directories(fSource + "/2009");
  const KelvraNodeRef folder = Ready(fSource + "/2009");
  inWindow->AddCell(photo, true);
  inWindow->AddCell(folder, true);
  // The order of the two cells is looked up, not assumed. With only two cells, 1 - folderIndex is
  // the photo's: folder at 1 means photo at 0, and the other way round.
  const long folderIndex = inWindow->GetShownCell(0)->GetNode() == folder ? 0 : 1;
  // The photo starts out selected, so the checks after the first double click can show that the
  // selection moved to the folder.
  inWindow->GetShownCell(1 - folderIndex)->SetSelected(true);
  inWindow->MarkSelectionDirty();
  const auto doubleClick = [&](long index, uint32_t mods) {
    const Tarvo::CMouseClick click(CPointL(5, 5), Tarvo::CKeyboardMod(mods), Tarvo::CSystemTime(0.0),
                                   Tarvo::CObjID(), Tarvo::CObjID(Tarvo::kMsg_MouseDown));
    return inWindow->GetShownCell(index)->MultiClickCell(click, 2, index, 2, 2);
  };
  EXPECT_TRUE(doubleClick(folderIndex, Tarvo::CKeyboardMod::kCommand));
  ASSERT_EQ(host.newWindows.size(), 1u);
  EXPECT_EQ(host.newWindows.front(), folder);
  EXPECT_TRUE(inWindow->GetShownCell(folderIndex)->IsSelected());
  EXPECT_FALSE(inWindow->GetShownCell(1 - folderIndex)->IsSelected());
  // Without Command, or on a file, no new window: the window opens it.
  EXPECT_TRUE(doubleClick(folderIndex, 0));
  EXPECT_TRUE(doubleClick(1 - folderIndex, Tarvo::CKeyboardMod::kCommand));
  EXPECT_EQ(host.newWindows.size(), 1u);

  // A rating click, then the second click of a double click: the rating
  // goes back as a second task.
  static std::vector<int32_t> asked;
  // A static vector keeps its contents when the test is repeated in one process, so it starts each
  // run empty. It is static because the local struct below could not use an ordinary local
  // variable.
  asked.clear();
  // Static, so the object is still there when TearDown destroys the application that was given its
  // address.
  static struct Asked : SystemServices {
    KelvraCore::OperatorRef MakeRatingsOperator(const std::vector<KelvraCore::RatingEntry>& requests,
                                                int32_t) override {
      for (const KelvraCore::RatingEntry& entry : requests)
        asked.push_back(entry.rating);
      // No operator is returned, so no rating is carried out. The test judges by the ratings asked
      // for alone.
      return KelvraCore::OperatorRef();
    }
  } core;
  app->Services().SetSystem(&core);
  // A process's trackers wait for the loop's mouse; the test's clicks end
  // at once, as they do without one.
  Tarvo::CTracker::SetStepFunction(nullptr);
  prefs->SetShowLabels(true, false);
  photo->GetCacheElement()->AddContentCapabilities(0x20000);
  BrowserCell& cell = *inWindow->GetShownCell(1 - folderIndex);
  SelectAloneIn(*inWindow, 1 - folderIndex);
  inWindow->GetRenderer()->GetRatingRect(cell, inWindow->GetCellRectAt(1 - folderIndex));
  const CRectL row = inWindow->GetRenderer()->GetRatingRect(cell, CRectL());
  ASSERT_FALSE(row.IsEmpty());
  // The middle of the rating row. The press and the later pointer position share this height, so
  // the drag runs along the row.
  const int32_t y = (row.top + row.bottom) / 2;
  // A plain click first ends the double clicks above.
  cell.ClickCell(Tarvo::CMouseClick(CPointL(row.left + 2, row.top - 30), Tarvo::CKeyboardMod(),
                                    Tarvo::CSystemTime(0.0), Tarvo::CObjID(),
                                    Tarvo::CObjID(Tarvo::kMsg_MouseDown)),
                 1 - folderIndex, 0, 0);
  // The press lands 2 points inside the row's left edge and the pointer ends 20 points beyond its
  // right edge. The drag thus crosses the whole row, and the rating asked for is 5.
  CPointL past(row.right + 20, y);
  inWindow->LocalToGlobal(past); // the tracker follows the pointer on the screen
  // Plays the mouse for the tracker: one move to the point past the row, then the release that
  // ends the tracking. Without the release the tracking would have nothing to end it.
  Tarvo::CTracker::SetStepFunction([&](Tarvo::CTracker& t) {
    t.HandleMouse(Tarvo::CMouseState(past, Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0)));
    t.MouseUp();
  });
  cell.ClickCell(Tarvo::CMouseClick(CPointL(row.left + 2, y), Tarvo::CKeyboardMod(), Tarvo::CSystemTime(0.0),
                                    Tarvo::CObjID(), Tarvo::CObjID(Tarvo::kMsg_MouseDown)),
                 1 - folderIndex, 0, 0);
  // Removed before the double click below, which must not be dragged as well. The function also
  // refers to the local past, so it may not stay set beyond this test.
  Tarvo::CTracker::SetStepFunction(nullptr);
  EXPECT_EQ(asked, (std::vector<int32_t>{5}));
  // The second click asks for 0, the rating before the first click, and adds it as a separate
  // request instead of replacing the 5.
  EXPECT_TRUE(doubleClick(1 - folderIndex, 0));
  EXPECT_EQ(asked, (std::vector<int32_t>{5, 0})) << "back to the rating before the click";
}

} // namespace
