// QuickViewerTest.cpp - the download dialog: its rules, its widgets, the worker's events and a real
// download.
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/dialog/quickviewer/CProgressHandler.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/dialog/quickviewer/QuickViewerRules.h"
#include "fetchora/engine/PtGridVideoLink.h"
#include "fetchora/engine/PtImageThumbnailThread.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/shell/CController.h"
#include "fetchora/tovikqt/widgets/PictureProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtGlobalPalette.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/tovikqt/widgets/tests/WidgetTestSupport.h"
#include "fetchora/widgets/PtSelection.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QValidator>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Builds a device entry as the worker would report it. The id goes into the name field and the
// visible text into displayName, so name() gives back the id. The copies write no terminator and
// check no length: both strings must fit their arrays, and the end of each text rests on the rest
// of the array being zero already.
PtQuixSource Source(const char* id, const QString& name) {
  PtQuixSource s;
  const std::u16string i = QString::fromLatin1(id).toStdU16String(), n = name.toStdU16String();
  std::copy(i.begin(), i.end(), s.source.name);
  std::copy(n.begin(), n.end(), s.source.displayName);
  s.source.sourceType = 6;
  return s;
}

//===-- Rules ------------------------------------------------------------------===//

TEST(QuickViewerRules, NamesOverSixtyCharactersKeepTheirEnds) {
  // Sixty characters is the longest name that passes through unchanged.
  const QString sixty(60, QLatin1Char('a'));
  EXPECT_EQ(QuickViewerRules::shortenName(sixty), sixty);
  // 29 + 3 + 29 = 61 characters, one over the limit. The shortened name keeps 29 from each end
  // with two dots between them, 29 + 2 + 29 = 60, so just "MID" is lost.
  QString sixtyOne =
      QString(29, QLatin1Char('b')) + QStringLiteral("MID") + QString(29, QLatin1Char('c'));
  ASSERT_EQ(sixtyOne.size(), 61);
  const QString shown = QuickViewerRules::shortenName(sixtyOne);
  EXPECT_EQ(shown,
            QString(29, QLatin1Char('b')) + QStringLiteral("..") + QString(29, QLatin1Char('c')));
  EXPECT_EQ(shown.size(), 60);
}

TEST(QuickViewerRules, EqualDeviceNamesAreNumberedInSortedOrder) {
  // The three "Card" entries come in the order c, a, b. A stable sort by name leaves them so,
  // which makes "c" number 1; a sort that broke ties by id would put "a" there instead. "card"
  // shows that names are compared with case.
  std::vector<PtQuixSource> s = {
      Source("c", QStringLiteral("Card")), Source("z", QStringLiteral("Zeta")),
      Source("a", QStringLiteral("Card")), Source("b", QStringLiteral("Card")),
      Source("u", QStringLiteral("card"))};
  QuickViewerRules::sortAndNumber(s);
  QStringList names;
  for (const PtQuixSource& x : s)
    names << x.displayName();
  EXPECT_TRUE(names.contains(QStringLiteral("Card#1")));
  EXPECT_TRUE(names.contains(QStringLiteral("Card#2")));
  EXPECT_TRUE(names.contains(QStringLiteral("Card#3")));
  EXPECT_TRUE(names.contains(QStringLiteral("card"))); // differs in case: no number
  EXPECT_TRUE(names.contains(QStringLiteral("Zeta")));
  // The numbers follow the sorted (stable) order: the first "Card" listed is #1.
  EXPECT_EQ(s[static_cast<std::size_t>(names.indexOf(QStringLiteral("Card#1")))].name(),
            QStringLiteral("c"));
  EXPECT_LT(names.indexOf(QStringLiteral("Card#1")), names.indexOf(QStringLiteral("Card#3")));
}

TEST(QuickViewerRules, QuarterTurnsStayWithinAFullTurn) {
  // A left turn (true) takes 90 away and a right turn adds 90. A result of a full turn either way
  // becomes 0: four left turns go 0, -90, -180, -270, 0, and 270 to the right gives 0, not 360.
  // The sign is kept, so -90 is not rewritten as 270.
  EXPECT_EQ(QuickViewerRules::rotatedAngle(0, true), -90);
  int angle = 0;
  for (int i = 0; i < 4; ++i)
    angle = QuickViewerRules::rotatedAngle(angle, true);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(QuickViewerRules::rotatedAngle(270, false), 0);
  EXPECT_EQ(QuickViewerRules::rotatedAngle(-270, true), 0);
  EXPECT_EQ(QuickViewerRules::rotatedAngle(90, false), 180);
}

