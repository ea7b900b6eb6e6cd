//===- application/panels/PivotPanelPane.cpp ------------------------------===//
#include "application/panels/PivotPanelPane.h"

#include <algorithm>

#include "application/browser/BrowserDocument.h"
#include "application/browser/MenuElements.h"
#include "application/content/Draw2DContext.h"
#include "application/panels/Panelette.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/KelvraNodeMessage.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMouseState.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

// The flyout menu is built with these identifiers, and HandleMenu and HandleCommand compare
// incoming message IDs with the same constants. Each string must therefore stay identical at both
// ends, or an item stops matching its size.
constexpr const char kSizeGroup[] = "InspectorThumbnailSizeGroup";
constexpr const char kSmallID[] = "Kelvra/InspectorPanel/ThumbnailSizeSmall";
constexpr const char kMediumID[] = "Kelvra/InspectorPanel/ThumbnailSizeMedium";
constexpr const char kLargeID[] = "Kelvra/InspectorPanel/ThumbnailSizeLarge";

// The sizes of the images of the inspector's set, when it has none.
constexpr CPointL kStandInSizes[9] = {{1, 17}, {4, 17}, {4, 17}, {0, 0}, {0, 13},
                                      {16, 13}, {1, 1}, {1, 15}, {1, 15}};

const Tarvo::CFont& TitleFont() {
  return *Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UIMicroBold);
}

// The fallback fills exactly the rectangle the image would have covered, so positions worked out
// from ImageWidth and ImageHeight hold with or without an image. The grey is a fraction from 0 to
// 1.
void DrawImageOrFill(Draw2DContext& context, const Draw2DImage* image, const CRectL& rect,
                     float grey) {
  if (image != nullptr) {
    context.DrawImage(*image, rect, 1.0f);
    return;
  }
  context.SetFillGray(grey, 1.0f);
  context.FillRect(rect);
}

} // namespace

// The radio group starts on Medium, which matches the initial fThumbnailSize of the pane. The
// three radio items are the baseline for ShowsFlyoutButton, which looks for more than three.
PivotPanelFlyoutMenu::PivotPanelFlyoutMenu(const PanelModel& panel)
    : Tarvo::CMenu(Tarvo::CMenuID(panel.GetFlyoutMenuID().UTF8String().c_str()), Tarvo::CItemFlags(20)) {
  try {
    StMenuFactory menu(this);
    StMenuGroupFactory group(this, Tarvo::CItemID(kSizeGroup), false, Tarvo::CItemID(kMediumID),
                             Tarvo::CItemFlags(16));
    group.AddRadioItem(LocalisedText("$$$/Kelvra/Menu/Sort/PivotThumbnailSizeSmall=Small Thumbnails"),
                       Tarvo::CItemID(kSmallID), Tarvo::CItemFlags(16));
    group.AddRadioItem(
        LocalisedText("$$$/Kelvra/Menu/Sort/PivotThumbnailSizeMedium=Medium Thumbnails"),
        Tarvo::CItemID(kMediumID), Tarvo::CItemFlags(16));
    group.AddRadioItem(LocalisedText("$$$/Kelvra/Menu/Sort/PivotThumbnailSizeLarge=Large Thumbnails"),
                       Tarvo::CItemID(kLargeID), Tarvo::CItemFlags(16));
  } catch (...) {
    // A constructor that throws does not get its own destructor run, so the items attached so far
    // are disposed of here before the exception travels on.
    DetachAndDisposeAll();
    throw;
  }
}

PivotPanelFlyoutMenu::~PivotPanelFlyoutMenu() = default;

// Members are initialised in declaration order, so fNodeCallback and fNode both exist by the time
// the body registers the one with the other.
PivotPanelPane::PivotPanelPane(PivotPanelHost& host, const PanelModelRef& model, Tarvo::CObjID id)
    : Tarvo::CPane(host.HostView(), CRectL(), 0, 0, id), fHost(host), fNodeCallback(this),
      fModel(model), fNode(host.InspectedNode()) {
  if (fNode)
    fNode->AddInfosetCallback(fNodeCallback.Handle());
  Show();
}

// The list holds plain owning pointers, so the panelettes are deleted by hand. The callback is
// withdrawn in the body because fNodeCallback is still alive there; members are destroyed after
// it.
PivotPanelPane::~PivotPanelPane() {
  for (Panelette* panelette : fPanelettes)
    delete panelette;
  if (fNode)
    fNode->RemoveInfosetCallback(fNodeCallback.Handle());
}

