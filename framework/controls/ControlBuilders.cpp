//===- framework/controls/ControlBuilders.cpp - Layout builders of controls -===//
//
// The builders that layout descriptions reach the controls through, each
// registered under its class name. Measuring fills in a width or height the
// description leaves unset, then adds the cushions as a plain pane does.
//
//===----------------------------------------------------------------------===//
#include "framework/controls/CCustomButton.h"
#include "framework/controls/CCustomScrollbar.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {
namespace {

// Turns layout descriptions into controls in two steps, measuring and building. Builders that
// override Measure replace only sizes still equal to kUndefinedLong, using the control's defaults
// and, for labelled buttons, the label's width, and then call their base's Measure. Build creates
// the control in the given parent from the same description. The GetBuilder functions at the end
// hand out one shared builder for each class.
bool ControlBuildersUnset(int32_t v) { return v == kUndefinedLong; }

// Returns 0 without a port or a label, which leaves a button at its default width plus padding.
int32_t LabelWidth(CContext& context, const CExpressView& view, const CFont& font) {
  CSystemPort* port = context.GetPort();
  CString label = YvoButtonLabel(view, CString());
  if (port == nullptr || label.IsEmpty())
    return 0;
  label.ConvertZString(); // measured as shown: localised, without its accelerator marker
  label.RemoveAccelerator();
  return port->StringWidth(label, font, CTextFlags(0x21));
}

} // namespace

// Has no Measure of its own, so the plain pane's runs for it and for builders below that call up
// through it.
template <> class CPaneBuilder<CSystemControl> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CSystemControl(parent, view, CRectL());
  }
};

// Builds nothing: a button needs its kind.
template <> class CPaneBuilder<CSystemButton> : public CPaneBuilder<CSystemControl> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CSystemControl>(className) {}
  // The push, check and radio builders derive from this class and override Build, so null comes
  // back only when the CSystemButton builder itself is asked to build.
  CPane* Build(CView&, CExpressView&) override { return nullptr; }
};

template <> class CPaneBuilder<CPushButton> : public CPaneBuilder<CSystemButton> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CSystemButton>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    const CFont& font = context.PushButtonFont();
    if (ControlBuildersUnset(view.MeasuredWidth())) {
      // Whether the button is the default one is passed on to DefaultWidth, so it has to be read
      // from the description before the width is worked out.
      const bool isDefault = YvoDefaultButton(view, false);
      view.MeasuredWidth() = YvoPadWidth(view, CPushButton::DefaultWidth(isDefault)) +
                             LabelWidth(context, view, font);
    }
    if (ControlBuildersUnset(view.MeasuredHeight())) {
      // The height is the padding plus one line of the push button font: padding of 8 with ascent
      // 12, descent 3 and leading 1 gives 24. Without a port, no font metrics are read and m keeps
      // its initial state.
      CFontMetrics m;
      if (CSystemPort* port = context.GetPort())
        port->FontMetrics(font, m);
      view.MeasuredHeight() = YvoPadHeight(view, 4) + m.ascent + m.descent + m.leading;
    }
    // Must come last. The base adds the cushions to the measured size, so calling it earlier would
    // have it work on the undefined marker instead of a real width or height.
    CPaneBuilder<CSystemButton>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CPushButton(parent, view); }
};

// Parameterised by the button kind rather than the class, so check and radio buttons share one way
// of measuring. Unlike the push button, the height comes from the kind's default and not from font
// metrics, and the label is measured in the control font.
template <EButtonKind Kind> class CMarkBuilder : public CPaneBuilder<CSystemButton> {
public:
  explicit CMarkBuilder(const char* className) : CPaneBuilder<CSystemButton>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    if (ControlBuildersUnset(view.MeasuredWidth()))
      view.MeasuredWidth() = CMarkButton::DefaultWidthFor(Kind) +
                             LabelWidth(context, view, context.ControlFont()) +
                             YvoPadWidth(view, 0);
    if (ControlBuildersUnset(view.MeasuredHeight()))
      view.MeasuredHeight() = CMarkButton::DefaultHeightFor(Kind) + YvoPadHeight(view, 0);
    CPaneBuilder<CSystemButton>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    // Decided at compile time for each instantiation. Any kind other than kRadioButton takes the
    // else branch and builds a check button.
    if constexpr (Kind == kRadioButton)
      return new CRadioButton(parent, view);
    else
      return new CCheckButton(parent, view);
  }
};

