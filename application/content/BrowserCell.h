//===- application/content/BrowserCell.h - One item of the content pane ----===//
//
// A BrowserCell stands for one node in the content pane. It keeps what the
// pane and the renderers need between two paints: the node, the label and
// rating read from the node's quick metadata (once per metadata change),
// the cached picture, the rectangles the renderer measured and its stack
// number. It is a messenger of its own: the core's notices for its node
// are posted to it and turned into refreshes and redraws, and a cell
// destroyed before a notice arrives receives nothing.
//
// Only the pane makes and destroys cells. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERCELL_H
#define APPLICATION_CONTENT_BROWSERCELL_H

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/content/BrowserNodeAdapter.h"
#include "core/nodes/Callback.h"
#include "core/nodes/SharedKey.h"
#include "framework/controls/CCellSheet.h"
#include "framework/runtime/CMessenger.h"
#include "framework/runtime/CTimer.h"

namespace Tarvo {
class CDrop;
class CFont;
class CIcon;
}
namespace Velmira {
class Pixels;
}

namespace KelvraCore {
class Metadata;
}

namespace KelvraUI {

class BrowserPane;
class ScriptServices;

/// One link of a cell's text lines: where it is drawn and where it goes.
/// templateText marks a display template's own link text, the only kind
/// whose "javascript://" target runs as script; a target taken from drawn
/// metadata text is only ever looked up as a node URI.
struct CellLink {
  Tarvo::CRectL rect;
  Tarvo::CString target;
  bool templateText = false;
};

/// Runs the script through the scripting host (the script services'
/// ExecuteScript, ApplicationServices.h) after a prelude that sets the script variables
/// "inspectorThumbnail" and "pivotThumbnail" to Thumbnail objects of the
/// node's URI; false without a node, or when the prelude or the script did
/// not run.
bool RunInspectorScript(ScriptServices& scripts, const Tarvo::CString& script,
                        const BrowserNodeRef& node);
/// The same, with the script's value as text in result (empty when it
/// gives none).
bool RunInspectorScript(ScriptServices& scripts, const Tarvo::CString& script,
                        const BrowserNodeRef& node, Tarvo::CString* result);
/// The target starts with "javascript://", letter case ignored.
bool IsScriptLinkTarget(const Tarvo::CString& target);
class CellImageCache;
class Draw2DContext;
class KelvraStack;
class Draw2DLayer;
class StackScrubberTracker;

/// Where a picture of the given orientation (1 to 8, as stored in
/// pictures) lies before it is turned upright: 2 to 4 keep the size of
/// rect, 5 to 8 exchange width and height, both at 0,0; any other value
/// leaves rect as it is.
Tarvo::CRectL OrientImageRect(const Tarvo::CRectL& rect, int32_t orientation);

/// The collation key of the node's sort name (at most 80 bytes, empty when
/// none can be made), made once and kept with the node until its sort
/// name changes, so that a folder shown again sorts by bytes alone.
KelvraCore::SharedKey SortKeyOfNode(const KelvraCore::KelvraNode& node);

/// What the renderer measured on a cell as it drew it last.
struct CellMeasures {
  std::vector<CellLink> links;
  Tarvo::CRectL bounds, imageFrame, image, nameRect, textArea, stackBadge;
  /// The first is the rating row drawn last.
  std::vector<Tarvo::CRectL> hitRects;
  /// The list view's stripe of the cell's row: 0 not decided, 1 odd, 2 even.
  int32_t rowStripe = 0;
};

class BrowserCell : public Tarvo::CCellSheetItem, public Tarvo::CMessenger {
  friend class BrowserPane;

public:
  /// Rendition states the rendition prerequisites keep per cell.
  enum : uint8_t { kNotExamined = 0, kNoImage = 1, kWaitingForDraft = 2, kWaitingForQuality = 3 };

  BrowserCell(BrowserPane& pane, const BrowserNodeRef& node);
  ~BrowserCell() override;

