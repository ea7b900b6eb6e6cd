//===- application/dialogs/ShowDetailsDialog.cpp --------------------------===//
#include "application/dialogs/ShowDetailsDialog.h"

#include <algorithm>
#include <memory>

#include "application/content/Draw2DContext.h"
#include "application/dialogs/DetailsCSV.h"
#include "application/shell/ShellAlerts.h"
#include "framework/controls/CStaticText.h"
#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/files/CFileType.h"
#include "framework/files/CNavigator.h"
#include "framework/files/CVolEntry.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/views/CBuilders.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/CWindowBuilder.h"

namespace KelvraUI {

using Tarvo::CObjID;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// Shows a table of text rows in a modal dialog and can export it as CSV. RunShowDetailsDialog
// registers the builders, loads the window from its resource, fills in title, status and table,
// and runs it. The list keeps the table by column, and BuildRoot turns it into row nodes that hold
// their own cells, while widths and kinds stay in the list and are read back at each draw. Export
// works from the list's columns, not from the row nodes. The pane IDs are how the dialog finds its
// controls, so they have to match the resource.
constexpr char kDetailsScrollerID[] = "Kelvra/ShowDetailsDialog/ShowDetailsScroller";
constexpr char kDetailsListID[] = "Kelvra/ShowDetailsDialog/ShowDetailsList";
constexpr char kDetailsOKID[] = "Kelvra/ShowDetailsDialog/OKButton";
constexpr char kDetailsExportID[] = "Kelvra/ShowDetailsDialog/ExportButton";
constexpr char kDetailsStatusID[] = "Kelvra/ShowDetailsDialog/StatusText";
constexpr int32_t kRowWidth = 256;
constexpr int32_t kRowHeight = 19;
constexpr int32_t kArrowWidth = 20;
constexpr int32_t kShortened = 1;
constexpr int32_t kTruncateMiddle = 2;
constexpr uint32_t kCSVType = 0x43535620;      // 'CSV '
constexpr uint32_t kCSVExtension = 0x63737620; // 'csv '
constexpr uint32_t kSavePreferenceKey = 0x4F536967; // 'OSig'

/// One row: a copy of its cells.
class ShowDetailsNode final : public Tarvo::CListSheetNode {
public:
  ShowDetailsNode(Tarvo::CListSheetNode* parent, std::vector<CString> cells)
      : Tarvo::CListSheetNode(parent), fCells(std::move(cells)) {}
  CPointL CalculateSlotSize() override { return CPointL(kRowWidth, kRowHeight); }
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) override {
    // The widths and kinds belong to ShowDetailsList, so a row can be drawn only inside that class
    // of sheet.
    auto* list = dynamic_cast<ShowDetailsList*>(&sheet);
    Tarvo::CSystemPort* port = sheet.GetPort();
    if (list == nullptr || port == nullptr)
      return;
    Draw2DContext context(*port, rect);
    const bool selected = IsSelected();
    if (selected)
      context.SetFillColor(0.22f, 0.46f, 0.84f, 1.0f);
    else
      context.SetFillGray(1.0f, 1.0f);
    context.FillRect(rect);
    const float ink = selected ? 1.0f : 0.0f;
    int32_t left = rect.left + 5;
    // Stops at the shorter of cells and widths, so neither vector is read past its end. With two
    // columns of 185 in a row starting at 0, the first cell spans 5 to 190, the arrow 190 to 210
    // and the second cell 210 to 395.
    for (size_t i = 0; i < fCells.size() && i < list->ColumnWidths().size(); ++i) {
      if (i > 0) {
        context.DrawText(CString("->"), CRectL(left, rect.top, left + kArrowWidth, rect.bottom), sheet.LabelFont(),
                         0, 1, ink, ink, ink, 1.0f, false, 0);
        left += kArrowWidth;
      }
      const int32_t width = static_cast<int32_t>(list->ColumnWidths()[i]);
      // The kinds may be fewer than the columns; a column without one is drawn unshortened.
      const bool shorten = i < list->Kinds().size() && list->Kinds()[i] == kShortened;
      context.DrawText(fCells[i], CRectL(left, rect.top, left + width, rect.bottom), sheet.LabelFont(), 0, 1, ink,
                       ink, ink, 1.0f, false, shorten ? kTruncateMiddle : 0);
      left += width;
    }
  }

private:
  std::vector<CString> fCells;
};

class ShowDetailsRoot final : public Tarvo::CListSheetRoot {
public:
  using Tarvo::CListSheetRoot::CListSheetRoot;
};

class ListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  ListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("ShowDetailsList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new ShowDetailsList(parent, view);
  }
};

class DialogBuilder : public Tarvo::CWindowBuilder<ShowDetailsDialog> {
public:
  DialogBuilder() : Tarvo::CWindowBuilder<ShowDetailsDialog>("ShowDetailsDialog") {}
};

