//===- application/panels/Panelette.cpp -----------------------------------===//
#include "application/panels/Panelette.h"

#include <algorithm>

#include "application/browser/BrowserController.h"
#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserMessage.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/MenuElements.h"
#include "application/content/Draw2DContext.h"
#include "application/panels/PivotPanelPane.h"
#include "application/shell/KelvraNodeMessage.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

using KelvraCore::KelvraNodeRef;
using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

// The pane starts with an empty rectangle and gets its real size from LayoutCells. A null model is
// accepted: it counts as text beside the image, and ChooseNodes then yields no nodes.
Panelette::Panelette(PivotPanelPane& pane, const boost::shared_ptr<PaneletteModel>& model)
    : Tarvo::CPane(pane, CRectL(), 0, 0, Tarvo::CObjID()), fPane(pane),
      fTextBelow(model && model->TextBelow()), fNodeCallback(this), fModel(model) {
  Show();
}

// Nodes are shared and can outlive this pane, so its callback is taken off each of them before the
// callback object goes.
Panelette::~Panelette() {
  DeleteCells();
  for (const KelvraNodeRef& node : fShownNodes)
    node->RemoveInfosetCallback(fNodeCallback.Handle());
}

// fCells owns its cells through raw pointers, while fMenuCell and fHoverCell only point into it.
// They are cleared together, or the next mouse move or menu command would use a deleted cell.
void Panelette::DeleteCells() {
  for (PaneletteCell* cell : fCells)
    delete cell;
  fCells.clear();
  fMenuCell = fHoverCell = nullptr;
}

KelvraNodeRef Panelette::GetInspectedNode() const { return fPane.Host().InspectedNode(); }

// A setting other than small or large gives 128.
int32_t Panelette::GetThumbnailSize() const {
  switch (fPane.GetThumbnailSize()) {
  case PivotPanelPane::kSmall:
    return 64;
  case PivotPanelPane::kLarge:
    return 256;
  default:
    return 128;
  }
}

// The difference of the two offsets is how far this pane lies below the top of the host view, so
// the limit of 16000 applies to the host view as a whole. A pane 1200 down may be 14800 high; one
// that starts beyond 16000 gets a negative limit.
int32_t Panelette::GetMaxHeight() const {
  const CPointL here = LocalToGlobalOffset();
  const CPointL view = fPane.Host().HostView().LocalToGlobalOffset();
  return 16000 - (here.y - view.y);
}

// Posts a message instead of rebuilding here, because callers can be in the middle of RebuildCells
// (through ChooseNodes) or of a node's notice, where deleting the cells would pull them from under
// the running code.
void Panelette::RequestRefresh() {
  fPane.SetRefreshPending();
  Tarvo::CMessageEvent::Post(PivotPanelNote(PivotPanelNote::RefreshPanels(), PanelModelRef()),
                             &fPane, Tarvo::CMessageEvent::kRouteTarget, 0);
}

BrowserDocument* Panelette::LinkDocument() const { return fPane.Host().Document(); }

// Created on first use and kept for later measurements; the pane owns it, so callers must not
// delete the pointer.
Draw2DContext* Panelette::MeasuringContext() {
  if (!fMeasuring)
    fMeasuring = std::make_unique<Draw2DContext>(0, 1, 1);
  return fMeasuring.get();
}

void Panelette::OpenNode(const KelvraNodeRef& node) {
  BrowserDocument* document = fPane.Host().Document();
  if (!node || document == nullptr)
    return;
  // A container becomes the browser's new target by a posted message, so the change happens after
  // the current click has been handled. Other nodes are revealed in their parent directly. Without
  // a controller or a window, nothing happens.
  if (node->IsContainer()) {
    if (BrowserController* controller = document->GetController())
      Tarvo::CMessageEvent::Post(BrowserMessage(&fPane, BrowserIDs::SetTarget(), node), controller,
                                 Tarvo::CMessageEvent::kRouteTarget, 0);
    return;
  }
  if (BrowserWindow* window = document->GetWindow())
    window->RevealInParent(node, false);
}

// Cells ---------------------------------------------------------------------------------------