ScriptServices& PivotPanelPane::Scripts() const {
  BrowserDocument* document = fHost.Document();
  return (document != nullptr ? document->GetServices() : UnsetServices()).Scripts();
}

void PivotPanelPane::SetNode(const KelvraCore::KelvraNodeRef& node) {
  // The title is dropped even when the node stays the same, so calling this with the current node
  // still makes the next Draw evaluate the title again.
  fTitle = CString();
  if (fNode == node)
    return;
  // The handle was registered with the old node, so it has to be withdrawn before fNode is
  // overwritten. Together with the early return above, this keeps one registration per inspected
  // node.
  if (fNode)
    fNode->RemoveInfosetCallback(fNodeCallback.Handle());
  fNode = node;
  if (fNode)
    fNode->AddInfosetCallback(fNodeCallback.Handle());
}

// Deleting the panelettes leaves dangling pointers in the list until clear() runs, so nothing that
// walks fPanelettes may come between the two. The host is told last, when the list is consistent
// again.
void PivotPanelPane::ClearPanelettes() {
  for (Panelette* panelette : fPanelettes)
    delete panelette;
  fPanelettes.clear();
  fHost.RequestLayout(0);
}

// New panelettes are appended to whatever fPanelettes already holds. A caller that wants a fresh
// set calls ClearPanelettes first.
void PivotPanelPane::RebuildPanelettes() {
  if (fModel)
    for (const boost::shared_ptr<PaneletteModel>& model : fModel->panelettes) {
      // The unique_ptr owns the panelette while its cells are built, so an exception from
      // RebuildCells does not leak it. Ownership then passes to the list.
      auto panelette = std::make_unique<Panelette>(*this, model);
      panelette->RebuildCells();
      fPanelettes.push_back(panelette.release());
      fHost.RequestLayout(0);
    }
  InvalidateView();
  // A refresh asked for earlier is turned into one note to the inspector view. The flag is cleared
  // before posting, so one pending request gives one note here.
  if (fRefreshPending) {
    fRefreshPending = false;
    Tarvo::CMessageEvent::Post(PivotPanelNote(PivotPanelNote::RefreshPanels(), PanelModelRef()),
                               &fHost.HostView(), Tarvo::CMessageEvent::kRouteTarget, 0);
  }
}

bool PivotPanelPane::HasThumbnailPanelette() const {
  return fModel && std::any_of(fModel->panelettes.begin(), fModel->panelettes.end(),
                               [](const auto& p) { return p && p->kind == PaneletteModel::kThumbnail; });
}

// The previous menu dies at the start of each call, so a returned pointer must not be kept across
// another call. ShowsFlyoutButton may call this too, which is why Click fetches the menu after
// that test.
PivotPanelFlyoutMenu* PivotPanelPane::GetFlyoutMenu() {
  fFlyoutMenu.reset();
  if (fModel)
    fFlyoutMenu = std::make_unique<PivotPanelFlyoutMenu>(*fModel);
  return fFlyoutMenu.get();
}

// The cheap test on the model comes first. Without a Thumbnail panelette a whole menu is built
// just to count its items, and this happens on each Draw.
bool PivotPanelPane::ShowsFlyoutButton() {
  if (HasThumbnailPanelette())
    return true;
  PivotPanelFlyoutMenu* menu = GetFlyoutMenu();
  return menu != nullptr && menu->ItemTotal() > 3;
}

// Geometry ------------------------------------------------------------------------------------

int32_t PivotPanelPane::ImageHeight(int32_t index) const {
  const Draw2DImage* image = fHost.PanelImage(index);
  return image != nullptr ? image->GetHeight() : kStandInSizes[index].y;
}

int32_t PivotPanelPane::ImageWidth(int32_t index) const {
  const Draw2DImage* image = fHost.PanelImage(index);
  return image != nullptr ? image->GetWidth() : kStandInSizes[index].x;
}

int32_t PivotPanelPane::GetHeaderHeight() {
  if (fHeaderTotal == 0)
    fHeaderTotal = ImageHeight(1) + ImageHeight(6);
  return fHeaderTotal;
}

void PivotPanelPane::LayoutPanelettes() {
  // Setting the view's size adjusts the view again.
  if (fLayingOut)
    return;
  fLayingOut = true;
  const int32_t width = View().Width();
  int32_t top = GetHeaderHeight() + ImageHeight(7);
  int32_t bottom = top;
  for (Panelette* panelette : fPanelettes) {
    CRectL rect(4, top, width - 4, top);
    panelette->LayoutCells(rect);
    bottom = rect.bottom;
    top = rect.bottom + ImageHeight(7);
  }
  SetViewSize(width, bottom + 4);
  fLayingOut = false;
}

