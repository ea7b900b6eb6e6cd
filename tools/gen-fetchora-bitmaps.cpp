// Draws the download program's interface bitmaps: the slider, the progress
// bars, the video buttons, the tool-button pictures, the grid cells' icons,
// check boxes, placeholders and shadows, the disclosure triangles and the
// tip icon, as PNG files under the bitmap folder that the program reads
// (shared_assets/bitmaps).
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

#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Set once by main before anything is drawn. Save puts it and a slash in front of every picture
// name, so names are relative paths such as widgets/Video_Play.png.
QString gOut;
// Counts pictures that could not be written. A failure does not stop the run; main turns a count
// above zero into exit code 1.
int gFailures = 0;

// Runs draw at once on a fresh transparent canvas, with antialiasing already on, and writes the
// result as PNG. Because draw has finished when Save returns, callers may pass lambdas that
// capture their locals by reference. Each call starts with a new painter, so no pen, brush or
// translation carries over to the next picture.
void Save(const char* name, int width, int height, const std::function<void(QPainter&)>& draw) {
  QImage image(width, height, QImage::Format_ARGB32);
  // A QImage made from a size has undefined pixels, so without this fill the parts a picture
  // leaves unpainted would hold random data.
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is saved, so all drawing has finished by
    // then.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
  }
  const QString path = gOut + QLatin1Char('/') + QLatin1String(name);
  // Makes the subfolder named in the picture's path, with any missing parents. The result is not
  // checked here, because a folder that could not be made shows up as a failed save just below.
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
  // A pentagon: straight sides down to y = 10, then two slopes meeting in a point at (6, 15). The
  // outline stays one pixel inside the image because the pen is centred on the path: the stroke at
  // x = 1 covers 0.5 to 1.5 and would be cut off if the path ran along the edge.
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
  // Draws a bar 4 pixels high in the middle of the 16-pixel piece: top = 16 / 2 - 2 = 6, so it
  // fills rows 6 to 9. All pieces share that top, which lets the ends and the one-pixel tile join
  // in a straight line. leftRound and rightRound serve both as switches for a round end and as the
  // pixels by which the bar is held back there.
  Save(name, width, kGrooveH, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const int top = kGrooveH / 2 - 2;
    p.drawRect(QRectF(leftRound, top, width - leftRound - rightRound, 4));
    // The round end is a full 4 x 4 circle that overlaps the bar. For a left end 4 wide with
    // leftRound 1, the bar covers x = 1 to 4 and the circle x = 0 to 4, so only the outer corners
    // are rounded off.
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
  // The tones must stay the same across the three pieces of a set, or a seam would show where the
  // tile meets an end.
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
  // The empty, full and striped pieces have the same height and the same grey top and bottom rows,
  // so the border runs on unbroken where one piece meets another. The end piece is that border
  // grey throughout.
  Save("widgets/E_ProgressBarEmpty.png", 8, kBarH, [](QPainter& p) {
    p.fillRect(0, 0, 8, kBarH, QColor(245, 245, 245));
    p.fillRect(0, 0, 8, 1, QColor(150, 150, 150));
    p.fillRect(0, kBarH - 1, 8, 1, QColor(150, 150, 150));
  });
  Save("widgets/E_ProgressBarEnd.png", 2, kBarH,
       [](QPainter& p) { p.fillRect(0, 0, 2, kBarH, QColor(150, 150, 150)); });
  Save("widgets/E_ProgressBarFull.png", 8, kBarH, [](QPainter& p) {
    // Runs from light at the top to dark at the bottom over the full bar height. The border rows
    // are painted after it, since the gradient fill covers them too.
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
  // The stripes repeat every 8 pixels and each frame moves them 2 to the right, so a step after
  // the fourth frame would give the first again and the animation loops without a jump. The width
  // of 32 is four whole periods, so copies placed side by side also join up. A change to the
  // period, the shift or the frame count has to keep both relations.
  for (int f = 0; f < 4; ++f) {
    Save(frames[f], 32, kBarH, [f](QPainter& p) {
      p.fillRect(0, 0, 32, kBarH, QColor(200, 212, 235));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(62, 105, 166));
      // Each stripe leans right by the bar height, 10 pixels, from bottom to top, so the loop has
      // to begin left of the image. In the last frame x starts at -10, and that stripe's top edge
      // spans 0 to 4, already visible; one period earlier it would span -8 to -4. Hence -16 is far
      // enough out.
      for (int x = -16 + f * 2; x < 40; x += 8) {
        QPolygonF stripe;
        stripe << QPointF(x, kBarH) << QPointF(x + 4, kBarH) << QPointF(x + 4 + kBarH, 0)
               << QPointF(x + kBarH, 0);
        p.drawPolygon(stripe);
      }
      // Painted after the stripes, which would otherwise run across the border rows.
      p.fillRect(0, 0, 32, 1, QColor(150, 150, 150));
      p.fillRect(0, kBarH - 1, 32, 1, QColor(150, 150, 150));
    });
  }
}

//===-- Video buttons ------------------------------------------------------===//

void VideoButton(const char* name, bool play, bool down) {
  // The pressed state changes only the face colour, so the button does not shift when its picture
  // is swapped. The half-pixel inset puts the one-pixel outline exactly on the pixel grid: the
  // stroke centred on 0.5 covers 0 to 1, and the one on 17.5 covers 17 to 18.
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

// The right arrow is the left one mirrored about x = 12: each head point x becomes 24 - x, as 2
// becomes 22. Keep both in step when changing either.
void Arrow(QPainter& p, bool left) {
  p.setPen(QPen(QColor(60, 60, 60), 2.0));
  p.setBrush(Qt::NoBrush);
  const QRectF arc(5, 5, 14, 14);
  // Qt counts arc angles in sixteenths of a degree from three o'clock, anticlockwise when
  // positive. The left arrow runs from 30 through 90 and 180 to 270 degrees, the right one from
  // 150 clockwise to -90. Both end at the bottom.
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

// Leaves its outline pen and an empty brush set on the painter, so callers set their own pen and
// brush before filling a shape inside the frame.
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
    // The note head's right edge lies at 8 + 6 = 14, the x of the stem, so the two join.
    p.drawEllipse(QRectF(8, 14, 6, 5));
  });
  Save("main_window/C_Duplicate_Md_N.png", kTool, kTool, [](QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(3, 3, 12, 12));
    // Drawn second with an opaque fill, so it hides the corner of the first sheet where they
    // overlap, from 9 to 15, and looks like a sheet lying on top.
    p.drawRect(QRectF(9, 9, 12, 12));
  });
  // The album picker's tool bar: new album, rename album, delete album.
  Save("widgets/E_Add_Md_N.png", kTool, kTool, [](QPainter& p) {
    p.setPen(QPen(QColor(40, 120, 60), 3.0));
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
  });
  Save("widgets/E_EditPhoto_Md_N.png", kTool, kTool, [](QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(QColor(240, 200, 80));
    QPolygonF pencil;
    pencil << QPointF(15, 4) << QPointF(20, 9) << QPointF(9, 20) << QPointF(4, 20)
           << QPointF(4, 15);
    p.drawPolygon(pencil);
    // Cuts off the corner at (4, 20) as the pencil's tip.
    p.drawLine(QPointF(4, 15), QPointF(9, 20));
  });
  Save("widgets/E_Delete_Md_N.png", kTool, kTool, [](QPainter& p) {
    p.setPen(QPen(QColor(190, 40, 40), 3.0));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
  });
  // Select all and select none, each in a normal (_N) and a dimmed (_D) tone.
  const QColor normal(50, 90, 160), dimmed(130, 130, 130);
  // Draws the box, then a tick if all is true and a cross if not. The colour is a parameter so
  // that both tones share one shape.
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

