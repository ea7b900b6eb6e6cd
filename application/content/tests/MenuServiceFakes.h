//===- application/content/tests/MenuServiceFakes.h - Do-nothing menus ----===//
//
// A base for the tests' fakes of the content pane's menu services: every
// operation does nothing and answers no, null or empty (the content pane
// shows), so that a fake overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_TESTS_MENUSERVICEFAKES_H
#define APPLICATION_CONTENT_TESTS_MENUSERVICEFAKES_H

#include <memory>
#include <vector>

#include "application/content/ThumbnailContextMenu.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// No factory, favourite, batch rename, menu bar, submenu, raw preset or
/// template menu; the content pane shows.
struct NoThumbnailMenus : ThumbnailMenuServices {
  std::unique_ptr<ThumbnailMenuFactory> MakeMenuFactory(Tarvo::CGroupItem*) override { return {}; }
  bool IsFavorite(const Tarvo::CString&) override { return false; }
  bool CanBatchRename(const KelvraCore::NodeList&) override { return false; }
  bool HasMenuBar(BrowserWindow*) override { return false; }
  bool ShowsContentPane(BrowserWindow*) override { return true; }
  Tarvo::CMenu* MakeSortMenu() override { return nullptr; }
  Tarvo::CMenu* MakeOpenWithMenu() override { return nullptr; }
  void FillOpenWithMenu(Tarvo::CMenu&, const std::vector<KelvraCore::Opener*>&, KelvraCore::Opener*) override {}
  Tarvo::CMenu* MakeMoveToMenu(BrowserWindow*) override { return nullptr; }
  Tarvo::CMenu* MakeCopyToMenu(BrowserWindow*) override { return nullptr; }
  Tarvo::CMenu* MakePublishToMenu(BrowserWindow*) override { return nullptr; }
  Tarvo::CMenu* LabelMenu(BrowserWindow*) override { return nullptr; }
  Tarvo::CMenu* FrameRateMenu() override { return nullptr; }
  void GloamPresetNames(std::vector<Tarvo::CString>&) override {}
  bool HaveCopiedGloamPreset() override { return false; }
  void FillTemplateMenus(Tarvo::CMenu&, BrowserNodeAdapter*) override {}
};

} // namespace KelvraUI

#endif
