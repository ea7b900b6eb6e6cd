// GroupTipTests.cpp - the group box's strips, title button and enabling, and the pop-up tips.
#include "WidgetTestSupport.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtPopupTip.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The grid cell of a child of the box.
QPoint Cell(PtCustomGroupBox& box, QWidget* child) {
  // A child that is not in the grid keeps these values and comes back as (-1, -1), which matches
  // no real cell. The column is the point's x and the row its y.
  int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
  const int index = box.grid()->indexOf(child);
  if (index >= 0)
    box.grid()->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
  return QPoint(column, row);
}

bool ShowsPixmap(QPushButton* button, int id) {
  // The icon is asked for at the picture's own size so that scaling does not alter pixels. A
  // picture that failed to load is null and counts as no match.
  const QImage expected = TestApp().mPixmaps->getImage(id).convertToFormat(QImage::Format_ARGB32);
  const QImage shown =
      button->icon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32);
  return !expected.isNull() && shown == expected;
}

} // namespace

TEST(PtCustomGroupBox, ChildrenFillRowsOrColumnsOfStrips) {
  TestApp();
  // Two horizontal strips are two columns filled row by row, so the third child opens the second
  // row. Two vertical strips are two rows filled column by column, so it opens the second column.
  struct Case {
    Qt::Orientation orientation;
    QPoint third;
  } cases[] = {{Qt::Horizontal, {0, 1}}, {Qt::Vertical, {1, 0}}};
  for (const Case& c : cases) {
    PtCustomGroupBox box(2, c.orientation, "Options", nullptr, PtCustomGroupBox::on, "box");
    QWidget* children[4];
    // Being created with the box as parent is enough: the box puts each child into its grid
    // without an addWidget() call.
    for (QWidget*& child : children)
      child = new QLabel("x", &box);
    EXPECT_EQ(Cell(box, children[0]), QPoint(0, 0));
    EXPECT_EQ(Cell(box, children[2]), c.third);
    EXPECT_EQ(Cell(box, children[3]), QPoint(1, 1));
    EXPECT_EQ(box.columns(), c.orientation == Qt::Horizontal ? 2 : 2);
    EXPECT_EQ(box.grid()->count(), 4); // each child once

    // Rebuilding the layout places them again in child order.
    box.setInsideSpacing(0);
    EXPECT_EQ(box.grid()->spacing(), 0);
    EXPECT_EQ(Cell(box, children[2]), c.third);
  }

  // Zero strips still make a layout with room for the title, but no grid for children. A negative
  // number makes no layout at all.
  PtCustomGroupBox none(0, Qt::Horizontal, "T", nullptr, PtCustomGroupBox::on, nullptr);
  new QLabel("x", &none);
  EXPECT_NE(none.layout(), nullptr);
  EXPECT_NE(none.titleSpacer(), nullptr);
  EXPECT_EQ(none.grid(), nullptr);
  PtCustomGroupBox bare(-1, Qt::Horizontal, "T", nullptr, PtCustomGroupBox::on, nullptr);
  EXPECT_EQ(bare.layout(), nullptr);
}

TEST(PtCustomGroupBox, TheTitleButtonTurnsTheBoxOnAndOff) {
  TestApp();
  PtCustomGroupBox box(2, Qt::Vertical, "Details", nullptr, PtCustomGroupBox::off,
                       "quickviewer.right.custom");
  auto* child = new QLabel("x", &box);
  QSignalSpy toggled(&box, &PtCustomGroupBox::toggled);

  box.setOn(true); // not checkable yet
  EXPECT_FALSE(box.isOn());
  EXPECT_EQ(box.getTitleWidget(), nullptr);

  // This call creates the title button. It is a child of the box too, but must stay out of the
  // grid, whose count remains 1 for the label.
  box.setCheckable(true);
  QPushButton* title = box.getTitleWidget();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->objectName(), "qt_groupbox_pushbutton");
  EXPECT_EQ(title->text(), "Details");
  EXPECT_TRUE(title->isFlat());
  EXPECT_EQ(box.grid()->indexOf(title), -1);
  EXPECT_EQ(box.grid()->count(), 1);
  EXPECT_FALSE(box.isOn());
  EXPECT_TRUE(ShowsPixmap(title, 469));

  title->click();
  EXPECT_TRUE(box.isOn());
  EXPECT_TRUE(ShowsPixmap(title, 470));
  EXPECT_EQ(toggled.count(), 1);

  // Switching from code changes the state without sending toggled(): the count stays at the one
  // click made by the user's route.
  box.setOn(false);
  box.setOn(true);
  EXPECT_EQ(toggled.count(), 1);
  EXPECT_TRUE(child->isEnabled());

  // The box was on, yet it reads as off once it can no longer be checked.
  box.setCheckable(false);
  EXPECT_EQ(box.getTitleWidget(), nullptr);
  EXPECT_FALSE(box.isOn());
}

TEST(PtCustomGroupBox, EnablingACheckableBoxThatIsOffDisablesItsChildren) {
  TestApp();
  PtCustomGroupBox box(1, Qt::Vertical, "Metadata", nullptr, PtCustomGroupBox::off, nullptr);
  auto* a = new QLabel("a", &box);
  auto* b = new QLabel("b", &box);
  box.setCheckable(true);
  // Turning it off does not touch the children.
  box.setOn(false);
  EXPECT_TRUE(a->isEnabled());

  // The box is already enabled, but the call still works through to the children, and being off it
  // disables them.
  box.setEnabled(true);
  EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());

  // Turned on and enabled again, nothing is disabled; the children come
  // back when the box stops being checkable.
  box.setOn(true);
  box.setEnabled(true);
  EXPECT_FALSE(a->isEnabled());
  box.setCheckable(false);
  EXPECT_TRUE(a->isEnabled());
  EXPECT_TRUE(b->isEnabled());
}

