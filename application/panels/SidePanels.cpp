//===- application/panels/SidePanels.cpp ----------------------------------===//
#include "application/browser/DynamicMenus.h"
#include "application/panels/SidePanels.h"
#include "application/panels/TextTemplates.h"

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/DynamicMenus.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/panels/ContentPanels.h"
#include "application/panels/FilterTabPane.h"
#include "application/panels/PKeywordsList.h"
#include "application/panels/PKeywordsPane.h"
#include "application/panels/PanelRegistry.h"
#include "application/panels/PanelViews.h"
#include "application/panels/PivotPane.h"
#include "application/panels/PlacesList.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/FavoritesServices.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellHooks.h"
#include "application/shell/UILanguage.h"
#include "application/shell/UsageLogging.h"
#include "framework/docking/CTabDock.h"
#include "framework/layout/CExpressView.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CProcessEvent.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CString;

// The largest int32_t value. The panel base constructor gets it for both coordinates of its third
// size argument, after kPanelSize twice, so that argument sets no smaller limit.
constexpr int32_t kUnbounded = 2147483647;
const CPointL kPanelSize(206, 96);

// Both folders-list lookups at the end of the file search by this ID, so a list carrying another
// ID is treated as absent.
constexpr const char kFoldersListID[] = "Kelvra/FoldersPane/FoldersList";
// HandleMenu and HandleCommand compare against this same constant, which keeps the item that is
// enabled and the item that is acted on identical.
constexpr const char kFoldersMenuBase[] = "Kelvra/FoldersMenu/Base";

/// The side panels' common constructor arguments.
struct Place {
  const char* titleKey;
  // Serves twice: the macro below hands it to the panel's base constructor, and
  // RegisterSidePanelMakers registers the maker under it. Reading both from one row keeps the two
  // names equal.
  const char* name;
  // The rows fill these by position, in the order enclosure, dock, tab. The favorites row's 2, 0,
  // 0 therefore means enclosure 2, dock 0, tab 0.
  unsigned long enclosure, dock, tab;
  bool selected;
};

constexpr Place kFolders{"$$$/Kelvra/BrowserWindow/FoldersTab=Folders", "foldersTab", 0, 0, 0,
                         true};
constexpr Place kPlaces{"$$$/Kelvra/BrowserWindow/FavoritesTab=Favorites", "favoritesTab", 2, 0,
                        0, true};
constexpr Place kMetadata{"$$$/Kelvra/BrowserWindow/MetadataTab=Metadata", "metadataTab", 0, 1, 1,
                          false};
// Shares enclosure 0 and dock 1 with the metadata row and takes tab 2 after its tab 1. A new row
// for that dock needs a tab number of its own.
constexpr Place kKeywords{"$$$/Kelvra/BrowserWindow/KeywordsTab=Keywords", "keywordsTab", 0, 1, 2,
                          false};

/// The pane built from the layout when it is a Pane; null (and nothing
/// left behind) otherwise.
template <class Pane> Pane* BuildPane(const char* layout, Tarvo::CTabDock& dock) {
  Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName(layout, dock, nullptr);
  // A null result fails this cast just as a pane of another class does. Both cases reach the
  // delete, which does nothing for null, and the caller gets null.
  if (auto* pane = dynamic_cast<Pane*>(built))
    return pane;
  delete built;
  return nullptr;
}

} // namespace

// Expands to the base-class initializer and picks up the name hub from the constructor it is used
// in, so that parameter must keep its name. It is undefined again after the last descriptor.
#define SIDE_PANEL_BASE(place)                                                                 \
  PBrowserTabPanel(hub, place.titleKey, CString(place.name), kPanelSize, kPanelSize,           \
                   CPointL(kUnbounded, kUnbounded), place.enclosure, place.dock, place.tab,    \
                   place.selected, 0)

// Descriptors -----------------------------------------------------------------------------------

FoldersPanel::FoldersPanel(PBrowserTabHub& hub) : SIDE_PANEL_BASE(kFolders) {}

Tarvo::CTabPane* FoldersPanel::MakePane(Tarvo::CTabDock& dock) {
  return BuildPane<FoldersPane>("FoldersPane.yvo", dock);
}