TEST(QuickViewerRules, SmallScreensEndInStandard) {
  // Each row asks for mode 2. Width and height must both reach 1024 by 768: one pixel short on
  // either side drops the answer to 1. The 800x600 row keeps 2 because the restriction is off
  // there.
  struct Case {
    QSize size;
    bool restricted;
    int mode;
  } cases[] = {{{1024, 768}, true, 2},
               {{1023, 768}, true, 1},
               {{1024, 767}, true, 1},
               {{800, 600}, false, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(QuickViewerRules::modeForScreen(2, c.restricted, c.size), c.mode)
        << c.size.width() << "x" << c.size.height();
  // A request for mode 1 stays 1 even on a small restricted screen; the rule lowers a mode and
  // leaves the lower one alone.
  EXPECT_EQ(QuickViewerRules::modeForScreen(1, true, {640, 480}), 1);
}

TEST(QuickViewerRules, HandOffDescriptorsNameTheDeviceType) {
  // The type is matched without regard to case. A type that is not one of the four known ones, the
  // empty one included, also loses its id: "printer" with "p1" gives "V|_" and not "V|p1", so an
  // id is not handed on under a type it does not belong to.
  const struct {
    const char* type;
    const char* id;
    const char* descriptor;
  } cases[] = {{"volume", "/media/CARD", "V|/media/CARD"},
               {"Camera", "usb:1", "C|usb:1"},
               {"MOBILE", "phone", "M|phone"},
               {"scanner", "s1", "S|s1"},
               {"printer", "p1", "V|_"},
               {"", "", "V|_"}};
  for (const auto& c : cases)
    EXPECT_EQ(
        QuickViewerRules::handOffDescriptor(QString::fromUtf8(c.type), QString::fromUtf8(c.id)),
        QString::fromUtf8(c.descriptor))
        << c.type;
  // The limit counts the whole descriptor, prefix included: with "V|" taking two characters, at
  // most 252 of the 300 in the id remain.
  EXPECT_EQ(
      QuickViewerRules::handOffDescriptor(QStringLiteral("volume"), QString(300, QLatin1Char('x')))
          .size(),
      254);
}

TEST(QuickViewerRules, PlaceholdersAreFilledInTheOrderTheyAppear) {
  // The number in a placeholder does not choose the value; its place in the text does. "%2 then
  // %1" with a, b therefore gives "a then b", where QString::arg would give "b then a". Two digits
  // belong to one placeholder, so "%12!" becomes "z!" and not "z2!", and a percent sign with no
  // digit after it is plain text that uses up no value.
  const struct {
    const char* text;
    QStringList values;
    const char* filled;
  } rows[] = {
      {"%1 failed.\n\n%1", {QStringLiteral("App"), QStringLiteral("/p/q")}, "App failed.\n\n/p/q"},
      {"%2 then %1", {QStringLiteral("a"), QStringLiteral("b")}, "a then b"},
      // Text put in is not read again; placeholders past the values stay.
      {"%1 %1 %1", {QStringLiteral("%1"), QStringLiteral("x")}, "%1 x %1"},
      {"100% %1 %0", {QStringLiteral("y")}, "100% y %0"},
      {"%12!", {QStringLiteral("z")}, "z!"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(QuickViewerRules::fillInOrder(QString::fromUtf8(r.text), r.values),
              QString::fromUtf8(r.filled))
        << r.text;
}

TEST(QuickViewerRules, LaunchKeysBecomePathsOnlyWhenTheyNameAFolder) {
  // For a volume the id is a path, so the stray closing quote is dropped. A camera's id is no path
  // and keeps every character, the quote too.
  EXPECT_EQ(QuickViewerRules::cleanLaunchDeviceId(QStringLiteral("volume"),
                                                  QStringLiteral("/media/CARD\"")),
            QStringLiteral("/media/CARD"));
  EXPECT_EQ(
      QuickViewerRules::cleanLaunchDeviceId(QStringLiteral("camera"), QStringLiteral("usb:1\"")),
      QStringLiteral("usb:1\""));

  // resolveTargetFolder takes the folder named at launch, then the stored one, then the fallback.
  // The cases below use a folder that exists (dir), a path below it that is not created (gone),
  // and a fallback that is returned as it stands, whether it exists or not.
  QTemporaryDir dir;
  const QString pictures = QStringLiteral("/home/u/Pictures");
  const QString gone = dir.path() + QStringLiteral("/gone");
  // With no launch folder, a stored folder that is missing is passed over for the fallback. This
  // differs from a launch folder, which may be missing.
  EXPECT_EQ(QuickViewerRules::resolveTargetFolder(QString(), gone, pictures), pictures);
  // A folder named at launch that is not there yet stays the folder: the
  // download makes it.
  EXPECT_EQ(QuickViewerRules::resolveTargetFolder(gone + QStringLiteral("/new/"), dir.path(), pictures),
            gone + QStringLiteral("/new"));
  EXPECT_EQ(QuickViewerRules::resolveTargetFolder(QString(), dir.path(), pictures),
            QDir::cleanPath(dir.path()));
  // The launch path goes through its parent and back, as in /tmp/x/../x, and must come out in its
  // short form, /tmp/x, so that later comparisons of paths hold.
  EXPECT_EQ(QuickViewerRules::resolveTargetFolder(dir.path() + QStringLiteral("/../") +
                                                      QFileInfo(dir.path()).fileName(),
                                                  QString(), pictures),
            QDir::cleanPath(dir.path()));
  // A relative launch path is refused, since its meaning would hang on the current directory of
  // the process.
  EXPECT_EQ(
      QuickViewerRules::resolveTargetFolder(QStringLiteral("relative/folder"), QString(), pictures),
      pictures);
  // A launch path that exists but is a plain file is refused as well. Being absent is allowed,
  // being something other than a folder is not.
  QFile file(dir.path() + QStringLiteral("/file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  EXPECT_EQ(QuickViewerRules::resolveTargetFolder(file.fileName(), QString(), pictures), pictures);

  // The descriptor follows the same rules as the hand-off one: case does not matter, and an
  // unknown type gives "V|_" without the id.
  EXPECT_EQ(QuickViewerRules::deviceDescriptor(QStringLiteral("VOLUME"), QStringLiteral("/m")),
            QStringLiteral("V|/m"));
  EXPECT_EQ(QuickViewerRules::deviceDescriptor(QStringLiteral("Camera"), QStringLiteral("x")),
            QStringLiteral("C|x"));
  EXPECT_EQ(QuickViewerRules::deviceDescriptor(QStringLiteral("odd"), QStringLiteral("x")),
            QStringLiteral("V|_"));
}

//===-- The dialog without a worker ----------------------------------------------===//

class QuickViewer : public ::testing::Test {
protected:
  // Builds a dialog with false as its last argument, which leaves it without a worker. The
  // operations it would ask of one can be read from operationsStarted(), and the tests play the
  // worker's part by sending its events. notShown starts as true so that the constructor has to
  // clear it for the check to pass.
  void SetUp() override {
    EngineTestApp();
    PtDownloadDialogArgs args;
    args.controller = &controller;
    args.targetDir = target.path();
    bool notShown = true;
    dialog = std::make_unique<DoDidirIrazav>(args, notShown, false);
    EXPECT_FALSE(notShown);
    // Questions to the user are answered with 0 from here on, so no message box holds up a test. A
    // test that needs another answer sets it before the step that asks.
    dialog->setAnswerForTest(0);
  }
  // Looks a widget up by object name and type, and gives null when either does not match. The
  // object names are thus part of what these tests depend on: renaming a widget in the dialog
  // means changing them here too.
  template <class T> T* child(const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
  }
  // sendEvent runs the handler before it returns, so a test can check the result on the next line.
  // Unlike postEvent it does not take the event over, which is why the event is deleted here;
  // callers pass one made with new and must not touch it afterwards.
  void send(QEvent* e) {
    QCoreApplication::sendEvent(dialog.get(), e);
    delete e;
  }
  void sources(std::vector<PtQuixSource> list) { send(new PtUpdateSourcesEvent(list)); }
  // Shows the dialog, so that its grid is laid out and takes a selection.
  void showDialog() {
    dialog->show();
    QCoreApplication::processEvents();
  }
  // Stands in for the worker finding a file: the item goes into the model and its id onto the
  // dialog's list of loaded media. No file lies behind the name. Tests send kPtEvLoadingEnded
  // after their last item and count on the grid's contents from then on.
  unsigned long addItem(const QString& name, ModelMediaType type) {
    auto* model = static_cast<PtPreviewModel*>(dialog->previewModel());
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    PtPixmap thumb;
    thumb.convertFromImage(picture);
    auto* item = new PtPreviewMediaInfo(thumb, type, 0, ModelMediaDateType(),
                                        QStringLiteral("/media/a/DCIM"), name,
                                        QStringLiteral("/media/a/DCIM"), name, nullptr, 0, 1000);
    item->setIsDisplayed(true);
    item->setThumbnailUpdated(true);
    const unsigned int id = model->addModelMediaInfoPtr(item);
    item->DecrRefCount(); // the model keeps its own reference
    dialog->mLoadedMedia.push_back(id);
    return id;
  }
  // The item comes with a reference of its own, which the caller gives back with DecrRefCount()
  // when done with it.
  PtPreviewMediaInfo* item(unsigned long id) {
    return static_cast<PtPreviewMediaInfo*>(dialog->previewModel()->getModelMediaInfoPtr(id));
  }

  // The order of these members matters. They are destroyed from last to first, so the dialog goes
  // while the controller it was given a pointer to still lives, and the target folder is removed
  // last.
  QTemporaryDir target;
  CController controller;
  std::unique_ptr<DoDidirIrazav> dialog;
};

TEST_F(QuickViewer, FieldsTakeOnlyWhatANameMayHold) {
  // Just Acceptable counts as taken; a validator's Intermediate, text that might still become
  // valid, counts as refused. The text is passed by value because validate() takes a reference it
  // may change.
  const auto accepts = [](QLineEdit* edit, QString text) {
    int pos = 0;
    return edit->validator()->validate(text, pos) == QValidator::Acceptable;
  };
  auto* sequence = child<QLineEdit>("quickviewer.sequencenumberlineedit");
  auto* subfolder = child<QLineEdit>("quickviewer.subfolder.customnameedit");
  auto* base = child<QLineEdit>("quickviewer.basenamelineedit");
  ASSERT_TRUE(sequence && subfolder && base);
  EXPECT_EQ(sequence->text(), QStringLiteral("0001"));
  EXPECT_EQ(sequence->maxLength(), 4);
  for (const char* ok : {"1", "12", "123", "1234"})
    EXPECT_TRUE(accepts(sequence, QString::fromLatin1(ok))) << ok;
  // The validator is asked directly, so "12345" must be refused by the validator itself.
  // maxLength, checked above, is a separate limit on the text of the field.
  for (const char* bad : {"12345", "12a", "-1"})
    EXPECT_FALSE(accepts(sequence, QString::fromLatin1(bad))) << bad;
  EXPECT_TRUE(accepts(subfolder, QStringLiteral("Trip 2008")));
  EXPECT_FALSE(accepts(subfolder, QStringLiteral("a:b")));
  EXPECT_TRUE(accepts(base, QStringLiteral("Trip")));
  EXPECT_FALSE(accepts(base, QStringLiteral("a:b")));
  EXPECT_FALSE(accepts(base, QStringLiteral("a/b")));
}

TEST_F(QuickViewer, TheTemporaryFolderIsPrivateAndGoneOnClose) {
  // The path is copied out first, since the dialog can no longer be asked for it once it has been
  // destroyed below.
  const QString temp = dialog->tempImportDir();
  ASSERT_FALSE(temp.isEmpty());
  const QFileInfo info(temp);
  EXPECT_TRUE(info.isDir());
  // Masks out the rights to read for the group and to read or write for others; none of these bits
  // may be left. Downloaded pictures pass through this folder, so other accounts must not be able
  // to list it.
  EXPECT_EQ(info.permissions() &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());
  EXPECT_FALSE(temp.contains(QStringLiteral("/tmp/QXFTemp/")));
  // Destroying the dialog is what removes the folder; no event or slot has to come first.
  dialog.reset();
  EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(QuickViewerFont, TheDialogAndItsControlsTakeThePalettesPrimaryFont) {
  EngineTestApp();
  PtGlobalPalette* palette = PtGlobalPalette::getGlobalPalette();
  ASSERT_TRUE(palette);
  // The palette is shared by the whole process, so its font is kept here and put back once the
  // dialog is built.
  const QFont saved = palette->mPrimaryFont;
  // A font the application does not use, so that only the palette can
  // have given it.
  QFont primary = QApplication::font();
  primary.setPointSize(QApplication::font().pointSize() + 5);
  primary.setItalic(false);
  palette->mPrimaryFont = primary;
  CController controller;
  QTemporaryDir target;
  PtDownloadDialogArgs args;
  args.controller = &controller;
  args.targetDir = target.path();
  bool notShown = true;
  auto dialog = std::make_unique<DoDidirIrazav>(args, notShown, false);
  // Put back straight after the constructor and before the next ASSERT, which would leave the test
  // early and let later tests see the changed font. It also means that the checks below see what
  // the dialog took while it was being built.
  palette->mPrimaryFont = saved;
  ASSERT_FALSE(notShown);
  // Shows that the application's own font stayed as it was. Without this, the matching sizes below
  // could come from the application and prove nothing about the palette.
  EXPECT_NE(QApplication::font().pointSize(), primary.pointSize());
  EXPECT_EQ(dialog->font().pointSize(), primary.pointSize());
  for (const char* name : {"get_photo_laebl_minimal", "target_directory", "media_frame",
                           "quickviewer.getphoto", "quickviewer.createfolder.label"}) {
    auto* widget = dialog->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_TRUE(widget) << name;
    EXPECT_EQ(widget->font().pointSize(), primary.pointSize()) << name;
    EXPECT_EQ(widget->font().weight(), QFont::Normal) << name;
  }
  // This label takes the size from the palette too but is bold, while the widgets in the loop
  // above have normal weight.
  auto* bold = dialog->findChild<QLabel*>(QStringLiteral("autoingest_label"));
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->font().pointSize(), primary.pointSize());
  EXPECT_EQ(bold->font().weight(), QFont::Bold);
  // The title of this group box is a widget of its own, so its font is checked apart from that of
  // the box.
  auto* metadata = dialog->findChild<PtCustomGroupBox*>(QStringLiteral("quickviewer.metadatagroupbox"));
  ASSERT_TRUE(metadata && metadata->getTitleWidget());
  EXPECT_EQ(metadata->getTitleWidget()->font().pointSize(), primary.pointSize());
}

TEST_F(QuickViewer, ThreeDevicesOfOneNameAreNumberedAndTheOpenOneStaysChosen) {
  // Sorting puts the three "CARD" entries first, in the order given, so /media/b is number 1,
  // /media/a number 2 and /media/c number 3. "card" differs in case and gets no number.
  sources({Source("/media/b", QStringLiteral("CARD")), Source("/media/a", QStringLiteral("CARD")),
           Source("/media/c", QStringLiteral("CARD")), Source("/media/d", QStringLiteral("card"))});
  auto* combo = child<QComboBox>("device_combo");
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  EXPECT_EQ(items.mid(0, 4), (QStringList{QStringLiteral("CARD#1"), QStringLiteral("CARD#2"),
                                          QStringLiteral("CARD#3"), QStringLiteral("card")}));
  // The devices fill the combo box from index 0 and the entries that are not devices follow them.
  // With four devices the refresh entry is at index 4, and an index below the number of devices
  // names a device.
  EXPECT_EQ(items.value(4), QStringLiteral("< Refresh List >"));
  EXPECT_EQ(items.last(), QStringLiteral("-- Select a Device --"));

  // Choose the second; a refresh that no longer reports it keeps it chosen.
  combo->setCurrentIndex(1);
  dialog->slotDeviceChanged();
  EXPECT_EQ(dialog->currentDeviceName(), QStringLiteral("CARD#2"));
  // Choosing a device asks for it to be opened, and that is the latest operation recorded.
  EXPECT_EQ(dialog->operationsStarted().back(), eQuixOpOpenSource);
  // The new list holds no "CARD" at all, so numbering it afresh could not give "CARD#2". The open
  // device keeps the name it was chosen under, number included.
  sources({Source("/media/d", QStringLiteral("card"))});
  EXPECT_EQ(combo->currentText(), QStringLiteral("CARD#2"));
  EXPECT_EQ(dialog->currentDeviceName(), QStringLiteral("CARD#2"));
}

TEST_F(QuickViewer, NoDeviceListsNoneDetectedAndOneDeviceOpensByItself) {
  // An empty list is a valid report. It must put a line in the combo box and a text in the status,
  // not leave both blank.
  sources({});
  auto* combo = child<QComboBox>("device_combo");
  EXPECT_EQ(combo->itemText(0), QStringLiteral("<None Detected>"));
  EXPECT_EQ(dialog->statusText(), QStringLiteral("No Device Found"));

  // A second dialog, so that the first list it ever receives is the one with a single device. It
  // is given default arguments, which shows that it can be built without a controller or a target
  // folder being named.
  bool freshNotShown = false;
  auto fresh = std::make_unique<DoDidirIrazav>(PtDownloadDialogArgs{}, freshNotShown, false);
  std::vector<PtQuixSource> one = {Source("/media/x", QStringLiteral("X"))};
  // This event lives on the stack, which works because sendEvent does not take it over; postEvent
  // would need one made with new.
  PtUpdateSourcesEvent e(one);
  QCoreApplication::sendEvent(fresh.get(), &e);
  auto* freshCombo = fresh->findChild<QComboBox*>(QStringLiteral("device_combo"));
  EXPECT_EQ(freshCombo->currentText(), QStringLiteral("X"));
}

TEST_F(QuickViewer, OneUncheckedItemInAdvancedCountsOneDisplayedNoneSelected) {
  sources({Source("/media/a", QStringLiteral("CARD"))});
  auto* combo = child<QComboBox>("device_combo");
  combo->setCurrentIndex(0);
  dialog->slotDeviceChanged();
  const unsigned long id = addItem(QStringLiteral("IMG_0001.JPG"), kMediaPicture);
  PtPreviewMediaInfo* unchecked = item(id);
  // The check mark is cleared before loading ends, so the item is already unchecked when the
  // status line asserted below is read.
  unchecked->setCheckedForImport(false);
  unchecked->DecrRefCount();
  send(new QCustomEvent(kPtEvLoadingEnded));
  ASSERT_EQ(dialog->grid()->getGridMediaCount(), 1u);
  EXPECT_EQ(dialog->mode(), eQuickViewerAdvanced);
  // "Selected" in this text counts the check marks for import, not the grid's selection, and a
  // single file takes the singular "File".
  EXPECT_EQ(dialog->statusText(), QStringLiteral("1 File Displayed (0 Selected)"));
  // The dialog holds a change that would be lost with the thumbnails. The question asked on a
  // switch of device further down depends on this being true.
  EXPECT_TRUE(dialog->thumbnailsChanged());

  // Declining "Changes will be lost" keeps the device and its thumbnails.
  sources(
      {Source("/media/a", QStringLiteral("CARD")), Source("/media/b", QStringLiteral("OTHER"))});
  // Opening CARD has already been recorded, so just the operations added from here on may be
  // searched for an open. Looking through the whole list would find the earlier one.
  const std::size_t before = dialog->operationsStarted().size();
  // Answer 1 declines the question. The combo box must then go back from OTHER to CARD by itself,
  // because its index was changed before the question was asked.
  dialog->setAnswerForTest(1);
  combo->setCurrentIndex(combo->findText(QStringLiteral("OTHER")));
  dialog->slotDeviceChanged();
  EXPECT_EQ(combo->currentText(), QStringLiteral("CARD"));
  EXPECT_EQ(dialog->grid()->getGridMediaCount(), 1u);
  for (std::size_t i = before; i < dialog->operationsStarted().size(); ++i)
    EXPECT_NE(dialog->operationsStarted()[i], eQuixOpOpenSource);
}

TEST_F(QuickViewer, RotationTurnsPhotosAndWarnsOnceAboutTheRest) {
  showDialog();
  sources({Source("/media/a", QStringLiteral("CARD"))});
  // One photo and two videos. The second video gives the count of warnings its meaning: two
  // selected items are skipped by the turn, yet the user is to be told once and not once for each.
  const unsigned long photo = addItem(QStringLiteral("IMG_0001.JPG"), kMediaPicture);
  const unsigned long video = addItem(QStringLiteral("MVI_0002.MOV"), kMediaVideo);
  const unsigned long video2 = addItem(QStringLiteral("MVI_0003.MOV"), kMediaVideo);
  send(new QCustomEvent(kPtEvLoadingEnded));
  ASSERT_EQ(dialog->grid()->getGridMediaCount(), 3u);
  dialog->grid()->selectAll();
  ASSERT_EQ(dialog->grid()->getSelectedMediaCount(), 3);
  auto* left = child<QPushButton>("quickviewer.rotateLeft");
  ASSERT_TRUE(left->isEnabled());
  dialog->slotRotateLeft();
  PtPreviewMediaInfo* p = item(photo);
  PtPreviewMediaInfo* v = item(video);
  // The photo takes the quarter turn to the left, from 0 to -90, while the video in the same
  // selection stays at 0.
  EXPECT_EQ(p->getRotationAngle(), -90);
  EXPECT_EQ(v->getRotationAngle(), 0);
  EXPECT_EQ(dialog->rotateSkipWarnings(), 1);
  EXPECT_TRUE(dialog->thumbnailsChanged());
  p->DecrRefCount();
  v->DecrRefCount();
  (void)video2;
}

TEST_F(QuickViewer, SmallScreensKeepTheAdvancedDialogOnlyFrom1024By768) {
  auto* advanced = child<QPushButton>("quickviewer.advanceddialog");
  dialog->setSmallScreenRestriction(true);
  dialog->setScreenSizeForTest(QSize(1024, 768));
  dialog->switchToMode(eQuickViewerAdvanced, false);
  EXPECT_EQ(dialog->mode(), eQuickViewerAdvanced);
  // Each size is one pixel short on one side. The mode is asked for again after the size changes,
  // and the dialog answers with Standard. The button that leads to the advanced dialog is hidden
  // too, so the user is not offered a mode that would be turned down.
  for (QSize small : {QSize(1023, 768), QSize(1024, 767)}) {
    dialog->setScreenSizeForTest(small);
    dialog->switchToMode(eQuickViewerAdvanced, false);
    EXPECT_EQ(dialog->mode(), eQuickViewerStandard);
    EXPECT_TRUE(advanced->isHidden());
  }
}

TEST_F(QuickViewer, EveryWorkerEventButThePluginProgressAndTheFoundCountReleasesTheWorker) {
  // The dialog signals mEventHandledEvent once it has dealt with an event, and 1 is the value that
  // releases a waiting worker. An event that missed this would leave the worker standing. 1999 is
  // sent as a bare number beside two named types to show that the release does not hang on a type
  // being named.
  for (int type : {1999, static_cast<int>(kPtEvControlsEnabled), static_cast<int>(kPtEvHideNote)}) {
    send(new QCustomEvent(type));
    uint32_t flags = 0;
    EXPECT_EQ(dialog->mEventHandledEvent.wait(&flags), 0);
    EXPECT_EQ(flags, 1u) << type;
  }
  // A plug-in progress step waits on nothing, nor does the running count of
  // found files, which the worker only tells: the hand-shake stays clear.
  send(new QCustomEvent(kPtEvProgressStep));
  send(new QCustomEvent(kPtEvFoundCount));
  dialog->mEventHandledEvent.set(2); // what the hand-shake holds now
  uint32_t flags = 0;
  dialog->mEventHandledEvent.wait(&flags);
  EXPECT_EQ(flags, 2u);
  // An ordinary event gives 1 again, not 3: the mark of 2 was taken by the wait before it and does
  // not mix with the new signal.
  send(new QCustomEvent(kPtEvControlsEnabled));
  dialog->mEventHandledEvent.wait(&flags);
  EXPECT_EQ(flags, 1u);
}

TEST_F(QuickViewer, FilterButtonsChangeNothingOutsideTheAdvancedDialog) {
  sources({Source("/media/a", QStringLiteral("CARD"))});
  addItem(QStringLiteral("IMG_0001.JPG"), kMediaPicture);
  addItem(QStringLiteral("MVI_0002.MOV"), kMediaVideo);
  send(new QCustomEvent(kPtEvLoadingEnded));
  auto* video = child<QPushButton>("quickviewer.videofilter");
  ASSERT_TRUE(video->isChecked());
  // In the advanced dialog the toggle takes effect: one of the two items leaves the grid and the
  // mask becomes 1.
  video->toggle();
  EXPECT_EQ(dialog->grid()->getGridMediaCount(), 1u);
  EXPECT_EQ(dialog->filterMask(), 1);
  dialog->switchToMode(eQuickViewerStandard, true);
  // In Standard the same toggle has no effect on the filter. The button ends unchecked and the
  // mask keeps the 1 it had, so what was filtered in the advanced dialog is not altered from here.
  video->toggle();
  EXPECT_FALSE(video->isChecked());
  EXPECT_EQ(dialog->filterMask(), 1);
}

TEST_F(QuickViewer, TheWorkersEventsCloseTheDialog) {
  // The end of copying does not close the dialog. It first asks for the files to be applied to the
  // sink; kPtEvHideAndAccept below is what accepts and hides it.
  send(new QCustomEvent(kPtEvAcquireEnded));
  EXPECT_EQ(dialog->operationsStarted().back(), eQuixOpApplyToSink);
  dialog->show();
  send(new QCustomEvent(kPtEvHideAndAccept));
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());

  for (int type : {static_cast<int>(kPtEvCloseDialog), static_cast<int>(kPtEvPluginsFailed)}) {
    dialog->show();
    // The result is set to Accepted beforehand, so that Rejected has to come from the event.
    // Rejected is also what a dialog holds at the start, and without this line the check could
    // pass with nothing done.
    dialog->setResult(QDialog::Accepted);
    send(new QCustomEvent(type));
    EXPECT_EQ(dialog->result(), QDialog::Rejected) << type;
    EXPECT_FALSE(dialog->isVisible()) << type;
  }
  // Cancel asks the worker to close (operation 12); without a worker the
  // dialog closes at once.
  dialog->show();
  dialog->slotCancelClicked();
  // The request is recorded even though no worker is there to read it.
  EXPECT_EQ(dialog->mCancelRequested.load(), 1u);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(QuickViewer, ThePluginProgressFaceWaitsForTheDialogOnItsOwnEvents) {
  CProgressHandler* handler = nullptr;
  {
    // Starts as a pointer that is not null, so the null expected below shows that a refused query
    // clears it instead of leaving the caller with a stray pointer.
    void* out = reinterpret_cast<void*>(1);
    CProgressHandler probe(dialog.get());
    EXPECT_FALSE(probe.QueryInterface(64, &out));
    EXPECT_EQ(out, nullptr);
    // A query that succeeds adds a reference: the probe goes from one to two, and Release() brings
    // it back to 1. It lives on the stack, so its count must not be taken down to 0 here.
    EXPECT_TRUE(probe.QueryInterface(65, &out));
    EXPECT_EQ(out, &probe);
    EXPECT_EQ(probe.Release(), 1);
  }
  // This one is made with new and given up through its last Release() at the end of the test,
  // which has to return 0.
  handler = new CProgressHandler(dialog.get());
  // Starts as true, so the false checked after the join has to be written by CreateProgressDialog.
  bool cancelled = true;
  std::atomic<int> stage{0};
  const std::u16string first = u"Sending", second = u"Files";
  const std::u16string caption = u"Note", text = u"Done";
  // The plug-in's calls come from a thread of its own and wait for the dialog, which handles them
  // on this one. The main thread therefore has to keep handling events and may join only after the
  // calls are through; joining first would leave each thread waiting for the other. The strings
  // live outside the lambda and outlast the thread.
  std::thread plugin([&] {
    handler->CreateProgressDialog(3, cancelled,
                                  reinterpret_cast<const unsigned short*>(first.c_str()),
                                  reinterpret_cast<const unsigned short*>(second.c_str()));
    stage = 1;
    handler->UpdateProgressDialog();
    handler->UpdateProgressDialog();
    handler->DisplayMessageBox(reinterpret_cast<const unsigned short*>(caption.c_str()),
                               reinterpret_cast<const unsigned short*>(text.c_str()), true);
    stage = 2;
  });
  QDeadlineTimer deadline(60000); // a hang guard only
  while (stage.load() < 2 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  plugin.join();
  EXPECT_EQ(stage.load(), 2);
  EXPECT_FALSE(cancelled);
  auto* progress = dialog->findChild<QDialog*>(QStringLiteral("plugin_progress_dialog"));
  ASSERT_TRUE(progress);
  EXPECT_FALSE(progress->isVisible()); // hidden for the message
  // One step for each of the two UpdateProgressDialog() calls; creating the dialog with 3 steps
  // and showing the message add none.
  EXPECT_EQ(dialog->pluginProgress().counter, 2);
  EXPECT_EQ(handler->Release(), 0);
}

TEST_F(QuickViewer, APluginWaitingForItsProgressGoesOnWhenTheDialogGoes) {
  // The case here is a request that the dialog never gets to handle. The plug-in's thread waits
  // inside CreateProgressDialog while the dialog is destroyed, and the destruction itself has to
  // let it go.
  auto* handler = new CProgressHandler(dialog.get());
  bool cancelled = true;
  std::atomic<bool> entered{false}, returned{false};
  const std::u16string first = u"Sending";
  std::thread plugin([&] {
    entered = true;
    handler->CreateProgressDialog(2, cancelled,
                                  reinterpret_cast<const unsigned short*>(first.c_str()), nullptr);
    returned = true;
  });
  while (!entered.load())
    std::this_thread::yield();
  // Wait until the request is posted: its event is kept from the dialog when
  // it is delivered, and an event of the same kind is queued in its place,
  // so that the request still waits in the dialog's queue, unhandled.
  struct Intercept : QObject {
    DoDidirIrazav* dialog = nullptr;
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
      // The posting lock (taken by isLinkClosed) orders what the plug-in
      // thread wrote before it posted, the request and the event, before
      // the reads here.
      if (dialog->isLinkClosed() || static_cast<int>(event->type()) != kPtEvProgressCreate)
        return false;
      // Returning true keeps the event from the dialog, so the request stays unanswered while the
      // test learns that it has been posted. Other types are let through.
      seen = true;
      return true;
    }
  } intercept;
  intercept.dialog = dialog.get();
  dialog->installEventFilter(&intercept);
  while (!intercept.seen) {
    // Delivers just this type to just this dialog. A full round of the event loop could handle
    // other events and disturb the state being set up.
    QCoreApplication::sendPostedEvents(dialog.get(), kPtEvProgressCreate);
    std::this_thread::yield();
  }
  // Taken off first, so that the event posted below would meet the dialog itself and not be
  // swallowed as its forerunner was.
  dialog->removeEventFilter(&intercept);
  EXPECT_NE(dialog->pluginProgress().done, nullptr); // posted after the request was left
  QCoreApplication::postEvent(dialog.get(), new QCustomEvent(kPtEvProgressCreate));
  // No event is handled before the dialog goes: the plug-in is still waiting.
  EXPECT_FALSE(returned.load());
  // The destructor has to answer the open request, since no event loop will run for this dialog
  // again. The plug-in then returns with cancelled set to false, as after a normal answer. The
  // handler outlives the dialog and is released after it.
  dialog.reset();
  plugin.join(); // hangs when the request is left unanswered
  EXPECT_TRUE(returned.load());
  EXPECT_FALSE(cancelled);
  // Later requests are not posted at all.
  EXPECT_EQ(handler->Release(), 0);
}

TEST_F(QuickViewer, ContextMenuOffersWhatTheCheckMarksAllow) {
  showDialog();
  sources({Source("/media/a", QStringLiteral("CARD"))});
  addItem(QStringLiteral("IMG_0001.JPG"), kMediaPicture);
  addItem(QStringLiteral("IMG_0002.JPG"), kMediaPicture);
  send(new QCustomEvent(kPtEvLoadingEnded));
  dialog->grid()->selectAll();
  auto* handler = qobject_cast<PtMenuHandlerQuickViewer*>(dialog->grid()->contextMenuHandler());
  ASSERT_TRUE(handler);
  // Two different lists: the items selected in the grid, and the items with a check mark, which
  // the grid calls the alternate selection. Both hold two here, the first through selectAll() and
  // the second because new items start out checked.
  PtModelMediaIdList selected, checked;
  dialog->grid()->getSelectedModelMediaIdList(selected);
  dialog->grid()->getAlternateSelectionModelMediaIdList(checked);
  ASSERT_EQ(selected.size(), 2u);
  ASSERT_EQ(checked.size(), 2u);
  QMenu menu;
  int next = 100, start = 0;
  handler->buildEntries(selected, &menu, next, start, checked,
                        dialog->grid()->getGridMediaCount());
  // Separators are left out, so the indexes below count just the entries a user can pick.
  QList<QAction*> entries;
  for (QAction* a : menu.actions())
    if (!a->isSeparator())
      entries << a;
  ASSERT_EQ(entries.size(), 6);
  // Every item checked: Check All and Check Selected are off.
  EXPECT_FALSE(entries[0]->isEnabled());
  EXPECT_TRUE(entries[1]->isEnabled());
  EXPECT_FALSE(entries[2]->isEnabled());
  EXPECT_TRUE(entries[3]->isEnabled());
  EXPECT_TRUE(entries[4]->isEnabled());
}

TEST_F(QuickViewer, LateCopyProgressAndOtherDevicesFailuresChangeNothing) {
  sources(
      {Source("/media/a", QStringLiteral("CARD")), Source("/media/b", QStringLiteral("OTHER"))});
  auto* progress =
      dialog->findChild<PictureProgressDialog*>(QStringLiteral("picture_progress_dialog"));
  ASSERT_TRUE(progress);
  // Copying has to begin before the stop button means anything. The click raises mStopImport, the
  // flag through which the worker learns that it should stop.
  send(new QCustomEvent(kPtEvAcquireBegins));
  progress->stopButton()->click();
  EXPECT_EQ(dialog->mStopImport.load(), 1u);
  // Stands for a progress event that was already on its way when the user pressed stop. It must
  // not bring the progress window back.
  send(new PtAcquireProgressEvent(1, 12345));
  EXPECT_FALSE(progress->isVisible());

  // A device that is not the open one is ignored; nothing is asked.
  dialog->setAnswerForTest(0);
  QString other = QStringLiteral("/media/z");
  // The same device list stays in force, so an unchanged count shows that the failure of /media/z
  // neither closed nor reopened anything.
  const std::size_t before = dialog->operationsStarted().size();
  send(new PtDeviceNotConnectedEvent(other, false));
  EXPECT_EQ(dialog->operationsStarted().size(), before);
}

// The failures the worker reports reach the user as the texts that name
// what failed: a folder's failure names the folder, a device's failure after
// some files names both the program and where those files are.
TEST_F(QuickViewer, CopyFailuresTellTheFolderOrTheDevice) {
  const QString folder = dialog->effectiveTargetDir();
  ASSERT_FALSE(folder.isEmpty());
  // The facts of a failure are left in the dialog's members before the event is sent, and the
  // handler picks its text from them. Here two files are through and the device could not be read,
  // which gives the text on a partial download.
  dialog->mCopyIndex.store(2);
  dialog->mDeviceReadFailed.store(1);
  send(new QCustomEvent(kPtEvCopyFailed));
  ASSERT_FALSE(dialog->questionsAsked().isEmpty());
  const QString partial = dialog->questionsAsked().back();
  // No placeholder may be left over, and the folder must appear once. The text has a place for the
  // program and one for the folder; putting the folder in both would make the count 2.
  EXPECT_FALSE(partial.contains(QStringLiteral("%1")));
  EXPECT_TRUE(partial.contains(QStringLiteral(" cannot obtain all files from this device.")));
  EXPECT_TRUE(partial.endsWith(QStringLiteral("available at:\n\n") + folder)) << partial.toStdString();
  EXPECT_EQ(partial.count(folder), 1);

  // The copy index still stands at 2 from above, yet the folder's failure decides the text. The
  // hint about the battery belongs to a failing device and must not appear.
  dialog->mFolderCreateFailed.store(1);
  send(new QCustomEvent(kPtEvCopyFailed));
  const QString failed = dialog->questionsAsked().back();
  EXPECT_TRUE(failed.contains(QStringLiteral("Cannot create the specified folder"))) << failed.toStdString();
  EXPECT_FALSE(failed.contains(QStringLiteral("battery")));

  // A subfolder that failed is the folder named.
  dialog->mFailedFolder = folder + QStringLiteral("/2025 07 02");
  dialog->mFolderCreateFailed.store(1);
  send(new QCustomEvent(kPtEvCopyFailed));
  const QString sub = dialog->questionsAsked().back();
  EXPECT_TRUE(sub.startsWith(QStringLiteral("2025 07 02\n"))) << sub.toStdString();
  dialog->mFailedFolder.clear();
}

//===-- A real download: a fake card on the volume source into the folder sink -------===//

#if defined(QUIX_FOLDER_SINK_PLUGIN) && defined(QUIX_VOLUME_PLUGIN)

TEST(QuickViewerDownload, GetPhotosCopiesTheCheckedItemsThroughTheWorkerAndCloses) {
  EngineTestApp();
  // A home of its own: no download ever reaches the user's pictures.
  PrivateHome xdg;
  QTemporaryDir cardDir, targetDir;
  AppFolder app;
  // The program's folder is replaced by a made-up one that receives the two plug-ins under the
  // names given below. This, the settings and the sink's stored list must all be in place before
  // the dialog is built, since its worker starts with it.
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));

  const QString card = QDir::cleanPath(cardDir.path());
  const QString folder = card + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}) {
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(folder + QLatin1Char('/') + QString::fromLatin1(name), "JPG"));
  }

  CController controller;
  PtDownloadDialogArgs args;
  args.controller = &controller;
  args.devType = QStringLiteral("volume");
  args.priDevId = card + QLatin1Char('"'); // a launcher's stray quote goes
  // No launch folder: the sink's stored target folder is used.
  const QString sinkList = xdg.path() + QStringLiteral("/config/fetchora/FolderSink.plist");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(sinkList).path()));
  QFile list(sinkList);
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("<plist><dict><key>TargetFolder</key><string>" + QFile::encodeName(targetDir.path()) +
             "</string></dict></plist>\n");
  list.close();
  bool notShown = true;
  // Without the third argument the dialog runs with its worker, so from here on results arrive as
  // events from another thread.
  auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
  ASSERT_FALSE(notShown);
  dialog->setAnswerForTest(0);
  const QString temp = dialog->tempImportDir();
  // The worker hands over its finds through events that this thread must handle, so the test keeps
  // the event loop turning until the three pictures are in the grid.
  ASSERT_TRUE(PumpUntil([&] { return dialog->grid()->getGridMediaCount() == 3; }));
  // The size depends on how the JPEG files were encoded, so that part is taken from the status
  // text itself. What is really checked is the wording and the two counts.
  EXPECT_EQ(dialog->statusText(), QStringLiteral("3 Files Displayed (3 Selected - Size: ") +
                                      dialog->statusText().section(QStringLiteral("Size: "), 1));

  // One unchecked item stays on the card.
  PtModelMediaIdList shown;
  dialog->grid()->getModelMediaIdList(shown);
  // A position counted from 1, as the selection takes it; 0 means that the name was not found. The
  // picture is searched for by name because the order of the grid is not taken for granted.
  unsigned int second = 0;
  for (unsigned int i = 0; i < shown.size(); ++i) {
    auto* media =
        static_cast<PtPreviewMediaInfo*>(dialog->previewModel()->getModelMediaInfoPtr(shown[i]));
    ASSERT_TRUE(media);
    if (media->currentFileName() == QStringLiteral("IMG_0002.JPG"))
      second = i + 1;
    media->DecrRefCount();
  }
  ASSERT_NE(second, 0u);
  dialog->grid()->selection()->add(second, Qt::NoModifier);
  // Works on the grid's selection, which is just the one item added above, and takes its check
  // mark away. Two of the three stay checked.
  dialog->slotUnselectForImport();
  PtModelMediaIdList checked;
  dialog->grid()->getAlternateSelectionModelMediaIdList(checked);
  EXPECT_EQ(checked.size(), 2u);
  dialog->slotGetPhotosClicked();
  ASSERT_TRUE(PumpUntil([&] { return dialog->result() == QDialog::Accepted; }));
  QStringList landed = QDir(targetDir.path()).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(landed.size(), 2) << landed.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(landed.contains(QStringLiteral("IMG_0002.JPG")));
  dialog.reset();
  EXPECT_FALSE(QFileInfo::exists(temp));

  // The folder set at the start goes away with this test, so the process-wide path is cleared for
  // those that follow.
  AppUtils::setApplicationPath(QString());
}