std::list<KelvraNodeRef> Panelette::ChooseNodes() const {
  if (!fModel)
    return {};
  // Nodes listed in the model take precedence over the scope, and then the inspected node is not
  // consulted.
  if (!fModel->nodes.empty())
    return fModel->nodes;
  const KelvraNodeRef inspected = GetInspectedNode();
  if (!inspected)
    return {};
  // Scope 0 shows the inspected node itself. Other scopes read a node list from the infoset member
  // that the model names, and yield nothing when either name is empty.
  if (fModel->targetScope == 0)
    return {inspected};
  const TemplateMember& member = fModel->targetPart.member;
  if (member.infosetName.IsEmpty() || member.memberName.IsEmpty())
    return {};
  const KelvraCore::InfosetRef infoset =
      inspected->GetInfoset(0, member.nameSpace, member.infosetName);
  if (!infoset)
    return {};
  // An infoset that is not yet good is requested, and a refresh is posted to read it again. The
  // value at hand is still used below, so a partial list can show meanwhile. The cast is needed
  // because this method is const and posting a refresh is not.
  if (inspected->GetInfosetStatus(0, member.nameSpace, member.infosetName) !=
      KelvraCore::kStatusGood) {
    inspected->RequestInfoset(KelvraCore::kCustomInfoset, member.nameSpace, member.infosetName, KelvraCore::kPriorityNormal,
                              KelvraCore::kLevelUnlimited, 0, 0, 0);
    const_cast<Panelette*>(this)->RequestRefresh();
  }
  const KelvraCore::InfosetValue value = infoset->GetPropertyValue(member.memberName);
  // The type is tested first because boost::get throws when the variant holds something else.
  if (value.which() != KelvraCore::kValueNodeList)
    return {};
  return boost::get<KelvraCore::NodeList>(value);
}

// Cells go first, then the callbacks on the old nodes, and only then are new nodes chosen. Each
// entry of fShownNodes stands for one added callback, so the list must be cleared only after the
// removals.
void Panelette::RebuildCells() {
  DeleteCells();
  for (const KelvraNodeRef& node : fShownNodes)
    node->RemoveInfosetCallback(fNodeCallback.Handle());
  fShownNodes.clear();
  BrowserDocument* document = fPane.Host().Document();
  ScriptServices& scripts = fPane.Scripts();
  // Without a document or window there is no setting to ask, and hidden nodes are shown.
  const bool showHidden =
      document == nullptr || document->GetWindow() == nullptr || document->GetWindow()->GetShowHiddenFiles();
  for (const KelvraNodeRef& node : ChooseNodes()) {
    if (!node || (!showHidden && node->IsHidden()))
      continue;
    // The callback is added before the templates are evaluated, so that a value arriving later is
    // reported to HandleOther. The node is recorded right away to keep additions and removals
    // paired.
    node->AddInfosetCallback(fNodeCallback.Handle());
    fShownNodes.push_back(node);
    std::vector<PaneletteRow> rows;
    TemplateResult image;
    // fModel is not null inside this loop, since ChooseNodes gives an empty list without a model.
    for (const PaneletteRowTemplate& row : fModel->rows) {
      TemplateResult label, value;
      PaneletteRow out;
      out.label = EvaluateTextTemplate(scripts, node, row.labelParts, &label);
      out.value = EvaluateTextTemplate(scripts, node, row.valueParts, &value);
      // Only the first part of the value decides whether a row is an image row. Such a row feeds
      // the cell's picture and adds no text: three rows, one of them a thumbnail, give a cell with
      // two text rows.
      const bool imageRow = !row.valueParts.empty() &&
                            (row.valueParts.front().kind == TextTemplatePart::kThumbnail ||
                             row.valueParts.front().kind == TextTemplatePart::kIcon);
      if (imageRow) {
        // The orientation belongs to the thumbnail and is taken over only with it. When several
        // image rows yield a thumbnail, the last one wins; an image row without one leaves the
        // earlier picture in place.
        if (value.thumbnail) {
          image.thumbnail = value.thumbnail;
          image.orientation = value.orientation;
        }
        if (value.icon)
          image.icon = value.icon;
        if (value.iconBitmap)
          image.iconBitmap = value.iconBitmap;
        continue;
      }
      out.labelLink = label.link;
      out.labelLinkFromTemplate = label.linkFromTemplate;
      out.valueLink = value.link;
      out.valueLinkFromTemplate = value.linkFromTemplate;
      rows.push_back(std::move(out));
    }
    // A cell that throws while it is built is destroyed by its own
    // constructor's unwinding; none is added.
    std::unique_ptr<PaneletteCell> cell;
    switch (fModel->kind) {
    case PaneletteModel::kThumbnail:
      cell = std::make_unique<ThumbnailPaneletteCell>(this, std::move(rows), image.thumbnail,
                                                      image.orientation, image.icon);
      break;
    case PaneletteModel::kIcon:
      cell = std::make_unique<IconPaneletteCell>(this, std::move(rows), image.icon,
                                                 image.iconBitmap);
      break;
    case PaneletteModel::kText:
      cell = std::make_unique<TextPaneletteCell>(this, std::move(rows));
      break;
    // A model of another kind gets a plain cell, and the rows evaluated above are dropped.
    default:
      cell = std::make_unique<PaneletteCell>(this);
      break;
    }
    cell->SetUri(node->GetURI());
    // The pointer is stored before the unique_ptr lets go, so a push_back that throws still frees
    // the cell. After the release, DeleteCells is what frees it.
    fCells.push_back(cell.get());
    cell.release();
  }
}