void FoldersPanel::ActivatePanel(BrowserWindow& window) {
  FoldersList* list = FindFoldersList(window);
  // In an inactive window nothing happens at all, so keyboard focus is not pulled towards the
  // list.
  if (list == nullptr || !window.IsActive())
    return;
  list->Activate();
  list->BecomeBullseye(false);
  if (Tarvo::CView* parent = list->GetParent())
    parent->Activate();
}

void FoldersPanel::ContentsRenamed(BrowserWindow& window) {
  if (FoldersList* list = FindFoldersList(window))
    list->SetCheckExistenceOnClick(true);
}

PlacesPanel::PlacesPanel(PBrowserTabHub& hub) : SIDE_PANEL_BASE(kPlaces) {}

Tarvo::CTabPane* PlacesPanel::MakePane(Tarvo::CTabDock& dock) {
  return BuildPane<PlacesPane>("PlacesPane.yvo", dock);
}

void PlacesPanel::ActivatePanel(BrowserWindow& window) {
  PlacesList* list = FindPlacesList(window);
  if (list == nullptr)
    return;
  // Only the focus steps depend on an active window. Unlike the folders panel, the selection below
  // is brought up to date in an inactive window too.
  if (window.IsActive()) {
    list->Activate();
    list->BecomeBullseye(false);
    if (Tarvo::CView* parent = list->GetParent())
      parent->Activate();
  }
  // Without a document the list is given a null node reference, so SelectTarget runs on every
  // activation that finds a list.
  list->SelectTarget(window.GetDocument() != nullptr ? window.GetDocument()->GetLeaf()
                                                     : KelvraCore::KelvraNodeRef());
}

Tarvo::CViewBuilderBase* PlacesPane::GetPaneBuilder() {
  // The static builder is constructed by the first call and shared by later ones.
  // InstallSidePanels ignores the returned pointer and calls this for that construction.
  static TabPaneBuilder<PlacesPane, &PBrowserTabHub::GetFavoritesPanel> builder("PlacesPane");
  return &builder;
}

PMetadataPanel::PMetadataPanel(PBrowserTabHub& hub) : SIDE_PANEL_BASE(kMetadata) {}

Tarvo::CTabPane* PMetadataPanel::MakePane(Tarvo::CTabDock& dock) {
  if (PBrowserTabPane* pane = BuildPane<PBrowserTabPane>("PMetadataPane.yvo", dock))
    return pane;
  // Falls back to the base class's pane when the layout yields no PBrowserTabPane; the folders,
  // favorites and keywords panels return null in that case.
  return PBrowserTabPanel::MakePane(dock);
}

namespace {
// Number of living PKeywordsPanel objects, which share the one menu below. The menu exists exactly
// while this count is above zero.
int gKeywordsPanels = 0;
PKeywordsMenu* gKeywordsMenu = nullptr;
} // namespace

PKeywordsPanel::PKeywordsPanel(PBrowserTabHub& hub) : SIDE_PANEL_BASE(kKeywords) {
  // The post-increment lets only the panel that finds 0 make the menu. A second panel finds 1,
  // raises the count to 2 and uses the existing menu.
  if (gKeywordsPanels++ == 0)
    gKeywordsMenu = new PKeywordsMenu();
}

PKeywordsPanel::~PKeywordsPanel() {
  // With two panels, the first destructor leaves 1 and keeps the menu; the second reaches 0 and
  // deletes it. Clearing the pointer leaves nothing dangling before the next panel makes a new
  // menu.
  if (--gKeywordsPanels == 0) {
    delete gKeywordsMenu;
    gKeywordsMenu = nullptr;
  }
}

// The menu stays owned by the panel count, so a caller must not delete it or keep it beyond the
// last panel.
Tarvo::CMenu* PKeywordsPanel::GetFlyoutMenu() { return gKeywordsMenu; }

Tarvo::CTabPane* PKeywordsPanel::MakePane(Tarvo::CTabDock& dock) {
  return BuildPane<PKeywordsPane>("PKeywordsPane.yvo", dock);
}

