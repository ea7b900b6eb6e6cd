//===- application/content/BrowserCellRenderer.h - How cells are drawn -----===//
//
// A renderer draws the content pane's cells and answers where things lie
// inside a cell: the picture, the name, the rating row and the tooltip
// area, and the size a cell needs for a thumbnail size. The pane has one at
// a time, chosen by its view mode; cells hand their drawing to it.
//
// The base holds the drawing order of a cell, the selection and drop box,
// the grid-lock gap stripes, the placement of a picture in its frame
// (centred, never enlarged) and the text pieces every renderer shares. What
// the renderer measures while drawing is kept on the cell, so that hit
// tests, tooltips and the rename field reuse the last drawn rectangles.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERCELLRENDERER_H
#define APPLICATION_CONTENT_BROWSERCELLRENDERER_H

#include <cstdint>

#include "framework/runtime/CPoint.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

#include <boost/shared_ptr.hpp>

namespace KelvraCore {
class KelvraNode;
class Metadata;
} // namespace KelvraCore

namespace KelvraUI {

class BrowserCell;
class BrowserPane;
class Draw2DContext;
struct TextStyle;

/// rect centred in frame when it fits (offsets truncated), else scaled down
/// proportionally to fit inside it.
Tarvo::CRectL CentreRectIn(const Tarvo::CRectL& rect, const Tarvo::CRectL& frame);

class BrowserCellRenderer {
public:
  explicit BrowserCellRenderer(BrowserPane& pane) : fPane(&pane) {}
  virtual ~BrowserCellRenderer() = default;
  BrowserCellRenderer(const BrowserCellRenderer&) = delete;
  BrowserCellRenderer& operator=(const BrowserCellRenderer&) = delete;

  BrowserPane* GetPane() const { return fPane; }

  // Drawing -----------------------------------------------------------------------
  /// Background, picture, annotations and badges, in that order, into the
  /// cell's rectangle rect; rect becomes the cell's bounds.
  virtual void DrawCell(BrowserCell& cell, BrowserPane& pane, int32_t index,
                        const Tarvo::CRectL& rect, Draw2DContext& context);
  /// The drop box for the pane's drop target, else the selection box of a
  /// selected cell (corner radius 6 for frames below 150 high).
  virtual void DrawCellBackground(BrowserCell& cell, int32_t index, const Tarvo::CRectL& frame,
                                  const Tarvo::CRectL& rect, Draw2DContext& context);
  virtual void DrawThumbnail(BrowserCell& cell, const Tarvo::CRectL& rect, Draw2DContext& context);
  virtual void DrawAnnotations(BrowserCell& cell, int32_t index, const Tarvo::CRectL& frame,
                               const Tarvo::CRectL& rect, Draw2DContext& context,
                               int32_t thumbnailSize) = 0;
  /// The count badge of a stack top or a member of a collapsed stack.
  virtual void DrawStackBadge(BrowserCell& cell, int32_t index, const Tarvo::CRectL& frame,
                              const Tarvo::CRectL& rect, Draw2DContext& context,
                              int32_t thumbnailSize);
  /// The pile look of a collapsed stack: a backdrop layer behind, the
  /// front layer in front; rect shrinks to the front layer.
  virtual void DrawStackPile(BrowserCell& cell, Tarvo::CRectL& rect, Draw2DContext& context);
  /// A one-pixel rounded frame around a stack or its pile.
  virtual void DrawStackGroupFrame(Draw2DContext& context, const Tarvo::CRectL& rect,
                                   bool emphasised);
  /// Draws the member a collapsed stack shows in place of its top, in the
  /// cell's whole rectangle cellRect; true when one was drawn.
  virtual bool DrawStackPlayback(BrowserCell&, int32_t /*index*/, const Tarvo::CRectL& /*cellRect*/,
                                 Draw2DContext&) {
    return false;
  }
  /// The stack's member count in a rounded badge 4 pixels inside the
  /// cell's top-left corner; kept as the cell's stack badge rectangle.
  virtual void DrawStackCountBadge(BrowserCell& cell, Draw2DContext& context,
                                   const Tarvo::CRectL& rect);
  virtual float GetBadgeFillGrey();
  virtual float GetBadgeTextGrey();
  /// The gaps between grid-locked columns and rows, as stripes a little off
  /// the backdrop grey.
  virtual void DrawGridLines(BrowserPane& pane, const Tarvo::CRectL& area, Draw2DContext& context);
  /// Frames the runs of expanded stacks among the cells of range (columns
  /// and rows), one frame a row; a run that goes on past a row's end is
  /// left open there.
  virtual void DrawStackGroups(BrowserPane& pane, const Tarvo::CRectL& range,
                               Draw2DContext& context);

