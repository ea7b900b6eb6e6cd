//===- tools/content-demo.cpp - The content pane and its drawing, for a look ===//
//
// Opens one window with a content pane of cells (some selected, a drop
// insertion mark after the last), an empty content pane showing its
// message with a hidden-items line, and a sampler of the 2D drawing
// context: styled boxes with gradients, gloss, rules and shadow outlines,
// rounded rectangles, text in each alignment with middle and end
// truncation and a shadow, label badges, the message box and the flat
// tool-bar button's on face, rating glyph rows (one as a drag shows it)
// and the inline rename editor with a file's base name selected, a cell
// highlighted as a drop target and the fanned slides a drag of three cells
// shows. Runs the loop for the given number of seconds
// (default 4) so that tools/screenshot.sh can take a picture.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <memory>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/Draw2DContext.h"
#include "application/content/PaneDragDrop.h"
#include "application/content/ToolbarButtonGraphic.h"
#include "application/shell/PPreferences.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CPane.h"
#include "framework/windows/CDocumentWindow.h"
#include "platform/loop/PlatLoop.h"

using namespace Tarvo;
using namespace KelvraUI;

namespace {

std::unique_ptr<Draw2DImage> gDragImage;

struct ShowingHost : NoWindowPaneHost {
  bool HasCurrentNode() override { return true; }
};

TextStyle Style(EFont kind, int32_t hAlign, uint32_t color) {
  TextStyle style;
  style.font = *CDrawTools::Get(true)->GetFont(kind);
  style.hAlign = hAlign;
  style.vAlign = 2;
  style.color = color;
  return style;
}

/// Every painter of the drawing context once.
class Sampler : public CPane {
public:
  Sampler(CView& parent, const CRectL& frame)
      : CPane(parent, frame, kView_NoOptions, kBind_Fixed, CObjID()) {}
  void Draw(const CRegion&) override {
    const CRectL b = Bounds();
    Draw2DContext c(*GetPort());
    BoxStyle back;
    back.topColor = back.bottomColor = 0xFF535353;
    c.DrawBox(b, back);

    BoxStyle gradient;
    gradient.topColor = 0xFF6A8FC8;
    gradient.bottomColor = 0xFF1F3D6E;
    gradient.flags = 1 | BoxStyle::kGloss | BoxStyle::kShadowOutline;
    gradient.borderWidth = 1;
    gradient.borderColor = 0xFF0B1A33;
    gradient.radius = 8;
    c.DrawBox(CRectL(b.left + 10, b.top + 10, b.left + 130, b.top + 60), gradient);
    BoxStyle ruled;
    ruled.topColor = 0xFFD8D8D8;
    ruled.bottomColor = 0xFFA8A8A8;
    ruled.flags = 1 | BoxStyle::kEtchedTop | BoxStyle::kBottomRule;
    ruled.borderColor = 0xFF404040;
    c.DrawBox(CRectL(b.left + 140, b.top + 10, b.left + 260, b.top + 60), ruled);
    c.SetFillColor(0.9f, 0.6f, 0.1f, 1);
    c.FillRoundRect(CRectL(b.left + 270, b.top + 10, b.left + 330, b.top + 60), 12);
    c.SetStrokeColor(1, 1, 1, 1);
    c.SetLineWidth(2);
    c.StrokeEllipse(CRectL(b.left + 340, b.top + 10, b.left + 400, b.top + 60));

    const CString text("Holiday beach sunset, final edit.jpg");
    int32_t y = b.top + 72;
    for (int32_t align : {0, 2, 3}) {
      const CRectL line(b.left + 10, y, b.left + 400, y + 18);
      c.SetFillGray(0.42f, 1);
      c.FillRect(line);
      c.DrawStyledText(CString(align == 0 ? "Left" : align == 2 ? "Centred" : "Right"), line,
                       Style(kFont_UI, align, 0xFFFFFFFF));
      y += 22;
    }
    TextStyle middle = Style(kFont_UISmall, 2, 0xFFFFFFFF);
    CString shortened = text;
    const CRectL narrow(b.left + 10, y, b.left + 150, y + 16);
    c.TruncateTextMiddle(shortened, narrow, middle);
    c.DrawStyledText(shortened, narrow, middle);
    TextStyle end = Style(kFont_UISmall, 0, 0xFFFFFFFF);
    end.truncation = 2;
    end.shadow = 1;
    c.DrawStyledText(text, CRectL(b.left + 170, y, b.left + 300, y + 16), end);
    y += 26;
    int32_t x = b.left + 10;
    for (int n = 1; n <= 6; ++n) {
      const CString label = n <= 5 ? GetPreferences()->GetLabelName(n) : CString("Other");
      c.DrawLabelBadge(label, CRectL(x, y, x + 60, y + 14), true, n == 2);
      x += 66;
    }
    y += 24;
    c.DrawMessageBox(CString("No items to display"), CString("3 items hidden"),
                     CRectL(b.left + 10, y, b.left + 260, y + 70), true);
    // Rating rows: three stars, the same while a drag runs (with the clear
    // glyph), empty glyphs of a selected cell, and a rejected item.
    const int32_t ry = y + 80;
    c.DrawRatingGlyphs(3, CRectL(b.left + 10, ry, b.left + 110, ry + 14), 0, false, false, false,
                       false, true, false);
    c.DrawRatingGlyphs(3, CRectL(b.left + 120, ry, b.left + 220, ry + 14), 0, true, false, true,
                       true, true, false);
    c.DrawRatingGlyphs(1, CRectL(b.left + 230, ry, b.left + 330, ry + 14), 1, true, false, true,
                       false, true, false);
    c.DrawRejectLabel(CRectL(b.left + 330, ry, b.left + 400, ry + 14), false);
    if (gDragImage)
      c.DrawImage(*gDragImage,
                  CRectL(b.left + 10, ry + 24, b.left + 10 + gDragImage->GetWidth(),
                         ry + 24 + gDragImage->GetHeight()),
                  1.0f);
    ToolbarButtonGraphic face;
    face.fBounds = CRectL(b.left + 290, y + 20, b.left + 320, y + 44);
    face.DrawPressOn(*GetPort());
  }
};

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  CProcess process;
  process.InstallEventHooks();
  // Read only: the label names and styles come from a domain of its own.
  PPreferences prefs("com.tovik.Kelvra.ContentDemo");

