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
#include "core/services/JobManagers.h"
#include "formats/handlers/GloamFormat.h"

namespace KelvraUI {

namespace {

/// The contextual factory: script elements around the items, flags 0x15.
class ContextualFactory : public ThumbnailMenuFactory {
public:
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

BrowserDocument* DocumentOf(BrowserWindow* window) {
  return window != nullptr ? window->GetDocument() : nullptr;
}

/// The paste runs the raw converter's settings operation.
class DevelopSettings final : public DevelopSettingsServices {
public:
  void ApplyDevelopSettings(const KelvraCore::NodeList& nodes, const DevelopSettingsRequest& request,
                            KelvraCore::NodeList& deletions) override {
    KelvraCommon::GloamParams params;
    params.kind = request.kind;
    params.presetName = request.text;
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
    return PendingMetadataEdits::GetInstance().HasQueuedEdits() || (jobs != nullptr && jobs->IsBusy()) ||
           IsMetadataOperatorInConflict(); // a metadata-writing operator still pending
  }
  bool RunDialog(const Tarvo::CString& packet, bool readOnly, Tarvo::CString& edited) override {
    return RunFileInfoDialog(packet, readOnly, edited);
  }
  void QueueWrite(const BrowserNodeRef& node, const Tarvo::CString& packet) override {
    PendingMetadataEdits::GetInstance().ReplaceXMP(node, packet);
  }
  void StartWrite(BrowserWindow* window) override { PendingMetadataEdits::GetInstance().CommitNow(window); }
};

} // namespace

FileInfoServices& GetFileInfoServices() {
  static FileInfo services;
  return services;
}

DevelopSettingsServices& GetDevelopSettingsServices() {
  static DevelopSettings services;
  return services;
}

void InstallThumbnailMenus() {
  ThumbnailMenuCalls calls;
  calls.makeFactory = [](Tarvo::CGroupItem* group) -> std::unique_ptr<ThumbnailMenuFactory> {
    return std::make_unique<ContextualFactory>(group);
  };
  calls.isFavorite = [](const Tarvo::CString& uri) { return PlacesModel::Instance()->HasPlace(uri); };
  calls.canBatchRename = [](const KelvraCore::NodeList& nodes) { return CanBatchRename(nodes); };
  calls.hasMenuBar = [](BrowserWindow* window) { return window != nullptr && GetBrowserMenuBar() != nullptr; };
  calls.showsContentPane = [](BrowserWindow* window) { return window != nullptr && window->GetViewMode() != 2; };
  calls.makeSortMenu = []() -> Tarvo::CMenu* { return new PBSortMenu(); };
  calls.makeOpenWithMenu = []() -> Tarvo::CMenu* { return new PBOpenWithMenu(); };
  calls.makeMoveToMenu = [](BrowserWindow* window) -> Tarvo::CMenu* {
    auto* menu = new PBMoveToMenu();
    FillMoveCopyMenus(DocumentOf(window), menu, nullptr);
    return menu;
  };
  calls.makeCopyToMenu = [](BrowserWindow* window) -> Tarvo::CMenu* {
    auto* menu = new PBCopyToMenu();
    FillMoveCopyMenus(DocumentOf(window), nullptr, menu);
    return menu;
  };
  calls.makePublishToMenu = [](BrowserWindow*) -> Tarvo::CMenu* {
    auto* menu = new PBPublishToMenu();
    FillPublishToMenu(menu);
    return menu;
  };
  calls.labelMenu = [](BrowserWindow*) -> Tarvo::CMenu* {
    PBrowserMenuBar* bar = GetBrowserMenuBar();
    return bar != nullptr ? bar->GetLabelsMenu() : nullptr;
  };
  calls.frameRateMenu = []() -> Tarvo::CMenu* {
    static PBStackFrameRateMenu* shared = new PBStackFrameRateMenu();
    return shared;
  };
  calls.gloamPresetNames = [](std::vector<Tarvo::CString>& names) { GetGloamPresetNames(names); };
  calls.haveCopiedGloamPreset = [] { return !Velmira::GloamFormat::HaveCopiedGloamPreset().IsEmpty(); };
  SetThumbnailMenuCalls(calls);
  BrowserPane::SetTemplateMenuFill(&FillTemplateSubmenus);
}

} // namespace KelvraUI
