//===- application/webpanels/PublishViews.h - The Export panel and the progress window =//
//
// The views of the publish movies (PublishPanes.h holds their program
// side):
//
//   PublishPanel            the browser window's Export panel ("publishTab"),
//                           206 by 96 at least; all Export panels share one
//                           flyout menu (PublishPanelMenu.h)
//   PublishPane             its pane, from "PublishPane.yvo" (builder
//                           "PublishPane", only inside a browser window): a
//                           listener of the preferences while it lives; it
//                           handles Manage Modules... and Export Progress
//   PublishVimblePaneView   "PublishVimblePane", the Export movie's pane
//                           ("Kelvra/PublishPane/PublishVimblePane")
//   PublishProgressWindow   the single window that runs export jobs: a
//                           document window of 340 by 290 whose movie pane
//                           fills it; the close box hides it, its bounds
//                           are kept under "PublishProgressWindow"
//
// The Export movie's reveal shows the file in the panel's browser window;
// the progress movie's reveal shows its path in the first browser window
// and never opens the file. A job's files are prepared by a publish
// operator started on the live nodes of its urls; its completion comes
// back as a node message. Job events go to the Export panel of every open
// browser window that has one.
//
// A job that asks for a batch-rename preset has its renditions renamed
// with it (PublishRenamer) before the progress movie gets their list.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_PUBLISHVIEWS_H
#define APPLICATION_WEBPANELS_PUBLISHVIEWS_H

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application/browser/PBrowserTabHub.h"
#include "application/webpanels/MoviePaneViews.h"
#include "application/webpanels/PublishPanes.h"
#include "core/nodes/Callback.h"
#include "framework/windows/CWindow.h"

namespace KelvraCore {
class Operator;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserWindow;
class PublishPanelMenu;

class PublishVimblePaneView : public VimblePaneView {
public:
  PublishVimblePaneView(Tarvo::CView& parent, Tarvo::CExpressView& view);
  /// "PublishVimblePane".
  static Tarvo::CViewBuilderBase* GetBuilder();
  PublishVimblePane& GetProgram() { return fProgram; }
  /// The movie is loaded at the latest when the pane first shows.
  void DoShow() override;

private:
  PublishVimblePane fProgram;
};

class PublishPane : public PBrowserTabPane {
public:
  PublishPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~PublishPane() override;
  /// "PublishPane": builds nothing outside a browser window.
  static Tarvo::CViewBuilderBase* GetBuilder();
  void InitializeView() override;

  /// Null when the layout gave none.
  PublishVimblePaneView* GetVimblePane() const;
  bool HasPendingJobs() const;

  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleOther(const Tarvo::CMessage& message) override;

private:
  bool fListening = false;
};

class PublishPanel : public PBrowserTabPanel {
public:
  explicit PublishPanel(PBrowserTabHub& hub);
  ~PublishPanel() override;
  /// From "PublishPane.yvo"; null when the layout gives no PublishPane.
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  void ActivatePanel(BrowserWindow&) override {}
  PublishPanelMenu* GetFlyoutMenu() const;
};

class BatchRenamePresetExecutor;
class PublishProgressVimblePaneView;

/// The batch-rename preset of the job being prepared: chosen by its exact
/// name among the saved presets, read afresh; it renames a job's live
/// renditions in the first browser window that has one and hands back the
/// old and new path of every renamed file.
class PublishRenamer {
public:
  using Renamed = std::vector<std::pair<std::string, std::string>>;
  PublishRenamer();
  ~PublishRenamer();
  PublishRenamer(const PublishRenamer&) = delete;
  PublishRenamer& operator=(const PublishRenamer&) = delete;

  /// Takes the first saved preset of that name; false (and no preset)
  /// when there is none.
  bool Choose(const std::string& name);
  /// Renames the live files among paths with the chosen preset; completion
  /// is called on the main thread once the rename ended. False, calling
  /// nothing, without a preset that loaded, live files or a browser window.
  bool Run(const std::vector<std::string>& paths, std::function<void(const Renamed&)> completion);

private:
  static void OnRenamed(int32_t, int32_t, const KelvraCore::NoticeRef&,
                        const KelvraCore::UserDataRef& renamer);
  std::unique_ptr<BatchRenamePresetExecutor> fExecutor;
  /// Executors replaced while they still ran; they go once they ended.
  std::vector<std::unique_ptr<BatchRenamePresetExecutor>> fRetired;
  std::function<void(const Renamed&)> fCompletion;
};

class PublishProgressWindow : public Tarvo::CWindow {
public:
  PublishProgressWindow();
  ~PublishProgressWindow() override;

  void AddPublishJobToQueue(const std::string& job);
  bool HasPendingJobs() const;
  void CancelAllJobs();
  /// Opens the window when it is not open and redraws it; true.
  bool OpenAndUpdate();
  /// Null before the window is built.
  PublishProgressVimblePane* GetProgram() const;

  void Show() override;
  void Hide() override;
  void DoBuild() override;
  void DoDispose() override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;

private:
  PublishProgressVimblePaneView* fPane = nullptr;
};

/// The application's progress window, made on first use (create); null
/// before that without create.
PublishProgressWindow* GetPublishProgressWindow(bool create = true);
/// Deletes the window (at the end of the application).
void DeletePublishProgressWindow();

/// The Export panel's pane of a browser window, made when create is set;
/// null when there is none.
PublishPane* GetWindowPublishPane(BrowserWindow& window, bool create);
/// Sends the event to the Export movie of every open browser window that
/// has an Export pane (none is made).
void BroadcastJobEvent(const std::string& event);

class ExportServices;
/// The Export panel's first load, whether export jobs run, their cancel as
/// the program quits and the progress window's end (ApplicationServices.h);
/// one for the program, which its entry hands to the application object.
ExportServices& GetExportServices();
/// The builders, the Export panel in the browser's standard panels and the
/// web panels' panes.
void InstallWebPanels();
/// The browser's Publish To: the window's Export movie gets the files to
/// publish with the preset, service and type.
void PublishToExportPanel(BrowserWindow& window, const Tarvo::CString& name,
                          const Tarvo::CString& service, const Tarvo::CString& kind,
                          const KelvraCore::NodeList& nodes);

} // namespace KelvraUI

#endif