bool AskWithSaveDialog(ShowDetailsDialog& dialog, std::string& path) {
  Tarvo::CSaveFile save(&dialog, Tarvo::CFlags<unsigned long>(0), kSavePreferenceKey);
  const Tarvo::CFileType csv(CString(".csv"), kCSVType, 0, kCSVExtension);
  save.AddType(csv);
  Tarvo::CDirectory folder;
  CString name;
  bool replacing = false;
  // On cancel the path is left as it was and the caller goes by the false result alone.
  if (!save.SaveFile(csv, folder, name, replacing))
    return false;
  path = folder.Path().UTF8String() + "/" + name.UTF8String();
  return true;
}

// Never null: it starts with the save dialog, and SetSaveQuestion puts that back when given null.
// ExportCSV relies on this and calls it unchecked.
ShowDetailsDialog::SaveQuestion gSaveQuestion = &AskWithSaveDialog;

} // namespace

// The list ---------------------------------------------------------------------------------

ShowDetailsList::ShowDetailsList(Tarvo::CView& parent, Tarvo::CExpressView& view) : Tarvo::CListSheet(parent, view) {}

Tarvo::CViewBuilderBase* ShowDetailsList::GetPaneBuilder() {
  // Built on the first call and shared by all later ones, so calling this repeatedly creates no
  // second builder.
  static ListBuilder builder;
  return &builder;
}

void ShowDetailsList::SetDetails(unsigned count, const DetailsColumns& columns, const std::vector<int>& kinds) {
  // A count of 0 becomes 1, which keeps the division for the fractions below defined.
  count = std::max(count, 1u);
  if (count != fCount) {
    fCount = count;
    // Widths and fractions must have the same length, because AdjustView walks the widths and
    // indexes the fractions with the same number. The zeros last only until the AdjustView call
    // below.
    fWidths.assign(count, 0);
  }
  fColumns = columns;
  fKinds = kinds;
  fFractions.assign(count, 1.0f / static_cast<float>(count));
  // The selection is dropped before the rows are renewed, so it cannot refer to a row of the old
  // table.
  SetSelectedSlot(nullptr, false);
  InvalidateSheetSize();
  GetRoot()->InvalidateChildren();
  if (GetRoot()->IsOpen())
    GetRoot()->UpdateChildren();
  else
    OpenNode(*GetRoot(), false);
  UpdateSheetSize(false);
  // The view has not changed size, but the widths depend on the column count too, so they are
  // worked out again before the redraw.
  AdjustView(CRectL());
  RedrawView(false);
}

void ShowDetailsList::BuildRoot(Tarvo::CSlotList& slots) {
  if (fColumns.empty())
    return;
  Tarvo::CListSheetRoot* root = GetRoot();
  // The first column decides the number of rows. A shorter column is filled up with empty cells,
  // and the extra entries of a longer one are left out: with columns of 3 and 2 entries, the third
  // row gets an empty second cell.
  for (size_t row = 0; row < fColumns.front().size(); ++row) {
    std::vector<CString> cells;
    for (size_t column = 0; column < fColumns.size() && column < fCount; ++column)
      cells.push_back(row < fColumns[column].size() ? fColumns[column][row] : CString());
    slots.Append(new ShowDetailsNode(root, std::move(cells)));
  }
}

void ShowDetailsList::AdjustView(const CRectL& delta) {
  Tarvo::CListSheet::AdjustView(delta);
  // What is taken off is 5 pixels at each side and 20 for each arrow between columns, that is 10 +
  // 20 (n - 1) = 20 n - 10. A list 400 wide with two columns leaves 370, or 185 for each. In a
  // very narrow list the result would be negative, so it is held at 0 before the conversion to
  // unsigned.
  const int32_t width = EnclosureView().Width();
  const int32_t n = static_cast<int32_t>(fCount);
  for (size_t i = 0; i < fWidths.size(); ++i)
    fWidths[i] = static_cast<unsigned>(std::max(0.0f, static_cast<float>(width - 20 * n + 10) * fFractions[i]));
}

void ShowDetailsList::DrawSheetBackground(const Tarvo::CRegion& region) {
  Draw2DContext context(*this);
  context.SetFillGray(1.0f, 1.0f);
  context.FillRect(region.GetBounds());
}

void ShowDetailsList::ClickSheetSlot(Tarvo::CListSheetSlot& slot, const Tarvo::CMouseClick&, long, long) {
  SetSelectedSlot(&slot, true);
}

bool ShowDetailsList::WriteCSV(const std::string& path) const {
  // Takes just the columns the list shows: with a count of 1 and two columns given, only the first
  // is written. The minimum also keeps the end iterator inside the vector when fewer columns than
  // the count were given.
  DetailsColumns columns(fColumns.begin(), fColumns.begin() + std::min<size_t>(fCount, fColumns.size()));
  return WriteDetailsCSV(columns, path);
}

