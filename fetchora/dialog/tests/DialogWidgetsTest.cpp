// DialogWidgetsTest.cpp - separator lines, the touched line edit, the grid menu, tip lines and the
// two orderings.
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/tovikqt/widgets/PtKeyAccel.h"
#include "fetchora/dialog/tests/DialogTestSupport.h"

#include <QFocusEvent>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Exercises the dialog's small building blocks, each test standing alone. The widget and menu
// tests start with DialogTestApp(), since Qt widgets need a QApplication; focus changes are sent
// as hand-made events and menu entries are triggered directly, so no window has to be shown. The
// two grid menu tests pass id lists and a total to buildEntries and read the result back from the
// QMenu. The tip line, date key and device tests work on plain values and start no application.
TEST(DialogWidgetsTest, SeparatorLines) {
  DialogTestApp();
  QWidget parent;
  HorizontalBar h(&parent);
  VerticalBar v(&parent);
  // QFrame joins shape and shadow in one number: HLine (0x04) or VLine (0x05) with Sunken (0x30).
  EXPECT_EQ(h.frameStyle(), 0x34);
  EXPECT_EQ(v.frameStyle(), 0x35);
  EXPECT_EQ(h.lineWidth(), 1);
  EXPECT_EQ(v.palette().color(QPalette::Window), QColor(Qt::white));
}

TEST(DialogWidgetsTest, LineEditRemembersTheUsersVisit) {
  DialogTestApp();
  PtCustomLineEdit edit(nullptr, "hint", "quickviewer.author");
  EXPECT_EQ(edit.objectName(), "quickviewer.author");
  EXPECT_EQ(edit.initialText(), "hint");
  EXPECT_TRUE(edit.text().isEmpty());
  EXPECT_FALSE(edit.isTouched());
  // sendEvent delivers at once, so the flag can be checked on the next line; a real focus change
  // would need an active window.
  QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
  QApplication::sendEvent(&edit, &in);
  EXPECT_TRUE(edit.isTouched());
  // Left holding only blanks: untouched again.
  edit.setText("   ");
  QApplication::sendEvent(&edit, &out);
  EXPECT_FALSE(edit.isTouched());
  // Left with text: stays touched, and its selection goes.
  QApplication::sendEvent(&edit, &in);
  edit.setText("Ann");
  edit.selectAll();
  QApplication::sendEvent(&edit, &out);
  EXPECT_TRUE(edit.isTouched());
  EXPECT_FALSE(edit.hasSelectedText());
  // A disabled, emptied field keeps its flag.
  edit.clear();
  // Blanks on an enabled field reset the flag above, so here the disabled state makes the
  // difference.
  edit.setEnabled(false);
  QApplication::sendEvent(&edit, &out);
  EXPECT_TRUE(edit.isTouched());
}

TEST(DialogWidgetsTest, TipLinesAndWindowRecord) {
  EXPECT_EQ(PtPopupTipItem("Tip").mPixmapId, -1);
  EXPECT_EQ(PtPopupTipItem().mText, QString());
  PtPopupTipItems lines{PtPopupTipItem("a"), PtPopupTipItem(533, "b")};
  const PtPopupTipItems copy = lines;
  EXPECT_EQ(copy[1].mPixmapId, 533);
  EXPECT_EQ(copy[1].mText, "b");

  CAppWindowHandle record;
  EXPECT_EQ(record.mFlags, 0u);
  // Dirtied first, so that the 0 expected below shows setForDialog resetting the word and not just
  // its initial value.
  record.mWord1 = 9;
  record.setForDialog("Photo Downloader", "client.id");
  EXPECT_EQ(record.mFlags, 3u);
  EXPECT_EQ(record.mWord1, 0u);
  EXPECT_EQ(record.mCaption, "Photo Downloader");
  EXPECT_EQ(record.mClientId, "client.id");
}

TEST(DialogWidgetsTest, GridMenuEntriesEmitTheirSignals) {
  DialogTestApp();
  CController controller;
  // The controller is the handler's QObject parent and deletes it, so the test must not.
  auto* handler = new PtMenuHandlerQuickViewer(&controller, 0);
  EXPECT_EQ(handler->objectName(), "FetchoraGridHandler");
  EXPECT_EQ(handler->parent(), &controller);
  EXPECT_FALSE(handler->rotationUnavailable());
  handler->setRotatableTest([](unsigned long) { return true; });
  QMenu menu;
  // Both are in-out counters that advance once per entry and skip separators: six entries take ids
  // 100 to 105, leaving next at 106 and start at 6, though the menu holds eight actions.
  int next = 100, start = 0;
  PtModelMediaIdList one, none;
  one.push_back(1);
  handler->buildEntries(one, &menu, next, start, one, 2);
  EXPECT_EQ(next, 106);
  EXPECT_EQ(start, 6);
  // Separators after Uncheck All and before the rotation entries.
  QStringList texts;
  for (QAction* a : menu.actions())
    texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(texts, (QStringList{"Check All", "Uncheck All", "-", "Check Selected",
                                "Uncheck Selected", "-", "Rotate Left", "Rotate Right"}));
  EXPECT_EQ(handler->selectedIds().size(), 1u);
  QList<QAction*> entries;
  for (QAction* a : menu.actions())
    if (!a->isSeparator())
      entries << a;
  EXPECT_EQ(entries[0]->data().toInt(), 100);
  const QList<QKeySequence> keys{KeyAccelSelectAll(),  KeyAccelSelectNone(),
                                 QKeySequence("Ctrl+I"), QKeySequence("Ctrl+Shift+I"),
                                 KeyAccelRotateCCW(),  KeyAccelRotateCW()};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(entries[i]->shortcut(), keys[i]) << i;
  QSignalSpy rotateLeft(handler, &PtMenuHandlerQuickViewer::signalRotateLeft);
  QSignalSpy uncheck(handler, &PtMenuHandlerQuickViewer::signalUnselectForImport);
  // The index counts entries without separators: 4 is Rotate Left and 3 is Uncheck Selected, which
  // emits signalUnselectForImport.
  entries[4]->trigger();
  entries[3]->trigger();
  EXPECT_EQ(rotateLeft.count(), 1);
  EXPECT_EQ(uncheck.count(), 1);

  // Without rotation: neither the entries nor their separator.
  handler->setRotationUnavailable(true);
  QMenu without;
  next = 100;
  handler->buildEntries(one, &without, next, start, none, 2);
  // The four check entries and the separator after Uncheck All make five.
  EXPECT_EQ(without.actions().size(), 5);
  EXPECT_FALSE(without.actions().last()->isSeparator());
}

