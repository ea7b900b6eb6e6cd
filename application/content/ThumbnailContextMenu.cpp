//===- application/content/ThumbnailContextMenu.cpp - The pane's context menus -===//
#include "application/content/ThumbnailContextMenu.h"

#include "application/content/BrowserNodeAdapter.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "common/ZFileSpec.h"
#include "core/cache/InfosetKinds.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CSystemTime.h"

namespace KelvraUI {

using KelvraCore::CallbackRef;
using KelvraCore::KelvraNodeRef;
using KelvraCore::NodeList;
using Tarvo::CItemFlags;
using Tarvo::CItemID;
using Tarvo::CMenuID;
using Tarvo::CString;

namespace {

double gTestBudget = 0.5;


// The nodes' answers.
constexpr uint8_t kYes = 1;
constexpr uint8_t kUnknown = 2;
// Capabilities.
constexpr int32_t kCanCopy = 0x8;
constexpr int32_t kCanEject = 64;
constexpr int32_t kCanMakeQuickThumbnail = 512;
constexpr int32_t kCanMakeHighQualityThumbnail = 1024;
// Descriptors.
constexpr int32_t kRevealable = 0x10000;
constexpr int32_t kHasHighQualityThumbnail = 0x20000;
// Stack states (the adapter's GetSelectionStackState).
constexpr uint32_t kStackCanGroup = 0x01, kStackCanUngroup = 0x02, kStackCanPromote = 0x04,
                   kStackHasFrameRate = 0x08, kStackOnionOff = 0x10, kStackOnionOn = 0x20;

bool Capable(const KelvraNodeRef& node, int32_t capability) {
  return node && node->TestCapability(capability, CallbackRef()) == kYes;
}
uint8_t Descriptor(const KelvraNodeRef& node, int32_t descriptor) {
  return node ? node->TestDescriptor(descriptor, CallbackRef()) : 0;
}

/// A submenu item that deletes its submenu with itself.
class OwningSubMenuItem : public Tarvo::CSubMenuItem {
public:
  OwningSubMenuItem(Tarvo::CGroupItem* group, const CString& title, Tarvo::CMenu* submenu, CItemID id)
      : Tarvo::CSubMenuItem(group, title, submenu, id, CItemFlags(0x15)) {}
  ~OwningSubMenuItem() override {
    Tarvo::CMenu* submenu = Submenu();
    if (Tarvo::CGroupItem* group = Group())
      group->Remove(this);
    delete submenu;
  }
};

std::unique_ptr<ThumbnailMenuFactory> MakeFactory(ThumbnailMenuServices& menus, Tarvo::CGroupItem* group) {
  if (std::unique_ptr<ThumbnailMenuFactory> factory = menus.MakeMenuFactory(group))
    return factory;
  return std::make_unique<ThumbnailMenuFactory>(group);
}

/// The submenu when it has items; otherwise it is discarded.
Tarvo::CMenu* KeepIfFilled(Tarvo::CMenu* menu) {
  if (menu != nullptr && menu->ItemCount() == 0) {
    delete menu;
    return nullptr;
  }
  return menu;
}

/// Add to Favorites or Remove from Favorites by the URI.
CString FavoriteText(ThumbnailMenuServices& menus, const CString& uri) {
  return menus.IsFavorite(uri)
             ? CString("$$$/Kelvra/Menu/ThumbnailContext/RemoveFromFavorites=Remove from Favorites")
             : CString("$$$/Kelvra/Menu/ThumbnailContext/AddToFavorites=Add to Favorites");
}

bool CanBatchRename(ThumbnailMenuServices& menus, const NodeList& nodes) {
  return !nodes.empty() && menus.CanBatchRename(nodes);
}

/// Whether the clipboard's nodes of the application the adapter's window
/// serves may be pasted into the folder.
bool CanPaste(BrowserNodeAdapter* adapter, const KelvraNodeRef& folder) {
  BrowserPane* pane = adapter != nullptr ? adapter->GetBrowserPane() : nullptr;
  PApplication* app = pane != nullptr ? pane->GetHost().GetServices().Application() : nullptr;
  if (app == nullptr || !folder || app->IsClipboardEmpty())
    return false;
  if (folder->IsArbitraryCollection(nullptr)) {
    if (app->GetClipboardMode() != 1)
      return false;
    for (const KelvraNodeRef& node : app->GetClipboardNodes())
      if (node && !node->IsContainer())
        return true;
    return false;
  }
  return Capable(folder, KelvraCore::kItemCanBeDropTarget);
}

KelvraNodeRef CurrentFolder(BrowserNodeAdapter& adapter) {
  BrowserPane* pane = adapter.GetBrowserPane();
  return pane != nullptr ? pane->GetCurrentNode() : KelvraNodeRef();
}

/// The menu services of the adapter's pane, from the services its host
/// hands it; NoThumbnailMenus without a pane.
ThumbnailMenuServices& MenusOf(BrowserNodeAdapter* adapter) {
  static const ApplicationServices none;
  BrowserPane* pane = adapter != nullptr ? adapter->GetBrowserPane() : nullptr;
  return ContextMenuServices(pane != nullptr ? pane->GetHost().GetServices() : none);
}

/// Empties the menu when filling fails, and passes the failure on.
template <class Fill> void FillOrEmpty(Tarvo::CMenu& menu, Fill fill) {
  menu.DetachAndDisposeAll();
  try {
    fill();
  } catch (...) {
    menu.DetachAndDisposeAll();
    throw;
  }
}

Tarvo::CMenu* StackMenu(ThumbnailMenuServices& menus, BrowserNodeAdapter& adapter) {
  const uint32_t state = adapter.GetSelectionStackState();
  auto* menu = new Tarvo::CMenu(CString(), CMenuID(), CItemFlags(20));
  std::unique_ptr<ThumbnailMenuFactory> factory = MakeFactory(menus, menu);
  const bool a = factory->AddCommand(
      CString("$$$/Kelvra/Menu/ThumbnailContext/Stack/PromoteToTop=Promote to Top of Stack"),
      CItemID("Stacks/StackPromoteToTop"), true, (state & kStackCanPromote) != 0, CItemFlags(0));
  bool b = false;
  if ((state & kStackHasFrameRate) != 0)
    b = factory->AddSubMenu(CString("$$$/Kelvra/Menu/ThumbnailContext/Stack/FrameRate=Frame Rate"),
                            CItemID("FrameRate"), CMenuID("submenu/StackFrameRate"),
                            menus.FrameRateMenu(), true, false);
  factory->AddCommand(
      CString("$$$/Kelvra/Menu/ThumbnailContext/Stack/EnableOnionSkin=Enable Onion Skin"),
      CItemID("StackEnableOnionSkin"), false, (state & kStackOnionOff) != 0, CItemFlags(0));
  factory->AddCommand(
      CString("$$$/Kelvra/Menu/ThumbnailContext/Stack/DisableOnionSkin=Disable Onion Skin"),
      CItemID("StackDisableOnionSkin"), false, (state & kStackOnionOn) != 0, CItemFlags(0));
  const bool e = factory->AddCommand(
      CString("$$$/Kelvra/Menu/ThumbnailContext/Stack/StackGroup=Group as Stack"),
      CItemID("Stacks/Group"), a || b, (state & kStackCanGroup) != 0, CItemFlags(0));
  factory->AddCommand(CString("$$$/Kelvra/Menu/ThumbnailContext/Stack/StackUngroup=Ungroup from Stack"),
                      CItemID("Stacks/Ungroup"), !e, (state & kStackCanUngroup) != 0, CItemFlags(0));
  factory.reset();
  return KeepIfFilled(menu);
}

Tarvo::CMenu* DevelopSettingsMenu(ThumbnailMenuServices& menus, bool raw, bool rawSingle, bool oneNode) {
  auto* menu = new Tarvo::CMenu(CString(), CMenuID(), CItemFlags(20));
  std::unique_ptr<ThumbnailMenuFactory> factory = MakeFactory(menus, menu);
  const bool a = factory->AddCommand(CString("$$$/Kelvra/Menu/Glom/GloamDefaults=Gloam Defaults"),
                                     CItemID("GLDefault"), false, raw, CItemFlags(0));
  factory->AddCommand(CString("$$$/Kelvra/Menu/Glom/PreviousConversion=Previous Conversion"),
                      CItemID("GLPrevious"), !a, raw, CItemFlags(0));
  const bool c = factory->AddCommand(
      CString("$$$/Kelvra/Menu/ThumbnailContext/DefaultCopyGLSettings=Copy Settings"),
      CItemID("GLCopy"), true, rawSingle && oneNode, CItemFlags(0));
  const bool copied = menus.HaveCopiedGloamPreset();
  const bool d = factory->AddCommand(
      CString("$$$/Kelvra/Menu/ThumbnailContext/GLPasteFromWithOptions=Paste Settings..."),
      CItemID("GLPaste"), !c, copied, CItemFlags(0));
  factory->AddCommand(CString("$$$/Kelvra/Menu/Glom/ThumbnailContext/ClearGloamSettings=Clear Settings"),
                      CItemID("GLClear"), !c && !d, raw, CItemFlags(0));
  std::vector<CString> presets;
  menus.GloamPresetNames(presets);
  for (size_t i = 0; i < presets.size(); ++i)
    factory->AddCommand(presets[i], CItemID(("GLPreset" + std::to_string(i)).c_str()), i == 0, true,
                        CItemFlags(2));
  factory.reset();
  return KeepIfFilled(menu);
}

} // namespace

ThumbnailContextMenu::ThumbnailContextMenu()
    : Tarvo::CMenu(CString(), CMenuID("Thumbnail"), CItemFlags(16)) {}

ThumbnailContextMenu::~ThumbnailContextMenu() { DetachAndDisposeAll(); }

bool ThumbnailMenuFactory::AddCommand(const CString& title, CItemID id, bool separatorBefore,
                                      bool include, CItemFlags flags) {
  if (fGroup == nullptr || !include)
    return false;
  if (separatorBefore && fGroup->ItemCount() > 0)
    new Tarvo::CSeparatorItem(fGroup);
  new Tarvo::CCommandItem(fGroup, title, id, CItemFlags(static_cast<unsigned long>(flags) | 0x15));
  return true;
}

bool ThumbnailMenuFactory::AddSubMenu(const CString& title, CItemID item, CMenuID,
                                      Tarvo::CMenu* submenu, bool separatorBefore, bool owns) {
  if (fGroup == nullptr || submenu == nullptr)
    return false;
  if (separatorBefore && fGroup->ItemCount() > 0)
    new Tarvo::CSeparatorItem(fGroup);
  if (owns)
    new OwningSubMenuItem(fGroup, title, submenu, item);
  else
    new Tarvo::CSubMenuItem(fGroup, title, submenu, item, CItemFlags(0x15));
  return true;
}

bool ThumbnailMenuServices::FileInfoRunning() { return false; }

ThumbnailMenuServices& ContextMenuServices(const ApplicationServices& services) {
  static NoThumbnailMenus unset;
  ThumbnailMenuServices* given = services.ThumbnailMenus();
  return given != nullptr ? *given : unset;
}


void SetItemMenuTestBudget(double seconds) { gTestBudget = seconds; }

void BuildBackgroundContextMenu(Tarvo::CMenu& menu, BrowserNodeAdapter* adapter) {
  FillOrEmpty(menu, [&] {
    ThumbnailMenuServices& menus = MenusOf(adapter);
    BrowserWindow* window = adapter != nullptr ? adapter->GetBrowserWindow() : nullptr;
    const KelvraNodeRef folder = adapter != nullptr ? CurrentFolder(*adapter) : KelvraNodeRef();
    if (adapter == nullptr || window == nullptr || !folder)
      return;
    std::unique_ptr<ThumbnailMenuFactory> factory = MakeFactory(menus, &menu);
    const bool paste = factory->AddCommand(CString("$$$/Kelvra/Menu/Edit/Paste=Paste"),
                                           CItemID("Thumbnail/Paste"), false, CanPaste(adapter, folder),
                                           CItemFlags(0));
    const bool newFolder = factory->AddCommand(
        CString("$$$/Kelvra/Menu/ThumbnailContext/NewFolder=New Folder"), CItemID("Thumbnail/NewFolder"),
        paste, Capable(folder, KelvraCore::kItemCanCreateNewContainer), CItemFlags(0));
    factory->AddSubMenu(CString("$$$/Kelvra/Menu/View/Sort=Sort"), CItemID("Sort"), CMenuID("submenu/Sort"),
                        menus.MakeSortMenu(), !newFolder, true);
    const bool reveal = factory->AddCommand(
        CString("$$$/Kelvra/Menu/ThumbnailContext/RevealInFinder=Reveal in File Manager"),
        CItemID("Thumbnail/RevealLocation"), true, Capable(folder, KelvraCore::kItemCanGetFileUrl), CItemFlags(0));
    const bool favorite =
        factory->AddCommand(FavoriteText(menus, folder->GetURI()), CItemID("Thumbnail/ToggleAsFavorite"), !reveal,
                            !folder->IsCollectionFile(), CItemFlags(0));
    factory->AddCommand(CString("$$$/Kelvra/Menu/ThumbnailContext/BatchRename=Batch Rename..."),
                        CItemID("Thumbnail/BatchRename"), !reveal && !favorite,
                        CanBatchRename(menus, adapter->GetSelection(false)), CItemFlags(0));
  });
}

void BuildItemContextMenu(Tarvo::CMenu& menu, BrowserNodeAdapter* adapter, const KelvraNodeRef& item,
                          const NodeList& selection) {
  FillOrEmpty(menu, [&] {
    ThumbnailMenuServices& menus = MenusOf(adapter);
    if (adapter == nullptr || !item)
      return;
    const NodeList nodes = selection.empty() ? NodeList{item} : selection;
    const bool several = nodes.size() > 1;
    BrowserWindow* window = adapter->GetBrowserWindow();
    if (window == nullptr)
      return;
    const KelvraNodeRef folder = CurrentFolder(*adapter);

    // The clicked item.
    const bool open = Capable(item, KelvraCore::kItemCanOpen);
    const bool fileUrl = Capable(item, KelvraCore::kItemCanGetFileUrl);
    const bool revealable = Descriptor(item, kRevealable) == kYes;
    const bool rename = adapter->HasTextLines() && Capable(item, KelvraCore::kItemCanSetName);
    const bool container = item->IsContainer();
    const uint8_t ejectAnswer = item->TestCapability(kCanEject, CallbackRef());
    const bool eject = ejectAnswer == kYes || ejectAnswer == kUnknown;

    // The nodes acted on, for half a second at most.
    bool allLocked = true, allUnlocked = true, anyCopyable = false, anyDeletable = false,
         anyWritable = false, anyHighQuality = false, anyQuick = false, anyLabelable = false,
         anyLockable = false;
    PPreferences* prefs = GetPreferences();
    const bool proof =
        prefs == nullptr || prefs->GetThumbnailQuality().UTF8String() == "proof";
    const double start = Tarvo::CSystemTime::Now().Seconds();
    for (const KelvraNodeRef& node : nodes) {
      if (Tarvo::CSystemTime::Now().Seconds() - start >= gTestBudget)
        break;
      if (!node)
        continue;
      const uint8_t locked = Descriptor(node, KelvraCore::kItemLockedByUser);
      allLocked = allLocked && locked == kYes;
      allUnlocked = allUnlocked && locked == 0;
      anyCopyable = anyCopyable || Capable(node, kCanCopy);
      anyDeletable = anyDeletable || Capable(node, KelvraCore::kItemCanDelete);
      anyWritable = anyWritable || Descriptor(node, KelvraCore::kItemNeverWritable) == 0;
      if (!(anyHighQuality && anyQuick)) {
        if (Capable(node, kCanMakeHighQualityThumbnail) && Descriptor(node, kHasHighQualityThumbnail) == 0)
          anyHighQuality = true;
        else if (!proof && Capable(node, kCanMakeQuickThumbnail))
          anyQuick = true;
      }
      anyLabelable = anyLabelable || Capable(node, KelvraCore::kContentCanLabelOrRate);
      anyLockable = anyLockable || Capable(node, KelvraCore::kItemCanLock);
    }

    const bool cut = anyCopyable && anyDeletable && anyWritable;
    const bool paste = CanPaste(adapter, folder);
    const bool showsPane = menus.ShowsContentPane(window);
    const bool duplicate = anyCopyable && showsPane && folder && adapter->GetSelectionCount() >= 1 &&
                           Capable(folder, KelvraCore::kItemCanBeDropTarget);
    const bool revealInFinder = fileUrl || revealable;
    const bool revealInKelvra = revealInFinder && ((folder && folder->IsAssortment()) || item->IsLink());
    const bool raw = adapter->CanApplyDevelopSettings();
    const bool rawSingle = adapter->CanCopyDevelopSettings();
    const bool linked = adapter->HasIngredients();
    const bool menuBar = menus.HasMenuBar(window);

    std::unique_ptr<ThumbnailMenuFactory> factory = MakeFactory(menus, &menu);
    auto command = [&](const char* title, const char* id, bool separator, bool include) {
      return factory->AddCommand(CString(title), CItemID(id), separator, include, CItemFlags(0));
    };
    // Group A.
    command("$$$/Kelvra/Menu/ThumbnailContext/Open=Open", "Thumbnail/Open", false, open);
    if (open) {
      Tarvo::CMenu* openWith = menus.MakeOpenWithMenu();
      if (openWith != nullptr)
        adapter->BuildOpenWithMenu(openWith);
      if ((openWith = KeepIfFilled(openWith)) != nullptr)
        factory->AddSubMenu(CString("$$$/Kelvra/Menu/ThumbnailContext/OpenWith=Open With"),
                            CItemID("OpenWith"), CMenuID("submenu/OpenWith"), openWith, false, true);
    }
    command("$$$/Kelvra/Menu/ThumbnailContext/OpenInGloam=Open in Gloam...", "OpenInGloam", false, raw);
    command("$$$/Kelvra/Menu/ThumbnailContext/ShowLinkedFiles=Show Linked Files", "ShowLinkedFiles", false,
            linked);
    command("$$$/Kelvra/Menu/ThumbnailContext/OpenNewWindow=Open in New Window", "Thumbnail/NewWindow",
            false, container);
    // Group B.
    command("$$$/Kelvra/Menu/ThumbnailContext/PurgeCacheForSelected=Purge Cache for Selection",
            "PurgeCacheForSelected", true, fileUrl);
    command("$$$/Kelvra/Menu/File/Eject=Eject", "Thumbnail/Eject", false, eject);
    // Group C: a separator before its first item only.
    bool groupC = command("$$$/Kelvra/Menu/Edit/Cut=Cut", "Thumbnail/Cut", true, cut);
    groupC = command("$$$/Kelvra/Menu/Edit/Copy=Copy", "Thumbnail/Copy", !groupC, anyCopyable) || groupC;
    groupC = command("$$$/Kelvra/Menu/Edit/Paste=Paste", "Thumbnail/Paste", !groupC, paste) || groupC;
    groupC = command("$$$/Kelvra/Menu/Edit/Duplicate=Duplicate", "Thumbnail/Duplicate", !groupC, duplicate) ||
             groupC;
    command("$$$/Kelvra/Menu/File/MoveToTrash/Mac=Move to Trash", "Thumbnail/Delete", !groupC, anyDeletable);
    if (menuBar) {
      if (cut)
        factory->AddSubMenu(CString("$$$/Kelvra/Menu/MoveTo=Move to"), CItemID("item/MoveToTarget"),
                            CMenuID("submenu/MoveTo"), menus.MakeMoveToMenu(window), false, true);
      if (anyCopyable)
        factory->AddSubMenu(CString("$$$/Kelvra/Menu/CopyTo=Copy to"), CItemID("item/CopyToTarget"),
                            CMenuID("submenu/CopyTo"), menus.MakeCopyToMenu(window), false, true);
      factory->AddSubMenu(CString("$$$/Kelvra/Menu/ExportTo=Export to"), CItemID("item/PublishToProfile"),
                          CMenuID("submenu/PublishTo"), menus.MakePublishToMenu(window), false, true);
    }
    command("$$$/Kelvra/Menu/Edit/RemoveFromCollection=Remove From Collection",
            "Thumbnail/RemoveFromArbitraryCollection", true, folder && folder->IsArbitraryCollection(nullptr));
    bool script = false;
    if (!several && fileUrl && item->PhysicalFileExists()) {
      const std::string extension = item->GetFileSpec().GetExtension().UTF8String();
      script = extension == "js" || extension == "jsx" || extension == "jsxbin";
    }
    command("$$$/Kelvra/Menu/ThumbnailContext/InstallScript=Install", "Thumbnail/InstallScript", true, script);
    // Group D.
    bool groupD = command("$$$/Kelvra/Menu/ThumbnailContext/RevealInFinder=Reveal in File Manager",
                          "Thumbnail/RevealLocation", true, revealInFinder);
    groupD = command("$$$/Kelvra/Menu/ThumbnailContext/RevealInKelvra=Reveal in Kelvra",
                     "Thumbnail/RevealInKelvra", !groupD, revealInKelvra) ||
             groupD;
    groupD = factory->AddCommand(FavoriteText(menus, item->GetURI()), CItemID("Thumbnail/ToggleAsFavorite"), !groupD,
                                 revealable && !several, CItemFlags(0)) ||
             groupD;
    groupD = command("$$$/Kelvra/Menu/KeywordsContext/Rename=Rename", "Thumbnail/Rename", !groupD, rename) ||
             groupD;
    Tarvo::CMenu* stack = StackMenu(menus, *adapter);
    const bool stacked =
        stack != nullptr && factory->AddSubMenu(CString("$$$/Kelvra/Menu/ThumbnailContext/Stack=Stack"),
                                                CItemID("Stack"), CMenuID(), stack, !groupD, true);
    command("$$$/Kelvra/Menu/ThumbnailContext/BatchRename=Batch Rename...", "Thumbnail/BatchRename",
            stack != nullptr ? !stacked : !groupD, CanBatchRename(menus, nodes));
    if (raw) {
      if (Tarvo::CMenu* develop = DevelopSettingsMenu(menus, raw, rawSingle, !several)) {
        const bool copyOrPaste = develop->LocateItem(CItemID("GLCopy")) != nullptr ||
                                 develop->LocateItem(CItemID("GLPaste")) != nullptr ||
                                 develop->LocateItem(CItemID("GLClear")) != nullptr;
        factory->AddSubMenu(CString("$$$/Kelvra/Menu/ThumbnailContext/DevelopSettings=Develop Settings"),
                            CItemID("DevelopSettings"), CMenuID(), develop, !copyOrPaste, true);
      }
    }
    const bool highQuality = command(
        "$$$/Kelvra/Menu/ThumbnailContext/MakeHighQualityThumbnail=Generate High Quality Thumbnail",
        "MakeHighQualityThumbnail", true, anyHighQuality);
    command("$$$/Kelvra/Menu/ThumbnailContext/MakeQuickQualityThumbnail=Generate Quick Thumbnail",
            "MakeQuickThumbnail", !highQuality, anyQuick);
    // The lock items.
    if (anyWritable) {
      const bool single = !several && Capable(item, KelvraCore::kItemCanLock);
      const bool severalLockable = several && anyLockable;
      bool previous = command("$$$/Kelvra/Menu/ThumbnailContext/LockFile=Unlock Item", "Thumbnail/UnlockFile",
                              true, single && !allUnlocked);
      previous = command("$$$/Kelvra/Menu/ThumbnailContext/UnlockFile=Lock Item", "Thumbnail/LockFile",
                         !previous, single && allUnlocked);
      previous = command("$$$/Kelvra/Menu/ThumbnailContext/LockAllFiles=Lock All Items", "Thumbnail/LockFile",
                         !previous, severalLockable && !allLocked);
      command("$$$/Kelvra/Menu/ThumbnailContext/UnlockAllFiles=Unlock All Items", "Thumbnail/UnlockFile",
              !previous, severalLockable && !allUnlocked);
    }
    const bool fileInfoRunning = menus.FileInfoRunning();
    command("$$$/Kelvra/Menu/ThumbnailContext/DadiZizu=File Info...", "Thumbnail/DadiZizu", true,
            (Capable(item, KelvraCore::kContentCanGetXmp) || Capable(item, KelvraCore::kContentCanSetXmp)) && !fileInfoRunning);
    if (menuBar && anyLabelable) {
      Tarvo::CMenu* labels = menus.LabelMenu(window);
      if (labels != nullptr && adapter->UpdateLabelMenu(labels, false))
        factory->AddSubMenu(CString("$$$/Kelvra/Menu/ThumbnailContext/Label=Label"), CItemID("Label"),
                            CMenuID("submenu/Label"), labels, false, false);
    }
    const bool newFolder =
        command("$$$/Kelvra/Menu/ThumbnailContext/NewFolder=New Folder", "Thumbnail/NewFolder", true,
                folder && Capable(folder, KelvraCore::kItemCanCreateNewContainer));
    factory->AddSubMenu(CString("$$$/Kelvra/Menu/View/Sort=Sort"), CItemID("Sort"), CMenuID("submenu/Sort"),
                        menus.MakeSortMenu(), !newFolder, true);
  });
}

} // namespace KelvraUI
