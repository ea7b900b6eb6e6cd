// RenameRowTest.cpp - the rule row: what each type shows, the sequence field and the first focus.
#include "fetchora/dialog/rename/PtBatchRenameWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks a single rule row on its own, from the fields and defaults of each type to key handling
// and the formats offered for a date. It also defines RenameTestApp, which has external linkage so
// that the rule-list tests share the same QApplication. The rows are never shown; events are sent
// to their fields directly and the results read back from the state.
QApplication* RenameTestApp();

namespace {

QApplication* App() { return RenameTestApp(); }

} // namespace

// QApplication keeps referring to argc and argv, so these are static and outlive the call. The
// application is created on the first call and never deleted.
QApplication* RenameTestApp() {
  static int argc = 1;
  static char name[] = "fetchora_rename_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    static QTemporaryDir runtime;
    // Qt expects the runtime directory to be accessible to its owner alone and warns otherwise.
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Only a default: a platform set from outside wins. It must be in place before the constructor
    // below, which loads the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return app;
}

namespace {

// The id must be a valid row position, since a row refuses a state whose id is out of range.
PtBatchRenameWidgetState Fresh(int type) {
  PtBatchRenameWidgetState s;
  s.type = type;
  s.id = 0;
  return s;
}

// sendEvent delivers at once, so the result can be checked on the next line without focus or an
// event loop.
void Key(QLineEdit* edit, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(edit, &press);
}

TEST(RenameRow, EachTypeShowsItsFieldsAndDefaults) {
  App();
  PtBatchRenameWidget text(nullptr, Fresh(Text));
  EXPECT_EQ(text.valueLineEdit()->text(), QStringLiteral("Type Text"));
  EXPECT_TRUE(text.secondCombo()->isHidden());
  EXPECT_FALSE(text.state().valueEntered);
  // The first focus empties the placeholder and counts the value as entered.
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(text.valueLineEdit(), &in);
  EXPECT_TRUE(text.valueLineEdit()->text().isEmpty());
  EXPECT_TRUE(text.state().valueEntered);

  PtBatchRenameWidgetState stored = Fresh(Text);
  stored.value = QStringLiteral("Trip");
  stored.valueEntered = true;
  PtBatchRenameWidget kept(nullptr, stored);
  EXPECT_EQ(kept.valueLineEdit()->text(), QStringLiteral("Trip"));

  PtBatchRenameWidget sequence(nullptr, Fresh(SequenceNumber));
  EXPECT_EQ(sequence.valueLineEdit()->text(), QStringLiteral("1"));
  // Fresh leaves the format unset; the row writes its default back into the state.
  EXPECT_EQ(sequence.state().formatIndex, FourDigits);
  EXPECT_EQ(sequence.thirdCombo()->currentText(), QStringLiteral("Four Digits"));

  PtBatchRenameWidget metadata(nullptr, Fresh(Metadata));
  // The Metadata values run from 10 to 26 inclusive, which makes 17 entries.
  EXPECT_EQ(metadata.secondCombo()->count(), 17);
  EXPECT_EQ(metadata.secondCombo()->currentText(), QStringLiteral("Aperture Value"));
  EXPECT_TRUE(metadata.thirdCombo()->isHidden());

  // Every row has the same width.
  EXPECT_EQ(text.width(), metadata.width());
  EXPECT_EQ(text.maximumWidth(), sequence.maximumWidth());

  // A state out of range leaves the row empty and is refused later.
  PtBatchRenameWidgetState bad = Fresh(Text);
  // Ten rows have ids 0 to 9, so 10 is the first one refused.
  bad.id = 10;
  PtBatchRenameWidget none(nullptr, bad);
  EXPECT_EQ(none.masterCombo()->count(), 0);
  sequence.setBatchRenameWidgetState(bad);
  EXPECT_EQ(sequence.state().type, SequenceNumber);
}

TEST(RenameRow, TheSequenceFieldTakesDigitsAndSteps) {
  App();
  PtBatchRenameWidget row(nullptr, Fresh(SequenceNumber));
  QLineEdit* edit = row.valueLineEdit();
  edit->clear();
  // insert() validates as typing does, while setText() would bypass it. "1a" is refused, so the
  // next digit gives "12".
  edit->insert(QStringLiteral("1"));
  edit->insert(QStringLiteral("a"));
  edit->insert(QStringLiteral("2"));
  EXPECT_EQ(edit->text(), QStringLiteral("12"));
  EXPECT_EQ(row.state().value, QStringLiteral("12"));
  // Stepping may add a digit (999 to 1000), stops at 0, and counts an empty field as 0, so Up
  // gives 1.
  struct Case {
    const char* before;
    int key;
    const char* after;
  } cases[] = {{"999", Qt::Key_Up, "1000"},
               {"0", Qt::Key_Down, "0"},
               {"", Qt::Key_Up, "1"},
               {"7", Qt::Key_Down, "6"}};
  for (const Case& c : cases) {
    edit->setText(QString::fromLatin1(c.before));
    Key(edit, c.key);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.before;
  }
}

TEST(RenameRow, YesterdayOffersNoTimeOfDay) {
  App();
  PtBatchRenameWidget row(nullptr, Fresh(Date));
  EXPECT_EQ(row.secondCombo()->currentText(), QStringLiteral("Date Created"));
  EXPECT_EQ(row.thirdCombo()->currentText(), QStringLiteral("MMDDYYYY"));
  EXPECT_EQ(row.thirdCombo()->count(), 13);
  std::vector<int> seen;
  QObject::connect(&row, &PtBatchRenameWidget::signalBatchRenameWidgetStateChanged,
                   [&](PtBatchRenameWidgetState* s) { seen.push_back(s->valueIndex); });
  // activated is sent for a user's choice and not by setCurrentIndex, so it is invoked by name.
  // Its argument is a position in the combo, hence the subtraction of the first date value.
  QMetaObject::invokeMethod(row.secondCombo(), "activated", Q_ARG(int, Yesterday - DateCreated));
  EXPECT_EQ(row.thirdCombo()->count(), 10);
  EXPECT_EQ(row.thirdCombo()->itemText(9), QStringLiteral("DD"));
  QMetaObject::invokeMethod(row.secondCombo(), "activated", Q_ARG(int, Today - DateCreated));
  // Going back to Today must restore the three time formats, so the list has to be refilled on
  // each choice.
  EXPECT_EQ(row.thirdCombo()->count(), 13);
  EXPECT_EQ(row.thirdCombo()->itemText(12), QStringLiteral("Milliseconds"));
  // One signal per choice, carrying the enum value and not the combo position.
  EXPECT_EQ(seen, (std::vector<int>{Yesterday, Today}));
}

} // namespace
