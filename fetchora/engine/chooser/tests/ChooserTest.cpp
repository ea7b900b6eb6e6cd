// ChooserTest.cpp - the downloader chooser: header, empty list, measures, check box and the buttons.
#include "fetchora/engine/chooser/NJSelectionDlg.h"
#include "fetchora/tovikqt/widgets/tests/WidgetTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Searches children at every depth and returns the raw label texts, markup included, which is why
// the tests below look for strings such as "<B>Other Importer</B>".
QStringList LabelTexts(const QWidget* dialog) {
  QStringList texts;
  for (const QLabel* label : dialog->findChildren<QLabel*>())
    texts << label->text();
  return texts;
}

// Compares captions without their mnemonic "&", so "&Cancel" is found as "Cancel". text() returns
// a copy, so the button keeps its caption. The result is null when nothing matches.
QPushButton* Button(const QWidget* dialog, const QString& text) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text().remove(QLatin1Char('&')) == text)
      return button;
  return nullptr;
}

TEST(Chooser, WithoutADeviceIdThereIsNoHeader) {
  TestApp();
  NJSelectionDlg dialog(nullptr, QStringLiteral("camera"), QString(), QStringLiteral("Camera"), true);
  EXPECT_EQ(dialog.objectName(), QStringLiteral("fetchora selection dialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tovik Fetchora"));
  EXPECT_TRUE(dialog.isModal());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.headerHeight(), 0);
  // Joining the texts lets a single search cover all labels; the bar keeps neighbouring texts from
  // running together.
  EXPECT_FALSE(LabelTexts(&dialog).join(QLatin1Char('|')).contains(QStringLiteral("has detected media files")));
  EXPECT_EQ(dialog.getLargestHeightForAppInfo(), 100);
  // A fixed height sets the minimum and the maximum alike, so both are checked against header 0,
  // floor 100 and margin 200.
  EXPECT_EQ(dialog.container()->minimumHeight(), 0 + 100 + 200);
  EXPECT_EQ(dialog.container()->maximumHeight(), 0 + 100 + 200);
  EXPECT_EQ(dialog.listBox()->count(), 0);
  EXPECT_EQ(dialog.listBox()->size(), QSize(350, 100));
  EXPECT_TRUE(dialog.entries().empty());
}

TEST(Chooser, TheHeaderNamesTheDevice) {
  TestApp();
  NJSelectionDlg named(nullptr, QStringLiteral("camera"), QStringLiteral("usb:001,004"), QStringLiteral("My Camera"),
                       true);
  QStringList texts = LabelTexts(&named);
  EXPECT_TRUE(texts.contains(QStringLiteral("My Camera")));
  EXPECT_TRUE(texts.contains(
      QStringLiteral("Tovik Fetchora has detected media files (image, video, audio) on")));
  EXPECT_GT(named.headerHeight(), 0);
  // The header's height depends on font and picture, so the expected total is built from
  // headerHeight() and not from a fixed number.
  EXPECT_EQ(named.container()->maximumHeight(), named.headerHeight() + 100 + 200);

  // With an identifier but no display name, the header has to fall back to the identifier.
  NJSelectionDlg unnamed(nullptr, QStringLiteral("volume"), QStringLiteral("/media/card"), QString(), true);
  EXPECT_TRUE(LabelTexts(&unnamed).contains(QStringLiteral("/media/card")));
}

