//===- application/content/BrowserCell.cpp - One item of the content pane --===//
#include "application/content/BrowserCell.h"

#include <algorithm>

#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/CellLayerSizes.h"
#include "application/content/ContentSource.h"
#include "application/content/Draw2DContext.h"
#include "application/content/PaneLoading.h"
#include "application/content/PaneSorting.h"
#include "application/content/StackScrubberTracker.h"
#include "application/shell/KelvraNodeMessage.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "core/metadata/GloamSettings.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/PendingMetadataWrites.h"
#include "formats/pixels/Pixels.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CRegion.h"
#include "framework/support/CException.h"
#include "framework/drawing/CSystemPort.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using Tarvo::CRectL;

namespace {

// Descriptor bits the cell asks of its node.
constexpr int32_t kHasHighQualityThumbnail = 0x20000;
// Node tests answer with more than yes and no: CanDoGloam treats any other value as not known yet.
// Compare with the constant you mean, since "not yes" also covers unknown.
constexpr uint8_t kAnswerYes = 1;
constexpr uint8_t kAnswerNo = 0;

constexpr int32_t kHasIngredientsDescriptor = 0x1000000;
constexpr int32_t kGoodStatus = 4;

// The badge icons, made once and kept for the program's life.
const Tarvo::CIcon& BadgeIcon(int which) {
  // The position is the badge number: GetBadgeIcons passes the index of its test, so both arrays
  // must keep the same order.
  static const char* const kNames[4] = {"P_Lock_16x16", "P_Raw_16x16", "P_Cropped_16x16",
                                        "P_Link_16x16"};
  static Tarvo::CIcon* icons[4] = {};
  if (icons[which] == nullptr)
    icons[which] = new Tarvo::CIcon(kNames[which]);
  return *icons[which];
}

// Image kinds of KelvraNode::GetImage.
constexpr int32_t kThumbnailImage = 1;

} // namespace

KelvraCore::SharedKey SortKeyOfNode(const KelvraCore::KelvraNode& node) {
  if (auto kept = node.GetSortNameKey())
    return kept;
  const Tarvo::CString name = node.GetSortName();
  std::string key;
  // When no key can be made within 80 bytes, whatever was left in key is dropped and an empty key
  // is kept with the node.
  if (!MakeCollationKey(name, key, 80))
    key.clear();
  return node.KeepSortNameKey(name, key);
}

Tarvo::CRectL OrientImageRect(const CRectL& rect, int32_t orientation) {
  // A rect 300 wide and 200 high comes back unchanged in size for orientation 3 and as 200 by 300
  // for orientation 6, both moved to the origin. Orientation 1 falls through to the end and keeps
  // the position of rect as well.
  if (orientation >= 2 && orientation <= 4)
    return CRectL(0, 0, rect.Width(), rect.Height());
  if (orientation >= 5 && orientation <= 8)
    return CRectL(0, 0, rect.Height(), rect.Width());
  return rect;
}

BrowserCell::BrowserCell(BrowserPane& pane, const BrowserNodeRef& node)
    : Tarvo::CCellSheetItem(pane), fNode(node),
      fCallback(MakeMessengerCallback(this)) {
  // Calling the base class directly skips the override, which would mark the pane's selection
  // dirty for a cell that is only being made.
  if (pane.IsPreselected(fNode))
    Tarvo::CCellSheetItem::SetSelected(true);
  AdoptCachedImage();
  // Last: a cell that failed to be made is not looked up.
  pane.NoteCellNode(this, nullptr, fNode.get());
}

// The cast is unchecked; it holds because the constructor accepts nothing but a BrowserPane as the
// sheet.
BrowserPane& BrowserCell::GetPane() const { return static_cast<BrowserPane&>(Sheet()); }

