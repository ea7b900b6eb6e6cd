//===- tools/popup-shot-probe.cpp - A pop-up over its window, for a picture ===//
//
// Opens a document window filled with one colour and, wholly inside it, a
// pop-up window made for a pane of it and filled with another, and runs the
// main loop for the given number of seconds (default 4). The pop-up test
// (tools/popup-shot-check.sh) takes a picture of the screen and looks for
// both colours where the windows are.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>

#include "framework/drawing/CSystemPort.h"
#include "framework/views/CPane.h"
#include "framework/windows/CDocumentWindow.h"
#include "framework/windows/CPopup.h"
#include "platform/loop/PlatLoop.h"

using namespace Tarvo;

namespace {

// Where the windows go (global) and their colours; the check script knows
// them too.
constexpr uint32_t kWindowColour = 0x2060C0;
constexpr uint32_t kPopupColour = 0xE04020;
const CRectL kWindowFrame(40, 40, 360, 280);
const CPointL kPopupAt(100, 100);

class Fill : public CPane {
public:
  Fill(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()) {}
  void Draw(const CRegion&) override {
    GetPort()->FillRect(Bounds(), CBrush(CColor(kWindowColour)));
  }
};

class FilledPopup : public CPopup {
public:
  explicit FilledPopup(CView& owner)
      : CPopup(owner, CFlags<unsigned long>(kWin_NoFeatures),
               CWindowState(kWinState_Normal, CRectL(0, 0, 10, 10)), CObjID()) {}
  CPointL PopupSize() const override { return {120, 80}; }
  void Draw(const CRegion&) override {
    GetPort()->FillRect(Bounds(), CBrush(CColor(kPopupColour)));
  }
};

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);

  CDocumentWindow window(nullptr, CFlags<unsigned long>(kWin_NoFeatures),
                         CWindowState(kWinState_Normal, kWindowFrame), CObjID());
  window.BuildWindow();
  auto* fill = new Fill(window, CRectL(0, 0, kWindowFrame.Width(), kWindowFrame.Height()));
  window.Open();
  window.Move(kWindowFrame.TopLeft());

  FilledPopup popup(*fill);
  popup.Popup(kPopupAt, 0, 0, NoRound);

  plat::RunCurrentEventLoop(seconds);
  CPopup::CloseAllPopups(false);
  window.Hide();
  return 0;
}