  // Node ------------------------------------------------------------------------
  const BrowserNodeRef& GetNode() const { return fNode; }
  /// Replaces a different node; the sort key is recomputed on next use.
  void SetNode(const BrowserNodeRef& node);
  void Subscribe();
  void Unsubscribe();
  bool IsSubscribed() const { return fSubscribed; }
  /// The collation key of the node's sort name (SortKeyOfNode), taken once
  /// per cell; empty when the name is too long for a key.
  std::string_view GetSortKey();
  /// Asks for the cell's memory ahead of a read (a pass over many cells).
  /// Both are always inlined: the compiler takes a call of a function
  /// that only prefetches for one without effect, and drops it.
  [[gnu::always_inline]] void Prefetch() const {
    const char* const at = reinterpret_cast<const char*>(this);
    for (size_t offset = 0; offset < sizeof(BrowserCell); offset += 64)
      __builtin_prefetch(at + offset);
  }
  /// Asks for the memory of the sort key taken, if any, ahead of a read.
  [[gnu::always_inline]] void PrefetchSortKey() const {
    if (fSortKey)
      __builtin_prefetch(fSortKey.data());
  }
  /// Whether the node is hidden (its Immediate infoset's descriptor), read
  /// once per cell and again after that infoset changes.
  bool IsNodeHidden();

  // Label and rating ------------------------------------------------------------
  /// Reads them from the node once per metadata change; a rating that is
  /// not known yet is asked again next time.
  void EnsureLabelAndRating();
  int32_t GetRating();
  Tarvo::CString GetLabel();
  bool AreLabelAndRatingLoaded() const { return fLabelAndRatingLoaded; }
  /// A metadata write for the file waits for it to settle: the rating and
  /// label read are those it writes.
  bool IsWritePending() const { return fWritePending; }
  /// Forgets what was read of the metadata and the cached picture.
  void ResetMetadata();
  /// Asks the node for its metadata (GetMetadata) once per metadata
  /// change; nothing without a node.
  void RequestMetadata();

  // Pictures --------------------------------------------------------------------
  /// The pixels to show: the thumbnail when it is large enough (or any
  /// size is asked for), else the preview, else the smaller thumbnail.
  bool GetImagePixels(bool anySize, boost::shared_ptr<Velmira::Pixels>& pixels, bool& draft,
                      bool& fromThumbnail);
  /// The renderer's picture rectangle for frame, turned by the node's
  /// orientation (OrientImageRect); orientation is 1 when not known.
  void GetOrientedImageSize(const Tarvo::CRectL& frame, Tarvo::CRectL& out, int32_t& orientation);
  /// Takes a cached picture; the cell owns it from now on.
  void SetCachedImage(std::unique_ptr<Draw2DLayer> image, int32_t width, int32_t height,
                      bool fromThumbnail, bool draft);
  Draw2DLayer* GetCachedImage() const { return fCachedImage.get(); }
  bool IsImageFromThumbnail() const { return fFromThumbnail; }
  bool IsImageDraft() const { return fDraft; }
  bool IsImageDimmed() const { return fDimmed; }
  int32_t GetImageWidth() const { return fImageWidth; }
  int32_t GetImageHeight() const { return fImageHeight; }
  /// Drops the picture, and those kept at the cell's other sizes.
  void ReleaseImage();
  /// The picture layers made from pixels since the program started.
  static int64_t GetLayersMade();
  bool IsDrawn() const { return fDrawn; }
  void SetDrawn(bool drawn) { fDrawn = drawn; }
  /// Offers a drawn picture to the cache under the node's URI and the
  /// cookie of the infoset it was made from; true when the cache took it.
  bool ParkImage(CellImageCache& cache);
  /// At creation: takes the node's parked picture back, unless the infoset
  /// it was made from has changed since.
  void AdoptCachedImage();
  /// Whether the cached picture has the size its image rectangle would
  /// have at the pane's current cell size.
  bool HasImageOfCurrentSize();
  /// The picture's opacity: 0.65 for the top or the shown member of a
  /// collapsed stack with onion skin that is not playing, else 1.
  float GetOnionSkinOpacity() const;

  // Badges ----------------------------------------------------------------------
  // Answers that are not known yet give no badge; the notice that brings
  // them redraws the cell.
  bool HasLock();
  bool HasRawSettings();
  bool HasCrop();
  bool HasIngredients();
  /// The icons of the badges that apply, in the order lock, raw settings,
  /// crop, link.
  std::vector<const Tarvo::CIcon*> GetBadgeIcons();