// The copy fails at the third of five files (gone from the card by then):
// the two files copied before it stay where they landed, and the message
// tells what becomes of them. With a client that imports, they are handed to
// it (the folder sink, set to, deletes their originals) and the dialog is
// accepted; without one, the message names their folder and nothing is
// handed over or deleted. The download log names both where they landed.
TEST(QuickViewerDownload, ACopyFailingAtTheThirdFileHandsOnTheTwoCopiedAsItsMessageSays) {
  // Each round builds its own home, card, target and settings, so the second starts with five
  // files on the card again.
  for (const bool clientImports : {true, false}) {
    SCOPED_TRACE(clientImports ? "the client imports" : "the client does not import");
    EngineTestApp();
    PrivateHome xdg;
    QTemporaryDir cardDir, targetDir;
    AppFolder app;
    AppUtils::setApplicationPath(app.path());
    const QString common = app.path() + QStringLiteral("/qxf_common_config.xml");
    {
      // The inner block closes the file before initCommonSettings reads it; text still held in the
      // buffer would be missed.
      QFile f(common);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("<plist><dict><key>ClientSupportsImport</key><string>") +
              (clientImports ? "true" : "false") + "</string></dict></plist>\n");
    }
    AppUtils::initCommonSettings(common.toUtf8().constData());
    app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
    app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));

    const QString card = QDir::cleanPath(cardDir.path());
    const QString folder = card + QStringLiteral("/DCIM/100TEST01");
    const QString target = QDir::cleanPath(targetDir.path());
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int n = 1; n <= 5; ++n) {
      QImage picture(320, 240, QImage::Format_RGB32);
      picture.fill(QColor::fromHsv(n * 60, 255, 200));
      ASSERT_TRUE(picture.save(folder + QStringLiteral("/IMG_000%1.JPG").arg(n), "JPG"));
    }
    const QString sinkList = xdg.path() + QStringLiteral("/config/fetchora/FolderSink.plist");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sinkList).path()));
    {
      QFile list(sinkList);
      ASSERT_TRUE(list.open(QIODevice::WriteOnly));
      // With DeleteOriginals set, the sink removes from the card what it has been handed. The
      // files left on the card thus show whether the hand-over took place.
      list.write("<plist><dict><key>TargetFolder</key><string>" + QFile::encodeName(target) +
                 "</string><key>DeleteOriginals</key><true/></dict></plist>\n");
    }

    CController controller;
    PtDownloadDialogArgs args;
    args.controller = &controller;
    args.devType = QStringLiteral("volume");
    args.priDevId = card;
    bool notShown = true;
    auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
    ASSERT_FALSE(notShown);
    dialog->setAnswerForTest(0);
    // Waits on the signal and not on result(): Rejected is also the value before the dialog has
    // ended, so in the round without import result() could not tell the end from the start.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    ASSERT_TRUE(PumpUntil([&] { return dialog->grid()->getGridMediaCount() == 5; }));
    // Removed after all five are in the grid and before the copy starts, so the dialog still lists
    // the file and the worker meets its absence at the third step.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/IMG_0003.JPG")));
    dialog->slotGetPhotosClicked();
    ASSERT_TRUE(PumpUntil([&] { return finished.count() == 1; }));

    const QString told = dialog->questionsAsked().isEmpty() ? QString() : dialog->questionsAsked().back();
    if (clientImports) {
      EXPECT_TRUE(told.startsWith(QStringLiteral("Cannot obtain all files from this device.")));
      EXPECT_TRUE(told.contains(QStringLiteral("The files that have been obtained till now will be sent to ")))
          << told.toStdString();
    } else {
      EXPECT_TRUE(told.contains(QStringLiteral(" cannot obtain all files from this device.")));
      EXPECT_TRUE(told.endsWith(QStringLiteral("available at:\n\n") + dialog->effectiveTargetDir()))
          << told.toStdString();
    }
    EXPECT_EQ(finished.at(0).at(0).toInt(), clientImports ? QDialog::Accepted : QDialog::Rejected);
    // The flag has been used up by the message, so it cannot colour the report of a later failure.
    EXPECT_EQ(dialog->mDeviceReadFailed.load(), 0u);
    dialog.reset(); // the worker ends: the sink has done its deletions

    const auto files = [](const QString& dir) {
      // Hidden files are listed too, so a partly written or temporary file left behind would show
      // up. Sorting by name makes the joined text the same on every run.
      return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(files(target), "IMG_0001.JPG IMG_0002.JPG");
    // File 3 was removed by the test in both rounds. With import, files 1 and 2 were handed over
    // and deleted, which leaves 4 and 5; without it nothing was deleted, which leaves 1, 2, 4 and
    // 5.
    EXPECT_EQ(files(folder), clientImports ? "IMG_0004.JPG IMG_0005.JPG"
                                           : "IMG_0001.JPG IMG_0002.JPG IMG_0004.JPG IMG_0005.JPG");
    const QString logs = xdg.path() + QStringLiteral("/data/fetchora/logs");
    const QStringList logFiles = QDir(logs).entryList(QDir::Files);
    ASSERT_EQ(logFiles.size(), 1);
    QFile log(logs + QLatin1Char('/') + logFiles[0]);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Two entries in both rounds: the log records what was copied, whether or not the client took
    // it over.
    EXPECT_EQ(text.count("<item "), 2) << text.constData();
    EXPECT_EQ(text.count("path=\"" + QFile::encodeName(target) + "\""), 2) << text.constData();

    // Undone inside the loop, after the dialog has gone, so neither the next round nor a later
    // test inherits these settings.
    AppUtils::initCommonSettings(nullptr);
    AppUtils::setApplicationPath(QString());
  }
}

