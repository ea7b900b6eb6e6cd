//===- application/content/DevelopSettingsPaste.h - Pasting develop settings ===//
//
// The content pane's paste of raw-converter develop settings onto its
// selection. The apply step (the converter's settings operation and its
// dialogs) lies above the pane: the program hands the application its
// DevelopSettingsServices (ApplicationServices::SetDevelopSettings); an
// application given none applies nothing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_DEVELOPSETTINGSPASTE_H
#define APPLICATION_CONTENT_DEVELOPSETTINGSPASTE_H

#include "application/content/BrowserNodeAdapter.h"
#include "application/content/DevelopSettingsRequest.h"

namespace KelvraUI {

class BrowserPane;

class DevelopSettingsServices {
public:
  virtual ~DevelopSettingsServices() = default;

  /// Applies the request's settings to the nodes; files to move to the
  /// Trash afterwards (the converter's replaced sidecars) go to deletions.
  virtual void ApplyDevelopSettings(const KelvraCore::NodeList& nodes, const DevelopSettingsRequest& request,
                                    KelvraCore::NodeList& deletions) = 0;
};

/// Only while no paste runs and the selection offers develop settings:
/// each selected item (a link: its target; a target not known yet starts
/// the paste again once it is) that the converter handles, has settings,
/// or is a JPEG or TIFF file the converter is set to open, is taken; its
/// files are made available, and when the last one is there the settings
/// are applied to all taken items at once, the files it answers go to the
/// Trash and the preset menus are refreshed. True when a paste started.
bool PasteDevelopSettings(BrowserPane& pane, const DevelopSettingsRequest& request);
/// A paste waits for its items' files.
bool IsDevelopSettingsPasteRunning();
/// The pane goes: a paste waiting for a link's target forgets it.
void ForgetPaneForDevelopSettings(BrowserPane& pane);

} // namespace KelvraUI

#endif
