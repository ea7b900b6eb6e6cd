//===- application/content/BrowserCellPicture.cpp - A cell's picture on screen ===//
//
// The picture of a cell: its node's thumbnail or preview, turned by the
// node's orientation, faded for a stack's onion skin, kept as one ready
// layer per cell; a frame for drafts, the alias badge for links, the
// placeholder while a rendition is awaited and the node's icon when there
// is no picture; and the members a collapsed stack shows in place of its
// top while it is scrubbed or played.
//
//===----------------------------------------------------------------------===//
#include <algorithm>
#include <vector>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPanePrerequisites.h"
#include "application/content/CellImageCache.h"
#include "application/content/CellLayerSizes.h"
#include "application/content/Draw2DContext.h"
#include "application/content/StackScrubberTracker.h"
#include "framework/menus/CMenuItem.h"
#include "platform/theme/PlatIcons.h"
#include "application/content/XmlStack.h"
#include "application/content/ContentSource.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "framework/drawing/CIcon.h"
#include "framework/support/CException.h"

namespace KelvraUI {

using Tarvo::CRectL;

namespace {

// A masked icon drawn square: at its own size, centred, when it is known
// and smaller than the target, else as large as the target's shorter side.
bool DrawMaskedIcon(Draw2DContext& context, Tarvo::CMaskIcon& icon, const CRectL& rect) {
  if (icon.IconRef() == nullptr || rect.Width() <= 0 || rect.Height() <= 0)
    return false;
  int32_t side = std::min<int32_t>(std::min(rect.Width(), rect.Height()), 1024);
  const long own = std::max(icon.Width(), icon.Height());
  if (own > 0 && own < side)
    side = static_cast<int32_t>(own);
  std::vector<uint32_t> pixels;
  if (!plat::IconRefPixels(static_cast<plat::IconRef>(icon.IconRef()), side, pixels) ||
      pixels.size() != static_cast<size_t>(side) * static_cast<size_t>(side))
    return false;
  const Draw2DImage image(1, side, side, side * 4, reinterpret_cast<const uint8_t*>(pixels.data()),
                          true);
  const int32_t left = rect.left + (rect.Width() - side) / 2;
  const int32_t top = rect.top + (rect.Height() - side) / 2;
  context.DrawImage(image, CRectL(left, top, left + side, top + side), 1.0f);
  return true;
}

constexpr float kOnionSkinOpacity = 0.65f;
// The alias badge needs a picture longer than this on its longer side.
constexpr int32_t kSmallestAliasedPicture = 20;

const Tarvo::CIcon& AliasBadge() {
  static const Tarvo::CIcon* icon = new Tarvo::CIcon("AliasShortcut");
  return *icon;
}

// The EXIF orientation applied to the context about rect; the rectangle
// to draw the stored picture into.
CRectL ApplyOrientation(Draw2DContext& context, const CRectL& r, int32_t orientation) {
  const auto left = static_cast<float>(r.left), top = static_cast<float>(r.top);
  const auto w = static_cast<float>(r.Width()), h = static_cast<float>(r.Height());
  switch (orientation) {
  case 2: context.Translate(left + w, top); context.Scale(-1, 1); break;
  case 3: context.Translate(left + w, top + h); context.Scale(-1, -1); break;
  case 4: context.Translate(left, top + h); context.Scale(1, -1); break;
  case 5: context.Translate(left, top); context.Rotate(90); context.Scale(1, -1); break;
  case 6: context.Translate(left + w, top); context.Rotate(90); break;
  case 7: context.Translate(left + w, top + h); context.Scale(1, -1); context.Rotate(90); break;
  case 8: context.Translate(left, top + h); context.Rotate(-90); break;
  default: return r;
  }
  return OrientImageRect(r, orientation);
}

int32_t DraftFrameWidth(const CRectL& r) {
  const int32_t longer = std::max(r.Width(), r.Height());
  return longer <= 127 ? 2 : longer <= 255 ? 3 : 4;
}

int64_t gLayersMade = 0;

Velmira::PixelsCache& CacheOf(bool fromThumbnail) {
  return fromThumbnail ? Velmira::gThumbnailCache : Velmira::gPreviewCache;
}

// The pixels with their samples in memory: their own, or their copy in the
// shared pixel cache; fill decodes them into that cache first.
boost::shared_ptr<Velmira::Pixels> ResidentPixels(const boost::shared_ptr<Velmira::Pixels>& pixels,
                                                  bool fromThumbnail, bool fill) {
  if (!pixels || pixels->Base() != nullptr)
    return pixels;
  Velmira::PixelsCache& cache = CacheOf(fromThumbnail);
  if (auto resident = cache.Get(pixels))
    return resident;
  if (fill && cache.Add(pixels) == 0)
    return cache.Get(pixels);
  return {};
}

} // namespace

float BrowserCell::GetOnionSkinOpacity() const {
  KelvraStack* stack = GetStack();
  if (stack == nullptr || stack->expanded || stack->playing || stack->onionSkin == 0)
    return 1.0f;
  return (stack->topCell == this || stack->displayCell == this) ? kOnionSkinOpacity : 1.0f;
}

int64_t BrowserCell::GetLayersMade() { return gLayersMade; }

std::unique_ptr<Draw2DLayer> BrowserCell::MakeImageLayer(
    const boost::shared_ptr<Velmira::Pixels>& pixels, const CRectL& rect, bool draft, float opacity,
    Draw2DContext& context) {
  const auto longer = static_cast<uint32_t>(std::max(rect.Width(), rect.Height()));
  const auto shorter = static_cast<uint32_t>(std::min(rect.Width(), rect.Height()));
  if (!pixels || longer == 0 || shorter == 0)
    return nullptr;
  boost::shared_ptr<Velmira::Pixels> resized = pixels->ResizeAndAllowUpSampling(
      longer, shorter, static_cast<Velmira::ScaleQuality>(draft ? 0 : 1));
  if (!resized)
    resized = pixels;
  const uint32_t w = resized->width, h = resized->height;
  if (w == 0 || h == 0)
    return nullptr;
  // Four bytes a pixel, alpha first, in the monitor's colours; drawing
  // takes native words.
  std::vector<uint32_t> words(static_cast<size_t>(w) * h);
  resized->GetPixels(words.data(), static_cast<int32_t>(w * 4), rect, true);
  for (uint32_t& word : words) {
    const auto* b = reinterpret_cast<const uint8_t*>(&word);
    word = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  }
  auto layer = std::make_unique<Draw2DLayer>(1, opacity, static_cast<int32_t>(w),
                                             static_cast<int32_t>(h), static_cast<int32_t>(w * 4),
                                             reinterpret_cast<const uint8_t*>(words.data()), context);
  ++gLayersMade;
  return layer;
}

bool BrowserCell::DrawImage(Draw2DContext& context, const CRectL& rect, bool plain) {
  int32_t orientation = 1;
  const bool turned = fNode && fNode->GetRotation(&orientation, KelvraCore::CallbackRef());
  if (turned)
    context.SaveState();
  const CRectL r = turned ? ApplyOrientation(context, rect, orientation) : rect;

  boost::shared_ptr<Velmira::Pixels> pixels;
  bool draft = false, fromThumbnail = true;
  const bool havePixels =
      fNode && GetImagePixels(GetPane().IsResizing(), pixels, draft, fromThumbnail) && pixels;
  // While scrolling, a preview that is not in memory gives way to the
  // thumbnail, however small; a layer made from that thumbnail is kept
  // until the scrolling ends.
  if (havePixels && GetPane().IsScrolling() && !fromThumbnail &&
      !ResidentPixels(pixels, false, false)) {
    boost::shared_ptr<Velmira::Pixels> thumbnail;
    bool thumbnailDraft = false, isThumbnail = true;
    if (GetImagePixels(true, thumbnail, thumbnailDraft, isThumbnail) && isThumbnail) {
      pixels = thumbnail;
      draft = thumbnailDraft;
      fromThumbnail = true;
    }
  }
  const bool onionSkin = GetStack() != nullptr && GetStack()->onionSkin != 0;
  // Drawn last at another size (from a kept layer or from the file): the
  // cell is being laid out anew, as while the window or the thumbnails are
  // resized, and will likely be drawn at yet another size next.
  const bool resized = fImageWidth != 0 && (fImageWidth != r.Width() || fImageHeight != r.Height());
  const bool sameKind = fDraft == draft && fFromThumbnail == fromThumbnail && onionSkin == fDimmed;
  CellLayerSizes& sizes = GetPane().GetCellLayerSizes();
  if (fCachedImage && resized && sameKind) {
    // Kept at its size: laid out back at it, the cell draws it again
    // instead of resizing and converting the pixels once more.
    sizes.Keep(this,
               CellLayerSizes::Key{fImageWidth, fImageHeight, orientation, fDraft, fFromThumbnail,
                                   fDimmed},
               std::move(fCachedImage));
    fImageWidth = fImageHeight = 0;
    fDrawn = false;
  } else if (fCachedImage && (resized || !sameKind)) {
    ReleaseImage();
  }
  if (!fCachedImage && havePixels && !r.IsEmpty()) {
    const bool dimmed = GetOnionSkinOpacity() < 1.0f;
    if (std::unique_ptr<Draw2DLayer> kept = sizes.Take(
            this, pixels,
            CellLayerSizes::Key{r.Width(), r.Height(), orientation, draft, fromThumbnail, dimmed})) {
      SetCachedImage(std::move(kept), r.Width(), r.Height(), fromThumbnail, draft);
      fDimmed = dimmed;
    }
  }

  bool drawn = false;
  if (fCachedImage && !r.IsEmpty() && context.DrawLayer(fCachedImage.get(), r)) {
    fDrawn = true;
    drawn = true;
  } else if (havePixels && !r.IsEmpty()) {
    // The picture goes; those kept at the cell's other sizes stay.
    fImageWidth = fImageHeight = 0;
    if (fCachedImage) {
      fCachedImage.reset();
      fDrawn = false;
    }
    fDimmed = false;
    const float opacity = GetOnionSkinOpacity();
    if (opacity < 1.0f)
      fDimmed = true;
    // While sizes change, the pixels are decoded into the shared cache,
    // so that each next size is made from memory, not from the file again.
    const boost::shared_ptr<Velmira::Pixels> resident =
        ResidentPixels(pixels, fromThumbnail, GetPane().IsResizing() || resized);
    if (resident) {
      try {
        std::unique_ptr<Draw2DLayer> layer = MakeImageLayer(resident, r, draft, opacity, context);
        if (layer && context.DrawLayer(layer.get(), r)) {
          SetCachedImage(std::move(layer), r.Width(), r.Height(), fromThumbnail, draft);
          sizes.Made(this, pixels);
          fDimmed = opacity < 1.0f;
          fDrawn = true;
          drawn = true;
        }
      } catch (const Tarvo::CException&) {
        // No memory for the layer: the frame stays empty this time.
      }
    } else if (!pixels->path.IsEmpty()) {
      // Only the file holds the picture: drawn from it, not kept. It is
      // decoded whole and resized as a kept layer is, so that the layer
      // made once the pixels are in memory draws the same picture in its
      // place: loading them changes nothing on screen. While the pane
      // scrolls, the screen changes anyway and each new cell is drawn on
      // the main thread: the file is then decoded for the rectangle, at
      // half its size where that gives nearly the same picture.
      const auto longer = static_cast<uint32_t>(std::max(r.Width(), r.Height()));
      const auto shorter = static_cast<uint32_t>(std::min(r.Width(), r.Height()));
      int32_t error = 0;
      const boost::shared_ptr<Velmira::Pixels> decoded =
          GetPane().IsScrolling() ? pixels->CreateInMemoryPixelsToDraw(longer, shorter, &error)
                                  : pixels->CreateInMemoryPixels(false, &error);
      if (decoded && error == 0) {
        try {
          const std::unique_ptr<Draw2DLayer> layer = MakeImageLayer(decoded, r, draft, opacity, context);
          drawn = layer && context.DrawLayer(layer.get(), r);
          if (drawn) {
            // Not kept, but its size is: drawn next at another, the cell
            // takes its pixels into memory.
            fImageWidth = r.Width();
            fImageHeight = r.Height();
          }
        } catch (const Tarvo::CException&) {
          // An undecodable file, or no memory for its layer, draws nothing.
        }
      }
    }
  }
  if (drawn && draft && fRenditionState != kNoImage) {
    context.SetStrokeGray(0.1f, 1.0f);
    context.SetLineWidth(static_cast<float>(DraftFrameWidth(r)));
    context.StrokeRect(r);
  }
  if (turned)
    context.RestoreState();

  if (drawn) {
    if (plain)
      return false;
    if (std::max(rect.Width(), rect.Height()) > kSmallestAliasedPicture && fNode->IsLink())
      context.DrawKeptIcon(AliasBadge(), CRectL(rect.left - 7, rect.bottom - 10, rect.left + 7,
                                            rect.bottom + 4), 1.0f);
    return true;
  }
  if (!plain && (fRenditionState == kWaitingForDraft || fRenditionState == kWaitingForQuality)) {
    context.SetFillGray(0.5f, 0.3f);
    context.FillRect(rect);
    context.SetStrokeGray(0.25f, 0.8f);
    context.SetLineWidth(1);
    context.StrokeRect(rect);
    return false;
  }
  if (!plain && fRenditionState != kNoImage)
    return false;
  // The node's icon, centred at its own size, or filling a smaller target:
  // its masked icon, else its icon bitmap.
  boost::shared_ptr<Tarvo::CMaskIcon> masked;
  // An icon never worked out is asked for; the cell redraws when it comes.
  if (fNode && fNode->GetInfosetStatus(KelvraCore::kIconInfoset) <= KelvraCore::kStatusUnknown)
    fNode->RequestInfoset(KelvraCore::kIconInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
  if (fNode && fNode->GetIcon(&masked, KelvraCore::CallbackRef()) && masked &&
      DrawMaskedIcon(context, *masked, rect))
    return false;
  boost::shared_ptr<Velmira::Pixels> bitmap;
  if (fNode && fNode->GetBitmap(&bitmap, KelvraCore::CallbackRef()) && bitmap) {
    try {
      const Draw2DImage icon(bitmap, true);
      CRectL target = rect;
      if (icon.GetWidth() < rect.Width()) {
        target.left = rect.left + (rect.Width() - icon.GetWidth()) / 2;
        target.right = target.left + icon.GetWidth();
      }
      if (icon.GetHeight() < rect.Height()) {
        target.top = rect.top + (rect.Height() - icon.GetHeight()) / 2;
        target.bottom = target.top + icon.GetHeight();
      }
      context.DrawImage(icon, target, 1.0f);
    } catch (const Tarvo::CException&) {
      // An icon that cannot be made is left out.
    }
  }
  return false;
}

void BrowserCell::DrawImageInto(Draw2DContext& context, const CRectL& target) {
  CRectL r = Measures().image;
  const int32_t w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0)
    return;
  if (target.Width() >= w && target.Height() >= h) {
    r.left = target.left + (target.Width() - w) / 2;
    r.top = target.top + (target.Height() - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
  } else {
    r = CentreRectIn(r, target);
  }
  DrawImage(context, r, true);
}

bool BrowserCell::PrepareImageLayer() {
  boost::shared_ptr<Velmira::Pixels> pixels;
  bool draft = false, fromThumbnail = true;
  if (!fNode || !GetImagePixels(false, pixels, draft, fromThumbnail) || !pixels)
    return false;
  const boost::shared_ptr<Velmira::Pixels> resident = ResidentPixels(pixels, fromThumbnail, false);
  if (!resident)
    return false;
  const Tarvo::CPointL size = GetPane().ActualCellSize();
  CRectL frame;
  GetPane().GetView(frame);
  frame = CRectL(frame.left, frame.top, frame.left + size.x, frame.top + size.y);
  CRectL r;
  {
    const KeptMeasures kept(*this);
    int32_t orientation = 1;
    GetOrientedImageSize(frame, r, orientation);
  }
  const float opacity = GetOnionSkinOpacity();
  const bool dimmed = opacity < 1.0f;
  if (fCachedImage && fImageWidth == r.Width() && fImageHeight == r.Height() &&
      fFromThumbnail == fromThumbnail && fDraft == draft && fDimmed == dimmed)
    return true;
  ReleaseImage();
  if (GetPane().GetPort() == nullptr || r.IsEmpty())
    return false;
  Draw2DContext context(*GetPane().GetPort());
  try {
    std::unique_ptr<Draw2DLayer> layer = MakeImageLayer(resident, r, draft, opacity, context);
    if (!layer)
      return false;
    SetCachedImage(std::move(layer), r.Width(), r.Height(), fromThumbnail, draft);
    GetPane().GetCellLayerSizes().Made(this, pixels);
    fDimmed = dimmed;
  } catch (const Tarvo::CException&) {
    return false;
  }
  return true;
}

bool BrowserCell::HasImageOfCurrentSize() {
  if (!fCachedImage)
    return false;
  const Tarvo::CPointL size = GetPane().ActualCellSize();
  // The renderer keeps what it measures on the cell; what hit tests and
  // tooltips read stays as the last drawing left it.
  CRectL r;
  {
    const KeptMeasures kept(*this);
    int32_t orientation = 1;
    GetOrientedImageSize(CRectL(0, 0, size.x, size.y), r, orientation);
  }
  return r.Width() == fImageWidth && r.Height() == fImageHeight;
}

// Parking across a rebuild --------------------------------------------------------------------

bool BrowserCell::ParkImage(CellImageCache& cache) {
  if (!fDrawn || !fCachedImage || !fNode)
    return false;
  if (cache.GetSlotCount() == 0)
    return false;
  cache.Put(fNode->GetURI(), GetPane().GetContentSource().GetPixelsCookie(fNode, fFromThumbnail), std::move(fCachedImage), fImageWidth,
            fImageHeight, fDimmed, fDraft, fFromThumbnail);
  fDrawn = false;
  return true;
}

void BrowserCell::AdoptCachedImage() {
  BrowserPanePrerequisites* prerequisites = GetPane().GetPrerequisites();
  if (fCachedImage || !fNode || prerequisites == nullptr)
    return;
  CellImageCache::Entry entry;
  if (!prerequisites->GetCellImageCache().Take(fNode->GetURI(), entry))
    return;
  if (entry.cookie != GetPane().GetContentSource().GetPixelsCookie(fNode, entry.fromThumbnail))
    return; // the picture changed since; the entry's layer goes with it
  SetCachedImage(std::move(entry.layer), entry.width, entry.height, entry.fromThumbnail,
                 entry.draft);
  fDimmed = entry.dimmed;
}

// Stack frames ---------------------------------------------------------------------------------

void BrowserCell::SetScrubberTracker(std::unique_ptr<StackScrubberTracker> tracker) {
  fScrubber = std::move(tracker);
}

bool BrowserCell::IsStackBeingScrubbed() const {
  KelvraStack* stack = GetStack();
  return stack != nullptr && stack->topCell != nullptr && stack->topCell->IsCollapsedStackTop() &&
         stack->topCell->fScrubber != nullptr;
}

int32_t BrowserCell::GetStackFramePercent() const {
  KelvraStack* stack = GetStack();
  if (stack == nullptr)
    return 0;
  if (stack->playing || (!IsStackBeingScrubbed() && stack->displayCell != nullptr))
    return static_cast<int32_t>(GetPane().GetStacks().GetPlaybackPercent(GetPane(), *stack));
  const BrowserCell* top = stack->topCell == this ? this : stack->topCell;
  if (top == nullptr || top->fScrubber == nullptr)
    return 0;
  return static_cast<int32_t>(top->fScrubber->GetPosition());
}

BrowserCell* BrowserCell::DrawStackFrame(Draw2DContext& context, int32_t index, const CRectL& rect) {
  KelvraStack* stack = GetStack();
  if (stack == nullptr)
    return nullptr;
  BrowserCell* member = nullptr;
  if (fScrubber == nullptr) {
    if (!stack->playing && stack->displayCell == nullptr)
      return nullptr;
    member = stack->displayCell;
  } else {
    const std::vector<BrowserCell*>& members = fScrubber->GetMembers();
    if (!members.empty()) {
      const auto n = static_cast<int64_t>(members.size());
      const int64_t p = std::min<int64_t>(fScrubber->GetPosition(), 100);
      member = members[static_cast<size_t>((n - 1) * p / 100)];
    }
    stack->displayCell = member == stack->topCell ? nullptr : member;
  }
  if (member == nullptr)
    return nullptr;
  if (stack->onionSkin != 0)
    member->ReleaseImage();
  if (member == this)
    return nullptr;
  if (member->GetNode() && GetPane().GetRenderer() != nullptr)
    GetPane().GetRenderer()->DrawCell(*member, GetPane(), index, rect, context);
  return member;
}

} // namespace KelvraUI