// With the folder sink a movie plays in its cell after a double click on its
// picture; a change of layout stops it, so no frame is drawn where the cell
// was.
TEST(QuickViewerDownload, AMoviePlaysInItsCellUntilTheLayoutChanges) {
  if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
    GTEST_SKIP() << "ffmpeg is not installed";
  EngineTestApp();
  FakeApplication& kit = TestApp(); // the kit's bitmaps
  PrivateHome xdg;
  QTemporaryDir cardDir, targetDir;
  AppFolder app;
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));
  const QString folder = QDir::cleanPath(cardDir.path()) + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Makes a moving test picture of 20 seconds at 10 frames a second, long enough that the movie
  // does not run out by itself before the layout is changed. The wait has no time limit, so a slow
  // machine does not fail the test.
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("testsrc=duration=20:size=160x120:rate=10"),
                QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-y"),
                folder + QStringLiteral("/MVI_0001.MOV")});
  ASSERT_TRUE(ffmpeg.waitForFinished(-1) && ffmpeg.exitCode() == 0);

  CController controller;
  // The grid's cells find their media through the application's controller.
  class MovieApp : public FakeApplication {
  public:
    IPtController* getIPtController() override { return controller; }
    IPtController* controller = nullptr;
  } movieApp;
  movieApp.controller = &controller;
  // The new application object borrows the kit's bitmaps, so that widgets still find their
  // pictures while it is in place.
  movieApp.mPixmaps = kit.mPixmaps;
  IPtApplication* const kitApp = TovikQt::gPtApp;
  TovikQt::setPtApplication(&movieApp);
  // Puts the former application back when the scope ends, also when an ASSERT returns early.
  // Otherwise the global pointer would be left pointing at movieApp, which is gone by then.
  struct RestoreApp {
    IPtApplication* app;
    ~RestoreApp() { TovikQt::setPtApplication(app); }
  } restoreApp{kitApp};
  PtDownloadDialogArgs args;
  args.controller = &controller;
  args.devType = QStringLiteral("volume");
  args.priDevId = QDir::cleanPath(cardDir.path());
  args.targetDir = targetDir.path();
  bool notShown = true;
  auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
  ASSERT_FALSE(notShown);
  dialog->setAnswerForTest(0);
  // The program hands the engine's player to the grid when it starts.
  PtInstallPlayerInGrid(true);
  // Takes the player out of the grid again on every way out of the test, so that later tests do
  // not find it installed.
  struct Uninstall {
    ~Uninstall() { PtInstallPlayerInGrid(false); }
  } uninstall;
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
  PtVScrollQXFGridView* grid = dialog->grid();
  // The item and the video controls need not come at the same moment, so both are waited for; a
  // double click before the controls are enabled could not start the movie.
  ASSERT_TRUE(PumpUntil([&] { return grid->getGridMediaCount() == 1 && grid->videoControlsEnabled(); }));
  // The first cell's picture lies inside the grid's top-left corner.
  // The first cell's picture lies inside the grid's top-left corner.
  const QPointF at(80, 60);
  // A double click spelled out as single events, sent straight to the grid. The buttons given with
  // an event are those held after it, so a release carries none.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, grid->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &event);
  }
  ASSERT_NE(grid->movie(), nullptr);
  EXPECT_EQ(grid->videoIndex(), 0);
  ASSERT_NE(grid->videoSlider(), nullptr);
  // A slider that has left 0 shows that time is passing, not just that a player object exists.
  ASSERT_TRUE(PumpUntil([&] { return grid->videoSlider()->value() > 0; })); // it plays
  // The checks follow without handling events in between, so the movie has to be stopped during
  // the switch itself. An index of -1 means that no cell is playing.
  dialog->switchToMode(eQuickViewerStandard, true);
  EXPECT_EQ(grid->movie(), nullptr);
  EXPECT_EQ(grid->videoIndex(), -1);
  dialog.reset();

  AppUtils::setApplicationPath(QString());
}