template <> class CPaneBuilder<CScrollBar> : public CPaneBuilder<CSystemControl> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CSystemControl>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // An orientation that is neither horizontal nor vertical gets the thickness both ways. With a
    // thickness of 16 and a length of 100, horizontal measures 100 by 16, vertical 16 by 100 and
    // kSlider_AutoOrient 16 by 16. A size the description sets is kept, so the other one is still
    // filled in on its own.
    const int32_t orientation = YvoSliderOrientation(view, kSlider_AutoOrient);
    const int32_t t = CScrollBar::DefaultThickness(), l = CScrollBar::DefaultLength();
    if (ControlBuildersUnset(view.MeasuredWidth()))
      view.MeasuredWidth() = orientation == kSlider_Horizontal ? l : t;
    if (ControlBuildersUnset(view.MeasuredHeight()))
      view.MeasuredHeight() = orientation == kSlider_Vertical ? l : t;
    CPaneBuilder<CSystemControl>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CScrollBar(parent, view); }
};

template <> class CPaneBuilder<CSizeBox> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    if (ControlBuildersUnset(view.MeasuredWidth()))
      view.MeasuredWidth() = CSizeBox::DefaultWidth();
    if (ControlBuildersUnset(view.MeasuredHeight()))
      view.MeasuredHeight() = CSizeBox::DefaultHeight();
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CSizeBox(parent, view); }
};

template <> class CPaneBuilder<CCustomButton> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // The two sizes are handled as a pair here: if either is unset, both become 16. A description
    // with a width of 40 and no height therefore measures 16 by 16 before the cushions.
    if (ControlBuildersUnset(view.MeasuredWidth()) || ControlBuildersUnset(view.MeasuredHeight()))
      view.MeasuredWidth() = view.MeasuredHeight() = 16;
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CCustomButton(parent, view);
  }
};

template <> class CPaneBuilder<CCustomScrollbar> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    // The style is read first because both the default thickness and the default length depend on
    // it. The orientation then picks between them as for CScrollBar.
    const auto style = YvoScrollbarStyle(view, {});
    const int32_t orientation = YvoSliderOrientation(view, kSlider_AutoOrient);
    const int32_t t = CCustomScrollbar::DefaultThickness(style);
    const int32_t l = CCustomScrollbar::DefaultLength(style);
    if (ControlBuildersUnset(view.MeasuredWidth()))
      view.MeasuredWidth() = orientation == kSlider_Horizontal ? l : t;
    if (ControlBuildersUnset(view.MeasuredHeight()))
      view.MeasuredHeight() = orientation == kSlider_Vertical ? l : t;
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CCustomScrollbar(parent, view);
  }
};

// The builder is a function-local static, made on the first call and kept until the program exits.
// Callers share the one object and must not delete it.
CViewBuilderBase* CSystemControl::GetBuilder() {
  static CPaneBuilder<CSystemControl> builder("CSystemControl");
  return &builder;
}
CViewBuilderBase* CSystemButton::GetBuilder() {
  static CPaneBuilder<CSystemButton> builder("CSystemButton");
  return &builder;
}
CViewBuilderBase* CPushButton::GetBuilder() {
  static CPaneBuilder<CPushButton> builder("CPushButton");
  return &builder;
}
CViewBuilderBase* CCheckButton::GetBuilder() {
  // The template argument selects both the measurements and the class that is built, so it has to
  // agree with the name given here.
  static CMarkBuilder<kCheckButton> builder("CCheckButton");
  return &builder;
}
CViewBuilderBase* CRadioButton::GetBuilder() {
  static CMarkBuilder<kRadioButton> builder("CRadioButton");
  return &builder;
}
CViewBuilderBase* CScrollBar::GetBuilder() {
  static CPaneBuilder<CScrollBar> builder("CScrollBar");
  return &builder;
}
CViewBuilderBase* CSizeBox::GetBuilder() {
  static CPaneBuilder<CSizeBox> builder("CSizeBox");
  return &builder;
}
CViewBuilderBase* CCustomButton::GetBuilder() {
  static CPaneBuilder<CCustomButton> builder("CCustomButton");
  return &builder;
}
// Naming CPaneBuilder<CCustomScrollbar> here instantiates it, so its specialisation has to be
// declared above this point. The same holds for the other GetBuilder functions.
CViewBuilderBase* CCustomScrollbar::GetBuilder() {
  static CPaneBuilder<CCustomScrollbar> builder("CCustomScrollbar");
  return &builder;
}

} // namespace Tarvo