// The pane must outlive its cells, as ReleaseImage and the calls after it still go through
// GetPane. Unsubscribe needs fNode, which stays set until the members are destroyed after this
// body.
BrowserCell::~BrowserCell() {
  if (fNode) {
    fNode->CancelInfosetRequest(KelvraCore::kThumbnailInfoset);
    fNode->CancelInfosetRequest(KelvraCore::kPreviewInfoset);
    fNode->CancelInfosetRequest(KelvraCore::kFullsizeInfoset);
  }
  Unsubscribe();
  ReleaseImage();
  GetPane().ForgetCellInStacks(this);
  GetPane().ForgetDestroyedCell(this);
  GetPane().NoteCellNode(this, fNode.get(), nullptr);
}

// Drops only the sort key and the hidden answer; label, rating and picture stay until
// ResetMetadata. The subscription is not moved either: Unsubscribe takes the callback from
// whatever fNode holds, so a subscribed cell has to be unsubscribed before the switch and
// subscribed after it.
void BrowserCell::SetNode(const BrowserNodeRef& node) {
  if (node == fNode)
    return;
  // Must come before the assignment, which may release the last reference to the old node while
  // its raw pointer is still needed here.
  GetPane().NoteCellNode(this, fNode.get(), node.get());
  fNode = node;
  fSortKey.reset();
  fHiddenKnown = false;
}

void BrowserCell::Subscribe() {
  if (fNode && !fSubscribed) {
    fNode->AddInfosetCallback(fCallback);
    fSubscribed = true;
  }
}

void BrowserCell::Unsubscribe() {
  if (fNode && fSubscribed)
    fNode->RemoveInfosetCallback(fCallback);
  fSubscribed = false;
}

// The view points into the memory of the kept key, so do not hold it across SetNode or an
// Immediate infoset update, which reset fSortKey.
std::string_view BrowserCell::GetSortKey() {
  if (!fSortKey && fNode)
    fSortKey = SortKeyOfNode(*fNode);
  return fSortKey.View();
}

bool BrowserCell::IsNodeHidden() {
  if (!fHiddenKnown && fNode) {
    fHidden = fNode->IsHidden();
    fHiddenKnown = true;
  }
  return fHidden;
}

void BrowserCell::EnsureLabelAndRating() {
  if (fLabelAndRatingLoaded || !fNode)
    return;
  // Cleared first, so that a failed read shows no label and rating 0 instead of the previous
  // values.
  fLabel = Tarvo::CString();
  fRating = 0;
  fNode->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
  fNode->GetLabel(&fLabel, KelvraCore::CallbackRef());
  // The rating's answer alone decides whether the read counts as done; the label's result is
  // ignored. While it is false, the next call repeats the whole read, including the request.
  fLabelAndRatingLoaded = fNode->GetRating(&fRating, KelvraCore::CallbackRef());
  // Runs after both reads, because the values of a waiting write have to replace those the node
  // gave.
  fWritePending = KelvraCore::PendingMetadataWrites::Get().PendingRatingAndLabel(fNode, fRating, fLabel);
}

int32_t BrowserCell::GetRating() {
  EnsureLabelAndRating();
  return fRating;
}

Tarvo::CString BrowserCell::GetLabel() {
  EnsureLabelAndRating();
  return fLabel;
}

// fLabel and fRating keep their old values here; clearing the flag makes the next
// EnsureLabelAndRating replace them, so read them through the getters.
void BrowserCell::ResetMetadata() {
  fLabelAndRatingLoaded = false;
  fMetadataRequested = false;
  fMetadata.reset();
  ReleaseImage();
}

void BrowserCell::RequestMetadata() {
  if (fMetadataRequested || !fNode)
    return;
  // The flag takes the node's answer, so a request that returns false is made again on the next
  // call.
  fMetadataRequested = fNode->GetMetadata(&fMetadata, true, fCallback, KelvraCore::kPriorityLow,
                                          KelvraCore::kLevelUnlimited);
}