TEST(QuickViewerDownload, ADialogInItsOwnersWindowGivesItsWorkerUpWhenItGoes) {
  EngineTestApp();
  PrivateHome xdg;
  QTemporaryDir cardDir, targetDir;
  AppFolder app;
  AppUtils::setApplicationPath(app.path());
  AppUtils::initCommonSettings(nullptr);
  app.add(QUIX_VOLUME_PLUGIN, QStringLiteral("quixvolume.so"));
  app.add(QUIX_FOLDER_SINK_PLUGIN, QStringLiteral("quixfoldersink.so"));
  const QString folder = QDir::cleanPath(cardDir.path()) + QStringLiteral("/DCIM/100TEST01");
  ASSERT_TRUE(QDir().mkpath(folder));
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  ASSERT_TRUE(picture.save(folder + QStringLiteral("/IMG_0001.JPG"), "JPG"));

  CController controller;
  PtDownloadDialogArgs args;
  args.controller = &controller;
  args.ownerHandle = reinterpret_cast<void*>(quintptr(0x1f2e)); // the owner's window, no widget
  args.devType = QStringLiteral("volume");
  args.priDevId = QDir::cleanPath(cardDir.path());
  args.targetDir = targetDir.path();
  bool notShown = true;
  auto dialog = std::make_unique<DoDidirIrazav>(args, notShown);
  ASSERT_FALSE(notShown);
  dialog->setAnswerForTest(0);
  const QString temp = dialog->tempImportDir();
  ASSERT_TRUE(PumpUntil([&] { return dialog->grid()->getGridMediaCount() == 1; }));
  // Going while the worker may still be making thumbnails: not joined,
  // yet it lets the dialog go first and is deleted once its thread ends.
  dialog.reset();
  EXPECT_FALSE(QFileInfo::exists(temp));
  // The model has left the controller along with the dialog, even though the worker's thread may
  // still be running.
  EXPECT_EQ(controller.getIPtModel(1), nullptr);
  // The count returns to 0 once the given-up worker has been deleted, which needs this thread to
  // handle events. Waiting here keeps the controller, the plug-in folder and the card in place
  // until the thread has ended, since they go when the test returns.
  ASSERT_TRUE(PumpUntil([] { return PtImageThumbnailThread::givenUpCount() == 0; }));

  AppUtils::setApplicationPath(QString());
}

#endif

} // namespace