TEST(DialogWidgetsTest, GridMenuEntriesFollowTheSelectionAndCheckMarks) {
  DialogTestApp();
  CController controller;
  auto* handler = new PtMenuHandlerQuickViewer(&controller, 0);
  // Only id 1 can be turned. Selecting {1, 2} still enables rotation, so one rotatable item is
  // enough; {2} and {2, 3} have none.
  handler->setRotatableTest([](unsigned long id) { return id == 1; });
  const auto List = [](std::initializer_list<unsigned long> ids) {
    PtModelMediaIdList list;
    for (unsigned long id : ids)
      list.push_back(id);
    return list;
  };
  // An entry is enabled only when it would change something. In the second row all 3 items are
  // checked, which leaves both check entries nothing to do. In the last row both selected items
  // are checked but 2 of the 4 items are not, so Check All stays on while Check Selected goes off.
  const struct {
    PtModelMediaIdList selected, checked;
    unsigned int total;
    std::vector<bool> enabled; // check all, uncheck all, check/uncheck selected, rotate x2
  } cases[] = {
      {List({1, 2}), List({1}), 3, {true, true, true, true, true, true}},
      {List({1, 2}), List({1, 2, 3}), 3, {false, true, false, true, true, true}},
      {List({2}), List({}), 3, {true, false, true, false, false, false}},
      {List({2, 3}), List({2, 3}), 4, {true, true, false, true, false, false}},
  };
  for (const auto& c : cases) {
    QMenu menu;
    int next = 100, start = 0;
    handler->buildEntries(c.selected, &menu, next, start, c.checked, c.total);
    std::vector<bool> enabled;
    for (QAction* a : menu.actions())
      if (!a->isSeparator())
        enabled.push_back(a->isEnabled());
    EXPECT_EQ(enabled, c.enabled) << c.selected.size() << " selected, " << c.checked.size()
                                  << " checked of " << c.total;
  }
}

TEST(DialogWidgetsTest, DateKeysOrderAsCalendarDates) {
  // 30 February, no parts at all and a lone year are three ways to be invalid; 29 February 2012 is
  // a real leap day.
  const DateValues invalidDay{2010, 2, 30}, none{-1, -1, -1}, yearOnly{2010, -1, -1};
  const DateValues old{1999, 1, 1}, later{1999, 1, 2}, leap{2012, 2, 29};
  // Invalid keys rank with one another...
  for (const DateValues& a : {invalidDay, none, yearOnly})
    for (const DateValues& b : {invalidDay, none, yearOnly})
      EXPECT_FALSE(a < b);
  // ... and before every valid date.
  for (const DateValues& a : {invalidDay, none, yearOnly}) {
    // Validity is decided before the numbers: the invalid 2010-02-30 comes before 1999-01-01
    // despite its later year.
    EXPECT_TRUE(a < old);
    EXPECT_FALSE(old < a);
  }
  EXPECT_TRUE(old < later);
  EXPECT_FALSE(later < old);
  EXPECT_FALSE(old < old);
  EXPECT_TRUE(later < leap);
}

TEST(DialogWidgetsTest, DevicesSortByExactNameUpperCaseFirst) {
  const auto source = [](const char* name) {
    // Zeroed first, because the loop copies only the letters; the terminating unit comes from this
    // initialisation.
    CPropSource s{};
    QuixSetHeader(s);
    for (int i = 0; name[i]; ++i)
      s.displayName[i] = static_cast<uint16_t>(name[i]);
    return s;
  };
  std::vector<CPropSource> list{source("camera"), source("Camera"), source("Alpha"),
                                source("beta")};
  // Capitals have lower code values (C is 67, b is 98), so Camera comes before beta; ignoring case
  // would put beta second.
  std::sort(list.begin(), list.end(), QuixSourceSortPredicate<CPropSource>());
  std::vector<uint16_t> first;
  for (const CPropSource& s : list)
    first.push_back(s.displayName[0]);
  EXPECT_EQ(first, (std::vector<uint16_t>{'A', 'C', 'b', 'c'}));
  QuixSourceSortPredicate<CPropSource> less;
  EXPECT_TRUE(less(source("Camera"), source("camera")));
  EXPECT_FALSE(less(source("camera"), source("Camera")));
  // A name that fills its array without a terminator is read only that far.
  CPropSource full = source("");
  for (int i = 0; i < kQuixNameUnits; ++i)
    full.displayName[i] = 'z';
  EXPECT_TRUE(less(source("y"), full));
}