  // Geometry ------------------------------------------------------------------------
  /// The cell size for a thumbnail size; sets the pane's text styles and
  /// line heights.
  virtual Tarvo::CPointL CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize);
  /// Where the picture goes: the item's own size with the pixels' aspect,
  /// placed in the image frame; kept as the cell's image rectangle.
  virtual Tarvo::CRectL GetThumbnailRect(BrowserCell& cell, const Tarvo::CRectL& rect);
  /// The frame the picture is placed in; kept as the cell's image frame.
  virtual Tarvo::CRectL GetImageFrameRect(BrowserCell& cell, const Tarvo::CRectL& rect);
  virtual Tarvo::CRectL GetTextRect(BrowserCell& cell, const Tarvo::CRectL& rect) = 0;
  virtual Tarvo::CRectL GetNameRect(BrowserCell& cell, const Tarvo::CRectL& rect) = 0;
  virtual Tarvo::CRectL GetRatingRect(BrowserCell&, const Tarvo::CRectL&) { return {}; }
  /// Whether point lies on the rating row drawn last (edges included).
  virtual bool HitTestRating(BrowserCell& cell, const Tarvo::CPointL& point, Tarvo::CRectL& rect);
  /// The label is set and the backdrop dark.
  virtual bool UseLightLabelText(BrowserCell& cell);
  virtual Tarvo::CPointL GetRatingSize() { return Tarvo::CPointL(79, 13); }
  /// The text area, kept on the cell as its tooltip area.
  virtual Tarvo::CRectL CalcInfoRect(BrowserCell& cell, const Tarvo::CRectL& rect);
  /// The stored tooltip area moved to point.
  virtual Tarvo::CRectL GetTipRect(BrowserCell& cell, const Tarvo::CPointL& point);

  bool HasTwoLineNames() const { return fTwoLineNames; }

  // Text pieces ----------------------------------------------------------------------
  /// One line in a grey; nothing for an empty text.
  static void DrawTextLine(const Tarvo::CString& text, const Tarvo::CRectL& rect,
                           Draw2DContext& context, const TextStyle& style, float grey,
                           int32_t hAlign, int32_t vAlign, int32_t truncation);
  /// A name that does not fit, shortened in the middle of its base name;
  /// the extension is kept when asked for and the item is no folder.
  static void ShortenFileName(const BrowserCell& cell, Tarvo::CString& text,
                              const Tarvo::CRectL& rect, Draw2DContext& context,
                              const TextStyle& style, bool keepExtension);
  /// The node's date of kind (0 best creation, 1 modification) as
  /// FormatCellDate in the style, when one is known and the rectangle is
  /// wider than 48 pixels or force is set.
  static void DrawDateText(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                           const boost::shared_ptr<KelvraCore::Metadata>& metadata, int32_t kind,
                           Draw2DContext& context, const Tarvo::CRectL& rect,
                           const TextStyle& style, bool force);
  /// DrawDateText in a grey with the alignments and truncation given.
  static void DrawDateTextAligned(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                  const boost::shared_ptr<KelvraCore::Metadata>& metadata,
                                  int32_t kind, Draw2DContext& context,
                                  const Tarvo::CRectL& rect, const TextStyle& style, float grey,
                                  int32_t hAlign, int32_t vAlign, int32_t truncation, bool force);
  /// The cell's sorted keywords joined (JoinKeywords), its metadata
  /// requested first.
  static Tarvo::CString GetKeywordsText(BrowserCell& cell);
  /// Mode 1: one line, shortened in the middle; mode 2: two lines, the
  /// extension on the second; other modes draw nothing.
  static void DrawNameText(const BrowserCell& cell, const Tarvo::CString& text,
                           const Tarvo::CRectL& rect, Draw2DContext& context,
                           const TextStyle& style, float grey, int32_t lineHeight, int32_t mode,
                           int32_t hAlign, int32_t vAlign);
  /// The two lines mode 2 draws, before the second is shortened.
  static void SplitNameInTwo(const BrowserCell& cell, const Tarvo::CString& text,
                             int32_t available, Draw2DContext& context, const TextStyle& style,
                             Tarvo::CString& first, Tarvo::CString& second);

protected:
  BrowserPane* fPane;
  bool fTwoLineNames = false;
};

} // namespace KelvraUI

#endif
