//===- application/browser/BrowserStaticText.cpp --------------------------===//
#include "application/browser/BrowserStaticText.h"

#include "application/shell/InterfaceTheme.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/views/CBuilders.h"
#include "framework/windows/CWindow.h"

namespace KelvraUI {

namespace {

// Draws the label here instead of in the framework's static text, so that the colour is picked
// anew at each draw and no inactive or disabled state reaches the drawing flags. The builder makes
// these labels for layouts but leaves measuring to the framework's builder, which keeps both kinds
// of label the same size. Draw prepares font, rectangle and flags, puts down the background, then
// takes the wrapped or the single-line path.
constexpr unsigned long kFlagWrap = Tarvo::kTextDraw_Wrap;
constexpr unsigned long kFlagHotKeyHidden = 0x40;

/// Measures as the framework static text's builder does.
class StaticTextBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  StaticTextBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("BrowserStaticText") {}
  void Measure(Tarvo::CContext& context, Tarvo::CExpressView& view) override {
    // The cast gives null if the framework's builder is not a pane builder; the plain pane measure
    // then stands in.
    if (auto* plain = dynamic_cast<Tarvo::CPaneBuilderBase*>(Tarvo::CStaticText::GetBuilder()))
      plain->Measure(context, view);
    else
      Tarvo::CPaneBuilder<Tarvo::CPane>::Measure(context, view);
  }
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new BrowserStaticText(parent, view);
  }
};

} // namespace

BrowserStaticText::BrowserStaticText(Tarvo::CView& parent, Tarvo::CExpressView& layout)
    : Tarvo::CStaticText(parent, layout) {}

BrowserStaticText::~BrowserStaticText() = default;

Tarvo::CViewBuilderBase* BrowserStaticText::GetBuilder() {
  static StaticTextBuilder builder;
  return &builder;
}

uint32_t BrowserStaticText::TextColor() { return IsUIDark() ? 0xFFFFFFFFu : 0xFF000000u; }

void BrowserStaticText::Draw(const Tarvo::CRegion& region) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  // A local string: stripping the accelerator and trimming below change it and not the view's
  // text.
  Tarvo::CString text = Text();
  Tarvo::CFont font = Font();
  font.SetForeground(Tarvo::CColor(TextColor()));
  Tarvo::CRectL r = Bounds();
  r.left += 1;
  r.right -= 1;
  // Plain, whatever the window's or the view's state.
  unsigned long flags = 1;
  if (HotKeyID() != Tarvo::CObjID()) {
    flags |= 0x20;
    text.RemoveAccelerator();
  }
  Tarvo::CWindow* window = GetWindow();
  if (window == nullptr || !window->AreHotKeysShown())
    flags |= kFlagHotKeyHidden;
  // The background has to be put down before the text, or it would cover it.
  if (BufferedDrawing())
    port->EraseRegion(region, GetEraser(nullptr));
  else
    PaintBehind(region);
  // Wrapped text is neither trimmed nor aligned vertically; both belong to the single line below.
  if (Wrap()) {
    port->DrawTextBox(text, r, font, XAlign(), Tarvo::CTextFlags(flags | kFlagWrap));
    return;
  }
  if (Trim() != Tarvo::kTrim_None)
    port->TrimStringToFit(text, font, r.Width(), Trim(), Tarvo::CTextFlags(flags));
  port->DrawString(text, r, font, XAlign(), YAlign(), Tarvo::CTextFlags(flags));
}

} // namespace KelvraUI
