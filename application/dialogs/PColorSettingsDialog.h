//===- application/dialogs/PColorSettingsDialog.h - The suite's colour settings -===//
//
// PColorSettingsDialog ("PColorSettingsDialog.yvo") chooses the colour
// settings file that the suite's programs share. It shows whether the
// suite is synchronised (the workflow record names a settings file that
// reads), lists the colour engine's settings files (the standard list,
// then with the expanded-list box the further files, then the suite's
// current file when neither list holds it) and on Apply makes the chosen
// file the suite's settings, has the program read its colour state again
// and, when that changed, lets every browser window's thumbnails redraw.
//
// The expanded-list choice ("ShowCSFExpandedList") is written on Apply
// only. Reveal opens the user's colour-settings folder in the file
// manager. Shown, the dialog takes the bounds saved under
// "ColorSettingsDialog"; hidden, it saves them there.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PCOLORSETTINGSDIALOG_H
#define APPLICATION_DIALOGS_PCOLORSETTINGSDIALOG_H

#include <string>
#include <vector>

#include "framework/controls/CListSheet.h"
#include "framework/text/CString.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CExpressView;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

/// One settings file of the list. A file is named by its path: two
/// entries name the same file when their paths are the same bytes.
struct ColorSettingsEntry {
  Tarvo::CString displayName;
  Tarvo::CString description;
  std::string file;
};

class PColorSettingsDialog : public Tarvo::CDialog {
public:
  PColorSettingsDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~PColorSettingsDialog() override;
  /// The builder registered under "PColorSettingsDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  void Show() override;
  void Hide() override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;

  /// Writes the expanded-list choice, applies the selected file when it
  /// is not the current one or the suite is not synchronised, and closes.
  void ApplySelected();
  void OnExpandedListChanged(bool on);
  /// The list's selection changed to a row of file.
  void OnSelectionChanged(const std::string& file);

  bool IsSynchronized() const { return fSynchronized; }
  bool ShowsExpandedList() const { return fShowExpandedList; }
  class PColorSettingsList* List() const;
  Tarvo::CPushButton* ApplyButton() const;

private:
  void ShowState();
  Tarvo::CView* Find(const char* name) const;

  bool fSynchronized = false;
  bool fShowExpandedList = false;
};

/// The scroller around the list; nothing of its own.
class PColorSettingsScroller : public Tarvo::CScroller {
public:
  using Tarvo::CScroller::CScroller;
  /// The builder registered under "PColorSettingsScroller".
  static Tarvo::CViewBuilderBase* GetPaneBuilder();
};

class PColorSettingsList : public Tarvo::CListSheet {
public:
  PColorSettingsList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~PColorSettingsList() override;
  /// The builder registered under "PColorSettingsList".
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// Sets the engine's language from the interface locale, lists the
  /// standard files, the further ones when the dialog shows the expanded
  /// list, then the suite's current file when no entry names it, and
  /// builds the rows again.
  void Rebuild();
  const std::vector<ColorSettingsEntry>& Entries() const { return fEntries; }
  const std::string& CurrentFile() const { return fCurrentFile; }
  /// The file of the selected row; empty when none.
  std::string SelectedFile() const;

  void InitializeView() override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  Tarvo::CListSheetRoot* MakeRoot() override;
  void SelectionChanged(bool immediately) override;

private:
  void AddPresetList(uint32_t kind);
  ColorSettingsEntry MakeEntry(const std::string& file) const;
  PColorSettingsDialog* Dialog() const;

  std::vector<ColorSettingsEntry> fEntries;
  std::string fCurrentFile;
};

class PColorSettingsRoot : public Tarvo::CListSheetRoot {
public:
  using Tarvo::CListSheetRoot::CListSheetRoot;
  ~PColorSettingsRoot() override;
  /// One row per entry, in order; the first row of the current file is
  /// selected when none is.
  void BuildChildren() override;
};

class PColorSettingsItem : public Tarvo::CListSheetNode {
public:
  PColorSettingsItem(Tarvo::CListSheetNode* parent, const ColorSettingsEntry& entry);

  /// The icon of a settings file by its name (letter case aside).
  static const char* GetIcon(const std::string& file);

  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  bool RolloverTest(long x, long y, long& part) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x, long y) override;
  bool MultiClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, unsigned long clicks, long x,
                      long y) override;
  Tarvo::CPointL CalculateSlotSize() override;

  const Tarvo::CString& DisplayName() const { return fDisplayName; }
  const std::string& File() const { return fFile; }

private:
  Tarvo::CString fDisplayName;
  Tarvo::CString fDescription;
  std::string fFile;
};

/// Registers the builders (the Edit menu's command runs the dialog).
void InstallColorSettingsDialog();

} // namespace KelvraUI

#endif