// The dialog -------------------------------------------------------------------------------

ShowDetailsDialog::ShowDetailsDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view)
    : Tarvo::CDialog(owner, view) {}

Tarvo::CViewBuilderBase* ShowDetailsDialog::GetBuilder() {
  static DialogBuilder builder;
  return &builder;
}

ShowDetailsDialog::SaveQuestion ShowDetailsDialog::SetSaveQuestion(SaveQuestion question) {
  // The earlier function is returned so that a caller who replaces it can put it back afterwards.
  const SaveQuestion previous = gSaveQuestion;
  gSaveQuestion = question != nullptr ? question : &AskWithSaveDialog;
  return previous;
}

void ShowDetailsDialog::InitializeView() { Tarvo::CDialog::InitializeView(); }

Tarvo::CScroller* ShowDetailsDialog::GetScroller() const {
  return dynamic_cast<Tarvo::CScroller*>(FindChildPane(CObjID(kDetailsScrollerID), true));
}

ShowDetailsList* ShowDetailsDialog::GetList() const {
  return dynamic_cast<ShowDetailsList*>(FindChildPane(CObjID(kDetailsListID), true));
}

Tarvo::CStaticText* ShowDetailsDialog::GetStatusText() const {
  return dynamic_cast<Tarvo::CStaticText*>(FindChildPane(CObjID(kDetailsStatusID), true));
}

Tarvo::CPushButton* ShowDetailsDialog::GetOKButton() const {
  return dynamic_cast<Tarvo::CPushButton*>(FindChildPane(CObjID(kDetailsOKID), true));
}

void ShowDetailsDialog::SetLines(unsigned count, const DetailsColumns& columns, const std::vector<int>& kinds) {
  if (ShowDetailsList* list = GetList())
    list->SetDetails(count, columns, kinds);
}

void ShowDetailsDialog::SetStatusText(const CString& text) {
  if (Tarvo::CStaticText* status = GetStatusText())
    status->SetText(text, false);
}

void ShowDetailsDialog::HideExportButton() {
  if (Tarvo::CView* button = FindChildPane(CObjID(kDetailsExportID), true)) {
    // Disabled as well as hidden, so the button is out of use and not merely out of sight.
    button->Disable();
    button->Hide();
  }
}

bool ShowDetailsDialog::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() == CObjID(kDetailsOKID)) {
    HandleOK();
    return true;
  }
  if (msg.ID() == CObjID(kDetailsExportID)) {
    ExportCSV();
    return true;
  }
  return Tarvo::CDialog::HandleCommand(msg);
}

void ShowDetailsDialog::HandleOK() { SetClosing(true); }

void ShowDetailsDialog::ExportCSV() {
  ShowDetailsList* list = GetList();
  if (list == nullptr)
    return;
  // Each turn asks again with a fresh, empty path. The loop ends when the question is cancelled or
  // the file has been written; a failed write shows the alert and goes round once more.
  for (;;) {
    std::string path;
    if (!gSaveQuestion(*this, path))
      return;
    if (list->WriteCSV(path))
      return;
    CString message("$$$/Kelvra/ShowDetailsDialog/FileCouldNotBeSaved=The file could not be saved.");
    CString detail(
        "$$$/Kelvra/ShowDetailsDialog/FileNotFoundOrWritable=The file is not writable or cannot be found.");
    ShowAlert(this, message.ConvertZString(), detail.ConvertZString());
  }
}

void InstallShowDetailsDialog() {
  ShowDetailsDialog::GetBuilder();
  ShowDetailsList::GetPaneBuilder();
}

void RunShowDetailsDialog(Tarvo::CExecutable* owner, const CString& title, const CString& status, unsigned count,
                          const DetailsColumns& columns, const std::vector<int>& kinds, bool withExport) {
  // The builders have to exist before the resource is loaded, since it names the dialog and list
  // classes they create.
  InstallShowDetailsDialog();
  std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("ShowDetailsDialog.yvo", owner));
  auto* dialog = dynamic_cast<ShowDetailsDialog*>(window.get());
  // If the resource gives no window, or one of another class, nothing is shown, and the unique_ptr
  // deletes whatever was made.
  if (dialog == nullptr)
    return;
  // ConvertZString works in place, so it needs a copy of the const title. The status text is
  // passed on unconverted.
  CString localised = title;
  dialog->SetTitle(localised.ConvertZString());
  dialog->SetStatusText(status);
  dialog->SetLines(count, columns, kinds);
  if (!withExport)
    dialog->HideExportButton();
  dialog->Run();
}

} // namespace KelvraUI
