//===- application/content/PaneSelectionCommands.h - Commands on the pane's selection ===//
//
// PaneSelectionCommands runs a content pane's commands on its selection:
// deleting and moving to the Trash, labels and ratings as undoable tasks
// with their menu items, the applications that open the selected files,
// and the selection-derived flags the menus read (develop settings and
// ingredients). The pane owns one.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANESELECTIONCOMMANDS_H
#define APPLICATION_CONTENT_PANESELECTIONCOMMANDS_H

#include <cstdint>
#include <functional>
#include <vector>

#include "core/nodes/InfosetValue.h"

namespace Tarvo {
class CMenu;
class CMenuBar;
} // namespace Tarvo

namespace KelvraCore {
class Opener;
}

namespace KelvraUI {

class BrowserPane;
class PaneSite;

class PaneSelectionCommands {
public:
  /// pane, the pane's public side, and site, the same pane's PaneSite.
  PaneSelectionCommands(BrowserPane& pane, PaneSite& site);
  ~PaneSelectionCommands();
  PaneSelectionCommands(const PaneSelectionCommands&) = delete;
  PaneSelectionCommands& operator=(const PaneSelectionCommands&) = delete;

  /// Closes the editor without committing and moves the nodes to the
  /// Trash, as a task when undoable; false for no nodes or no operator.
  bool DeleteNodes(const KelvraCore::NodeList& nodes, int32_t option, bool undoable);
  bool MoveSelectionToTrash();
  /// Some selected node can be deleted.
  bool CanDeleteSelection();
  /// Some selected node can be labelled or rated and is not locked.
  bool CanLabelOrRateSelection();
  /// Enables the label and rating items of the menu as the selection
  /// allows and names the five label items after the preferences' label
  /// names, indented by two spaces when indent is set; answers whether
  /// the selection can be labelled or rated.
  bool PrepareLabelRatingMenu(Tarvo::CMenu& menu, bool indent);
  /// Brings the menu bar's label and rating items up to date (indented)
  /// while the menus are marked for rebuilding, or always while the
  /// program is in the background or modal; false without a bar or with
  /// nothing to do.
  bool PrepareMenuBar(Tarvo::CMenuBar* bar);
  /// The program-wide mark that the raw converter's presets are to be
  /// rebuilt (set when a window resumes); the next menu-bar preparation
  /// with the converter installed rebuilds them, refreshes every window's
  /// preset menus and clears it.
  static bool GetRebuildRawPresets();
  static void SetRebuildRawPresets(bool on);
  /// The applications that open every selected file, and the default
  /// application of the last examined one. The selection is examined for
  /// at most kOpenersBudget seconds (containers, applications, collection
  /// files and links are skipped); the result is kept until the selected
  /// nodes are gathered anew.
  const std::vector<KelvraCore::Opener*>&
  GetSelectionOpeners(KelvraCore::Opener*& defaultApplication);
  /// The Open With group's applications and default: nothing without a
  /// selection or for a single container, application, collection file or
  /// link; one file's own applications; for several GetSelectionOpeners.
  void BuildOpenWithGroup(std::vector<KelvraCore::Opener*>& applications,
                          KelvraCore::Opener*& defaultApplication);
  static constexpr double kOpenersBudget = 0.01;
  /// The openers of every extension among the nodes examined before the
  /// clock (seconds) passes start + budget; the default is the last
  /// examined node's. Empty when no extension was collected.
  static void CollectSelectionOpeners(const KelvraCore::NodeList& nodes,
                                      const std::function<double()>& now, double budget,
                                      std::vector<KelvraCore::Opener*>& applications,
                                      KelvraCore::Opener*& defaultApplication);
  /// Undoable tasks on the selection; nothing without one.
  void SetSelectionRating(int32_t rating);
  void AdjustSelectionRating(int32_t step);
  void ToggleSelectionRating();
  void SetSelectionLabel(int32_t label);
  /// The reject-or-delete question, asked unless "DNSAUseRejectForDelete"
  /// is set: true for Reject; cancelled for Cancel (nothing is stored).
  bool UsesRejectForDelete(bool single, bool& cancelled);

  // Selection-derived flags ---------------------------------------------------------------
  /// The selection-derived flags the adapter's menus read: some selected
  /// item takes raw settings (and it is the only one selected); the one
  /// selected item has ingredients.
  void UpdateDevelopSettingsState(bool verifyFiles);
  void UpdateIngredientsState();
  bool CanApplyDevelopSettings() const { return fDevelopSettingsAvailable; }
  /// Whether the develop-settings flags wait on an item's claim still.
  bool DevelopSettingsUnsure() const { return fDevelopSettingsUnsure; }
  bool CanCopyDevelopSettings() const { return fDevelopSettingsForOne; }
  /// With one selected item that is no folder and the flag for one item
  /// set, the raw converter copies the file's develop settings.
  bool CopyDevelopSettings();
  bool HasIngredients() const { return fSingleItemHasIngredients; }
  /// The selection changed: the openers are examined anew on next use.
  void ForgetOpeners() { fOpenersValid = false; }

private:
  BrowserPane& fPane;
  PaneSite& fSite;
  bool fOpenersValid = false;
  std::vector<KelvraCore::Opener*> fSelectionOpeners;
  KelvraCore::Opener* fSelectionDefaultOpener = nullptr;
  bool fDevelopSettingsAvailable = false;
  bool fDevelopSettingsForOne = false;
  /// A selected item's claim was not known yet when the flags were made.
  bool fDevelopSettingsUnsure = false;
  bool fSingleItemHasIngredients = false;
  static constexpr int32_t kCanDoGloam = 0x1, kCanGetThumbnail = 0x200, kPossibleGloam = 0x400000,
                           kHasIngredients = 0x1000000;
};

} // namespace KelvraUI

#endif