// Measures every cell at the full width, lets LayoutPaneletteCells place them all, then sizes the
// pane to the resulting height. The caller's rect gets the new bottom too, so it can go on from
// there.
void Panelette::LayoutCells(CRectL& rect) {
  const int32_t width = rect.right - rect.left;
  const int32_t t = GetThumbnailSize();
  // Extra width is worked out only when the text goes below the image and the thumbnail is
  // narrower than the pane; otherwise it is 0.
  fExtraWidth = fTextBelow && t < width ? PaneletteExtraWidth(width, t, fHorizontalGap) : 0;
  fLargestCell = CRectL();
  std::vector<CPointL> sizes;
  int64_t largest = 0;
  for (PaneletteCell* cell : fCells) {
    cell->Measure(width, !fTextBelow);
    const CPointL size = cell->Size();
    sizes.push_back(size);
    // Negative sides count as 0, since two of them would multiply to a positive area. The product
    // is 64-bit because large sides overflow 32 bits: 70000 by 70000 is 4.9 billion. Of cells
    // measuring 100 by 50 and 80 by 70, the second is the largest, with 5600 against 5000; on a
    // tie the earlier cell stays.
    const int64_t area = static_cast<int64_t>(std::max(0, size.x)) * std::max(0, size.y);
    if (area > largest) {
      largest = area;
      fLargestCell = CRectL(0, 0, size.x, size.y);
    }
  }
  const PaneletteLayout layout = LayoutPaneletteCells(width, sizes, fTextBelow, t, fExtraWidth,
                                                      GetMaxHeight(), fHorizontalGap, fVerticalGap);
  // Positions match the cells by index, because sizes was filled in the order of fCells. The
  // visible cells are the first shownCells ones, and Draw relies on that.
  for (size_t i = 0; i < fCells.size(); ++i) {
    fCells[i]->SetPosition(layout.positions[i]);
    fCells[i]->SetVisible(i < layout.shownCells);
  }
  fCellsHeight = layout.cellsHeight;
  rect.bottom = rect.top + fCellsHeight;
  SetEnclosureView(rect);
}

CString Panelette::GetTitle() {
  // The title is evaluated once and kept. An empty result is not remembered, so the next call
  // tries again.
  if (fTitle.IsEmpty() && fModel)
    fTitle = EvaluateTextTemplate(fPane.Scripts(), GetInspectedNode(), fModel->titleParts, nullptr);
  return fTitle;
}

PaneletteCell* Panelette::FindCellAt(const CPointL& point) const {
  for (PaneletteCell* cell : fCells) {
    const CRectL& f = cell->Frame();
    // The right and bottom edges are outside the frame, so of two cells that touch at x = 100,
    // only the right one holds that point.
    if (point.x >= f.left && point.x < f.right && point.y >= f.top && point.y < f.bottom)
      return cell;
  }
  return nullptr;
}

// Views ---------------------------------------------------------------------------------------

void Panelette::Draw(const Tarvo::CRegion& region) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  Draw2DContext context(*port);
  context.SetFillGray(1.0f, 1.0f);
  // The whole bounding box of the region is painted white first, and the visible cells are then
  // drawn over it whether or not they touch the region.
  context.FillRect(region.GetBounds());
  for (PaneletteCell* cell : fCells) {
    // Hidden cells come after all the visible ones, so the first hidden one ends the loop.
    if (!cell->IsVisible())
      break;
    cell->Draw(context);
  }
}

void Panelette::MouseEnter(const Tarvo::CMouseState& state) {
  fHoverCell = FindCellAt(state.Where());
  if (fHoverCell != nullptr)
    fHoverCell->MouseEnter(state.Where());
}