  // State the pane keeps on the cell --------------------------------------------
  int32_t GetCellNumber() const { return fCellNumber; }
  void SetCellNumber(int32_t number) { fCellNumber = number; }
  int32_t GetStackNumber() const { return fStackNumber; }
  /// A positive number registers the cell as a member of that stack.
  void SetStackNumber(int32_t number);
  /// While a rating drag runs: the rating under the pointer, shown in
  /// place of the item's own, with the clear glyph.
  bool IsRatingTracked() const { return fClickState && fClickState->trackedRating != kNoTrackedRating; }
  int32_t GetShownRating() { return IsRatingTracked() ? fClickState->trackedRating : GetRating(); }
  void SetTrackedRating(int32_t rating) { EnsureClickState().trackedRating = rating; }
  void ClearTrackedRating() {
    if (fClickState)
      fClickState->trackedRating = kNoTrackedRating;
  }
  /// Set while the inline editor edits the cell's name: the renderers
  /// leave out its text lines and links.
  bool IsBeingEdited() const { return fBeingEdited; }
  void SetBeingEdited(bool on) { fBeingEdited = on; }
  bool IsWholeStackSelected() const { return fWholeStackSelected; }
  void SetWholeStackSelected(bool on) { fWholeStackSelected = on; }
  bool IsInShownList() const { return fInShownList; }
  void SetInShownList(bool on) { fInShownList = on; }
  bool IsFilterTested() const { return fFilterTested; }
  void SetFilterTested(bool on) { fFilterTested = on; }
  /// The pane's hidden test's last answer for the cell itself (a
  /// collapsed stack's hiding aside); a stack counts its members that
  /// have it.
  bool IsFilteredOut() const { return fFilteredOut; }
  void SetFilteredOut(bool on);
  uint8_t GetRenditionState() const { return fRenditionState; }
  void SetRenditionState(uint8_t state) { fRenditionState = state; }
  /// The pane is the sheet the cell was made for.
  BrowserPane& GetPane() const;

  /// A drop may land on the cell: the top of a collapsed stack takes only
  /// drags from its own pane in a folder with a user order; any other cell
  /// when its node would take the drop and no modal state holds.
  bool AcceptsDrop(Tarvo::CDrop& drop);

  // Stacks ------------------------------------------------------------------------
  /// The record of the cell's stack while it is in use; null otherwise.
  KelvraStack* GetStack() const;
  bool IsStackTop(bool* expanded = nullptr) const;
  bool IsCollapsedStackTop() const;
  bool IsTopOfExpandedStack() const;
  bool IsInCollapsedStack() const;
  bool IsStackPlaying() const;
  /// At least 96 pixels wide and more than 9 members.
  bool CanShowStackScrubber() const;
  BrowserCell* GetStackFrameCell() const;
  bool MakeStackTop();
  Tarvo::CRectL GetStackScrubberRect() const;
  void SetStackScrubberRect(const Tarvo::CRectL& rect);
  int32_t GetStackScrubberWidth() const;
  void SetStackScrubberWidth(int32_t width);
  Tarvo::CRectL GetStackPlayRect() const;
  void SetStackPlayRect(const Tarvo::CRectL& rect);
  /// Takes the number of the stack that lists the cell's key (while the
  /// folder's stacks are read back); true when the cell is in a stack.
  bool JoinStackByKey();
  void StartStackPlayback();
  void StopStackPlayback();
  /// The playback timer's step at now: whole frame periods since the last
  /// frame move the display cell on, so a late timer skips members.
  void StepStackPlayback(double now);