//===-- Grid cells ---------------------------------------------------------===//

// A 16 x 16 badge: a rounded square of the colour with a mark drawn on it.
void Badge(const char* name, int size, QColor colour, const std::function<void(QPainter&)>& mark) {
  // Callers pass 16 or 24 as the size; the corner radius and pen widths stay the same for both.
  // The mark is drawn last, over the coloured ground, and gets a white pen 1.6 wide with no brush,
  // so its shapes come out as outlines unless it sets something else.
  Save(name, size, size, [&](QPainter& p) {
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 3, 3);
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    mark(p);
  });
}

// All measures are fractions of s, which should be the badge's own side: both ellipses are centred
// on s / 2. For s = 16 the outer one starts at (3.2, 5.6) and is 9.6 x 4.8. The pen width does not
// scale.
void Eye(QPainter& p, double s) {
  p.drawEllipse(QRectF(s * 0.2, s * 0.35, s * 0.6, s * 0.3));
  p.drawEllipse(QRectF(s * 0.42, s * 0.42, s * 0.16, s * 0.16));
}

void Grid() {
  const QColor tag(200, 150, 60), hide(120, 120, 120), blue(62, 105, 166), red(190, 50, 50);
  Badge("main_window/C_GenericTag_Md_N.png", 16, tag, [](QPainter& p) {
    p.drawRect(QRectF(4, 5, 8, 6));
    // A point is as large as the pen is wide, so the badge's 1.6 pen makes this a visible dot.
    p.drawPoint(QPointF(5.5, 8));
  });
  Badge("tag_palette/C_Favorites_Sm_N.png", 16, QColor(220, 170, 30), [](QPainter& p) {
    QPolygonF star;
    // Ten corners, 36 degrees apart, alternate between radius 6 (even i) and 2.5 (odd i).
    // Subtracting 0.5 starts at -90 degrees, which is up because y grows downwards: i = 0 gives
    // (8, 2), the top point, and i = 1 gives about (9.5, 6), the first notch.
    for (int i = 0; i < 10; ++i) {
      const double r = i % 2 ? 2.5 : 6, a = 3.14159265 * (i / 5.0 - 0.5);
      star << QPointF(8 + r * std::cos(a), 8 + r * std::sin(a));
    }
    p.drawPolygon(star);
  });
  Badge("tag_palette/C_Hide_Sm_N.png", 16, hide, [](QPainter& p) { Eye(p, 16); });
  Badge("tag_palette/C_Hide_Md_N.png", 16, hide, [](QPainter& p) { Eye(p, 16); });
  Badge("tag_palette/C_Hide_Lg_N.png", 24, hide, [](QPainter& p) { Eye(p, 24); });
  Badge("workflow_icons/C_Collections_Md_N.png", 16, blue, [](QPainter& p) {
    p.drawRect(QRectF(4, 4, 6, 6));
    p.drawRect(QRectF(7, 7, 6, 6));
  });
  Badge("main_window/C_Projects_Md_N.png", 16, QColor(120, 90, 160), [](QPainter& p) {
    p.drawLine(QPointF(4, 5), QPointF(12, 5));
    p.drawLine(QPointF(4, 8), QPointF(12, 8));
    p.drawLine(QPointF(4, 11), QPointF(9, 11));
  });
  Badge("main_window/C_LockedFile_Md_N.png", 16, QColor(70, 70, 70), [](QPainter& p) {
    p.drawRect(QRectF(4, 8, 8, 5));
    // The upper half of the ellipse only: it ends at y = 7, just above the box that starts at y =
    // 8.
    p.drawArc(QRectF(5, 3, 6, 8), 0, 180 * 16);
  });
  Badge("main_window/C_Burn_Md_N.png", 16, QColor(210, 110, 30), [](QPainter& p) {
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    p.drawPoint(QPointF(8, 8));
  });
  // Cached pictures whose media file has gone.
  Badge("main_window/C_LostMaster_Md_N.png", 16, red, [](QPainter& p) {
    p.drawLine(QPointF(8, 4), QPointF(8, 9));
    p.drawPoint(QPointF(8, 12));
  });
  Badge("workflow_icons/C_NonMatch_Sm_N.png", 16, red, [](QPainter& p) {
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  });
  Badge("workflow_icons/C_CloseMatch_Sm_N.png", 16, QColor(220, 170, 30),
        [](QPainter& p) { p.drawLine(QPointF(5, 8), QPointF(11, 8)); });
  Badge("workflow_icons/invalid_file.png", 24, red, [](QPainter& p) {
    p.drawLine(QPointF(12, 5), QPointF(12, 14));
    p.drawPoint(QPointF(12, 18));
  });
  Badge("navigator/C_Imports_Sm_N.png", 16, blue, [](QPainter& p) {
    p.drawLine(QPointF(8, 3), QPointF(8, 12));
    p.drawLine(QPointF(5, 9), QPointF(8, 12));
    p.drawLine(QPointF(11, 9), QPointF(8, 12));
  });
  Badge("navigator/C_Open_Sm_N.png", 16, blue, [](QPainter& p) { p.drawRect(QRectF(4, 5, 8, 7)); });

  // Check boxes: 16 x 16, empty and ticked.
  for (bool ticked : {false, true}) {
    Save(ticked ? "widgets/C_CheckBox_Sm_N_Mac.png" : "widgets/C_CheckBox_Sm_S_Mac.png", 16, 16,
         [ticked](QPainter& p) {
           // Antialiasing is off for the frame so that its one-pixel lines stay sharp, and on
           // again for the slanted tick.
           p.setRenderHint(QPainter::Antialiasing, false);
           p.fillRect(0, 0, 16, 16, QColor(255, 255, 255));
           p.setPen(QColor(110, 110, 110));
           // An outline reaches one pixel past the given width and height, so 15 x 15 covers the
           // full 16 x 16 image. The larger frames below use 63 x 47 and 159 x 119 for the same
           // reason.
           p.drawRect(0, 0, 15, 15);
           if (ticked) {
             p.setRenderHint(QPainter::Antialiasing, true);
             p.setPen(QPen(QColor(40, 80, 150), 2.2));
             p.drawLine(QPointF(3.5, 8), QPointF(6.5, 11.5));
             p.drawLine(QPointF(6.5, 11.5), QPointF(12.5, 4));
           }
         });
  }

  // Placeholders of missing, unreadable and loading pictures: 64 x 48.
  const auto placeholder = [](const char* name, QColor ground,
                              const std::function<void(QPainter&)>& mark) {
    // Smoothing is off for the ground and frame, then on for the mark. The mark starts with the
    // frame's thin grey pen, so each caller sets its own colour and width first.
    Save(name, 64, 48, [&](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(0, 0, 64, 48, ground);
      p.setPen(QColor(150, 150, 150));
      p.drawRect(0, 0, 63, 47);
      p.setRenderHint(QPainter::Antialiasing, true);
      mark(p);
    });
  };
  placeholder("main_window/C_MissingFile.png", QColor(235, 235, 235), [](QPainter& p) {
    p.setPen(QPen(QColor(170, 60, 60), 3));
    p.drawLine(QPointF(24, 16), QPointF(40, 32));
    p.drawLine(QPointF(40, 16), QPointF(24, 32));
  });
  placeholder("main_window/C_LoadError.png", QColor(235, 235, 235), [](QPainter& p) {
    p.setPen(QPen(QColor(200, 140, 40), 3));
    p.drawLine(QPointF(32, 12), QPointF(32, 28));
    p.drawPoint(QPointF(32, 35));
  });
  placeholder("main_window/C_LoadThumb.png", QColor(225, 230, 240), [](QPainter& p) {
    p.setPen(QPen(QColor(62, 105, 166), 2));
    // Three quarters of a circle, anticlockwise from three o'clock to six o'clock, leaving the
    // lower right quarter open.
    p.drawArc(QRectF(24, 16, 16, 16), 0, 270 * 16);
  });

  // Pictures of media whose thumbnail could not be made (or that have
  // none): a photo's, a video's, an audio file's, a PDF's and any other
  // file's, 160 x 120 as the cells show them. The loading picture above is
  // replaced by one of these once loading ends.
  const auto ground = [](const char* name, QColor fill, const std::function<void(QPainter&)>& mark) {
    // Unlike placeholder, this hands the mark a grey brush and no pen, so a mark can fill shapes
    // straight away, as the photo's hills do. Marks that need lines or other colours set them
    // themselves.
    Save(name, 160, 120, [&](QPainter& p) {
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(0, 0, 160, 120, fill);
      p.setPen(QColor(150, 150, 150));
      p.drawRect(0, 0, 159, 119);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(150, 150, 150));
      mark(p);
    });
  };
  ground("main_window/C_PhotoBkgd.png", QColor(228, 228, 228), [](QPainter& p) {
    QPolygonF hills;
    hills << QPointF(40, 86) << QPointF(66, 50) << QPointF(84, 72) << QPointF(96, 60)
          << QPointF(120, 86);
    p.drawPolygon(hills);
    p.drawEllipse(QRectF(98, 34, 12, 12));
  });
  ground("main_window/C_VideoBkgd.png", QColor(58, 58, 58), [](QPainter& p) {
    p.setBrush(QColor(170, 170, 170));
    QPolygonF triangle;
    triangle << QPointF(68, 42) << QPointF(96, 60) << QPointF(68, 78);
    p.drawPolygon(triangle);
    // Ten holes in each row, at x = 8, 24 and so on up to 152. The rows lie 6 pixels from the top
    // and from the bottom: 108 + 6 = 114 of 120.
    for (int x = 8; x < 160; x += 16) {
      p.drawRect(QRectF(x, 6, 8, 6));
      p.drawRect(QRectF(x, 108, 8, 6));
    }
  });
  ground("main_window/C_AudioBkgd.png", QColor(226, 232, 240), [](QPainter& p) {
    p.setPen(QPen(QColor(90, 110, 140), 4));
    p.drawLine(QPointF(88, 32), QPointF(88, 78));
    p.drawLine(QPointF(88, 32), QPointF(106, 40));
    // The pen goes off again so that the note head gets no thick outline. Its right edge, 66 + 24
    // = 90, then meets the right side of the stem, which is 4 wide around x = 88.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 110, 140));
    p.drawEllipse(QRectF(66, 72, 24, 16));
  });
  ground("main_window/E_PDF.png", QColor(240, 240, 240), [](QPainter& p) {
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    // The half-pixel position keeps the page's one-pixel outline sharp although antialiasing is
    // on.
    p.drawRect(QRectF(56.5, 24.5, 48, 68));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 30, 30));
    p.drawRect(QRectF(62, 68, 36, 16));
  });
  ground("main_window/C_FileBkgd.png", QColor(236, 236, 236), [](QPainter& p) {
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    QPolygonF page;
    page << QPointF(58.5, 24.5) << QPointF(92.5, 24.5) << QPointF(102.5, 34.5)
         << QPointF(102.5, 94.5) << QPointF(58.5, 94.5);
    p.drawPolygon(page);
  });

  // The picture frame's shadow pieces, stretched by the painting.
  Save("widgets/E_ThumbShadowV.png", 4, 4, [](QPainter& p) {
    QLinearGradient g(0, 0, 4, 0);
    g.setColorAt(0, QColor(0, 0, 0, 110));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(0, 0, 4, 4, g);
  });
  Save("widgets/E_ThumbShadowH.png", 4, 4, [](QPainter& p) {
    QLinearGradient g(0, 0, 0, 4);
    g.setColorAt(0, QColor(0, 0, 0, 110));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(0, 0, 4, 4, g);
  });
  Save("widgets/E_ThumbShadowCorner.png", 4, 4, [](QPainter& p) {
    // Fades outwards from the top left corner. Past the radius the last colour goes on, so the far
    // pixel, about 4.9 away at its centre, is fully transparent.
    QRadialGradient g(0, 0, 4);
    g.setColorAt(0, QColor(0, 0, 0, 110));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(0, 0, 4, 4, g);
  });
  Save("widgets/C_LockedFileTile.png", 8, 20,
       [](QPainter& p) { p.fillRect(0, 0, 8, 20, QColor(40, 40, 40, 190)); });

  // Video controls: a disabled play button and the scrubber track.
  Save("widgets/Video_PlayDisabled.png", 18, 18, [](QPainter& p) {
    p.setPen(QPen(QColor(170, 170, 170), 1));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(QRectF(0.5, 0.5, 17, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 170, 170));
    QPolygonF triangle;
    triangle << QPointF(7, 5) << QPointF(13, 9) << QPointF(7, 13);
    p.drawPolygon(triangle);
  });
  Save("widgets/Video_Scrubber.png", 40, 10, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    // The radius is half the track's height of 4, which makes the ends half circles.
    p.drawRoundedRect(QRectF(0, 3, 40, 4), 2, 2);
  });
}

