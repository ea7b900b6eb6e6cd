// Draws the download program's interface bitmaps: the slider, the progress
// bars, the video buttons and the tool-button pictures, as PNG files under
// the bitmap folder that the program reads (shared_assets/bitmaps).
//
//   gen-fetchora-bitmaps OUTPUT_FOLDER
//
// Every picture is drawn here from simple shapes; the widgets take their
// sizes from these files, so a size changed here changes the widgets too.
// The build runs it into the build tree's shared_assets/bitmaps.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

QString gOut;
int gFailures = 0;

void Save(const char* name, int width, int height, const std::function<void(QPainter&)>& draw) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
  }
  const QString path = gOut + QLatin1Char('/') + QLatin1String(name);
  QDir().mkpath(QFileInfo(path).path());
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "gen-fetchora-bitmaps: cannot write %s\n", qPrintable(path));
    ++gFailures;
  }
}

//===-- Slider -------------------------------------------------------------===//

// The grip is 12 x 16; the groove pieces are 16 high, so the slider is 19
// pixels high.
constexpr int kGripW = 12, kGripH = 16, kGrooveH = 16, kGrooveEndW = 4;

void Grip(const char* name, QColor face, QColor edge) {
  Save(name, kGripW, kGripH, [&](QPainter& p) {
    QPainterPath path;
    path.moveTo(1, 1);
    path.lineTo(kGripW - 1, 1);
    path.lineTo(kGripW - 1, kGripH - 6);
    path.lineTo(kGripW / 2.0, kGripH - 1);
    path.lineTo(1, kGripH - 6);
    path.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(face);
    p.drawPath(path);
  });
}

void GroovePiece(const char* name, int width, int leftRound, int rightRound, QColor fill) {
  Save(name, width, kGrooveH, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const int top = kGrooveH / 2 - 2;
    p.drawRect(QRectF(leftRound, top, width - leftRound - rightRound, 4));
    if (leftRound)
      p.drawEllipse(QRectF(0, top, 4, 4));
    if (rightRound)
      p.drawEllipse(QRectF(width - 4, top, 4, 4));
  });
}

void Slider() {
  Grip("widgets/C_SliderGrip_N.png", QColor(235, 235, 235), QColor(90, 90, 90));
  Grip("widgets/C_SliderGrip_R.png", QColor(250, 250, 250), QColor(62, 105, 166));
  Grip("widgets/C_SliderGrip_S.png", QColor(200, 210, 228), QColor(40, 70, 120));
  Grip("widgets/C_SliderGrip_D.png", QColor(225, 225, 225), QColor(170, 170, 170));
  const QColor on(120, 120, 120), off(185, 185, 185);
  GroovePiece("widgets/C_SliderGrooveL.png", kGrooveEndW, 1, 0, on);
  GroovePiece("widgets/C_SliderGrooveTile.png", 1, 0, 0, on);
  GroovePiece("widgets/C_SliderGrooveR.png", kGrooveEndW, 0, 1, on);
  GroovePiece("widgets/C_SliderGrooveL_D.png", kGrooveEndW, 1, 0, off);
  GroovePiece("widgets/C_SliderGrooveTile_D.png", 1, 0, 0, off);
  GroovePiece("widgets/C_SliderGrooveR_D.png", kGrooveEndW, 0, 1, off);
}

//===-- Progress bars ------------------------------------------------------===//

constexpr int kBarH = 10;

void Bars() {
  Save("widgets/E_ProgressBarEmpty.png", 8, kBarH, [](QPainter& p) {
    p.fillRect(0, 0, 8, kBarH, QColor(245, 245, 245));
    p.fillRect(0, 0, 8, 1, QColor(150, 150, 150));
    p.fillRect(0, kBarH - 1, 8, 1, QColor(150, 150, 150));
  });
  Save("widgets/E_ProgressBarEnd.png", 2, kBarH,
       [](QPainter& p) { p.fillRect(0, 0, 2, kBarH, QColor(150, 150, 150)); });
  Save("widgets/E_ProgressBarFull.png", 8, kBarH, [](QPainter& p) {
    QLinearGradient g(0, 0, 0, kBarH);
    g.setColorAt(0, QColor(120, 160, 220));
    g.setColorAt(1, QColor(50, 90, 160));
    p.fillRect(0, 0, 8, kBarH, g);
    p.fillRect(0, 0, 8, 1, QColor(150, 150, 150));
    p.fillRect(0, kBarH - 1, 8, 1, QColor(150, 150, 150));
  });
  // Four frames of diagonal stripes, each a quarter period further on.
  static const char* const frames[] = {
      "widgets/E_InDetProgressBar_1.png", "widgets/E_InDetProgressBar_2.png",
      "widgets/E_InDetProgressBar_3.png", "widgets/E_InDetProgressBar_4.png"};
  for (int f = 0; f < 4; ++f) {
    Save(frames[f], 32, kBarH, [f](QPainter& p) {
      p.fillRect(0, 0, 32, kBarH, QColor(200, 212, 235));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(62, 105, 166));
      for (int x = -16 + f * 2; x < 40; x += 8) {
        QPolygonF stripe;
        stripe << QPointF(x, kBarH) << QPointF(x + 4, kBarH) << QPointF(x + 4 + kBarH, 0)
               << QPointF(x + kBarH, 0);
        p.drawPolygon(stripe);
      }
      p.fillRect(0, 0, 32, 1, QColor(150, 150, 150));
      p.fillRect(0, kBarH - 1, 32, 1, QColor(150, 150, 150));
    });
  }
}