bool BrowserCell::GetImagePixels(bool anySize, boost::shared_ptr<Velmira::Pixels>& pixels,
                                 bool& draft, bool& fromThumbnail) {
  draft = fromThumbnail = true;
  if (!fNode)
    return false;
  ContentSource& source = GetPane().GetContentSource();
  boost::shared_ptr<Velmira::Pixels> thumbnail;
  // A failed thumbnail read ends the search without trying the preview; a read that succeeds but
  // gives no pixels goes on to it.
  if (!source.GetPixels(fNode, true, thumbnail))
    return false;
  if (thumbnail) {
    pixels = thumbnail;
    // Only a definite no makes a draft; an answer not known yet counts as final quality.
    draft = source.TestHighQuality(fNode, true) == kAnswerNo;
    // Without the lower bound of 0, a negative size would turn into a huge unsigned number that no
    // thumbnail could reach.
    const auto size = static_cast<uint32_t>(std::max(GetPane().GetThumbnailSize(), 0));
    // Both sides have to reach the size: at 160, a thumbnail of 256 by 144 is passed over for the
    // preview because 144 is less than 160.
    if (anySize || (thumbnail->width >= size && thumbnail->height >= size))
      return true;
  }
  boost::shared_ptr<Velmira::Pixels> preview;
  source.GetPixels(fNode, false, preview);
  if (preview) {
    pixels = preview;
    draft = source.TestHighQuality(fNode, false) == kAnswerNo;
    fromThumbnail = false;
    return true;
  }
  // With no preview, the outputs still describe the small thumbnail set above, so true is returned
  // with it.
  return thumbnail != nullptr;
}

const CellMeasures& BrowserCell::NoMeasures() {
  // Never freed, so the reference stays valid even while static objects are destroyed at exit.
  static const CellMeasures* none = new CellMeasures();
  return *none;
}

CellMeasures& BrowserCell::MeasuresToWrite() {
  if (!fMeasures)
    fMeasures = std::make_unique<CellMeasures>();
  return *fMeasures;
}

BrowserCell::KeptMeasures::KeptMeasures(BrowserCell& cell)
    : fCell(cell), fMeasured(cell.fMeasures != nullptr), fImageFrame(cell.Measures().imageFrame),
      fImage(cell.Measures().image) {}

// For a cell not measured before, everything measured in the meantime is discarded, and references
// from MeasuresToWrite end with it. Otherwise only the two picture rectangles are put back, and
// fMeasures must still exist at this point.
BrowserCell::KeptMeasures::~KeptMeasures() {
  if (!fMeasured) {
    fCell.fMeasures.reset();
  } else {
    fCell.fMeasures->imageFrame = fImageFrame;
    fCell.fMeasures->image = fImage;
  }
}

void BrowserCell::GetOrientedImageSize(const CRectL& frame, CRectL& out, int32_t& orientation) {
  out = GetPane().GetRenderer() != nullptr ? GetPane().GetRenderer()->GetThumbnailRect(*this, frame) : frame;
  orientation = 1;
  int32_t rotation = 1;
  // rotation is used only when the call succeeds; otherwise orientation stays 1 and out keeps the
  // renderer's rectangle, position included.
  if (fNode && fNode->GetRotation(&rotation, KelvraCore::CallbackRef()))
    orientation = rotation;
  out = OrientImageRect(out, orientation);
}

void BrowserCell::SetCachedImage(std::unique_ptr<Draw2DLayer> image, int32_t width, int32_t height,
                                 bool fromThumbnail, bool draft) {
  fCachedImage = std::move(image);
  fImageWidth = width;
  fImageHeight = height;
  fFromThumbnail = fromThumbnail;
  fDraft = draft;
  // The new layer has not been painted yet, whatever was true of the one it replaces.
  fDrawn = false;
}

void BrowserCell::ReleaseImage() {
  // The size last drawn goes with the picture.
  fImageWidth = 0;
  fImageHeight = 0;
  // Done before the early return, since layers of other sizes may be kept while the cell has no
  // current picture.
  GetPane().GetCellLayerSizes().Forget(this);
  if (!fCachedImage)
    return;
  fCachedImage.reset();
  fDrawn = false;
}

bool BrowserCell::HasLock() {
  return fNode && fNode->TestDescriptor(KelvraCore::kItemLockedByUser, fCallback) == kAnswerYes;
}

