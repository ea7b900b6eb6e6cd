// fetchora-grid-demo.cpp - shows the download program's thumbnail grid with 500 generated
// thumbnails, for a person to look at (tools/fetchora-grid-shot.sh runs it under Xvfb).
//
//   fetchora-grid-demo [SIZE] [banners]   (thumbnail size, default 160)
//
// The media are fake items with pictures drawn here: coloured fields with
// their numbers. Every eighth media is checked (the dual check box), media
// 3 to 5 are selected, and the grid is scrolled a little way down. With
// "banners" the download grid shows them in groups of 7, 12 and 30 under
// banners, shot on three days, the second group collapsed, the third named.
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/widgets/PtQXFVGridSelectionHelper.h"
#include "fetchora/widgets/PtVScrollGridView.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"
#include "fetchora/widgets/tests/GridTestSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <memory>

namespace {

// Groups under banners: the date part of each group's subfolder name is its
// first media's day.
class DemoDialog : public IPtQXFGridDialog {
public:
  FakeModel* mModel = nullptr;
  QString getCustomGroupFolderDescription(unsigned long id, bool& needsCustomName,
                                          QString& dateTimeText) override {
    needsCustomName = true;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(mModel->mMedia[id]->mDateTime);
    dateTimeText = when.toString(QStringLiteral("yyyy MM dd hh mm"));
    return when.toString(QStringLiteral("yyyy MM dd"));
  }
};

} // namespace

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

  if (argc > 2 && QString::fromLatin1(argv[2]) == QLatin1String("banners")) {
    PtModelMediaIdList shown;
    const std::vector<unsigned> ends = {7, 19, 49};
    for (unsigned id = 1; id <= ends.back(); ++id) {
      const int day = id <= 7 ? 15 : id <= 19 ? 16 : 18;
      model.mMedia[id]->mDateTime =
          QDateTime(QDate(2008, 3, day), QTime(9, 0).addSecs(int(id) * 97)).toSecsSinceEpoch();
      shown.push_back(id);
    }
    DemoDialog dialog;
    dialog.mModel = &model;
    dialog.mAutoGroupState = 1;
    dialog.mGroupSizes = ends;
    PtVScrollQXFGridView grid(&dialog, nullptr, &app.mController, size, 0x200, 0x34980, 0, 1);
    grid.setWindowTitle(QStringLiteral("Download grid"));
    grid.resize(1024, 768);
    grid.move(0, 0);
    grid.show();
    grid.reloadGrid(shown, ends, false);
    PtSelectionList selected;
    selected.selectRange(3, 5);
    grid.selection()->setSelectionList(selected);
    QTimer::singleShot(800, &grid, [&grid] {
      // The second group collapsed by its triangle, the third named in place.
      auto click = [&grid](QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(grid.mapToGlobal(p)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(grid.mapToGlobal(p)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&grid, &release);
      };
      auto banner = [&grid](unsigned group) {
        std::unique_ptr<PtVGridLayoutIter> it(grid.calculator()->iterator());
        it->set(group, kGridObjectBanner);
        return *it->pos();
      };
      qDebug() << "bar" << grid.scrollBar()->isVisible() << grid.scrollBar()->geometry()
               << grid.scrollBar()->maximum() << grid.calculator()->logicalHeight();
      const PtGridLayoutPosition second = banner(1);
      click(grid.banner(1).bannerIconPosition(second.x, second.y) + QPoint(4, 4));
      grid.repaint(); // the third banner comes into view
      const PtGridLayoutPosition third = banner(2);
      const QFontMetrics fm(PtGlobalPalette::getGlobalPalette()->mPrimaryFont);
      click(grid.banner(2).customNameTextPosition(fm, third.x, third.y).center());
      grid.nameEditor()->setText(QStringLiteral("Harbour walk"));
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(grid.nameEditor(), &enter);
    });
    return qapp.exec();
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
