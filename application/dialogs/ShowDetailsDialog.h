//===- application/dialogs/ShowDetailsDialog.h - A table in a dialog ------===//
//
// ShowDetailsDialog is a modal, resizable dialog (at least 400 x 200)
// from "ShowDetailsDialog.yvo": a table of text rows in one or more
// columns (ShowDetailsList), a status line, OK, and Export, which saves
// the table as a CSV file (DetailsCSV.h) and, when the file cannot be
// written, says so and asks for another place until one works or the user
// cancels. The batch-rename preview shows two columns joined by "->"; the
// missing-files report shows one column of paths shortened to fit and
// hides Export.
//
// ShowDetailsList: every column is (W - 20 n + 10) / n wide for a list W
// wide with n columns; rows are 19 pixels high, their text starting 5
// pixels in; a column of kind 1 is shortened with an ellipsis, others are
// clipped. A click selects a row.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_SHOWDETAILSDIALOG_H
#define APPLICATION_DIALOGS_SHOWDETAILSDIALOG_H

#include <string>
#include <vector>

#include "framework/controls/CListSheet.h"
#include "framework/text/CString.h"
#include "framework/windows/CDocumentWindow.h"

namespace Tarvo {
class CExpressView;
class CScroller;
class CStaticText;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

using DetailsColumns = std::vector<std::vector<Tarvo::CString>>;

class ShowDetailsList : public Tarvo::CListSheet {
public:
  ShowDetailsList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  /// The pane builder registered under "ShowDetailsList".
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// count is at least 1; every column as long as the first.
  void SetDetails(unsigned count, const DetailsColumns& columns, const std::vector<int>& kinds);
  /// The table as CSV at path; false when it could not be written.
  bool WriteCSV(const std::string& path) const;

  void BuildRoot(Tarvo::CSlotList& slots) override;
  void AdjustView(const Tarvo::CRectL& delta) override;
  void DrawSheetBackground(const Tarvo::CRegion& region) override;
  void ClickSheetSlot(Tarvo::CListSheetSlot& slot, const Tarvo::CMouseClick& click, long x, long y) override;

  unsigned ColumnCount() const { return fCount; }
  const std::vector<unsigned>& ColumnWidths() const { return fWidths; }
  const std::vector<int>& Kinds() const { return fKinds; }
  const DetailsColumns& Columns() const { return fColumns; }

private:
  unsigned fCount = 1;
  DetailsColumns fColumns;
  std::vector<int> fKinds;
  std::vector<unsigned> fWidths{0};
  std::vector<float> fFractions{1.0f};
};

class ShowDetailsDialog : public Tarvo::CDialog {
public:
  ShowDetailsDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  /// The builder registered under "ShowDetailsDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();

  void InitializeView() override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  Tarvo::CPushButton* GetOKButton() const override;
  /// 400 x 200.
  Tarvo::CPointL GetMinSize() const override { return Tarvo::CPointL(400, 200); }

  void SetLines(unsigned count, const DetailsColumns& columns, const std::vector<int>& kinds);
  void SetStatusText(const Tarvo::CString& text);
  void HideExportButton();

  virtual Tarvo::CScroller* GetScroller() const;
  virtual ShowDetailsList* GetList() const;
  virtual Tarvo::CStaticText* GetStatusText() const;
  virtual void HandleOK();
  virtual void ExportCSV();

  /// Where ExportCSV asks for the file: the folder and name, false when
  /// the user cancels. Tests replace it; null restores the save dialog.
  using SaveQuestion = bool (*)(ShowDetailsDialog& dialog, std::string& path);
  static SaveQuestion SetSaveQuestion(SaveQuestion question);
};

/// Runs the dialog over owner with title, status line and table; Export
/// only when asked for.
void RunShowDetailsDialog(Tarvo::CExecutable* owner, const Tarvo::CString& title, const Tarvo::CString& status,
                          unsigned count, const DetailsColumns& columns, const std::vector<int>& kinds,
                          bool withExport);
/// Registers the builders of the dialog and its list.
void InstallShowDetailsDialog();

} // namespace KelvraUI

#endif