// Callers check fNode first; it is used here without a test.
bool BrowserCell::CanDoGloam() {
  const uint8_t answer = fNode->TestCapability(KelvraCore::kContentCanDoGloam, fCallback);
  // The update notice for this infoset reaches HandleOther, which queues a refresh, and the badge
  // is then tested again.
  if (answer != kAnswerYes && answer != kAnswerNo)
    fNode->RequestInfoset(KelvraCore::kItemContentInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  return answer == kAnswerYes;
}

bool BrowserCell::HasRawSettings() {
  if (!fNode || !CanDoGloam())
    return false;
  EnsureLabelAndRating();
  return KelvraCore::HasGloamSettings(fNode, fMetadata);
}

bool BrowserCell::HasCrop() {
  if (!fNode || !CanDoGloam())
    return false;
  EnsureLabelAndRating();
  return KelvraCore::HasGloamCrop(fNode, fMetadata);
}

bool BrowserCell::HasIngredients() {
  if (!fNode)
    return false;
  // The descriptor is asked only once the quick metadata is good; until then the badge is left out
  // and the infoset requested.
  if (fNode->GetInfosetStatus(KelvraCore::kQuickMetadataInfoset) != kGoodStatus) {
    fNode->RequestInfoset(KelvraCore::kQuickMetadataInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
    return false;
  }
  return fNode->TestDescriptor(kHasIngredientsDescriptor, fCallback) == kAnswerYes;
}

std::vector<const Tarvo::CIcon*> BrowserCell::GetBadgeIcons() {
  std::vector<const Tarvo::CIcon*> icons;
  // All four tests run before any icon is picked, so each can request what it lacks. A locked,
  // cropped item without the others gives icons 0 and 2.
  const bool tests[4] = {HasLock(), HasRawSettings(), HasCrop(), HasIngredients()};
  for (int i = 0; i < 4; ++i)
    if (tests[i])
      icons.push_back(&BadgeIcon(i));
  return icons;
}

void BrowserCell::SetSelected(bool on) {
  if (!on && fStackNumber > 0)
    fWholeStackSelected = false;
  // Compared before the base call changes the state, so setting the same value again does not mark
  // the selection dirty.
  if (on != IsSelected())
    GetPane().MarkSelectionDirty();
  Tarvo::CCellSheetItem::SetSelected(on);
}

void BrowserCell::DrawCell(long index, const CRectL& cell, const CRectL&, Tarvo::CRegion& remaining,
                           Tarvo::CRegion&, Tarvo::CRegion&) {
  if (fNode && GetPane().GetRenderer() != nullptr && GetPane().GetPort() != nullptr) {
    Draw2DContext context(*GetPane().GetPort());
    GetPane().GetRenderer()->DrawCell(*this, GetPane(), static_cast<int32_t>(index), cell, context);
  }
  // The cell's area is taken out of remaining even when nothing was drawn for lack of a node,
  // renderer or port.
  remaining = Tarvo::CRegion(remaining, Tarvo::CRegion(cell), &Tarvo::CRegion::DifferenceF);
}

bool BrowserCell::HandleOther(const Tarvo::CMessage& message) {
  // During a batch rename every message is swallowed: true reports it as handled, and no refresh
  // or redraw follows.
  if (GetPane().GetHost().IsBatchRenaming())
    return true;
  const auto* nodeMessage = dynamic_cast<const KelvraNodeMessage*>(&message);
  if (nodeMessage == nullptr || message.ID() != Tarvo::CObjID() ||
      nodeMessage->Kind() != KelvraNodeMessage::kInfosetNotice)
    return false;
  const auto data = boost::dynamic_pointer_cast<KelvraCore::CacheMessageData>(nodeMessage->Notice());
  if (!data)
    return false;
  const int32_t change = data->GetChangeKind();
  const int32_t kind = data->GetInfosetKind();
  const BrowserNodeRef source = data->GetSourceNode();
  using namespace KelvraCore;
  if (source != fNode) {
    // Another node was renamed or moved: every browser window checks that
    // its folder is still there; nothing else.
    if (change == kChangeMoved)
      GetPane().GetHost().RevalidateWindows();
    return true;
  }
  if (change == kChangeBecameBad) {
    switch (kind) {
    case kImmediateInfoset:
    case kItemInfoset:
    case kItemContentInfoset:
    case kMetadataInfoset:
    case kQuickMetadataInfoset: fNode->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited); break;
    case kThumbnailInfoset: {
      int32_t level = 1;
      // Level 1 is the default. With a high quality thumbnail, readable pixels give 4; without
      // them the preference decides: 4 for "proof" or when there are no preferences, else 3.
      if (fNode->TestDescriptor(kHasHighQualityThumbnail, fCallback) == kAnswerYes) {
        boost::shared_ptr<Velmira::Pixels> pixels;
        fNode->GetImage(kThumbnailImage, &pixels, 0, CallbackRef(), 2, 4, false);
        if (pixels && pixels->error == 0) {
          level = 4;
        } else {
          PPreferences* prefs = GetPreferences();
          const bool proof =
              prefs == nullptr || prefs->GetThumbnailQuality().UTF8String() == "proof";
          level = proof ? 4 : 3;
        }
      }
      fNode->RequestInfoset(kThumbnailInfoset, KelvraCore::kPriorityLow, static_cast<KelvraCore::InfosetRequestLevel>(level));
      break;
    }
    default: break;
    }
    return true;
  }
  if (change == kChangeUpdated) {
    // Makes the rendition prerequisites examine the cell again. Kinds not listed keep their state
    // but still get a refresh from the default case of the second switch.
    switch (kind) {
    case kImmediateInfoset:
    case kItemInfoset:
    case kItemContentInfoset:
    case kIconInfoset:
    case kThumbnailInfoset:
    case kPreviewInfoset:
    case kMetadataInfoset:
    case kQuickMetadataInfoset: fRenditionState = kNotExamined; break;
    default: break;
    }
    switch (kind) {
    case kImmediateInfoset:
    case kItemInfoset:
    case kItemContentInfoset:
    case kMetadataInfoset:
    case kQuickMetadataInfoset:
      // Sort key and hidden answer are read once per cell, so without this reset a changed name or
      // hidden state would go unnoticed.
      if (kind == kImmediateInfoset) {
        fSortKey.reset();
        fHiddenKnown = false;
      }
      if (kind == kMetadataInfoset || kind == kQuickMetadataInfoset)
        ResetMetadata();
      GetPane().Loading().QueueRefresh(fNode);
      break;
    case kThumbnailInfoset:
    case kPreviewInfoset: {
      const bool fromThumbnail = kind == kThumbnailInfoset;
      // The pictures kept at other sizes show the rendition as it was.
      GetPane().GetCellLayerSizes().Forget(this);
      // Only a picture made from the same rendition is dropped: a new thumbnail leaves a layer
      // made from the preview in place.
      if (fCachedImage && fFromThumbnail == fromThumbnail)
        ReleaseImage();
      const long visible = GetPane().FindVisibleCellIndex(this);
      if (visible >= 0) {
        GetPane().RedrawCell(visible, false);
        if (GetPane().Sorting().IsDeferredSortActive())
          GetPane().Sorting().StartDeferredSortTimer();
        // The layer is made now, while the new pixels are in memory: once
        // the cache has written them out, a cell without its layer would
        // decode the file again for every paint. Cells off screen make
        // theirs when drawn, so that a large folder keeps no layers for
        // cells nobody sees.
        PrepareImageLayer();
      }
      break;
    }
    case kIconInfoset: {
      // Released before the redraw, so that the cell cannot be painted from the old layer.
      ReleaseImage();
      const long index = BrowserPane::IndexOfCell(GetPane().Cells(), this);
      GetPane().RedrawCell(index, false);
      break;
    }
    default: GetPane().Loading().QueueRefresh(fNode); break;
    }
    if (IsSelected())
      GetPane().MarkMenusDirty();
    return true;
  }
  if (change == kChangeMoved) {
    // The notice's data is the replacement node, cast without a check; with null data the cell
    // keeps its node.
    if (auto moved = boost::static_pointer_cast<KelvraNode>(data->GetData()))
      GetPane().ReplaceCellNode(*this, moved);
    return true;
  }
  return true;
}

} // namespace KelvraUI
