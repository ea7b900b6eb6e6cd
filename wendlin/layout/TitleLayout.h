//===- wendlin/layout/TitleLayout.h - Where a control's title goes --------===//
//
// Drop-down lists, tabbed panels, images, icon buttons and the animation
// player carry a title of their own, placed before, after, above, below or
// over the control with a spacing, margins and a minimum width in
// characters, and shortened with an ellipsis when there is no room.
//
// TitleLayout is the script value that says where and how ("alignment",
// "characters", "justify", "margins", "spacing", "truncate"); the title
// group of an element hands out copies that write themselves back.
// TitleLayoutManager is the arithmetic a titled widget owns: it measures the
// title, computes the natural size of title and control, shares out extra or
// missing room when the widget gets another size, places the title and the
// control, and draws the title. All sizes are doubles in screen units.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_LAYOUT_TITLELAYOUT_H
#define WENDLIN_LAYOUT_TITLELAYOUT_H

#include <cstdint>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

class ElementBase;
class UIWidget;

constexpr uint32_t kTitleLayoutID = 0x544C4944; // 'TLID'
/// Spacing that stands for the platform's default title spacing.
constexpr int32_t kDefaultTitleSpacing = static_cast<int32_t>(0x80000000u);

/// Truncation modes.
enum TitleTruncation : int32_t { kTruncateNone = 1, kTruncateEnd = 2, kTruncateMiddle = 3 };

class TitleLayout : public NbCore::LiveObject {
public:
  /// BEFORE (7) is kept as LEFT (3), AFTER (8) as RIGHT (4).
  TitleLayout(int32_t horizontal, int32_t vertical, int32_t characters, int32_t justification,
              const NbCore::Rect& margins, int32_t spacing, int32_t truncation);
  TitleLayout(const TitleLayout& other);
  /// From a script object of the members, over current (or the defaults);
  /// members element leaves unset come from it unless its kind has 0x40.
  TitleLayout(const NbCore::Variant& value, ElementBase* element, const TitleLayout* current);

  using NbCore::LiveObject::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// The same object id and the same seven fields.
  bool operator==(const NbCore::LiveObject& other) const override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  /// Then writes the layout back to the element it came from.
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

  int32_t horizontal() const { return fHorizontalAlignment; }
  int32_t vertical() const { return fVerticalAlignment; }
  int32_t characters() const { return fCharacters; }
  int32_t justification() const { return fJustification; }
  const NbCore::Rect& margins() const { return fMargins; }
  int32_t spacing() const { return fSpacing; }
  int32_t truncation() const { return fTruncation; }
  /// 0 beside, 1 stacked, 2 overlaid.
  int32_t titleKind() const;

  /// An alignment pair into two codes, each written as soon as its entry is
  /// accepted; throws 19 (or -33 without the Wendlin object's "Alignment").
  void parseAlignment(const NbCore::Variant& value, int32_t& horizontal, int32_t& vertical);

protected:
  ~TitleLayout() override;

private:
  void readScriptValue(const NbCore::Variant& value, ElementBase* element, const TitleLayout* current);
  void setFields(int32_t horizontal, int32_t vertical, int32_t characters, int32_t justification,
                 const NbCore::Rect& margins, int32_t spacing, int32_t truncation);

  int32_t fHorizontalAlignment = 3;
  int32_t fVerticalAlignment = 6;
  int32_t fCharacters = 0;
  int32_t fJustification = 3;
  NbCore::Rect fMargins;
  int32_t fSpacing = kDefaultTitleSpacing;
  int32_t fTruncation = kTruncateNone;
};

class TitleLayoutManager {
public:
  /// 0 title only, 1 the title is a view beside the control, 2 the widget
  /// draws its title itself.
  explicit TitleLayoutManager(int32_t mode);
  virtual ~TitleLayoutManager() = default;
  TitleLayoutManager(const TitleLayoutManager&) = delete;
  TitleLayoutManager& operator=(const TitleLayoutManager&) = delete;

