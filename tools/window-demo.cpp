//===- tools/window-demo.cpp - A document window and a dialog, for a look ---===//
//
// Opens a document window with theme frames, text, a focus ring and colour
// swatches, and a movable dialog in front of it with two buttons, and runs
// the main loop for the given number of seconds (default 4), so that
// tools/window-shot.sh can take a picture of them.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/views/CPane.h"
#include "framework/windows/CDocumentWindow.h"
#include "platform/loop/PlatLoop.h"
#include "platform/theme/PlatTheme.h"

using namespace Tarvo;

namespace {

// Shows two windows built from the framework's own views and runs the event loop for a fixed time.
// main opens a document window holding a Showcase, then a dialog holding two Buttons; both panes
// paint themselves in Draw, working from their current Bounds, and share this font for their text.
// Nothing handles a click, so the run ends when the loop's time is up.
const CFont& UIFont() { return *CDrawTools::Get(true)->GetFont(kFont_UI); }

/// Frames, text and a focus ring.
class Showcase : public CPane {
public:
  // Bound as sizeable, while the right edges of the group frame and the heading are measured from
  // b.right, so those two follow the pane's width. The other shapes keep fixed offsets from the
  // top left.
  explicit Showcase(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Sizeable, CObjID()) {}
  // Order matters: each frame is drawn before the text that lies in it, so that the text ends up
  // on top.
  void Draw(const CRegion&) override {
    CSystemPort& port = *GetPort();
    const CRectL b = Bounds();
    port.DrawThemeFrame(CRectL(b.left + 16, b.top + 16, b.right - 16, b.top + 150),
                        kThemeFrame_PrimaryGroup, plat::kThemeStateActive, false);
    port.DrawString(CString("Windows draw through their view trees."),
                    CRectL(b.left + 32, b.top + 30, b.right - 32, b.top + 50), UIFont(), kAlign_Left,
                    kAlign_Top, 0);
    port.DrawThemeFrame(CRectL(b.left + 32, b.top + 64, b.left + 260, b.top + 86),
                        kThemeFrame_EditText, plat::kThemeStateActive, false);
    port.DrawString(CString("An edit frame"), CRectL(b.left + 36, b.top + 67, b.left + 256, b.top + 84),
                    UIFont(), kAlign_Left, kAlign_Top, 0);
    port.DrawThemeFrame(CRectL(b.left + 32, b.top + 100, b.left + 260, b.top + 122),
                        kThemeFrame_EditText, plat::kThemeStateActive, false);
    // The same rectangle as the edit frame just drawn: the ring goes over that frame, and moving
    // one means moving both.
    port.DrawThemeFrame(CRectL(b.left + 32, b.top + 100, b.left + 260, b.top + 122),
                        kThemeFrame_Focus, plat::kThemeStateActive, false);
    port.DrawString(CString("With the focus ring"),
                    CRectL(b.left + 36, b.top + 103, b.left + 256, b.top + 120), UIFont(),
                    kAlign_Left, kAlign_Top, 0);
    port.DrawThemeFrame(CRectL(b.left + 300, b.top + 64, b.left + 420, b.top + 122),
                        kThemeFrame_Well, plat::kThemeStateActive, true);
    const uint32_t colours[] = {0xC8281E, 0xF5C518, 0x2F6FCF, 0x3A9A3A};
    // Swatches are 50 wide at a pitch of 60, which leaves gaps of 10: for i = 3 the left edge is
    // 32 + 180 = 212 and the right edge 82 + 180 = 262.
    for (int i = 0; i < 4; ++i)
      port.FillRect(CRectL(b.left + 32 + i * 60, b.top + 170, b.left + 82 + i * 60, b.top + 220),
                    CBrush(CColor(colours[i])));
  }
};

/// A button face with its label.
class Button : public CPane {
public:
  Button(CView& parent, const CRectL& frame, const char* label, bool isDefault)
      : CPane(parent, frame, kView_NoOptions, kBind_FixedBottomRight, CObjID()), fLabel(label),
        fDefault(isDefault) {}
  // The default button is marked by a fill of the whole pane under a face inset by 2, so a
  // coloured border 2 wide is left around the face. Drawing the fill later would cover the face.
  void Draw(const CRegion&) override {
    CSystemPort& port = *GetPort();
    const CRectL b = Bounds();
    if (fDefault)
      port.FillRect(CRectL(b.left, b.top, b.right, b.bottom), CBrush(CColor(0x3875D7)));
    port.DrawThemeButton(CRectL(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2), 4, 0,
                         plat::kThemeStateActive, 0);
    port.DrawString(fLabel, CRectL(b.left, b.top + 4, b.right, b.bottom), UIFont(), kAlign_Center,
                    kAlign_Top, 0);
  }

private:
  CString fLabel;
  bool fDefault;
};

} // namespace

int main(int argc, char** argv) {
  // atof gives 0 for text that is not a number, so such an argument asks for a loop of zero
  // seconds.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);

  // The frame is 620 - 60 = 560 wide and 420 - 60 = 360 high, the size the Showcase is given
  // below; change them together.
  CDocumentWindow document(nullptr, CFlags<unsigned long>(kWin_CanClose | kWin_CanZoom),
                           CWindowState(kWinState_Normal, CRectL(60, 60, 620, 420)), CObjID());
  document.BuildWindow();
  document.SetTitle(CString("Window demo"));
  new Showcase(document, CRectL(0, 0, 560, 360));
  document.Open();

  // Opened after the document, to stand in front of it.
  CDialog dialog(nullptr, CFlags<unsigned long>(kWin_CanMove),
                 CWindowState(kWinState_Normal, CRectL(0, 0, 320, 120)), CObjID());
  dialog.BuildWindow();
  dialog.SetTitle(CString("A dialog"));
  // Both buttons are 96 by 28. This one ends 12 short of the dialog's right and bottom edges (320
  // - 308, 120 - 108), and Cancel ends 12 to its left (212 - 200).
  new Button(dialog, CRectL(212, 80, 308, 108), "OK", true);
  new Button(dialog, CRectL(104, 80, 200, 108), "Cancel", false);
  dialog.Open();

  plat::RunCurrentEventLoop(seconds);
  dialog.Hide();
  return 0;
}
