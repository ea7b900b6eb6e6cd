//===- application/browser/TextButton.cpp ---------------------------------===//
#include "application/browser/TextButton.h"

#include <algorithm>

#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {

namespace {

// Measures, builds and draws a push button around its title. The builder's Measure and the
// button's GetMinSize both go through MeasureTitle and SizeForTitle, with a vertical padding of 6
// and 8 respectively. Measuring and drawing share the same font property and text flags, so a
// change to one must be made to the other or the title may not fit its face.
constexpr unsigned long kPlainText = 1;

// Used by both the builder and the constructor, so the text measured is the text drawn. A layout
// without a title gives an empty string.
Tarvo::CString LayoutTitle(const Tarvo::CExpressView& view) {
  Tarvo::CString title = view.Get_CString("title", Tarvo::CString());
  title.ConvertZString();
  return title;
}

/// The title's width and line height in the font, with no width limit.
Tarvo::CPointL MeasureTitle(Tarvo::CSystemPort& port, const Tarvo::CString& title,
                            const Tarvo::CFont& font) {
  Tarvo::CFontMetrics metrics;
  port.FontMetrics(font, metrics);
  return {port.StringWidth(title, font, Tarvo::CTextFlags(kPlainText)),
          metrics.ascent + metrics.descent + metrics.leading};
}

class TextButtonBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  TextButtonBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("TextButton") {}
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    Tarvo::CSystemPort* port = context.GetPort();
    // Only a dimension still undefined is filled in, so a size given in the layout wins. Without a
    // port the title cannot be measured and both are left alone.
    if (port != nullptr && (view.MeasuredWidth() == Tarvo::kUndefinedLong ||
                            view.MeasuredHeight() == Tarvo::kUndefinedLong)) {
      const Tarvo::CPointL size =
          TextButton::SizeForTitle(MeasureTitle(*port, LayoutTitle(view), Tarvo::YvoTextFont(view)), 6);
      if (view.MeasuredWidth() == Tarvo::kUndefinedLong)
        view.MeasuredWidth() = size.x;
      if (view.MeasuredHeight() == Tarvo::kUndefinedLong)
        view.MeasuredHeight() = size.y;
    }
    // Runs after the title's size is stored, so the framework button's measuring starts from it.
    if (auto* button = dynamic_cast<Tarvo::CPaneBuilderBase*>(Tarvo::CButton::GetBuilder()))
      button->Measure(context, view);
    else
      Tarvo::CPaneBuilder<Tarvo::CPane>::Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new TextButton(parent, view);
  }
};

} // namespace

TextButton::TextButton(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CButton(parent, layout), fTitle(LayoutTitle(layout)), fFont(Tarvo::YvoTextFont(layout)) {}

TextButton::~TextButton() = default;

Tarvo::CViewBuilderBase* TextButton::GetBuilder() {
  static TextButtonBuilder builder;
  return &builder;
}

Tarvo::CPointL TextButton::SizeForTitle(const Tarvo::CPointL& text, int32_t verticalPadding) {
  // With padding 6, a title of 50 by 14 gives 80 by 20, and one of 100 by 11 gives 116 by 18.
  return {std::max(text.x + 16, kMinWidth), std::max(text.y + verticalPadding, kMinHeight)};
}

Tarvo::CPointL TextButton::GetMinSize() const {
  Tarvo::CSystemPort* port = GetPort();
  // With no port there is nothing to measure with, so the smallest button is the answer.
  if (port == nullptr)
    return {kMinWidth, kMinHeight};
  return SizeForTitle(MeasureTitle(*port, fTitle, fFont), 8);
}

void TextButton::DrawInterior(const Tarvo::CRegion&, const Tarvo::CRectL& interior) {
  if (Tarvo::CSystemPort* port = GetPort())
    port->DrawString(fTitle, interior, fFont, Tarvo::kAlign_Center, Tarvo::kAlign_Center,
                     Tarvo::CTextFlags(kPlainText));
}

} // namespace KelvraUI