//===-- Group boxes and tips -----------------------------------------------===//

// The disclosure triangles of checkable group boxes (off: pointing right,
// on: pointing down) and the tip's light bulb.
void Disclosures() {
  Save("widgets/C_TriDiscloseUp.png", 12, 12, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    QPolygonF t;
    t << QPointF(3, 2) << QPointF(10, 6) << QPointF(3, 10);
    p.drawPolygon(t);
  });
  Save("widgets/C_TriDiscloseDown.png", 12, 12, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    QPolygonF t;
    // The same triangle as above with x and y exchanged, so both have the same size.
    t << QPointF(2, 3) << QPointF(10, 3) << QPointF(6, 10);
    p.drawPolygon(t);
  });
  // The download grid's banner folder icons: 501 the group's subfolder,
  // 500 a subfolder name an earlier group already gives.
  auto folder = [](QPainter& p) {
    // Sets its own pen and brush, so it can be drawn first inside another picture. The tab's lower
    // edge, 2.5 + 2 = 4.5, lies on the body's top edge, and the two share one line.
    p.setPen(QPen(QColor(150, 110, 30), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
  };
  Save("widgets/C_AutoGroup_Duplicate_Folder.png", 16, 16, folder);
  Save("widgets/C_AutoGroup_CustomDuplicate_Folder.png", 16, 16, [folder](QPainter& p) {
    // The folder comes first so that the red disc covers its lower right corner.
    folder(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(QRectF(7, 7, 9, 9));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 12.5));
    p.drawPoint(QPointF(11.5, 14.5));
  });
  // The automatic groups' fewer-groups (494) and more-groups (495)
  // buttons: one folder, and three.
  const auto small = [](QPainter& p, qreal x, qreal y) {
    // x and y give the top left of a space 10 wide, and the outline stays half a pixel inside it
    // at the sides.
    p.setPen(QPen(QColor(150, 110, 30), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(x + 0.5, y + 2.5, 9, 6));
    p.drawRect(QRectF(x + 0.5, y + 1, 4, 1.5));
  };
  Save("widgets/C_AutoGroup_Single_Folder.png", 20, 20, [folder](QPainter& p) {
    // Centres the 16-pixel folder picture in 20 pixels: (20 - 16) / 2 = 2.
    p.translate(2, 2);
    folder(p);
  });
  Save("widgets/C_AutoGroup_Mutiple_Folder.png", 20, 20, [small](QPainter& p) {
    // Two folders side by side fill the width of 20, and the third sits centred below them at x =
    // 5.
    small(p, 0, 1);
    small(p, 10, 1);
    small(p, 5, 10);
  });
  Save("edit_window/C_Tips_Md_N.png", 20, 20, [](QPainter& p) {
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(255, 250, 200));
    p.drawEllipse(QRectF(5, 2, 10, 10));
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(QRectF(7.5, 12.5, 5, 4));
    p.drawLine(QPointF(8, 18.5), QPointF(12, 18.5));
  });
}

} // namespace

// Returns 2 for a wrong argument count, 1 if some picture could not be written and 0 otherwise.
// Pictures already written stay in place after a failure. No application object is created, since
// nothing here draws text.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen-fetchora-bitmaps OUTPUT_FOLDER\n");
    return 2;
  }
  // Must come before the drawing calls, because Save builds its paths from it. The argument
  // arrives in the system's local encoding.
  gOut = QString::fromLocal8Bit(argv[1]);
  Slider();
  Bars();
  VideoButton("widgets/Video_Play.png", true, false);
  VideoButton("widgets/Video_PlayDown.png", true, true);
  VideoButton("widgets/Video_Stop.png", false, false);
  VideoButton("widgets/Video_StopDown.png", false, true);
  ToolPictures();
  Grid();
  Disclosures();
  return gFailures == 0 ? 0 : 1;
}
