//===- application/content/PaneTips.cpp - The cells' tooltips ------------===//
#include "application/content/PaneTips.h"

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/shell/PPreferences.h"
#include "core/metadata/FieldDisplayStrings.h"
#include "core/cache/KelvraNode.h"
#include "framework/text/DisplayText.h"
#include "framework/views/CTip.h"

namespace KelvraUI {

using Tarvo::CString;

// Keeps one tooltip for the cell under the pointer and fills in its text on demand. SetTip decides
// on each call whether the present tip still fits and, if not, makes a new one with no text.
// CalcTipText later composes that text from the node of the cell in fTipCell. The cell index, node
// and rectangle are recorded together with the tip, and ClearTip resets all four together. An
// empty text sets only the index back to -1, so the tip object stays as a mark that this place has
// nothing to show.
PaneTips::PaneTips(BrowserPane& pane) : fPane(pane) {}

// Defined here because CTip is only forward-declared in the header, and unique_ptr needs the
// complete type to delete it.
PaneTips::~PaneTips() = default;

namespace {

CString TipText(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

// Appends a line, after a newline when the text has some already.
void AppendTipLine(CString& text, const CString& line) {
  // An absent field adds nothing, so the tip gets no blank lines.
  if (line.IsEmpty())
    return;
  if (!text.IsEmpty())
    text.Append(static_cast<unsigned long>('\n'));
  text.Append(line);
}

void AppendTipFields(CString& text, const BrowserNodeRef& node,
                     const boost::shared_ptr<KelvraCore::Metadata>& metadata,
                     std::initializer_list<const char*> keys) {
  for (const char* key : keys)
    AppendTipLine(text, KelvraCore::GetFieldDisplayString(node, metadata, CString(key),
                                                          KelvraCore::FieldDisplayMode::Labelled));
}

} // namespace

// A rating of 3 gives "Rating: ^*^*^*" and -1 gives "Rating: Reject"; 0 or 6 gives an empty
// string. The stars are still escape sequences here, and the caller has to convert them.
CString PaneTips::TooltipRatingLine(int32_t rating) {
  if (!((rating >= 1 && rating <= 5) || rating == -1))
    return CString();
  CString line = TipText("$$$/Kelvra/BrowserPane/Tooltip/Rating=Rating: ");
  if (rating == -1) {
    line.Append(TipText("$$$/Kelvra/BrowserPane/Tooltip/RatingRejected=Reject"));
  } else {
    for (int32_t i = 0; i < rating; ++i)
      line.Append(CString("^*"));
  }
  return line;
}

void PaneTips::CalcTipText(Tarvo::CTip&, CString& text) {
  PPreferences* prefs = GetPreferences();
  if (fTipCell < 0 || prefs == nullptr || !prefs->GetShowToolTips())
    return;
  if (BrowserCell* cell = fPane.GetShownCell(fTipCell))
    ComposeCellTooltip(cell->GetNode(), text);
  // With the index at -1, later calls return early. SetTip then finds the same rectangle and node
  // and keeps the old tip, so the cell stays quiet until the pointer reaches another one.
  if (text.IsEmpty())
    fTipCell = -1;
}

void PaneTips::ComposeCellTooltip(const BrowserNodeRef& node, CString& text) {
  text = CString();
  BrowserCell* cell = node ? fPane.FindShownCell(node) : nullptr;
  if (cell == nullptr)
    return;
  bool hasTipText = false;
  CString scripted;
  // Both the dispatch and hasTipText must be true for the script to win. Its text then replaces
  // the whole tip even when empty, in which case CalcTipText ends the tips of this cell.
  if (fPane.GetHost().DispatchHoverEvent(node, hasTipText, scripted) && hasTipText) {
    text = scripted;
    return;
  }
  text = Tarvo::VisibleBidiControls(node->GetName());
  boost::shared_ptr<KelvraCore::Metadata> metadata;
  node->GetMetadata(&metadata, true, KelvraCore::CallbackRef(), 2, 4);
  int32_t width = 0, height = 0;
  node->GetDimensions(&width, &height, KelvraCore::CallbackRef());
  AppendTipFields(text, node, metadata,
                  {"date-created", "date-modified", "file-size", "dimensions"});
  const CString label = cell->GetLabel();
  if (!label.IsEmpty()) {
    CString line = TipText("$$$/Kelvra/BrowserPane/Tooltip/Label=Label: ");
    line.Append(label);
    AppendTipLine(text, line);
  }
  if (fPane.Layout().IsThumbnailsOnly()) {
    const CString line = TooltipRatingLine(cell->GetRating());
    if (!line.IsEmpty()) {
      AppendTipLine(text, line);
      // Turns the "^*" escapes of the rating line into stars; without it the tip would show them
      // literally.
      text.ConvertEscapeSequences();
    }
  }
  AppendTipFields(text, node, metadata, {"headline", "description", "keywords"});
  CString own;
  if (node->GetTooltip(&own, KelvraCore::CallbackRef()))
    AppendTipLine(text, own);
  const BrowserNodeRef current = fPane.GetHost().GetCurrentNode();
  const CString path = node->GetFilePath();
  if (current && current->IsAssortment() && !path.IsEmpty()) {
    CString line = TipText("$$$/Kelvra/BrowserPane/Tooltip/Path=Path: ");
    line.Append(path);
    AppendTipLine(text, line);
  }
}

void PaneTips::SetTip(const Tarvo::CMouseState& state) {
  long index = -1;
  // TipsAllowed comes first because it also rules out a null renderer, which is dereferenced below
  // without another check.
  if (!TipsAllowed() || !fPane.GetCellByLocation(state.Where(), index) || index < 0) {
    ClearTip();
    return;
  }
  BrowserCell* cell = fPane.GetShownCell(index);
  if (cell != nullptr && (index != fTipCell || cell->GetNode() != fTipNode)) {
    const Tarvo::CRectL rect = fPane.GetRenderer()->GetTipRect(*cell, state.Where());
    // The tip shown tells of the item it was made for: another item in the
    // same place gets a tip of its own.
    if (rect != fTipRect || (fTip && cell->GetNode() != fTipNode))
      ClearTip();
    if (!fTip) {
      // Made with an empty text; CalcTipText supplies the real one.
      fTip = std::make_unique<Tarvo::CTip>(fPane, CString(), rect, 0);
      fTipCell = static_cast<int32_t>(index);
      fTipNode = cell->GetNode();
      fTipRect = rect;
    }
  }
  if (fTip)
    fPane.SetViewTip(fTip.get());
  else
    fPane.ClearViewTip();
}

void PaneTips::ClearTip() {
  if (fTip) {
    // The view was given a raw pointer to this tip, so it is detached before the tip is destroyed.
    if (Tarvo::CTip::CurrentTip() == fTip.get())
      fPane.ClearViewTip();
    fTip.reset();
  }
  fTipCell = -1;
  fTipNode.reset();
  fTipRect = Tarvo::CRectL();
}

void PaneTips::MouseLeave() {
  // The qualified name calls the base class directly. The pane's own override hands over to this
  // method, so a plain call would come straight back here.
  fPane.Tarvo::CCellSheet::MouseLeave();
  ClearTip();
}

bool PaneTips::TipsAllowed() const {
  if (fPane.GetRenderer() == nullptr || fPane.GetViewMode() == BrowserPane::kDetailsView ||
      fPane.GetViewMode() == BrowserPane::kListView || fPane.IsScrolling())
    return false;
  if (fPane.GetHost().IsFrameAnimating() || fPane.GetHost().IsLoading())
    return false;
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr && prefs->GetShowToolTips();
}

} // namespace KelvraUI
