//===- application/panels/PaneletteCells.cpp ------------------------------===//
#include "application/panels/PaneletteCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "application/content/Draw2DContext.h"
#include "application/panels/LinkedText.h"
#include "application/panels/LivenessToken.h"
#include "application/panels/PanelViews.h"
#include "application/panels/TextTemplates.h"
#include "application/shell/KelvraNodeMessage.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/Resize.h"
#include "framework/menus/CMenuItem.h"
#include "framework/pixmaps/CPixmap.h"
#include "framework/runtime/CMessenger.h"
#include "framework/views/CView.h"
#include "platform/app/PlatClipboard.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

namespace {

bool HoldsInclusive(const CRectL& r, const CPointL& p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Takes the rows by value so that callers can move them in; the resize can only shorten the list.
std::vector<PaneletteRow> FirstRows(std::vector<PaneletteRow> rows) {
  if (rows.size() > PaneletteCell::kMaxRows)
    rows.resize(PaneletteCell::kMaxRows);
  return rows;
}

// Only converts UTF-8 to a CString. The joining is done beforehand by the callers, in std::string.
CString Concat(const std::string& text) { return CString::FromUTF8(text); }

// The caption faces of every cell: the interface family at 10 points.
Tarvo::CFont CaptionFont(bool bold) {
  return Tarvo::CFont(0, 10, bold ? Tarvo::kStyle_Bold : Tarvo::kStyle_Plain);
}

// Used for clicks. With the right and bottom edges left out, a rectangle without width or height
// holds no point, whereas HoldsInclusive would still accept its corner.
bool HoldsExclusive(const CRectL& r, const CPointL& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Rectangles that merely touch along an edge do not overlap.
bool Overlaps(const CRectL& a, const CRectL& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

/// Draws the text black in the plain font, broken at blanks into the lines
/// of the rectangle's width (a word wider than that takes a line alone).
void DrawWrapped(Draw2DContext& context, const CString& text, const CRectL& rect,
                 const Tarvo::CFont& font) {
  // A line height of at least 1 makes every flush move down, so that lines cannot pile up on the
  // same spot.
  const int32_t lineHeight = std::max(1, context.GetTextHeight(font));
  const std::string source = text.UTF8String();
  std::string line;
  int32_t top = rect.top;
  // An empty line draws nothing but still moves down, which keeps the blank line between two line
  // feeds.
  auto flush = [&] {
    if (!line.empty())
      context.DrawText(Concat(line), CRectL(rect.left, top, rect.right, top + lineHeight), font,
                       1, 1, 0, 0, 0, 1, false, 0);
    line.clear();
    top += lineHeight;
  };
  // Works on the UTF-8 bytes: a blank or line feed never occurs inside a multi-byte character, so
  // cutting there leaves characters whole. Lines that would start at or below the rectangle's
  // bottom are dropped.
  size_t at = 0;
  while (at <= source.size() && top < rect.bottom) {
    size_t end = source.find_first_of(" \n", at);
    if (end == std::string::npos)
      end = source.size();
    const std::string word = source.substr(at, end - at);
    const std::string candidate = line.empty() ? word : line + " " + word;
    // The width test is skipped for an empty line. That way a word too wide for the rectangle is
    // taken as it is, instead of being pushed on to yet another line.
    if (!line.empty() && context.GetTextWidth(Concat(candidate), font, false) > rect.Width()) {
      flush();
      line = word;
    } else {
      line = candidate;
    }
    if (end < source.size() && source[end] == '\n')
      flush();
    at = end + 1;
  }
  // The loop flushes only when a line is full or a line feed ends it, so the last line is still
  // waiting here.
  if (top < rect.bottom)
    flush();
}

} // namespace

// Waiting for a link's target ------------------------------------------------------------------

/// The messenger a link-target notice comes to; it goes with its cell, and
/// with it the pending resolution.
class PaneletteCell::LinkWaiter : public Tarvo::CMessenger {
public:
  LinkWaiter(PaneletteCell& cell, KelvraCore::KelvraNodeRef node)
      : fCell(cell), fNode(std::move(node)), fLink(this) {}
  // Unregisters while fNode and fLink still exist, so the node keeps no handle to a waiter that is
  // gone.
  ~LinkWaiter() override { fNode->RemoveInfosetCallback(fLink.Handle()); }

  // The callback is registered before the request, so that a notice the request causes finds it in
  // place. The closing TryOpen covers a target that is known already. TryOpen may delete this
  // object, so nothing may touch a member after it.
  void Start() {
    fNode->ReloadInfoset(KelvraCore::kLinkTargetInfoset);
    fNode->AddInfosetCallback(fLink.Handle());
    fNode->RequestInfoset(KelvraCore::kLinkTargetInfoset, KelvraCore::kPriorityNormal,
                          KelvraCore::kLevelUnlimited);
    TryOpen();
  }

  bool HandleOther(const Tarvo::CMessage& message) override {
    const auto* note = dynamic_cast<const KelvraNodeMessage*>(&message);
    if (note == nullptr || note->Kind() != KelvraNodeMessage::kInfosetNotice)
      return false;
    // Notices about other infosets of the node are left unhandled; only the link target matters
    // here.
    const auto* data = dynamic_cast<const KelvraCore::CacheMessageData*>(note->Notice().get());
    if (data == nullptr || data->GetInfosetKind() != KelvraCore::kLinkTargetInfoset)
      return false;
    // This may delete the waiter. Returning a constant afterwards is fine, but reading a member
    // would not be.
    TryOpen();
    return true;
  }

private:
  /// Opens the target once it is known; the cell then forgets this waiter.
  void TryOpen() {
    // While the target is unknown the waiter simply stays registered and tries again at the next
    // notice.
    KelvraCore::KelvraNodeRef target;
    if (!fNode->GetLinkTarget(&target, KelvraCore::CallbackRef(), 0) || !target)
      return;
    // fCell goes away with the waiter, so the cell is kept in a local reference first. The target
    // is held by a local too and outlives the reset. The waiter is dropped before OpenNode, so the
    // cell no longer counts as pending when the owner is called.
    PaneletteCell& cell = fCell;
    cell.fLinkWaiter.reset(); // deletes this
    if (cell.fOwner != nullptr)
      cell.fOwner->OpenNode(target);
  }

  PaneletteCell& fCell;
  KelvraCore::KelvraNodeRef fNode;
  NodeNoticeLink fLink;
};

// Cells ---------------------------------------------------------------------------------------

PaneletteCell::PaneletteCell(PaneletteCellOwner* owner)
    : fOwner(owner), fPlainFont(CaptionFont(false)), fBoldFont(CaptionFont(true)) {
  // Without an owner or a measuring context the line height stays 0. MeasurePaneletteRows has a
  // check for that before it divides.
  if (Draw2DContext* context = owner != nullptr ? owner->MeasuringContext() : nullptr)
    fLineHeight = context->GetTextHeight(fBoldFont) + 2;
}

// Defined here rather than in the header because the unique_ptr needs the complete LinkWaiter type
// to delete it.
PaneletteCell::~PaneletteCell() = default;

void PaneletteCell::Draw(Draw2DContext& context) {
  context.SetFillGray(0.5f, 0.5f);
  context.FillRect(fFrame);
}

void PaneletteCell::Measure(int32_t width, bool wide) { fSize = CPointL(wide ? width : 25, 25); }

// The frame is derived from fSize, so Measure has to run first. The overriding versions call this
// one before they place anything, since their own rectangles start from fFrame.
void PaneletteCell::SetPosition(const CPointL& point) {
  fPosition = point;
  fFrame = CRectL(point.x, point.y, point.x + fSize.x, point.y + fSize.y);
}

// The hit rectangle is the one the last Draw left in Thumbnail and Icon cells: the image, icon or
// box, not the text rows.
void PaneletteCell::Click(const CPointL& point) {
  if (!HoldsExclusive(fHitRect, point))
    return;
  const KelvraCore::KelvraNodeRef node = KelvraCore::KelvraNode::GetNode(fUri, CString());
  if (!node)
    return;
  if (!node->IsLink()) {
    if (fOwner != nullptr)
      fOwner->OpenNode(node);
    return;
  }
  // The waiter must be stored in fLinkWaiter before Start runs, because Start can open the target
  // at once and then resets that very pointer. A second click while a link is pending replaces the
  // earlier waiter, whose destructor removes its callback.
  fLinkWaiter = std::make_unique<LinkWaiter>(*this, node);
  fLinkWaiter->Start();
}

// With no context to measure in, the rows get no height and their stored widths stay as they were.
CPointL PaneletteCell::MeasureRows(int32_t width) {
  Draw2DContext* context = fOwner != nullptr ? fOwner->MeasuringContext() : nullptr;
  if (context == nullptr)
    return CPointL(width, 0);
  return MeasurePaneletteRows(
      fRows, width, fLineHeight,
      [&](const CString& text) { return context->GetTextWidth(text, fBoldFont, false); },
      [&](const CString& text, int32_t w) {
        CPointL size;
        context->MeasureText(text, w, 4096, fPlainFont, size, false);
        return size;
      });
}

void PaneletteCell::LayoutRows(const CRectL& rect) {
  int32_t top = rect.top;
  for (PaneletteRow& row : fRows) {
    row.labelRect = CRectL(rect.left, top, rect.left + row.labelWidth, top + fLineHeight);
    if (row.oneLine) {
      row.valueRect = CRectL(rect.left + row.labelWidth, top, rect.right, top + fLineHeight);
    } else {
      row.valueRect =
          CRectL(rect.left, top + fLineHeight, rect.right, top + fLineHeight + row.wrapSize.y);
      top += row.wrapSize.y;
    }
    top += fLineHeight;
    PlaceLinkView(row.labelLinkView, row.labelRect, row.labelLink, row.label,
                  row.labelLinkFromTemplate);
    PlaceLinkView(row.valueLinkView, row.valueRect, row.valueLink, row.value,
                  row.valueLinkFromTemplate);
  }
}

// The view is passed by reference so that the row remembers it: the first layout creates it, later
// ones only move it. Link and text are therefore read at creation only. When no view can be made
// the pointer stays null, and DrawRows draws the text itself.
void PaneletteCell::PlaceLinkView(LinkedText*& view, const CRectL& rect, const CString& link,
                                  const CString& text, bool fromTemplate) {
  if (link.IsEmpty())
    return;
  if (view != nullptr) {
    view->SetEnclosureView(rect);
    return;
  }
  Tarvo::CView* parent = fOwner != nullptr ? fOwner->LinkParent() : nullptr;
  BrowserDocument* document = fOwner != nullptr ? fOwner->LinkDocument() : nullptr;
  if (parent == nullptr || document == nullptr)
    return;
  view = new LinkedText(*parent, rect, fBoldFont, Tarvo::CColor(0x000000FF), document, link, text,
                        fromTemplate);
  view->Show();
}

// A row part with a link view is skipped here because that view shows it; drawing it as well would
// put the text there twice. The label limit narrows a copy of the rectangle, so hit tests still
// see the full labelRect.
void PaneletteCell::DrawRows(Draw2DContext& context, int32_t labelLimit) {
  for (const PaneletteRow& row : fRows) {
    if (row.labelLinkView == nullptr) {
      CRectL rect = row.labelRect;
      if (labelLimit > 0 && rect.Width() > labelLimit)
        rect.right = rect.left + labelLimit;
      context.DrawText(row.label, rect, fBoldFont, 1, 1, 0, 0, 0, 1, false, 2);
    }
    if (row.valueLinkView == nullptr) {
      if (row.oneLine)
        context.DrawText(row.value, row.valueRect, fPlainFont, 1, 1, 0, 0, 0, 1, false, 0);
      else
        DrawWrapped(context, row.value, row.valueRect, fPlainFont);
    }
  }
}

// The index set here decides what the copy methods return and, in some cells, which copies are
// offered. It must therefore run for the clicked point before the menu is built or a copy carried
// out.
void PaneletteCell::HitTestItem(const CPointL& point) {
  fHoverIndex = -1;
  for (size_t i = 0; i < fRows.size(); ++i)
    if (HoldsInclusive(fRows[i].labelRect, point) || HoldsInclusive(fRows[i].valueRect, point)) {
      fHoverIndex = static_cast<int32_t>(i);
      return;
    }
}

CString PaneletteCell::GetValueText() const {
  // The upper bound matters too: an Icon cell without rows still reports index 0 for a point in
  // its icon, and then has no value to give.
  if (fHoverIndex < 0 || static_cast<size_t>(fHoverIndex) >= fRows.size())
    return {};
  return fRows[static_cast<size_t>(fHoverIndex)].value;
}

TextPaneletteCell::TextPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows)
    : PaneletteCell(owner) {
  fRows = FirstRows(std::move(rows));
}

// Text cells take the full offered width whether or not wide is set.
void TextPaneletteCell::Measure(int32_t width, bool) { fSize = MeasureRows(width); }

void TextPaneletteCell::SetPosition(const CPointL& point) {
  PaneletteCell::SetPosition(point);
  LayoutRows(fFrame);
}

void TextPaneletteCell::Draw(Draw2DContext& context) { DrawRows(context, 0); }

// An orientation outside 1 to 8 becomes 1. FitImage and Draw rely on this when they test only for
// 5 or above.
ThumbnailPaneletteCell::ThumbnailPaneletteCell(PaneletteCellOwner* owner,
                                               std::vector<PaneletteRow> rows,
                                               boost::shared_ptr<Velmira::Pixels> thumbnail,
                                               int32_t orientation,
                                               boost::shared_ptr<Tarvo::CMaskIcon> icon)
    : PaneletteCell(owner), fThumbnail(std::move(thumbnail)),
      fOrientation(orientation >= 1 && orientation <= 8 ? orientation : 1), fIcon(std::move(icon)) {
  fRows = FirstRows(std::move(rows));
}

ThumbnailPaneletteCell::~ThumbnailPaneletteCell() = default;

CPointL ThumbnailPaneletteCell::PixmapSize() const {
  return fPixmap ? CPointL(fPixmap->GetWidth(), fPixmap->GetHeight()) : CPointL(0, 0);
}

// With a thumbnail size of 128 and 10 extra, a cell that is not wide takes 138 of an offered 300,
// but all of an offered 100. Before the first SetPosition there is no box yet, so the text beside
// it is measured against 138; afterwards the box's real width plus the gap is used, 130 with a gap
// of 2.
void ThumbnailPaneletteCell::Measure(int32_t width, bool wide) {
  const int32_t t = fOwner != nullptr ? fOwner->GetThumbnailSize() : 128;
  const int32_t e = fOwner != nullptr ? fOwner->GetExtraWidth() : 0;
  const bool below = fOwner != nullptr && fOwner->GetTextBelow();
  const int32_t gap = fOwner != nullptr ? fOwner->GetHorizontalGap() : 2;
  int32_t cellWidth = width;
  if (!wide && width >= t + e)
    cellWidth = t + e;
  const int32_t imageHeight = std::min(cellWidth, t + e);
  const bool placed = !fBox.IsEmpty();
  const int32_t textWidth = below ? width : cellWidth - (placed ? fBox.Width() + gap : t + e);
  // An offered width of 100 would leave 100 - 138 = -38 for the text. It is raised to 0, the width
  // at which MeasurePaneletteRows leaves labels uncut; a negative width would give them a negative
  // size.
  const CPointL text = MeasureRows(std::max(0, textWidth));
  fSize = CPointL(cellWidth, below ? imageHeight + text.y : std::max(imageHeight, text.y));
}

// The order matters: the box is derived from the frame, and FitImage needs both. With the text
// beside the image, the rows start one gap to the right of the box and end at the frame's right
// edge.
void ThumbnailPaneletteCell::SetPosition(const CPointL& point) {
  PaneletteCell::SetPosition(point);
  const int32_t t = fOwner != nullptr ? fOwner->GetThumbnailSize() : 128;
  const int32_t gap = fOwner != nullptr ? fOwner->GetHorizontalGap() : 2;
  fBox = CRectL(fFrame.left, fFrame.top, fFrame.left + t, fFrame.top + t);
  FitImage();
  if (fOwner != nullptr && fOwner->GetTextBelow()) {
    int32_t top = fBox.bottom;
    for (PaneletteRow& row : fRows) {
      row.labelRect = CRectL(fFrame.left, top, fFrame.left + row.labelWidth, top + fLineHeight);
      row.valueRect = CRectL(fFrame.left + row.labelWidth, top, fFrame.right, top + fLineHeight);
      top += fLineHeight;
      PlaceLinkView(row.labelLinkView, row.labelRect, row.labelLink, row.label,
                    row.labelLinkFromTemplate);
      PlaceLinkView(row.valueLinkView, row.valueRect, row.valueLink, row.value,
                    row.valueLinkFromTemplate);
    }
  } else {
    LayoutRows(CRectL(fBox.right + gap, fFrame.top, fFrame.right, fFrame.bottom));
  }
}

void ThumbnailPaneletteCell::FitImage() {
  if (!fThumbnail) {
    fImageRect = CRectL();
    return;
  }
  fImageRect = FitPaneletteThumbnail(static_cast<int32_t>(fThumbnail->width),
                                     static_cast<int32_t>(fThumbnail->height), fOrientation, fBox);
  // Nothing is rendered while the image lies wholly outside the cell's frame.
  if (!Overlaps(fImageRect, fFrame))
    return;
  // fImageRect has the size as seen, while the pixmap keeps the stored, unturned pixels. For a 400
  // x 200 thumbnail with orientation 6 in a box of 128, the image rectangle is 63 x 126 and the
  // pixmap 126 x 63; Draw does the turning.
  int32_t width = fImageRect.Width(), height = fImageRect.Height();
  if (fOrientation >= 5)
    std::swap(width, height);
  const auto pw = static_cast<int32_t>(fThumbnail->width);
  const auto ph = static_cast<int32_t>(fThumbnail->height);
  if (pw == 0 || ph == 0 || width <= 0 || height <= 0) {
    fImage.reset();
    fPixmap.reset();
    return;
  }
  if (pw < width && ph < height) {
    width = pw;
    height = ph;
  }
  // Placing the cell again at an unchanged fitted size ends here, so moving a cell costs no
  // scaling.
  if (fPixmap && fImage && fPixmap->GetWidth() == width && fPixmap->GetHeight() == height)
    return;
  if (!fPixmap)
    fPixmap = std::make_unique<Tarvo::CMemoryPixmap>(32, width, height, 1, 4);
  else
    fPixmap->SetDimensions(width, height);
  Velmira::PixelsPtr scaled = fThumbnail->Resize(static_cast<uint32_t>(width),
                                                 static_cast<uint32_t>(height), Velmira::kBilinear);
  if (!scaled)
    scaled = fThumbnail; // already that size
  // Fills every byte, and so every pixel, with opaque white before the thumbnail's pixels are
  // written over it.
  std::fill_n(fPixmap->Base(), static_cast<size_t>(fPixmap->GetRowBytes()) * height, uint8_t(0xFF));
  scaled->GetPixelsRect(reinterpret_cast<uint32_t*>(fPixmap->Base()), fPixmap->GetRowBytes(),
                        CRectL(0, 0, width, height), CRectL(), false);
  // The pixels come as the bytes A, R, G, B; the image takes native words.
  for (int32_t y = 0; y < height; ++y) {
    // Rows are found by the pixmap's row bytes, not by width times 4, as a row may be padded.
    uint8_t* p = fPixmap->Base() + static_cast<size_t>(y) * fPixmap->GetRowBytes();
    for (int32_t x = 0; x < width; ++x, p += 4) {
      // The bytes FF 10 20 30 become the word 0xFF102030, which a little-endian machine stores as
      // 30 20 10 FF. Building the word by shifts gives the right value in either byte order.
      const uint32_t word = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
      std::memcpy(p, &word, 4);
    }
  }
  fImage = std::make_unique<Draw2DImage>(0, width, height, fPixmap->GetRowBytes(), fPixmap->Base(),
                                         false);
}

void ThumbnailPaneletteCell::Draw(Draw2DContext& context) {
  if (fImage) {
    // The origin moves to the image's centre, so that turning and mirroring happen in place.
    // Saving and restoring the state keeps the transform away from the rows drawn afterwards.
    const float cx = (fImageRect.left + fImageRect.right) / 2.0f;
    const float cy = (fImageRect.top + fImageRect.bottom) / 2.0f;
    // For orientations 5 to 8 the quarter turn exchanges the sides, so the image is drawn with the
    // unturned size and fills fImageRect once turned.
    int32_t w = fImageRect.Width(), h = fImageRect.Height();
    if (fOrientation >= 5)
      std::swap(w, h);
    context.SaveState();
    context.Translate(cx, cy);
    switch (fOrientation) {
    case 2: context.Scale(-1, 1); break;
    case 3: context.Rotate(180); break;
    case 4: context.Scale(1, -1); break;
    case 5: context.Rotate(90); context.Scale(1, -1); break;
    case 6: context.Rotate(90); break;
    case 7: context.Rotate(90); context.Scale(-1, 1); break;
    case 8: context.Rotate(-90); break;
    default: break;
    }
    // Splitting the size this way keeps odd sizes exact: 63 runs from -31 to 32, still 63 wide.
    context.DrawImage(*fImage, CRectL(-w / 2, -h / 2, w - w / 2, h - h / 2), 1.0f);
    context.RestoreState();
    fHitRect = fImageRect;
  } else if (fIcon) {
    context.SetFillGray(1.0f, 1.0f);
    context.FillRoundRect(fBox, 5);
    // The icon is centred and at most 32 wide: in a box of 128 it runs from 48 to 80. Only the
    // icon, not the whole box, then takes clicks.
    const int32_t side = std::min<int32_t>(fBox.Width(), 32);
    const CRectL rect(fBox.left + (fBox.Width() - side) / 2, fBox.top + (fBox.Height() - side) / 2,
                      fBox.left + (fBox.Width() + side) / 2, fBox.top + (fBox.Height() + side) / 2);
    DrawMaskIcon(context, *fIcon, rect);
    fHitRect = rect;
  } else {
    context.SetFillGray(0.5f, 1.0f);
    context.FillRoundRect(fBox, 5);
    fHitRect = fBox;
  }
  const int32_t t = fOwner != nullptr ? fOwner->GetThumbnailSize() : 128;
  const int32_t e = fOwner != nullptr ? fOwner->GetExtraWidth() : 0;
  DrawRows(context, t + e);
}

CString ThumbnailPaneletteCell::GetRowText() const {
  std::string text;
  for (const PaneletteRow& row : fRows)
    text += row.label.UTF8String() + row.value.UTF8String() + "\n";
  return Concat(text);
}

// A row text from a Thumbnail cell with rows already ends in a line feed, so the one added here
// leaves a blank line between cells.
CString ThumbnailPaneletteCell::GetAllItemsText() const {
  std::string text;
  if (fOwner != nullptr)
    for (const PaneletteCell* cell : fOwner->Cells())
      text += cell->GetRowText().UTF8String() + "\n";
  return Concat(text);
}

IconPaneletteCell::IconPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows,
                                     boost::shared_ptr<Tarvo::CMaskIcon> icon,
                                     boost::shared_ptr<Velmira::Pixels> bitmap)
    : PaneletteCell(owner), fIcon(std::move(icon)), fBitmap(std::move(bitmap)) {
  fRows = std::move(rows);
}

// The height is fixed at 18, which leaves room for the 17 pixel icon placed one pixel in from the
// top left.
void IconPaneletteCell::Measure(int32_t width, bool) { fSize = CPointL(width, 18); }

void IconPaneletteCell::SetPosition(const CPointL& point) {
  PaneletteCell::SetPosition(point);
  fIconRect = CRectL(fFrame.left + 1, fFrame.top + 1, fFrame.left + 18, fFrame.top + 18);
  fItemRects.clear();
  const auto k = static_cast<int32_t>(fRows.size());
  // Without rows there are no items to place, and the division below would be by zero.
  if (k == 0)
    return;
  // Each item gives up 5 pixels as a gap to the next. A frame from 0 to 219 with 4 rows gives (219
  // - 19) / 4 - 5 = 45, so the items start at 19, 69, 119 and 169. Cells of equal width and row
  // count thus line up as columns.
  const int32_t width = (fFrame.right - (fFrame.left + 19)) / k - 5;
  int32_t left = fFrame.left + 19;
  for (int32_t i = 0; i < k; ++i) {
    fItemRects.emplace_back(left, fFrame.top, left + width, fFrame.bottom);
    left += width + 5;
  }
}

void IconPaneletteCell::Draw(Draw2DContext& context) {
  if (fRows.empty())
    return;
  // Falls back in steps: the bitmap is used when there is no mask icon or drawing it fails, and a
  // grey box when there is no bitmap either.
  bool drawn = fIcon && DrawMaskIcon(context, *fIcon, fIconRect);
  if (!drawn && fBitmap) {
    context.DrawImage(Draw2DImage(fBitmap, true), fIconRect, 1.0f);
    drawn = true;
  }
  if (!drawn) {
    context.SetFillGray(0.5f, 1.0f);
    context.FillRoundRect(fIconRect, 5);
  }
  fHitRect = fIconRect;
  // Both lengths are checked because SetItemRects can set a number of rectangles that differs from
  // the number of rows.
  for (size_t i = 0; i < fRows.size() && i < fItemRects.size(); ++i)
    context.DrawText(fRows[i].value, fItemRects[i], fPlainFont, 1, 3, 0, 0, 0, 1, false, 2);
}

void IconPaneletteCell::MouseEnter(const CPointL& point) { MouseMove(point); }

// Tracks the item under the pointer in fHoverItem, apart from fHoverIndex, so that moving the
// mouse does not change what the context menu copies.
void IconPaneletteCell::MouseMove(const CPointL& point) {
  fHoverItem = -1;
  for (size_t i = 0; i < fItemRects.size(); ++i)
    if (HoldsInclusive(fItemRects[i], point))
      fHoverItem = static_cast<int32_t>(i);
}

void IconPaneletteCell::MouseLeave() {
  fHoverItem = -1;
  Tarvo::CView::ClearViewTip();
}

// These rectangles last only until the next SetPosition, which computes its own.
void IconPaneletteCell::SetItemRects(const CRectL& icon, const std::vector<CRectL>& items) {
  fIconRect = icon;
  fItemRects = items;
}

// Items are tried before the icon. A point in the icon counts as the first item, so the row and
// column copies are offered there too.
void IconPaneletteCell::HitTestItem(const CPointL& point) {
  fHoverIndex = -1;
  for (size_t i = 0; i < fItemRects.size(); ++i)
    if (HoldsInclusive(fItemRects[i], point)) {
      fHoverIndex = static_cast<int32_t>(i);
      return;
    }
  if (HoldsInclusive(fIconRect, point))
    fHoverIndex = 0;
}

CString IconPaneletteCell::GetRowText() const {
  std::string text;
  for (const PaneletteRow& row : fRows)
    text += row.value.UTF8String() + "\t";
  return Concat(text);
}

// The hover index of this cell picks the column for the whole panelette. With index 2 and cells of
// 3, 2 and 3 rows, the result has two lines, as the second cell is passed over. The check for -1
// must come before the casts to size_t, which would turn it into a huge index.
CString IconPaneletteCell::GetColumnText() const {
  if (fHoverIndex == -1 || fOwner == nullptr)
    return {};
  std::string text;
  for (const PaneletteCell* cell : fOwner->Cells())
    if (static_cast<size_t>(fHoverIndex) < cell->Rows().size())
      text += cell->Rows()[static_cast<size_t>(fHoverIndex)].value.UTF8String() + "\n";
  return Concat(text);
}

CString IconPaneletteCell::GetAllItemsText() const {
  if (fHoverIndex == -1 || fOwner == nullptr)
    return {};
  std::string text;
  for (const PaneletteCell* cell : fOwner->Cells())
    text += cell->GetRowText().UTF8String() + "\n";
  return Concat(text);
}

// Measuring and laying out -------------------------------------------------------------------

Tarvo::CPointL MeasurePaneletteRows(std::vector<PaneletteRow>& rows, int32_t width,
                                    int32_t lineHeight, const PaneletteTextWidth& boldWidth,
                                    const PaneletteTextWrap& plainWrap) {
  int32_t height = 0;
  for (PaneletteRow& row : rows) {
    height += lineHeight;
    if (row.labelWidth == 0 && !row.label.IsEmpty())
      row.labelWidth = boldWidth(row.label);
    // Cutting keeps 25 pixels free beside the label: at width 100 a label of 90 is cut to 75.
    // Width 0 is left out, since the cut would make the label width negative.
    if (width != 0 && width < row.labelWidth + 25)
      row.labelWidth = width - 25;
    if (row.valueWidth == 0)
      row.valueWidth = boldWidth(row.value);
    // An exact fit still counts as one line: at width 200 with a label of 75, a value of 125 stays
    // beside it and one of 126 goes below.
    if (width - row.labelWidth >= row.valueWidth) {
      row.oneLine = true;
      row.wrapSize = CPointL(0, 0);
    } else {
      row.oneLine = false;
      row.wrapSize = plainWrap(row.value, width);
      int32_t wrapped = row.wrapSize.y;
      if (lineHeight > 0)
        wrapped += lineHeight * (wrapped / (4 * lineHeight));
      height += wrapped;
    }
  }
  return CPointL(width, height);
}

PaneletteLayout LayoutPaneletteCells(int32_t width, const std::vector<CPointL>& sizes,
                                     bool textBelow, int32_t thumbnail, int32_t extraWidth,
                                     int32_t maxHeight, int32_t horizontalGap,
                                     int32_t verticalGap) {
  PaneletteLayout layout;
  CPointL largest(0, 0);
  int64_t largestArea = 0;
  for (const CPointL& size : sizes) {
    // The area is computed in 64 bits so that large sizes cannot overflow, and negative sizes
    // count as 0. Among equal areas the first cell wins.
    const int64_t area = static_cast<int64_t>(std::max(0, size.x)) * std::max(0, size.y);
    if (area > largestArea) {
      largestArea = area;
      largest = size;
    }
  }
  const int32_t l = largest.x;
  // The gap after the last column counts as well. For cells 138 wide with a gap of 2, a width of
  // 300 gives 300 / 140 = 2 columns, but 279 gives one although 138 + 2 + 138 = 278 would fit.
  if (width == l || width <= l + horizontalGap)
    layout.columns = 1;
  else
    layout.columns = std::max(1, width / (l + horizontalGap));
  const auto count = static_cast<int32_t>(sizes.size());
  // Rounds up for a partly filled last row: 5 cells in 2 columns make 3 rows.
  layout.rows = count / layout.columns + (count % layout.columns != 0 ? 1 : 0);

  // Centring uses the thumbnail and extra width, not the cell's size: at width 300 with 128 and 10
  // the column starts at 81.
  int32_t x = textBelow && layout.columns == 1 ? (width - thumbnail - extraWidth) / 2 : 0;
  int32_t y = 0;
  for (const CPointL& size : sizes) {
    layout.positions.emplace_back(x, y);
    if (layout.columns == 1)
      y += size.y + verticalGap;
    else
      x += size.x + horizontalGap;
    if (x + size.x > width) {
      x = 0;
      y += size.y + verticalGap;
    }
  }

  layout.rowsShown = layout.rows;
  // With maxHeight 500, a gap of 2 and a largest cell 138 high, 498 / 140 = 3 rows fit, and the
  // height becomes 2 + 140 * 3 = 422. A negative maxHeight ends up as 0 rows and height 0.
  const int32_t fit = (maxHeight - verticalGap) / std::max(1, verticalGap + largest.y);
  if (fit < layout.rows)
    layout.rowsShown = std::max(0, fit);
  layout.cellsHeight =
      layout.rowsShown == 0 ? 0 : verticalGap + (largest.y + verticalGap) * layout.rowsShown;
  if (layout.cellsHeight == verticalGap)
    layout.cellsHeight = 0;
  // The last row may be partly filled: 5 cells in 2 columns with all 3 rows shown give min(5, 6) =
  // 5, and with 2 rows shown 4.
  layout.shownCells = std::min(sizes.size(),
                               static_cast<size_t>(layout.rowsShown) * static_cast<size_t>(layout.columns));
  return layout;
}

// Thumbnails ----------------------------------------------------------------------------------

CRectL FitPaneletteThumbnail(int32_t width, int32_t height, int32_t orientation,
                             const CRectL& box) {
  // From here on width and height are those of the image as seen after turning.
  if (orientation >= 5 && orientation <= 8)
    std::swap(width, height);
  const CRectL target(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
  const double tw = std::max(0, target.Width()), th = std::max(0, target.Height());
  double w = std::max(0, width), h = std::max(0, height);
  // A 400 x 200 image in a box from 0 to 128 has 126 x 126 to fill. The scale is min(0.315, 0.63),
  // which gives 126 x 63 and the rectangle (1, 32, 127, 95). Sizes of 0 skip the scaling, which
  // would divide by them.
  if (!(w < tw && h < th) && w > 0 && h > 0) {
    const double scale = std::min(tw / w, th / h);
    w *= scale;
    h *= scale;
  }
  // A very flat image would otherwise vanish: 1000 x 2 scaled by 0.126 has a height of 0.252,
  // which rounds to 0 and is raised to 1.
  const int32_t fw = std::max<int32_t>(1, static_cast<int32_t>(std::lround(w)));
  const int32_t fh = std::max<int32_t>(1, static_cast<int32_t>(std::lround(h)));
  const int32_t left = target.left + static_cast<int32_t>((target.Width() - fw) / 2);
  const int32_t top = target.top + static_cast<int32_t>((target.Height() - fh) / 2);
  return CRectL(left, top, left + fw, top + fh);
}

// The context menu ----------------------------------------------------------------------------

std::vector<PaneletteMenuItem> PaneletteMenuItems(const PaneletteCell& cell, bool thumbnailModel,
                                                  size_t cellCount) {
  // Reads the cell's hover index through the CanCopy methods and GetValueText, so HitTestItem must
  // have run for the click. For a single cell neither Column nor All is offered.
  std::vector<PaneletteMenuItem> items;
  if (cell.CanCopyValue()) {
    std::string label = LocalisedText("$$$/Kelvra/Menu/PaneletteContext/Copy=Copy").UTF8String();
    const CString value = cell.GetValueText();
    // A short value is shown in the item itself, as in Copy 'Blue'; from a count of 50 on the
    // label stays without it, which keeps the menu narrow.
    if (value.Count() <= 49)
      label += " '" + value.UTF8String() + "'";
    items.push_back({PaneletteCopy::kValue, "Panelette/Copy", Concat(label)});
  }
  if (cell.CanCopyRow())
    items.push_back(
        {PaneletteCopy::kRow, "Panelette/CopyRow",
         LocalisedText(thumbnailModel ? "$$$/Kelvra/Menu/PaneletteContext/CopyItem=Copy Item Info"
                                  : "$$$/Kelvra/Menu/PaneletteContext/CopyRow=Copy Row")});
  if (cell.CanCopyColumn() && cellCount > 1)
    items.push_back({PaneletteCopy::kColumn, "Panelette/CopyColumn",
                     LocalisedText("$$$/Kelvra/Menu/PaneletteContext/CopyColumn=Copy Column")});
  if (cellCount > 1)
    items.push_back({PaneletteCopy::kAll, "Panelette/CopyAll",
                     LocalisedText("$$$/Kelvra/Menu/PaneletteContext/CopyAll=Copy All Items Info")});
  return items;
}

// Each command maps to one virtual method, so the cell's kind decides the format. A kind that does
// not override a method gives the base class's empty text.
CString PaneletteCopyText(const PaneletteCell& cell, PaneletteCopy command) {
  switch (command) {
  case PaneletteCopy::kValue:
    return cell.GetValueText();
  case PaneletteCopy::kRow:
    return cell.GetRowText();
  case PaneletteCopy::kColumn:
    return cell.GetColumnText();
  case PaneletteCopy::kAll:
    return cell.GetAllItemsText();
  }
  return {};
}

void CopyPaneletteText(const PaneletteCell& cell, PaneletteCopy command) {
  plat::app::PutClipboardText(PaneletteCopyText(cell, command).UTF8String());
}

} // namespace KelvraUI
