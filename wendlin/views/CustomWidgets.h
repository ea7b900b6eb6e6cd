//===- wendlin/views/CustomWidgets.h - Custom, image and icon-button views ===//
//
// The widgets whose look the script or an image gives:
//
// - OS_CustomWidget wraps a view the host hands over; everything else is
//   the HIView widget's.
// - OS_ScriptImplementedCustomWidget makes its own view by the element's
//   type: a bevel button for "customButton" and "customBoundedValue", for
//   any other type a container view that takes no child views. It keeps the
//   image, value and range the script sets, redraws as they change, sends
//   "onChange" when setRange moves the value, and draws its image centred
//   when the script's "onDraw" does not draw. A press that no mouse
//   listener takes is tracked and ends with "onClick" when released inside.
// - OS_ImageWidget shows an image centred in its content with an optional
//   title beside it (a static text view).
// - OS_IconButtonWidget is a bevel push, tool or toggle button showing an
//   image and an optional title it draws itself; a tool button is flat
//   until pressed or toggled on.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_CUSTOMWIDGETS_H
#define WENDLIN_VIEWS_CUSTOMWIDGETS_H

#include "wendlin/views/HIViewWidget.h"
#include "wendlin/views/PanelWidgets.h"

namespace Wendlin {

class UIImage;

class OS_CustomWidget : public MacOS_HIViewWidget {
public:
  OS_CustomWidget(ElementBase* element, plat::ControlRef hostView);
};

class OS_ScriptImplementedCustomWidget : public MacOS_HIViewWidget {
public:
  enum Kind : int32_t { kButton = 0, kView = 1, kBoundedValue = 2 };

  explicit OS_ScriptImplementedCustomWidget(ElementBase* element);
  ~OS_ScriptImplementedCustomWidget() override;

  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  UIImage* getImage() override { return fImage; }
  void setImage(UIImage* image) override;
  bool getValue() override { return fValue; }
  void setValue(bool value) override;
  NbCore::String getText() override { return NbCore::String(); }
  void setText(const NbCore::String& text) override { setTitle(text); }
  NbCore::String getTitle() override { return NbCore::String(); }
  /// The text lives in the element: only redraws.
  void setTitle(const NbCore::String& title) override;
  void getRange(double& value, double& minimum, double& maximum) override;
  /// Redraws; "onChange" when the value differs from the last one.
  void setRange(double value, double minimum, double maximum) override;
  int32_t handleMouseEvent(CarbonUIEvent& event) override;
  /// The image centred, when one is set.
  bool drawOwnLook(CarbonUIEvent& event) override;

  int32_t kind() const { return fKind; }
  /// How many times the view was marked for redisplay.
  int32_t redisplayCount() const { return fRedisplays; }

private:
  void markForRedisplay();
  bool drawCentredImage(int32_t state, bool backgroundState);

  int32_t fKind = kView;
  UIImage* fImage = nullptr;
  bool fValue = false;
  double fRangeValue = 0;
  double fRangeMinimum = 0;
  double fRangeMaximum = 0;
  int32_t fRedisplays = 0;
};

class OS_ImageWidget : public MacOS_HIViewWidget {
public:
  explicit OS_ImageWidget(ElementBase* element);
  ~OS_ImageWidget() override;

  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  void setEnabled(bool enabled) override;
  void setSize(uint32_t width, uint32_t height) override;
  NbCore::String getTitle() override { return fTitle.title(); }
  void setTitle(const NbCore::String& title) override { fTitle.setTitle(title); }
  UIImage* getImage() override { return fImage; }
  void setImage(UIImage* image) override;
  /// The image centred in the content, state 1 when not active and
  /// enabled.
  bool drawOwnLook(CarbonUIEvent& event) override;
  virtual bool drawImageContent(int32_t state, bool backgroundState, bool fill);

  /// The image state the last draw used; -1 before one.
  int32_t lastDrawnState() const { return fLastState; }
  OS_TitleLayoutManager& titleLayout() { return fTitle; }

private:
  OS_TitleLayoutManager fTitle{1};
  UIImage* fImage = nullptr;
  int32_t fLastState = -1;
};

class OS_IconButtonWidget : public MacOS_HIViewWidget {
public:
  explicit OS_IconButtonWidget(ElementBase* element);
  ~OS_IconButtonWidget() override;

  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getBorderInsets(NbCore::Rect& out) override;
  void setFocus(bool take) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool getValue() override { return fValue; }
  void setValue(bool value) override;
  UIImage* getImage() override { return fImage; }
  void setImage(UIImage* image) override;
  NbCore::String getTitle() override { return fTitle.title(); }
  void setTitle(const NbCore::String& title) override { fTitle.setTitle(title); }
  NbCore::String getText() override { return getTitle(); }
  void setText(const NbCore::String& text) override { setTitle(text); }
  /// A toggle flips its value (and the element's 'valu'), then "onClick".
  int32_t handleHit(CarbonUIEvent& event, int32_t part) override;
  int32_t handleTrackingAreaEvent(CarbonUIEvent& event) override;
  /// The bevel (or a tool button's flat face), image, title and focus ring.
  bool drawOwnLook(CarbonUIEvent& event) override;

  virtual bool getToggleValue() { return fValue; }
  virtual void setControlValue(bool value);
  virtual void getMouseState(bool& inside, bool& pressed);
  virtual bool drawButton(bool enabled, bool highlighted, int32_t state, bool focusRing, const NbCore::Rect& ring);

  bool isToolButton() const { return fToolButton; }
  OS_TitleLayoutManager& titleLayout() { return fTitle; }
  bool isToggle() const { return fToggle; }
  /// Whether the last draw drew the bevel, and the image state it used.
  bool drewBevel() const { return fDrewBevel; }
  int32_t lastDrawnState() const { return fLastState; }

private:
  OS_TitleLayoutManager fTitle{2};
  UIImage* fImage = nullptr;
  bool fToolButton = false;
  bool fToggle = false;
  bool fFocused = false;
  bool fValue = false;
  bool fDrewBevel = false;
  int32_t fLastState = -1;
};

} // namespace Wendlin

#endif