TEST(Chooser, CancelRejectsAndTheDownloadDialogStaysOpen) {
  TestApp();
  QDialog download;
  download.show();
  NJSelectionDlg chooser(&download, QStringLiteral("camera"), QStringLiteral("id"), QStringLiteral("Camera"), true);
  QPushButton* ok = Button(&chooser, QStringLiteral("OK"));
  QPushButton* cancel = Button(&chooser, QStringLiteral("Cancel"));
  // The lambda below uses both pointers unchecked, so the test must stop here if either is null.
  ASSERT_TRUE(ok && cancel);
  EXPECT_TRUE(ok->isDefault());
  bool openAfterOk = false;
  // exec() blocks, so the clicks are queued beforehand and run once its event loop starts. Without
  // the Cancel click the loop would not end and the test would hang.
  QTimer::singleShot(0, &chooser, [&] {
    ok->click(); // OK never accepts: a list always exists
    // Recorded between the two clicks, because Cancel hides the chooser and a later check could
    // not tell which button closed it.
    openAfterOk = chooser.isVisible();
    cancel->click();
  });
  EXPECT_EQ(chooser.exec(), QDialog::Rejected);
  EXPECT_TRUE(openAfterOk);
  EXPECT_TRUE(download.isVisible());
}

TEST(Chooser, TheCheckBoxClearsTheListAndTheBuiltInEntryCannotBeDefault) {
  TestApp();
  NJSelectionDlg dialog(nullptr, QStringLiteral("camera"), QStringLiteral("id"), QString(), true);
  // Rows are added straight to the widget while entries_ stays empty, so names come from the row
  // texts and details from an empty entry. This text must equal the built-in name exactly to
  // disable the check box.
  dialog.listBox()->addItem(QStringLiteral("Tovik Tessaline Halvex 3.0"));
  dialog.listBox()->addItem(QStringLiteral("Other Importer (default)"));
  dialog.listBox()->setCurrentRow(0);
  EXPECT_FALSE(dialog.checkBox()->isEnabled());
  // Moving on from the built-in row has to enable the box again.
  dialog.listBox()->setCurrentRow(1);
  EXPECT_TRUE(dialog.checkBox()->isEnabled());
  EXPECT_TRUE(LabelTexts(&dialog).contains(QStringLiteral("<B>Other Importer</B>"))); // the suffix is cut
  EXPECT_TRUE(LabelTexts(&dialog).contains(QStringLiteral("<B>Pictures:</B> ")));
  EXPECT_GE(dialog.getLargestHeightForAppInfo(), 100);

  // The current row is 1 and entries_ has size 0, so no default name is stored, yet the list is
  // still cleared.
  dialog.checkBox()->click(); // on, but no entry stands behind the list
  // The tick survives because the list's signals are blocked during clearing, so slotAppSelected
  // does not run and reset it.
  EXPECT_TRUE(dialog.checkBox()->isChecked());
  EXPECT_EQ(dialog.listBox()->count(), 0);
  EXPECT_TRUE(dialog.defaultEntryName().empty());
  // The second click takes the unchecked branch, which must cope with a list and names that are
  // already empty.
  dialog.checkBox()->click();
  EXPECT_EQ(dialog.listBox()->count(), 0);
  EXPECT_TRUE(dialog.defaultEntryName().empty());
}

TEST(Chooser, AnEntryMeasuresSixLabels) {
  TestApp();
  NJSelectionDlg dialog(nullptr, QStringLiteral("camera"), QString(), QString(), true);
  // The height of one line serves as the unit for the checks below, which keeps them independent
  // of the font.
  const int one = dialog.getStringLabelLength(QString(), QStringLiteral("jpg"));
  EXPECT_GT(one, 0);
  // The title adds no second line, since the newline after it collapses in rich text.
  EXPECT_EQ(dialog.getStringLabelLength(QStringLiteral("Pictures:"), QStringLiteral("jpg")), one);
  appInfo_tag entry;
  entry.appTitle = u"Importer";
  // The last format differs only in the case of its type, so it belongs to none of the three
  // lists; each list then holds one extension.
  entry.formats = {{u"jpg", u"image"}, {u"wav", u"audio"}, {u"mov", u"video"}, {u"xyz", u"IMAGE"}};
  EXPECT_EQ(dialog.getHeightForAppInfo(entry), 6 * one);
  // Empty texts measure as high as one line, so an empty entry also gives six.
  EXPECT_EQ(dialog.getHeightForAppInfo(appInfo_tag()), 6 * one);
}

} // namespace
