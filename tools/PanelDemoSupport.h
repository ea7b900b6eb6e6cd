//===- tools/PanelDemoSupport.h - What the side-panel demos share ---------===//
//
// The side-panel demos run the application object without a core, on the
// file-system extension, with the side panels installed; make small JPEGs
// whose nodes have their first three infosets loaded; and run one window's
// loop for some seconds so that tools/screenshot.sh can take a picture.
// Not part of the program.
//
//===----------------------------------------------------------------------===//
#ifndef TOOLS_PANELDEMOSUPPORT_H
#define TOOLS_PANELDEMOSUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PApplication.h"
#include "core/extensions/ExtensionModel.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CTimer.h"
#include "framework/windows/CWindow.h"
#include "platform/loop/PlatLoop.h"
#include "tools/DemoServices.h"

namespace KelvraUI::demo {

/// A window's node adapter that answers only its selection.
class SelectionAdapter : public BrowserNodeAdapter {
public:
  int32_t GetItemCount() override { return static_cast<int32_t>(selection.size()); }
  int32_t GetSelectionCount() override { return static_cast<int32_t>(selection.size()); }
  KelvraCore::NodeList& GetSelection(bool) override { return selection; }
  BrowserNodeRef GetFirstSelectedNode() override {
    return selection.empty() ? BrowserNodeRef() : selection.front();
  }
  KelvraCore::NodeList selection;
};

/// The application object of a demo, initialised.
inline std::unique_ptr<PApplication> StartPanelDemo(int argc, char** argv, const char* id) {
  plat::InitEventLoop(argc, argv, true);
  Tarvo::YvoRegisterClasses();
  auto app = std::make_unique<PApplication>(id, DocumentHost(), DemoServices());
  app->Initialize();
  KelvraCore::RegisterFileSystemExtension();
  KelvraCore::InstallNodeGetters(true);
  InstallSidePanels();
  return app;
}

/// The node of the path with its immediate, item and content infosets.
inline KelvraCore::KelvraNodeRef LoadedNode(const std::string& path) {
  KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(
      KelvraCore::MakeFileSystemUri(Tarvo::CString::FromUTF8(path)));
  if (node)
    for (int32_t kind : {1, 2, 3})
      node->GetModel()->RefreshInfoset(node->GetCacheElement(), kind, Tarvo::CString(),
                                       Tarvo::CString(), 2, 4, 0, 0);
  return node;
}

/// An 8 x 8 grey JPEG at the path (needs cjpeg), and its loaded node.
inline KelvraCore::KelvraNodeRef SmallJPEG(const std::string& path) {
  {
    std::ofstream out(path + ".ppm", std::ios::binary);
    out << "P6\n8 8\n255\n" << std::string(8 * 8 * 3, '\x40');
  }
  std::system(("cjpeg '" + path + ".ppm' > '" + path + "'").c_str());
  std::filesystem::remove(path + ".ppm");
  return LoadedNode(path);
}

/// Runs the window's loop until the seconds have passed.
inline void RunWindowFor(Tarvo::CWindow& window, double seconds) {
  Tarvo::CTimer deadline(
      Tarvo::CSystemTime(seconds),
      [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<Tarvo::CWindow*>(data)->SetClosing(true);
      },
      &window);
  deadline.StartTicking();
  window.RunExecute();
  deadline.StopTicking();
}

} // namespace KelvraUI::demo

#endif // TOOLS_PANELDEMOSUPPORT_H