void PKeywordsPanel::ActivatePanel(BrowserWindow& window) {
  PKeywordsPane* pane = FindKeywordsPane(window);
  if (pane == nullptr || !pane->IsEnabled())
    return;
  if (PKeywordsList* list = pane->GetKeywordsList()) {
    list->ScheduleRecalculation();
    list->ApplyDisclosure();
  }
}

void PKeywordsPanel::FollowSelection(BrowserWindow& window) {
  // An unselected tab or one without a pane skips the work on a selection change; ActivatePanel
  // schedules a recalculation for it later.
  if (!IsSelected() || Pane() == nullptr)
    return;
  if (PKeywordsList* list = FindKeywordsList(window))
    list->Recalculate();
}

#undef SIDE_PANEL_BASE

namespace {

/// The makers of the side panels' own descriptors.
void RegisterSidePanelMakers() {
  using Hub = PBrowserTabHub;
  using Panel = PBrowserTabPanel;
  // The makers capture nothing, and each call allocates a new panel for the hub it is given.
  RegisterStandardPanelMaker(
      "contentTab", [](Hub& hub) -> Panel* { return new ThumbnailPanel(hub, 1, 0, 0, true); });
  RegisterStandardPanelMaker(kFolders.name,
                             [](Hub& hub) -> Panel* { return new FoldersPanel(hub); });
  RegisterStandardPanelMaker(kPlaces.name, [](Hub& hub) -> Panel* { return new PlacesPanel(hub); });
  RegisterStandardPanelMaker(kMetadata.name,
                             [](Hub& hub) -> Panel* { return new PMetadataPanel(hub); });
  RegisterStandardPanelMaker(kKeywords.name,
                             [](Hub& hub) -> Panel* { return new PKeywordsPanel(hub); });
  RegisterStandardPanelMaker(
      "filterTab", [](Hub& hub) -> Panel* { return new FilterTabPanel(hub, 0, 1, 3, false); });
  RegisterStandardPanelMaker(
      "inspectorTab", [](Hub& hub) -> Panel* { return new PivotTabPanel(hub, 0, 1, 5, false); });
}

class Favorites final : public FavoritesServices {
public:
  void LoadFavorites() override { PlacesModel::Instance()->Load(); }
  void DeleteFavorites() override { PlacesModel::DeleteInstance(); }
  void AddListener(Tarvo::CMessenger* listener) override {
    PlacesModel::Instance()->AddListener(listener);
  }
  void RemoveListener(Tarvo::CMessenger* listener) override {
    // Uses Existing, not Instance, so a listener that unregisters after DeleteFavorites does not
    // bring the model back to life.
    if (PlacesModel* model = PlacesModel::Existing())
      model->RemoveListener(listener);
  }
  bool IsNotice(const Tarvo::CMessage& message) override {
    // Tests the message's class, not its ID, so a new kind of PlacesModelNote is recognised
    // without a change here.
    return dynamic_cast<const PlacesModelNote*>(&message) != nullptr;
  }
  std::vector<Tarvo::CString> PlaceURIs(int32_t list) override {
    std::vector<Tarvo::CString> uris;
    // GetList returns a copy that lives for the whole loop, so the walk needs no lock and later
    // changes to the model do not disturb it. Children of an entry are not included.
    for (const PlaceEntry& entry : PlacesModel::Instance()->GetList(list))
      uris.push_back(entry.uri);
    return uris;
  }
};

} // namespace

FavoritesServices& GetFavoritesServices() {
  // Holds no state of its own; the favourites live in PlacesModel. The reference therefore stays
  // usable after DeleteFavorites.
  static Favorites services;
  return services;
}

void InstallSidePanels() {
  FoldersPane::GetPaneBuilder();
  FoldersList::GetPaneBuilder();
  PlacesPane::GetPaneBuilder();
  PlacesList::GetPaneBuilder();
  PKeywordsPane::GetPaneBuilder();
  PKeywordsList::GetPaneBuilder();
  InstallFilterPanel();
  KeywordFindFlyoutPopup::GetPaneBuilder();
  ThumbnailPane::GetPaneBuilder();
  PivotTabPane::GetPaneBuilder();
  PivotPane::GetPaneBuilder();
  RegisterSidePanelMakers();
  // The registry instance is looked up when the saver runs, not when it is installed.
  SetShellSaver(ShellSave::kPanelRegistry, [] { PivotViewPanelRegistry::Instance()->Save(); });
}