  CDocumentWindow window(nullptr,
                         CFlags<unsigned long>(kWin_CanClose | kWin_CanSize | kWin_CanTarget),
                         CWindowState(kWinState_Normal, CRectL(40, 40, 880, 600)), CObjID());
  window.BuildWindow();
  window.SetTitle(CString("Content"));

  ShowingHost host;
  auto* cells = new BrowserPane(window, CRectL(10, 10, 410, 290), &host);
  auto* empty = new BrowserPane(window, CRectL(10, 300, 410, 550), &host);
  auto* sampler = new Sampler(window, CRectL(420, 10, 830, 550));
  window.Open();
  window.Move(CPointL(40, 40));
  // Opening builds the panes' (empty) cell blocks; the cells come after.
  cells->SetCellSize(CPointL(92, 88), true, true);
  for (int i = 0; i < 11; ++i)
    cells->AddCell(BrowserNodeRef(), true)->SetSelected(i == 1 || i == 5 || i == 6);
  cells->Drags().SetInsertionTarget(BrowserPane::kAfterLastCell);
  cells->Drags().SetDropCellIndex(3);
  gDragImage = cells->Drags().MakeDragImage(
      {cells->GetShownCell(1), cells->GetShownCell(5), cells->GetShownCell(6)});
  for (int i = 0; i < 3; ++i)
    empty->AddCell(BrowserNodeRef(), false);
  cells->InvalidateView();
  empty->InvalidateView();
  sampler->InvalidateView();
  // The inline editor over the second cell's name: the base name selected.
  cells->OpenEditField(CRectL(112, 70, 192, 86), *CDrawTools::Get(true)->GetFont(kFont_UISmall),
                       CString("beach.jpg"), kAlign_Center, false);

  CTimer deadline(
      CSystemTime(seconds),
      [](CTimer& timer, const CSystemTime&, const CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<CWindow*>(data)->SetClosing(true);
      },
      &window);
  deadline.StartTicking();
  window.RunExecute();
  deadline.StopTicking();
  window.Hide();
  gDragImage.reset();
  return 0;
}