  /// Draws the picture into rect, turned by the node's orientation, from
  /// the cached layer or made from the node's pixels (and kept); a draft
  /// gets a dark frame, a link the alias badge. Without a picture: the
  /// placeholder while a rendition is awaited, else the node's icon. True
  /// when a picture was drawn and plain is off.
  bool DrawImage(Draw2DContext& context, const Tarvo::CRectL& rect, bool plain);
  /// The picture in plain form, centred in target or fitted into it.
  void DrawImageInto(Draw2DContext& context, const Tarvo::CRectL& target);
  /// Makes or keeps the cached layer for the cell's current size; true when
  /// one is ready.
  bool PrepareImageLayer();
  /// The layer of pixels resized to rect's sides for drawing on context.
  static std::unique_ptr<Draw2DLayer> MakeImageLayer(const boost::shared_ptr<Velmira::Pixels>& pixels,
                                                     const Tarvo::CRectL& rect, bool draft,
                                                     float opacity, Draw2DContext& context);

  // Stack frames ------------------------------------------------------------------
  /// The collapsed stack's top has a scrubber tracker attached.
  bool IsStackBeingScrubbed() const;
  /// Where the shown member lies in the stack, 0 to 100 (more while it
  /// plays).
  int32_t GetStackFramePercent() const;
  /// Draws the member shown in place of the cell, as the cell at index in
  /// rect, and answers it; null when the cell itself is to be drawn.
  BrowserCell* DrawStackFrame(Draw2DContext& context, int32_t index, const Tarvo::CRectL& rect);
  /// The tracker of a scrub on this stack top; the cell owns it.
  void SetScrubberTracker(std::unique_ptr<StackScrubberTracker> tracker);
  StackScrubberTracker* GetScrubberTracker() const { return fScrubber.get(); }

  // Clicks, links and commands ---------------------------------------------------
  /// A script link of the template runs as script; any other target is
  /// shown when it names a node. Answers whether the link was followed.
  bool FollowLink(const CellLink& link);
  /// Follows the links of a selected cell that contain the point.
  bool FollowLinkAt(const Tarvo::CPointL& point);
  /// Opens the selection ("OpenByDoubleClick", with Option "...AndHide");
  /// with Command the cell alone is selected and a folder opens in a new
  /// window.
  bool MultiClickCell(const Tarvo::CMouseClick& click, unsigned long clicks, long index, long x,
                      long y) override;
  /// The single click: on a selected cell's rating row the rating follows
  /// the pointer (a changed rating is an undoable task for the selection);
  /// a selected cell's links are followed; otherwise the sheet's click.
  void ClickCell(const Tarvo::CMouseClick& click, long index, long x, long y) override;
  /// A click on this cell, one of several selected, that waits out a
  /// double-click interval before it selects the cell alone does so now:
  /// a later press elsewhere comes after it, however soon it was read.
  void FinishSelectOnlyClick();
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool WasMultiClicked() const { return fMultiClickSeen; }

  // What the renderer measured -----------------------------------------------------
  /// All empty while the cell was never measured.
  const CellMeasures& Measures() const { return fMeasures ? *fMeasures : NoMeasures(); }
  /// The same to write, made with the first measure: most cells of a large
  /// folder are never drawn.
  CellMeasures& MeasuresToWrite();
  const Tarvo::CRectL& GetStackBadgeRect() const { return Measures().stackBadge; }
  /// Takes the row's stripe back to not decided.
  void ForgetRowStripe() {
    if (fMeasures)
      fMeasures->rowStripe = 0;
  }
  /// The metadata read for the cell's texts (null until it is read).
  const boost::shared_ptr<KelvraCore::Metadata>& GetMetadata() const { return fMetadata; }

  /// name + suffix when it fits lines lines of width - 2 (at least 1);
  /// else the name shortened in its middle around the localised ellipsis,
  /// the suffix kept whole; else the ellipsis with the suffix or alone
  /// when either fits; else empty.
  static Tarvo::CString FitTextWithMiddleEllipsis(Draw2DContext& context,
                                                  const Tarvo::CString& name,
                                                  const Tarvo::CString& suffix,
                                                  const Tarvo::CFont& font, int32_t width,
                                                  int32_t lines, bool pad = false);

  // CCellSheetItem -----------------------------------------------------------------
  void SetSelected(bool on) override;
  void DrawCell(long index, const Tarvo::CRectL& cell, const Tarvo::CRectL& frame,
                Tarvo::CRegion& remaining, Tarvo::CRegion& frameRegion,
                Tarvo::CRegion& selectionRegion) override;

