// fetchora-grid-demo.cpp - shows the download program's thumbnail grid with 500 generated
// thumbnails, for a person to look at (tools/fetchora-grid-shot.sh runs it under Xvfb).
//
//   fetchora-grid-demo [SIZE]     (thumbnail size, default 160)
//
// The media are fake items with pictures drawn here: coloured fields with
// their numbers. Every eighth media is checked (the dual check box), media
// 3 to 5 are selected, and the grid is scrolled a little way down.
#include "fetchora/widgets/PtVScrollGridView.h"
#include "fetchora/widgets/tests/GridTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  const int size = argc > 1 ? std::atoi(argv[1]) : 160;
  FakeApplication& base = TestApp();
  GridApplication app;
  app.mPixmaps = base.mPixmaps;
  FakeModel model;
  app.mController.addIPtModel(&model, 1);
  TovikQt::setPtApplication(&app);

  PtModelMediaIdList ids;
  for (unsigned id = 1; id <= 500; ++id) {
    QImage image(160, 120, QImage::Format_RGB888);
    image.fill(QColor::fromHsv(int(id * 37 % 360), 110, 225));
    QPainter p(&image);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28, QFont::Bold));
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(id));
    p.end();
    FakeMedia* media = model.add(id);
    media->mThumbnail.convertFromImage(image);
    media->mName = QStringLiteral("IMG_%1.JPG").arg(id, 4, 10, QLatin1Char('0'));
    media->mDateTime = 0;
    ids.push_back(id);
  }

  PtVScrollGridView grid(nullptr, &app.mController, size, 0x200, 0x34980, 0, 1);
  grid.setWindowTitle(QStringLiteral("Thumbnail grid"));
  grid.resize(1024, 768);
  grid.move(0, 0);
  grid.show();
  PtSelectionList selected;
  selected.selectRange(3, 5);
  grid.load(ids, kReloadTop, 0, kReloadTakeSelectionList, &selected, false);
  std::vector<unsigned> checked;
  for (unsigned i = 1; i <= 500; i += 8)
    checked.push_back(i);
  grid.setAlternateSelectionForMedia(checked);
  QTimer::singleShot(300, &grid,
                     [&grid] { grid.scrollBar()->setValue(grid.scrollBar()->singleStep() / 3); });
  return qapp.exec();
}
