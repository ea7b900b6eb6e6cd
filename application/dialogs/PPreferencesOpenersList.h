//===- application/dialogs/PPreferencesOpenersList.h - Associations panel --===//
//
// The File Type Associations panel's list: one row per extension group of
// the associations, its description with the extensions (".jpg, .jpeg")
// and the application that opens them: the chosen one, else the known one
// named, else what the desktop would choose ("Finder Settings" for a
// group whose extensions disagree, "None" when nothing opens it; with
// "HideUnknownOpeners" such rows are left out). A click on a row's
// application area, or a context click on the row, offers the
// applications for its extensions (the suite's first) and "Browse...",
// which picks any desktop entry from the applications folders.
//
// The list works on a copy of the program's associations: a choice only
// marks its row changed; the dialog's OK commits the copy (the changed
// rows into the core's table, the list saved), Reset deletes the user file
// and brings back the defaults at once.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PPREFERENCESOPENERSLIST_H
#define APPLICATION_DIALOGS_PPREFERENCESOPENERSLIST_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "application/dialogs/OpenerAssociations.h"
#include "framework/controls/CListSheet.h"

namespace Tarvo {
class CExpressView;
class CMenu;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraCore {
class Opener;
}

namespace KelvraUI {

class PPreferencesOpenersList : public Tarvo::CListSheet {
public:
  PPreferencesOpenersList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  PPreferencesOpenersList(Tarvo::CView& parent, const Tarvo::CRectL& frame);
  ~PPreferencesOpenersList() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  void InitializeView() override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  Tarvo::CMenu* GetNothingContextMenu() override;
  Tarvo::CMenu* GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  Tarvo::CListSheetRoot* MakeRoot() override;

  void CommitChanges();
  void ResetAssociations();
  void RebuildItems();
  /// An application chosen for the selected row; false when the path
  /// names none.
  bool ChooseApplication(const Tarvo::CString& path);

  std::vector<OpenerAssociation>& Entries() { return fEntries; }
  bool IsDirty() const { return fDirty; }
  /// Whether rows without an application are left out.
  bool HidesUnknown() const;

  /// The label of an application: its name, with its version when that
  /// adds something.
  static Tarvo::CString ApplicationLabel(KelvraCore::Opener& opener);

private:
  void FillMenu(const Tarvo::CString& extensions);

  std::vector<OpenerAssociation> fEntries;
  std::unique_ptr<Tarvo::CMenu> fContextMenu;
  /// The application paths of the menu's items, by position.
  std::vector<std::pair<Tarvo::CObjID, Tarvo::CString>> fMenuPaths;
  bool fDirty = false;
};

class PPreferencesOpenersItem : public Tarvo::CListSheetNode {
public:
  PPreferencesOpenersItem(Tarvo::CListSheetNode* parent, size_t entry, const Tarvo::CString& appLabel, int32_t row);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long x, long y, long& part) override;
  void PositionSlotContextMenu(Tarvo::CListSheet& sheet, Tarvo::CPointL& point, double& fx, double& fy) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, unsigned long clicks, long x,
                      long y) override;
  Tarvo::CPointL CalculateSlotSize() override { return Tarvo::CPointL(427, 22); }

  size_t entryIndex;
  Tarvo::CString appLabel;
  int32_t row;
};

} // namespace KelvraUI

#endif