  virtual void attach(UIWidget* widget, int32_t flags);
  virtual bool hasWidget() const { return fWidget != nullptr; }
  virtual int32_t getApplyFlags() const { return fApplyFlags; }
  virtual void setControlSize(double width, double height);
  virtual void setControlBaseline(double y);
  /// Measures the title in the widget's font.
  virtual void setTitle(const NbCore::String& text);
  virtual void getNaturalSize(double& width, double& height);
  virtual void layoutInFrame(const NbCore::Rect& frame);
  virtual bool hasTitle() const { return !fTitle.empty(); }
  virtual NbCore::Rect getTitleRect() const;
  virtual NbCore::Rect getControlRect() const;
  virtual NbCore::Rect getFrame();
  /// Draws the title, shortened to its rectangle, at (x, y).
  virtual void drawTitle(double x, double y, bool enabled);
  virtual void requestRedraw() {}
  virtual void applyTitleRect(const NbCore::Rect& rect) { (void)rect; }
  virtual void applyControlRect(const NbCore::Rect& rect) { (void)rect; }
  virtual void measure();
  virtual void arrange(double tw, double th, double cw, double ch, bool useFrame, double& width, double& height);
  virtual void arrangeBeside(double tw, double th, double cw, double ch, double mw, double mh, double& tx,
                             double& ty, double& cx, double& cy, double& width, double& height);
  virtual void arrangeStacked(double tw, double th, double cw, double ch, double mw, double mh, double& tx,
                              double& ty, double& cx, double& cy, double& width, double& height);
  virtual void arrangeOverlaid(double tw, double th, double cw, double ch, double mw, double mh, double& tx,
                               double& ty, double& cx, double& cy, double& width, double& height);
  virtual void distributeWidthBeside(const TitleLayout* layout, double& d, double& t, double& c);
  virtual void distributeWidthShared(const TitleLayout* layout, double& d, double& t, double& c);
  virtual void distributeHeightStacked(const TitleLayout* layout, double& d, double& t, double& c);
  virtual void distributeHeightShared(const TitleLayout* layout, double& d, double& t, double& c);
  virtual void relayoutFromNatural();
  /// The element's "titleLayout" when it is one; null otherwise.
  virtual const TitleLayout* getTitleLayout() const;

  double titleTextWidth() const { return fTitleTextWidth; }
  const NbCore::String& title() const { return fTitle; }
  /// The text drawTitle last drew.
  const NbCore::String& drawnTitle() const { return fDrawn; }

private:
  /// The spacing between title and control for a title kind.
  double titleSpacing(const TitleLayout* layout, int32_t kind) const;
  /// Shares d along one axis: beside (with the margins m and spacing s) or
  /// stacked.
  void distributeAlong(bool stacked, double frame, double natural, double& preferred, double text, double m,
                       double s, double& d, double& t, double& c);
  void distributeShared(double frame, double preferred, double text, double& d, double& t, double& c);

  int32_t fMode;
  int32_t fApplyFlags = 0;
  UIWidget* fWidget = nullptr;
  NbCore::String fTitle;
  double fNaturalWidth = 0;
  double fNaturalHeight = 0;
  double fPreferredControlWidth = 0;
  double fPreferredControlHeight = 0;
  NbCore::Rect fFrame;
  NbCore::Rect fTitleRect;
  double fTitleTextWidth = 0;
  double fTitleTextHeight = 0;
  double fTitleBaseline = 0;
  NbCore::Rect fControlRect;
  double fControlBaseline = 0;
  bool fDirty = false;
  NbCore::String fDrawn;
};

/// Shortens text to fit width in font for element's widget: mode 1 clips,
/// 2 puts an ellipsis at the end, others in the middle. False (text
/// unchanged) when width or mode is 0 or the text is empty.
bool truncateText(const NbCore::String& text, double width, ElementBase& element, NbCore::LiveObject* font,
                  int32_t mode, NbCore::String& out);

} // namespace Wendlin

#endif