// Folders pane ----------------------------------------------------------------------------------

FoldersPane::FoldersPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel) {}

FoldersPane::~FoldersPane() = default;

Tarvo::CViewBuilderBase* FoldersPane::GetPaneBuilder() {
  static TabPaneBuilder<FoldersPane, &PBrowserTabHub::GetFoldersPanel> builder("FoldersPane");
  return &builder;
}

void FoldersPane::InitializeView() {
  // The base class initializes first; the list is looked up and synchronised to the document's
  // path afterwards. Without a browser window or document the list keeps its initial state.
  PBrowserTabPane::InitializeView();
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  if (window == nullptr || window->GetDocument() == nullptr)
    return;
  if (FoldersList* list = GetFoldersList())
    list->SyncToPath(window->GetDocument()->GetPath(), 1);
}

bool FoldersPane::HandleMenu(const Tarvo::CMenuMessage& message) {
  if (message.ID() == Tarvo::CObjID(kFoldersMenuBase)) {
    message.SetEnabled(true);
    return true;
  }
  return PBrowserTabPane::HandleMenu(message);
}

bool FoldersPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  auto* window = dynamic_cast<BrowserWindow*>(GetWindow());
  if (window == nullptr)
    return PBrowserTabPane::HandleCommand(message);
  const Tarvo::CObjID id = message.ID();
  if (id == Tarvo::CObjID(kFoldersMenuBase)) {
    LogCommandEvent(message, "FoldersPane::HandleCommand");
    // Sends the document its own current path, so the folder already shown is targeted again. The
    // command counts as handled even when there is no document or controller and nothing is
    // posted.
    if (BrowserDocument* document = window->GetDocument())
      if (BrowserController* controller = document->GetController())
        Tarvo::CMessageEvent::Post(
            BrowserMessage(this, BrowserIDs::SetTargetWithForce(), document->GetPath()),
            controller, Tarvo::CMessageEvent::kRouteTarget, 0);
    return true;
  }
  // Translates the folders context-menu items into general commands for the window: Delete, for
  // example, arrives under its menu ID and leaves as the framework's Clear command. Another
  // forwarded item needs only a further row.
  const struct {
    const char* item;
    Tarvo::CObjID command;
  } forwarded[] = {{"Kelvra/ContextMenu/Folders/NewFolder", Tarvo::CObjID("NewFolder")},
                   {"Kelvra/ContextMenu/Folders/Delete", Tarvo::CObjID(Tarvo::kCmnd_Clear.ID())},
                   {"Kelvra/ContextMenu/Folders/Reveal", Tarvo::CObjID("Reveal")}};
  for (const auto& f : forwarded)
    if (id == Tarvo::CObjID(f.item)) {
      // Logs the message as it arrived, so the log receives the context-menu ID and not the
      // command posted below.
      LogCommandEvent(message, "FoldersPane::HandleCommand");
      Tarvo::CMessageEvent::Post(Tarvo::CCommandMessage(this, f.command), window,
                                 Tarvo::CMessageEvent::kRouteTarget, 1);
      return true;
    }
  return PBrowserTabPane::HandleCommand(message);
}

FoldersList* FoldersPane::GetFoldersList() const {
  // The cast turns a view of another class under this ID into null, so callers have one case to
  // check.
  return dynamic_cast<FoldersList*>(FindChildPane(Tarvo::CObjID(kFoldersListID), true));
}

FoldersList* FindFoldersList(const BrowserWindow& window) {
  // Same lookup as GetFoldersList, but from the window down, for the panel descriptors, which are
  // handed a window and not a pane.
  return dynamic_cast<FoldersList*>(window.FindChildPane(Tarvo::CObjID(kFoldersListID), true));
}

} // namespace KelvraUI