//===-- Video buttons ------------------------------------------------------===//

void VideoButton(const char* name, bool play, bool down) {
  Save(name, 18, 18, [&](QPainter& p) {
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(down ? QColor(170, 170, 170) : QColor(235, 235, 235));
    p.drawEllipse(QRectF(0.5, 0.5, 17, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    if (play) {
      QPolygonF triangle;
      triangle << QPointF(7, 5) << QPointF(13, 9) << QPointF(7, 13);
      p.drawPolygon(triangle);
    } else {
      p.drawRect(QRectF(6, 6, 6, 6));
    }
  });
}

//===-- Tool-button pictures -----------------------------------------------===//

// 24 x 24 pictures on a transparent ground.
constexpr int kTool = 24;

void Arrow(QPainter& p, bool left) {
  p.setPen(QPen(QColor(60, 60, 60), 2.0));
  p.setBrush(Qt::NoBrush);
  const QRectF arc(5, 5, 14, 14);
  p.drawArc(arc, left ? 30 * 16 : 150 * 16, left ? 240 * 16 : -240 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 60, 60));
  QPolygonF head;
  if (left)
    head << QPointF(2, 4) << QPointF(10, 4) << QPointF(4, 11);
  else
    head << QPointF(22, 4) << QPointF(14, 4) << QPointF(20, 11);
  p.drawPolygon(head);
}

void Frame(QPainter& p, QColor colour) {
  p.setPen(QPen(colour, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
}

void ToolPictures() {
  Save("workflow_icons/E_RotateLeft_Md_N.png", kTool, kTool, [](QPainter& p) { Arrow(p, true); });
  Save("workflow_icons/E_RotateRight_Md_N.png", kTool, kTool, [](QPainter& p) { Arrow(p, false); });
  Save("main_window/C_File_Md_N.png", kTool, kTool, [](QPainter& p) {
    Frame(p, QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    QPolygonF hill;
    hill << QPointF(5, 17) << QPointF(10, 10) << QPointF(14, 15) << QPointF(16, 13)
         << QPointF(19, 17);
    p.drawPolygon(hill);
    p.drawEllipse(QRectF(15, 7, 3, 3));
  });
  Save("main_window/C_Video_Md_N.png", kTool, kTool, [](QPainter& p) {
    Frame(p, QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    QPolygonF triangle;
    triangle << QPointF(10, 8) << QPointF(16, 12) << QPointF(10, 16);
    p.drawPolygon(triangle);
  });
  Save("main_window/C_Audio_Md_N.png", kTool, kTool, [](QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 2.0));
    p.drawLine(QPointF(14, 5), QPointF(14, 16));
    p.drawLine(QPointF(14, 5), QPointF(19, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QRectF(8, 14, 6, 5));
  });
  Save("main_window/C_Duplicate_Md_N.png", kTool, kTool, [](QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(3, 3, 12, 12));
    p.drawRect(QRectF(9, 9, 12, 12));
  });
  // Select all and select none, each in a normal (_N) and a dimmed (_D) tone.
  const QColor normal(50, 90, 160), dimmed(130, 130, 130);
  const auto check = [](QPainter& p, QColor colour, bool all) {
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4, 4, 16, 16));
    p.setPen(QPen(colour, 2.5));
    if (all) {
      p.drawLine(QPointF(7, 12), QPointF(11, 16));
      p.drawLine(QPointF(11, 16), QPointF(18, 7));
    } else {
      p.drawLine(QPointF(8, 8), QPointF(16, 16));
      p.drawLine(QPointF(16, 8), QPointF(8, 16));
    }
  };
  Save("workflow_icons/E_SelectAllPhotos_Md_N.png", kTool, kTool,
       [&](QPainter& p) { check(p, normal, true); });
  Save("workflow_icons/E_DeselectAllPhotos_Md_N.png", kTool, kTool,
       [&](QPainter& p) { check(p, normal, false); });
  Save("workflow_icons/E_SelectAllPhotos_Md_D.png", kTool, kTool,
       [&](QPainter& p) { check(p, dimmed, true); });
  Save("workflow_icons/E_DeselectAllPhotos_Md_D.png", kTool, kTool,
       [&](QPainter& p) { check(p, dimmed, false); });
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-fetchora-bitmaps OUTPUT_FOLDER\n");
    return 2;
  }
  gOut = QString::fromLocal8Bit(argv[1]);
  Slider();
  Bars();
  VideoButton("widgets/Video_Play.png", true, false);
  VideoButton("widgets/Video_PlayDown.png", true, true);
  VideoButton("widgets/Video_Stop.png", false, false);
  VideoButton("widgets/Video_StopDown.png", false, true);
  ToolPictures();
  return gFailures == 0 ? 0 : 1;
}