void PivotPanelPane::AdjustView(const CRectL& delta) {
  Tarvo::CPane::AdjustView(delta);
  if ((fHost.LayoutState() & 3) != 0)
    LayoutPanelettes();
}

// The bottom of the given rectangle is ignored. The pane is placed with no height first, then
// grown to the lowest panelette, but never below the header: a header of 18 and panelettes ending
// at 120 and 260 give a height of 260.
void PivotPanelPane::SetFrame(const CRectL& rect) {
  CRectL frame(rect.left, rect.top, rect.right, rect.top);
  SetEnclosureView(frame);
  fContentHeight = GetHeaderHeight();
  for (const Panelette* panelette : fPanelettes) {
    CRectL r;
    panelette->GetEnclosureView(r);
    fContentHeight = std::max(fContentHeight, r.bottom);
  }
  frame.bottom = frame.top + fContentHeight;
  SetEnclosureView(frame);
  InvalidateView();
}

// The view is invalidated before and after the change so that both the old and the new area are
// repainted. The empty delta passed to AdjustView gives the panelettes a chance to be laid out for
// the new width.
void PivotPanelPane::ChangeEnclosureView(const CRectL& delta) {
  if (IsVisible())
    InvalidateView();
  Tarvo::CPane::ChangeEnclosureView(delta);
  AdjustView(CRectL());
  if (IsVisible())
    InvalidateView();
}

CPointL PivotPanelPane::GetMinSize() const { return CPointL(fHost.MinPanelWidth(), 0); }

// Drawing and clicks ----------------------------------------------------------------------------

void PivotPanelPane::Draw(const Tarvo::CRegion&) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL view = Bounds();
  const int32_t width = view.Width();
  Draw2DContext context(*port);
  fCapWidth = ImageWidth(1);
  fHeaderHeight = ImageHeight(1);
  fTitleRight = width - ImageWidth(5) - ImageWidth(4) - 15;

  // The header.
  context.SetFillGray(175.0f / 255.0f, 1.0f);
  context.FillRect(CRectL(0, 0, width, fHeaderHeight));
  DrawImageOrFill(context, fHost.PanelImage(1), CRectL(0, 0, fCapWidth, fHeaderHeight), 0.6f);
  DrawImageOrFill(context, fHost.PanelImage(0),
                  CRectL(fCapWidth, 0, width - ImageWidth(2), fHeaderHeight), 0.69f);
  DrawImageOrFill(context, fHost.PanelImage(2),
                  CRectL(width - ImageWidth(2), 0, width, fHeaderHeight), 0.6f);
  // An empty title is the cue to evaluate the template, so SetNode and HandleOther need do no more
  // than clear it. A template that yields no text is evaluated again on each Draw.
  if (fTitle.IsEmpty() && fModel)
    fTitle = EvaluateTextTemplate(Scripts(), fNode, fModel->titleParts, nullptr);
  context.DrawText(fTitle, CRectL(5, 0, fTitleRight - 5, fHeaderHeight), TitleFont(), 1, 2, 0, 0,
                   0, 1, false, 2);

  // The flyout button.
  const int32_t buttonLeft = fTitleRight + ImageWidth(4) + 10;
  // The rectangle is stored even when no button is drawn, so Click has to ask ShowsFlyoutButton as
  // well as test the point.
  fFlyoutButtonRect = CRectL(buttonLeft, 1, buttonLeft + ImageWidth(5), 1 + ImageHeight(4));
  if (ShowsFlyoutButton()) {
    if (const Draw2DImage* button = fHost.PanelImage(5)) {
      context.DrawImage(*button, fFlyoutButtonRect, 1.0f);
    } else {
      // A small downward triangle.
      const CRectL& b = fFlyoutButtonRect;
      context.SetStrokeGray(0.15f, 1.0f);
      for (int32_t i = 0; i < 4; ++i)
        context.StrokeLine(CPointL(b.left + 4 + i, b.top + 5 + i), CPointL(b.right - 4 - i, b.top + 5 + i));
    }
  }

  // The body.
  const int32_t headerBottom = fHeaderHeight;
  context.SetFillGray(1.0f, 1.0f);
  context.FillRect(CRectL(0, headerBottom, width, view.bottom));
  context.SetStrokeGray(220.0f / 255.0f, 1.0f);
  context.StrokeRect(CRectL(0, headerBottom, width, view.bottom));
  DrawImageOrFill(context, fHost.PanelImage(6),
                  CRectL(0, headerBottom, width, headerBottom + ImageHeight(6)), 0.55f);

  // A bar over each panelette.
  int32_t y = GetHeaderHeight();
  const int32_t bar = ImageHeight(7);
  for (Panelette* panelette : fPanelettes) {
    DrawImageOrFill(context, fHost.PanelImage(7), CRectL(1, y, 1 + ImageWidth(7), y + bar), 0.78f);
    DrawImageOrFill(context, fHost.PanelImage(8), CRectL(1 + ImageWidth(7), y, width, y + bar),
                    0.86f);
    context.DrawText(panelette->GetTitle(), CRectL(5, y, view.right - 10, y + bar), TitleFont(),
                     1, 2, 0, 0, 0, 1, false, 2);
    CRectL frame;
    panelette->GetEnclosureView(frame);
    // The next bar begins where this panelette ends, in step with LayoutPanelettes. The maximum
    // keeps the bars from overlapping when a panelette's frame ends above its own bar.
    y = std::max(y + bar, frame.bottom);
  }
}

