//===- application/metadatapanel/PMetadataPane.h - The Metadata panel's pane ===//
//
// The pane of a browser window's Metadata panel: the field list in its
// frame, a busy indicator while values are calculated, and Apply and
// Cancel buttons for edits. The pane supplies the list's side of editing:
// the write check asked before an edit opens (with its alerts), the
// writing of applied edits as pending metadata edits for every selected
// file that can take them, and the confirmation when the keyboard focus
// leaves the pane with unapplied edits.
//
// The busy indicator: start in idle state begins a 0.1 s timer whose first
// tick shows nothing, and a stop before it returns to idle, so a
// calculation shorter than 0.1 s never shows the image; later ticks show
// the next of eight frames; after a stop it runs eight more ticks (0.8 s)
// and then hides.
//
// The flyout's Preferences command opens the preferences dialog on its
// Metadata panel. Its Find command runs the find dialog
// ("PSearchDialog.yvo") over the window's folder.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_PMETADATAPANE_H
#define APPLICATION_METADATAPANEL_PMETADATAPANE_H

#include <cstdint>
#include <memory>

#include "application/browser/PBrowserTabHub.h"
#include "application/metadatapanel/PMetadataList.h"
#include "application/metadatapanel/PMetadataMenu.h"
#include "application/panels/PanelWorker.h"
#include "application/panels/SidePanels.h"

namespace Tarvo {
class CStaticImage;
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class KeywordEditServices;
class MetadataFieldServices;
class PPlacardFramePane;

class PMetadataPane : public PBrowserTabPane, public MetadataListHost {
public:
  enum BusyState : int32_t {
    kIdle = PanelBusyIndicator::kIdle,
    kStarted = PanelBusyIndicator::kStarting,
    kAnimating = PanelBusyIndicator::kRunning,
    kFinishing = PanelBusyIndicator::kStopping
  };

  PMetadataPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~PMetadataPane() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  void InitializeView() override;
  void AdjustView(const Tarvo::CRectL& delta) override;
  void DoShow() override;
  void Select() override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleValue(const Tarvo::CValueMessage& message) override;
  bool ConfirmSurrender(bool force) override;

  // MetadataListHost
  int WriteCheck(BrowserWindow* window) override;
  void WriteEditedFields(PMetadataList& list) override;
  void StartBusy() override { fBusy.Start(); }
  void StopBusy() override { fBusy.Stop(); }
  bool IsHostVisible() const override;
  bool IsHostEnabled() const override { return IsEnabled(); }

  /// One tick of the busy timer.
  void BusyTick() { fBusy.Tick(); }
  int32_t GetBusyState() const { return fBusy.GetState(); }
  bool IsBusyImageShown() const { return fBusy.IsShown(); }
  Tarvo::CTimer* GetBusyTimer() const { return fBusy.GetTimer(); }

  PMetadataList* GetMetadataList() const;
  /// The buttons' image names in the interface language.
  static const char* ApplyImageName();
  static const char* CancelImageName();

  /// Shows, updates or hides the camera placard for the selection.
  void UpdatePlacard() override;
  /// Side by side above 228 pixels of pane width, stacked at or below.
  void LayoutPlacard(long paneWidth);
  bool IsPlacardShown() const { return fPlacardShown; }
  bool IsPlacardStacked() const { return fPlacardStacked; }
  PPlacardFramePane* GetSettingsPlacard() const { return fSettingsPlacard; }
  PPlacardFramePane* GetFilePlacard() const { return fFilePlacard; }
  /// The frame that holds the list.
  Tarvo::CView* GetListFrame() const;

private:
  bool HandleButton(Tarvo::CObjID id);
  bool HandleFlyoutCommand(PMetadataMenu::Command command);
  /// Append, Replace and Edit of a stored template.
  bool HandleTemplateCommand(const Tarvo::CObjID& id);
  /// The window's location can be searched.
  bool CanFindInLocation() const;
  Tarvo::CStaticImage* BusyImage() const;

  PanelBusyIndicator fBusy;
  bool fPlacardShown = false;
  bool fPlacardStacked = false;
  PPlacardFramePane* fSettingsPlacard = nullptr;
  PPlacardFramePane* fFilePlacard = nullptr;
};

/// The stored templates' commands ("AppendMetadata", "ReplaceMetadata"
/// and "EditMetadata" with the template's name) on the window's selection:
/// append and replace queue the template for the selected files, edit opens
/// the template dialog on it. False for any other command.
bool HandleMetadataTemplateCommand(BrowserWindow* window, const Tarvo::CObjID& id);

/// The Metadata panel descriptor whose pane is a PMetadataPane; activating
/// it runs its list's selection change.
class MetadataPanelWithPane : public PMetadataPanel {
public:
  explicit MetadataPanelWithPane(PBrowserTabHub& hub);
  ~MetadataPanelWithPane() override;
  /// The menu shared by every Metadata panel.
  Tarvo::CMenu* GetFlyoutMenu() override;
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  void ActivatePanel(BrowserWindow& window) override;
  /// While the panel is the front tab of its dock, the list takes the new
  /// selection.
  void FollowSelection(BrowserWindow& window) override;

private:
  PMetadataMenu* fMenu;
};

/// The write check asked before an edit or a template is applied to the
/// window's selection: 1 allows, 0 refuses (after the alerts for one file,
/// or the question for several of mixed write abilities).
int CheckMetadataWrite(BrowserWindow* window);

/// The Metadata list of the window; null without one.
PMetadataList* FindMetadataList(const BrowserWindow& window);

/// The panel's field groups as the preferences dialog edits them, which
/// the program hands the application.
MetadataFieldServices& GetMetadataFieldServices();

/// The Keywords panel's edits (ApplicationServices.h): queued in the
/// process's metadata edit queue, checked by this panel's write check; one
/// for the program, which its entry hands to the application object.
KeywordEditServices& GetKeywordEditServices();

/// Registers the pane and list builders, has the hubs make the Metadata
/// panel with its pane, and the application write the field choices at
/// exit. After InstallSidePanels.
void InstallMetadataPanel();

} // namespace KelvraUI

#endif