TEST(PtCustomGroupBox, TitleShortcutIsMadeOncePerTitle) {
  TestApp();
  PtCustomGroupBox box(1, Qt::Vertical, "&Rename", nullptr, PtCustomGroupBox::on, nullptr);
  QShortcut* accel = box.accelerator();
  ASSERT_NE(accel, nullptr);
  // The same title must keep the same shortcut object, which the pointer comparison shows. A title
  // without an ampersand then removes it.
  box.setTitle("&Rename");
  EXPECT_EQ(box.accelerator(), accel);
  box.setTitle("Plain");
  EXPECT_EQ(box.accelerator(), nullptr);
}

//===-- Pop-up tips ----------------------------------------------------------===//

namespace {

// The anchor is declared before the tip and so destroyed after it. One item has an icon and one
// has not, which makes three labels in the body.
struct TipFixture {
  TipFixture() : anchor(nullptr), tip(nullptr, nullptr, false) { anchor.setFixedSize(40, 20); }
  QWidget anchor;
  PtPopupTip tip;
  QList<PtPopupTipItem> items{PtPopupTipItem(92, "Downloads start by themselves."),
                              PtPopupTipItem("Text only")};
};

} // namespace

TEST(PtPopupTip, IsHeldInsideTheScreen) {
  TestApp();
  const QSize screen = AppUtils::getScreenSize();
  ASSERT_TRUE(screen.isValid());
  // Where the tip's left edge must land, given the anchor's global corners.
  enum Expect { kAtAnchorLeft, kRightEdgesMeet, kAtScreenRight, kAtOne };
  // The anchor is 40 wide and the tip's text 220. At -30 with right edges aligned, the anchor ends
  // at x 9, so the tip would start far left of the screen and is held at 1.
  struct Case {
    int anchorX;
    bool alignLeft;
    Expect expect;
  } cases[] = {{screen.width() - 10, true, kAtScreenRight},
               {-60, true, kAtOne},
               {-30, false, kAtOne},
               {100, true, kAtAnchorLeft},
               {300, false, kRightEdgesMeet}};
  for (const Case& c : cases) {
    TipFixture f;
    f.anchor.move(c.anchorX, 100);
    f.anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.anchor));
    f.tip.showPopup(&f.anchor, f.items, 220, 10, 0, c.alignLeft);
    ASSERT_TRUE(f.tip.isVisible());
    // Taken from the anchor once it is shown, because the window system may place it elsewhere
    // than move() asked.
    const QPoint bottomLeft = f.anchor.mapToGlobal(f.anchor.rect().bottomLeft());
    const QPoint bottomRight = f.anchor.mapToGlobal(f.anchor.rect().bottomRight());
    // Holding the tip on the screen shifts it sideways only; its top stays on the anchor's bottom
    // row.
    EXPECT_EQ(f.tip.y(), bottomLeft.y()) << c.anchorX;
    switch (c.expect) {
    case kAtAnchorLeft: EXPECT_EQ(f.tip.x(), bottomLeft.x()); break;
    case kRightEdgesMeet: EXPECT_EQ(f.tip.geometry().right(), bottomRight.x()); break;
    case kAtScreenRight: EXPECT_EQ(f.tip.x() + f.tip.width(), screen.width()); break;
    case kAtOne: EXPECT_EQ(f.tip.x(), 1) << c.anchorX; break;
    }
    f.tip.close();
  }
}

TEST(PtPopupTip, RowsClickingAndTimeOut) {
  TestApp();
  TipFixture f;
  f.anchor.show();
  f.tip.showPopup(&f.anchor, f.items, 220, 10, 0, true);
  PtPopupTipBody* body = f.tip.body();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->objectName(), "pop.tipbody");
  const QList<QLabel*> labels = body->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 3); // icon, its text, the second text
  EXPECT_FALSE(labels[0]->pixmap().isNull());
  EXPECT_EQ(labels[1]->width(), 220);
  EXPECT_TRUE(labels[1]->wordWrap());

  // No time-out: it stays until clicked.
  EXPECT_EQ(f.tip.timerId(), -1);
  QTest::qWait(30);
  EXPECT_TRUE(f.tip.isVisible());
  // The release alone closes the tip. Closing also drops the body, so the pointers fetched above
  // must not be used after this.
  QTest::mouseRelease(&f.tip, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(f.tip.isVisible());
  EXPECT_EQ(f.tip.body(), nullptr);

  // A time-out closes it and forgets its timer.
  f.tip.showPopup(&f.anchor, f.items, 220, 10, 10, false);
  // Read before the event loop runs again, so the 10-millisecond timer cannot have fired yet.
  EXPECT_NE(f.tip.timerId(), -1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.tip.isVisible(); }));
  EXPECT_EQ(f.tip.timerId(), -1);

  // A tip never shown refuses to close; a null anchor shows nothing.
  PtPopupTip idle(nullptr, nullptr, true);
  idle.showPopup(nullptr, f.items, 220, 10, 0, true);
  EXPECT_FALSE(idle.isVisible());
  EXPECT_EQ(idle.body(), nullptr);
}