void Panelette::MouseMove(const Tarvo::CMouseState& state) {
  PaneletteCell* cell = FindCellAt(state.Where());
  // The old cell is told of the leave before the new one gets the move, so two cells are not
  // highlighted at once by this pane's calls. Over a gap there is no cell, and fHoverCell becomes
  // null.
  if (cell != fHoverCell && fHoverCell != nullptr)
    fHoverCell->MouseLeave();
  fHoverCell = cell;
  if (cell != nullptr)
    cell->MouseMove(state.Where());
}

void Panelette::MouseLeave() {
  if (fHoverCell != nullptr)
    fHoverCell->MouseLeave();
  fHoverCell = nullptr;
}

void Panelette::Click(const Tarvo::CMouseClick& click) {
  if (PaneletteCell* cell = FindCellAt(click.Where()))
    cell->Click(click.Where());
}

// Returns false between cells, or when the cell does not take the click.
bool Panelette::MultiClick(const Tarvo::CMouseClick& click, uint32_t count) {
  PaneletteCell* cell = FindCellAt(click.Where());
  return cell != nullptr && cell->MultiClick(click.Where(), static_cast<int32_t>(count));
}

void Panelette::ClickContextual(const Tarvo::CMouseClick& click) {
  PaneletteCell* cell = FindCellAt(click.Where());
  if (cell == nullptr)
    return;
  // Kept beyond this call because the menu's command arrives later in HandleCommand, which has no
  // click point to find the cell by.
  fMenuCell = cell;
  // Must come before the items are chosen: PaneletteMenuItems and the later copy get the cell but
  // not the click point.
  cell->HitTestItem(click.Where());
  fContextMenu = std::make_unique<Tarvo::CMenu>(Tarvo::CMenuID("Panelette/ContextMenu"),
                                                Tarvo::CItemFlags(Tarvo::kItemFlag_EnabledByDefault));
  const bool thumbnails = fModel && fModel->kind == PaneletteModel::kThumbnail;
  {
    // The inner block ends the factory's life before the items are counted below.
    StContextualMenuFactory factory(fContextMenu.get());
    for (const PaneletteMenuItem& item : PaneletteMenuItems(*cell, thumbnails, fCells.size()))
      factory.AddCommand(item.label, Tarvo::CItemID(item.id), false, true,
                         Tarvo::CItemFlags(Tarvo::kItemFlag_EnabledByDefault));
  }
  // A cell with nothing to offer opens no menu.
  if (fContextMenu->ItemTotal() == 0) {
    fContextMenu.reset();
    return;
  }
  CPointL global = click.Where();
  LocalToGlobal(global);
  fContextMenu->Popup(this, global, 0, 0, nullptr);
}

// Messages ------------------------------------------------------------------------------------

bool Panelette::HandleOther(const Tarvo::CMessage& message) {
  const auto* note = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (note != nullptr && note->Kind() == KelvraNodeMessage::kInfosetNotice) {
    const auto* data = dynamic_cast<const KelvraCore::CacheMessageData*>(note->Notice().get());
    // A notice without cache data gets kind -1, which matches none of the kinds below and
    // therefore refreshes. Badge, preview, full-size and gloam notices are ignored here.
    const int32_t kind = data != nullptr ? data->GetInfosetKind() : -1;
    if (kind != KelvraCore::kBadgesInfoset && kind != KelvraCore::kPreviewInfoset &&
        kind != KelvraCore::kFullsizeInfoset && kind != KelvraCore::kGloamInfoset)
      RequestRefresh();
  }
  // The message is reported as not handled even after a refresh was requested.
  return false;
}

bool Panelette::HandleMenu(const Tarvo::CMenuMessage& message) {
  message.SetEnabled(true);
  return true;
}

bool Panelette::HandleCommand(const Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  const struct {
    const char* name;
    PaneletteCopy copy;
  } commands[] = {{"Panelette/Copy", PaneletteCopy::kValue},
                  {"Panelette/CopyRow", PaneletteCopy::kRow},
                  {"Panelette/CopyColumn", PaneletteCopy::kColumn},
                  {"Panelette/CopyAll", PaneletteCopy::kAll}};
  for (const auto& command : commands)
    if (id == Tarvo::CObjID(command.name)) {
      // The cells may have been rebuilt since the menu opened, which clears fMenuCell. The copy
      // command then does nothing but still counts as handled.
      if (fMenuCell != nullptr)
        CopyPaneletteText(*fMenuCell, command.copy);
      return true;
    }
  // Without a menu cell, other commands end here as well; with one, they go on to the base class.
  if (fMenuCell == nullptr)
    return true;
  return Tarvo::CPane::HandleCommand(message);
}

} // namespace KelvraUI
