//===- kelvra/ThumbnailMenus.cpp - The pane's context menus' calls -------------===//
#include "kelvra/ThumbnailMenus.h"

#include "application/browser/BrowserWindow.h"
#include "application/browser/DynamicMenus.h"
#include "application/browser/MenuElements.h"
#include "application/browser/PBrowserMenuBar.h"
#include "application/content/BrowserPane.h"
#include "application/content/DevelopSettingsPaste.h"
#include "application/content/FileInfoCommand.h"
#include "application/content/ThumbnailContextMenu.h"
#include "application/dialogs/GloamOperations.h"
#include "application/dialogs/OperatorRunners.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/metadatapanel/FileInfoDialog.h"
#include "application/metadatapanel/MetadataTemplates.h"
#include "application/panels/PlacesModel.h"
#include "application/rename/BatchRenameTool.h"
#include "application/shell/ApplicationServices.h"
#include "core/services/JobManagers.h"
#include "formats/handlers/GloamFormat.h"

namespace KelvraUI {

namespace {

/// The contextual factory: script elements around the items, flags 0x15.
class ContextualFactory : public ThumbnailMenuFactory {
public:
  // The same group goes to the base class and to the held factory. The two overrides below only
  // forward, so what the held factory returns is what the pane gets.
  explicit ContextualFactory(Tarvo::CGroupItem* group) : ThumbnailMenuFactory(group), fFactory(group) {}
  bool AddCommand(const Tarvo::CString& title, Tarvo::CItemID id, bool separatorBefore, bool include,
                  Tarvo::CItemFlags flags) override {
    return fFactory.AddCommand(title, id, separatorBefore, include, flags);
  }
  bool AddSubMenu(const Tarvo::CString& title, Tarvo::CItemID item, Tarvo::CMenuID menu,
                  Tarvo::CMenu* submenu, bool separatorBefore, bool owns) override {
    return fFactory.AddSubMenu(title, item, menu, submenu, separatorBefore, owns);
  }

private:
  StContextualMenuFactory fFactory;
};

// A null window gives a null document, and MakeMoveToMenu and MakeCopyToMenu hand that null on to
// FillMoveCopyMenus as it is.
BrowserDocument* DocumentOf(BrowserWindow* window) {
  return window != nullptr ? window->GetDocument() : nullptr;
}

/// The places of the window's services; none without a window.
FavoritesServices& PlacesOf(BrowserWindow* window) {
  // A reference has to refer to something even without a window, so UnsetServices() stands in for
  // the window's services.
  return window != nullptr ? window->GetServices().Favorites() : UnsetServices().Favorites();
}

/// The running application of the window's services; none without a
/// window.
PApplication* ApplicationOf(BrowserWindow* window) {
  return window != nullptr ? window->GetServices().Application() : nullptr;
}

/// The paste runs the raw converter's settings operation.
class DevelopSettings final : public DevelopSettingsServices {
public:
  void ApplyDevelopSettings(const KelvraCore::NodeList& nodes, const DevelopSettingsRequest& request,
                            KelvraCore::NodeList& deletions) override {
    // Only the kind and the text of the request are carried over; every other field of the params
    // keeps its default.
    KelvraCommon::GloamParams params;
    params.kind = request.kind;
    params.presetName = request.text;
    // The node list is copied into the vector type the operation takes. The caller's deletions
    // list is passed by reference, so additions the operation makes reach the caller.
    ApplyGloamSettings(std::vector<KelvraCore::KelvraNodeRef>(nodes.begin(), nodes.end()), params,
                       deletions);
  }
};

/// File Info runs the metadata panel's dialog and writes through the
/// process's queue of metadata edits.
class FileInfo final : public FileInfoServices {
public:
  bool WritesPending() override {
    KelvraCore::MetadataWriteJobManager* jobs = KelvraCore::MetadataWriteJobManager::GetInstance();
    // One true answer is enough: an edit still queued, a write job at work, or a metadata operator
    // in conflict. The job manager may be null, which counts as not busy, so the null test has to
    // come before IsBusy().
    return PendingMetadataEdits::GetInstance().HasQueuedEdits() || (jobs != nullptr && jobs->IsBusy()) ||
           IsMetadataOperatorInConflict(); // a metadata-writing operator still pending
  }
  bool RunDialog(const Tarvo::CString& packet, bool readOnly, Tarvo::CString& edited) override {
    return RunFileInfoDialog(packet, readOnly, edited);
  }
  void QueueWrite(const BrowserNodeRef& node, const Tarvo::CString& packet) override {
    // This hands the packet to the queue for one node; StartWrite then commits the queue. Several
    // nodes can thus be queued first and started together.
    PendingMetadataEdits::GetInstance().ReplaceXMP(node, packet);
  }
  void StartWrite(BrowserWindow* window) override { PendingMetadataEdits::GetInstance().CommitNow(window); }
};

/// The context menus' factory, submenus and tests are the browser's, the
/// favourites', the batch rename's and the raw converter's.
class ThumbnailMenus final : public ThumbnailMenuServices {
public:
  std::unique_ptr<ThumbnailMenuFactory> MakeMenuFactory(Tarvo::CGroupItem* group) override {
    return std::make_unique<ContextualFactory>(group);
  }
  bool IsFavorite(const Tarvo::CString& uri) override { return PlacesModel::Instance()->HasPlace(uri); }
  // The qualified name is needed: inside this class a plain CanBatchRename would find this method
  // and call itself without end. FillOpenWithMenu below is qualified for the same reason.
  bool CanBatchRename(const KelvraCore::NodeList& nodes) override { return KelvraUI::CanBatchRename(nodes); }
  // The bar is asked for without naming a window, so the window serves only as a condition here.
  bool HasMenuBar(BrowserWindow* window) override { return window != nullptr && GetBrowserMenuBar() != nullptr; }
  // View mode 2 is the one mode that answers false; a null window answers false too.
  bool ShowsContentPane(BrowserWindow* window) override { return window != nullptr && window->GetViewMode() != 2; }
  // Each call makes a new menu and keeps no pointer to it, so whoever asked holds the only one
  // returned.
  Tarvo::CMenu* MakeSortMenu() override { return new PBSortMenu(); }
  Tarvo::CMenu* MakeOpenWithMenu() override { return new PBOpenWithMenu(); }
  void FillOpenWithMenu(Tarvo::CMenu& menu, const std::vector<KelvraCore::Opener*>& applications,
                        KelvraCore::Opener* defaultApplication) override {
    KelvraUI::FillOpenWithMenu(&menu, applications, defaultApplication);
  }
  Tarvo::CMenu* MakeMoveToMenu(BrowserWindow* window) override {
    auto* menu = new PBMoveToMenu();
    // One function fills both kinds of menu; the null in last place leaves out the copy menu.
    FillMoveCopyMenus(PlacesOf(window), ApplicationOf(window), DocumentOf(window), menu, nullptr);
    return menu;
  }
  Tarvo::CMenu* MakeCopyToMenu(BrowserWindow* window) override {
    auto* menu = new PBCopyToMenu();
    // The mirror of MakeMoveToMenu: null stands in the move menu's place and the new menu comes
    // last.
    FillMoveCopyMenus(PlacesOf(window), ApplicationOf(window), DocumentOf(window), nullptr, menu);
    return menu;
  }
  Tarvo::CMenu* MakePublishToMenu(BrowserWindow*) override {
    auto* menu = new PBPublishToMenu();
    FillPublishToMenu(menu);
    return menu;
  }
  Tarvo::CMenu* LabelMenu(BrowserWindow*) override {
    PBrowserMenuBar* bar = GetBrowserMenuBar();
    // This is the menu bar's own menu, not a new one, so the caller must not treat it like the
    // result of the Make methods. Without a bar the answer is null.
    return bar != nullptr ? bar->GetLabelsMenu() : nullptr;
  }
  Tarvo::CMenu* FrameRateMenu() override {
    // Made on the first call and shared from then on: a second call returns the same pointer, so a
    // caller that deleted it would leave the next one with a dangling menu.
    static PBStackFrameRateMenu* shared = new PBStackFrameRateMenu();
    return shared;
  }
  void GloamPresetNames(std::vector<Tarvo::CString>& names) override { GetGloamPresetNames(names); }
  // The format answers with an object that can be empty rather than with a flag; not empty means a
  // preset was copied.
  bool HaveCopiedGloamPreset() override { return !Velmira::GloamFormat::HaveCopiedGloamPreset().IsEmpty(); }
  void FillTemplateMenus(Tarvo::CMenu& tools, BrowserNodeAdapter* adapter) override {
    FillTemplateSubmenus(tools, adapter);
  }
};

} // namespace

// The object is built on the first call and lives until the program's static objects are
// destroyed, so the reference may be kept while the program runs.
ThumbnailMenuServices& GetThumbnailMenuServices() {
  static ThumbnailMenus services;
  return services;
}

// The class has no fields; the queue and the job manager it asks are process-wide, so every window
// shares the same pending state.
FileInfoServices& GetFileInfoServices() {
  static FileInfo services;
  return services;
}

DevelopSettingsServices& GetDevelopSettingsServices() {
  static DevelopSettings services;
  return services;
}

} // namespace KelvraUI