void PivotPanelPane::Click(const Tarvo::CMouseClick& click) {
  const CPointL p = click.Where();
  const CRectL& r = fFlyoutButtonRect;
  if (p.x < r.left || p.x > r.right || p.y < r.top || p.y > r.bottom)
    return;
  if (!ShowsFlyoutButton())
    return;
  PivotPanelFlyoutMenu* menu = GetFlyoutMenu();
  if (menu == nullptr)
    return;
  // LocalToGlobal converts the point in place, so it works on a copy.
  CPointL global = p;
  LocalToGlobal(global);
  menu->Popup(this, global, 0, 0, nullptr);
}

// Messages --------------------------------------------------------------------------------------

bool PivotPanelPane::HandleOther(const Tarvo::CMessage& message) {
  const auto* note = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (note == nullptr || note->Kind() != KelvraNodeMessage::kInfosetNotice)
    return false;
  const auto* data = dynamic_cast<const KelvraCore::CacheMessageData*>(note->Notice().get());
  // A notice without cache data gets -1, which matches none of the kinds skipped below and so
  // leads to a refresh.
  const int32_t kind = data != nullptr ? data->GetInfosetKind() : -1;
  switch (kind) {
  case KelvraCore::kIconInfoset:
  case KelvraCore::kBadgesInfoset:
  case KelvraCore::kThumbnailInfoset:
  case KelvraCore::kPreviewInfoset:
  case KelvraCore::kFullsizeInfoset:
  case KelvraCore::kGloamInfoset:
    return false;
  default:
    break;
  }
  fTitle = CString();
  for (Panelette* panelette : fPanelettes)
    panelette->ClearTitle();
  InvalidateView();
  fRefreshPending = true;
  Tarvo::CMessageEvent::Post(PivotPanelNote(PivotPanelNote::RefreshPanels(), PanelModelRef()), this,
                             Tarvo::CMessageEvent::kRouteTarget, 0);
  // False is returned after the work too, so the notice does not count as consumed here.
  return false;
}

bool PivotPanelPane::HandleMenu(const Tarvo::CMenuMessage& message) {
  if (!HasThumbnailPanelette()) {
    message.SetEnabled(false);
    return true;
  }
  if (message.ID() == Tarvo::CObjID(kSizeGroup)) {
    // Medium is also the answer for a stored size that is neither kSmall nor kLarge, as
    // SetThumbnailSize takes any number.
    message.SetRadio(Tarvo::CItemID(fThumbnailSize == kSmall   ? kSmallID
                                    : fThumbnailSize == kLarge ? kLargeID
                                                               : kMediumID));
    return true;
  }
  BrowserDocument* document = fHost.Document();
  if (UpdateMenuElementItem(document != nullptr ? document->GetServices() : UnsetServices(), message))
    return true;
  message.SetEnabled(true);
  return true;
}

bool PivotPanelPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  // kSmall is 0, so -1 marks a command that is not a size, and the test below has to be for less
  // than zero. The new size asks for layout flag 1, because the panelettes stay and just need new
  // positions.
  const int32_t size = id == Tarvo::CObjID(kSmallID)    ? kSmall
                       : id == Tarvo::CObjID(kMediumID) ? kMedium
                       : id == Tarvo::CObjID(kLargeID)  ? kLarge
                                                      : -1;
  if (size < 0)
    return Tarvo::CPane::HandleCommand(message);
  fThumbnailSize = size;
  fHost.RequestLayout(1);
  return true;
}

} // namespace KelvraUI
