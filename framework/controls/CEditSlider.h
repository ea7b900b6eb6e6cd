//===- framework/controls/CEditSlider.h - Edit slider and slider pop-up --===//
//
// CEditSlider: a pane with a number field at its top right and a small
// styled slider along its bottom, both showing the pane's value. Typing
// moves the slider, dragging rewrites the field, the up and down arrows
// step, and every value message of the two children is sent on under the
// pane's own identifier, unchanged in kind, keys, time and values.
//
// CSliderPopup: a pop-up window holding one styled slider whose travel is
// a given number of positions; the arrow keys step it and its slider's
// messages are sent on under the pop-up's identifier.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_CONTROLS_CEDITSLIDER_H
#define FRAMEWORK_CONTROLS_CEDITSLIDER_H

#include "framework/controls/CCustomSlider.h"
#include "framework/drawing/CFont.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CPopup.h"

namespace Tarvo {

class CEditNumber;

/// The number field's part of an edit slider.
struct EditSliderField {
  int32_t width = 40, height = 20, indent = 0;
  CRectL whiteSpace = CRectL(1, 1, 1, 1);
  CFont font;
  int32_t align = 0;
  long maxCharacters = 0;
  unsigned long numberFormat = 0;
  long decimalDigits = 2;
};

class CEditSlider : public CPane, public CSliderControl {
public:
  CEditSlider(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
              CNumber value, CNumber minimum, CNumber maximum, CNumber minorIncrement,
              CNumber majorIncrement, const EditSliderField& field, ESliderTicks ticks,
              CNumber tickLocation);
  /// From a layout (the value with the slider's names winning over the
  /// number field's, increments, the field's font, white space and format).
  CEditSlider(CView& parent, CExpressView& layout);
  static CViewBuilderBase* GetBuilder();

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  virtual void SetMapProc(SliderMapProc proc, void* data);
  void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) override;
  virtual bool GetMixed() const;
  virtual void SetMixed(bool mixed);
  bool HandleValue(const CValueMessage& msg) override;

  void InitializeView() override;
  CPointL GetMinSize() const override;
  CPointL GetDefaultSize() const override;
  void GetInterior(CRectL& rect, uint32_t index) const override;
  bool HandleKeyboard(const CKeyboardMessage& msg) override;
  bool HandleHotKey(const CKeyboardMessage& msg) override;
  bool CanScrub() const override;
  void Scrub(const CMouseState& state, int32_t dx, int32_t dy) override;

  CEditNumber* Edit() const { return fEdit; }
  CTovikSlider* Slider() const { return fSlider; }

private:
  void Construct(const EditSliderField& field, ESliderTicks ticks, CNumber tickLocation);

  CEditNumber* fEdit = nullptr;
  CTovikSlider* fSlider = nullptr;
  CNumber fMinorIncrement;
  CNumber fMajorIncrement;
  long fEditLeftInset = 0;
  long fEditRightInset = 0;
  long fEditBottom = 0;
  long fSliderTop = 0;
};

class CSliderPopup : public CPopup, public CSliderControl {
public:
  CSliderPopup(CView& owner, long sliderLength, CObjID id, EControlSize size,
               EControlOrient orientation, ESliderTicks ticks, CNumber tickLocation, CNumber value,
               CNumber minimum, CNumber maximum, CNumber minorIncrement, CNumber majorIncrement);
  ~CSliderPopup() override;

  CObjID ID() const override { return CMessenger::ID(); }
  void ID(CObjID id) override { CMessenger::ID(id); }
  void SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) override;
  bool HandleValue(const CValueMessage& msg) override;

  CView* PopupView() override;
  CPointL PopupSize() const override;
  void DoBuild() override;
  void DoDispose() override;
  bool HandleKeyboard(const CKeyboardMessage& msg) override;

  CTovikSlider* Slider() const { return fSlider; }
  long SliderLength() const { return fSliderLength; }

private:
  CTovikSlider* fSlider = nullptr;
  long fSliderLength;
  CNumber fMinorIncrement;
  CNumber fMajorIncrement;
  EControlSize fSize;
  EControlOrient fOrientation;
  ESliderTicks fTicks;
  CNumber fTickLocation;
};

} // namespace Tarvo

#endif