  // CMessenger: the node's notices.
  bool HandleOther(const Tarvo::CMessage& message) override;

private:
  /// The node's canDoGloam answer, asking for its item content when it is
  /// not known yet.
  bool CanDoGloam();

  // The pointers and texts first, then the numbers and flags, so that the
  // cell, which every item of the pane has, has no holes between them.
  BrowserNodeRef fNode;
  KelvraCore::CallbackRef fCallback;
  boost::shared_ptr<KelvraCore::Metadata> fMetadata;
  KelvraCore::SharedKey fSortKey;
  Tarvo::CString fLabel;
  // The single click's timers, each one double-click interval: a click on
  // a selected name renames, a click on one of several selected cells
  // selects it alone, a rating click can be taken back by a second click.
  static constexpr int32_t kNoTrackedRating = -100;
  // With them, the rating a rating click found, which a double click
  // puts back, and the rating shown while one is dragged.
  struct ClickState {
    std::unique_ptr<Tarvo::CTimer> rename;
    std::unique_ptr<Tarvo::CTimer> selectOnly;
    std::unique_ptr<Tarvo::CTimer> rating;
    int32_t ratingBeforeClick = 0;
    int32_t trackedRating = kNoTrackedRating;
  };
  /// Made with the first click or rating drag: most cells are never
  /// clicked.
  std::unique_ptr<ClickState> fClickState;
  ClickState& EnsureClickState();
  void StartClickTimer(std::unique_ptr<Tarvo::CTimer>& timer,
                       void (*callback)(Tarvo::CTimer&, const Tarvo::CSystemTime&,
                                        const Tarvo::CSystemTime&, void*));
  void SelectAlone(long index);
  bool ClickStackTop(const Tarvo::CMouseClick& click, long index, const Tarvo::CRectL& rect);
  static void OnRenameClickTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                 const Tarvo::CSystemTime&, void* data);
  static void OnSelectOnlyTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                const Tarvo::CSystemTime&, void* data);
  static void OnRatingClickTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime&,
                                 const Tarvo::CSystemTime&, void* data);
  std::unique_ptr<Draw2DLayer> fCachedImage;
  std::unique_ptr<StackScrubberTracker> fScrubber;
  /// Made with the first measure.
  std::unique_ptr<CellMeasures> fMeasures;
  static const CellMeasures& NoMeasures();
  /// Keeps what the renderer measured across a measure taken only for a
  /// size: the picture's frame and rectangle come back as they were, and a
  /// cell never measured is left unmeasured.
  class KeptMeasures {
  public:
    explicit KeptMeasures(BrowserCell& cell);
    ~KeptMeasures();
    KeptMeasures(const KeptMeasures&) = delete;
    KeptMeasures& operator=(const KeptMeasures&) = delete;

  private:
    BrowserCell& fCell;
    const bool fMeasured;
    const Tarvo::CRectL fImageFrame, fImage;
  };
  int32_t fRating = 0;
  int32_t fStackNumber = 0;
  int32_t fImageWidth = 0;
  int32_t fImageHeight = 0;
  int32_t fCellNumber = 0;
  /// Where the cell was last put or found in its block (BrowserPane::IndexOfCell).
  mutable int32_t fPlaceHint = -1;
  // One bit each: every item of the pane has a cell.
  bool fLabelAndRatingLoaded : 1 = false;
  bool fWritePending : 1 = false;
  bool fMetadataRequested : 1 = false;
  bool fSubscribed : 1 = false;
  bool fFilterTested : 1 = false;
  bool fFilteredOut : 1 = false;
  bool fInShownList : 1 = true;
  bool fWholeStackSelected : 1 = false;
  bool fBeingEdited : 1 = false;
  bool fMultiClickSeen : 1 = false;
  bool fDraft : 1 = false;
  bool fFromThumbnail : 1 = false;
  bool fDimmed : 1 = false;
  bool fDrawn : 1 = false;
  bool fHiddenKnown : 1 = false;
  bool fHidden : 1 = false;
  uint8_t fRenditionState = kNotExamined;
};

} // namespace KelvraUI

#endif
