// NamingPresetsTest.cpp - the download dialog's subfolder, group-name and rename presets, its
// metadata templates, the preferences it restores and saves, and the automatic groups, over a sink
// of the test's own.
#include "fetchora/dialog/AutoGroupMedia.h"
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/dialog/PtMetadataTemplates.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/engine/PtPreviewModel.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/engine/PtWorkerEvents.h"
#include "fetchora/dialog/FetchoraAppHook.h"
#include "fetchora/engine/tests/EngineTestSupport.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/shell/CController.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtSlider.h"
#include "fetchora/widgets/PtSelection.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QFileInfo>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// The date and time are taken as local time. Noon as the default hour keeps a medium well inside
// its day, so two calls with the same date fall on the same day.
long long Seconds(int y, int m, int d, int h = 12, int min = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

// Supplies the sink's capability flags. It is a member of the fixture and not a counted object, so
// AddRef and Release return 1 and never delete it; the other two sink classes here do the same.
class TestAdvanced : public ISinkAdvancedCapabilities {
public:
  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t GetFlags(uint32_t* out) override {
    *out = flags;
    return kQuixOk;
  }
  // Tests change this before they call make(), because the dialog under test is built from it.
  // 0x1d offers the metadata templates, 0x15 is the same value without the bit 0x8 and withdraws
  // them.
  uint32_t flags = 0x1d;
};

// A sink keeping the full preference record: what the test stored is read,
// and every save is kept.
class TestPrefs : public ISinkUtilHandler, public ISinkPreferences {
public:
  // Offers the full preferences face only while full is set. The cast to that base is needed: the
  // class has two interface bases, and a pointer to the wrong one stored in a void pointer would
  // call through the wrong table.
  bool QueryInterface(int32_t id, void** out) override {
    *out = id == kIdSinkPreferences && full ? static_cast<ISinkPreferences*>(this) : nullptr;
    return *out != nullptr;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t ShowHelp(void*) override { return kQuixOk; }
  // Tells the two record shapes apart by the size in the header. The full record goes to the
  // test's fill function, the fixed part is accepted untouched, and another size is an error, as
  // with the folder sink.
  int32_t GetPreferences(CProp* record) override {
    if (record->size == CPropAppPreferences3::kSize) {
      auto* p = reinterpret_cast<CPropAppPreferences3*>(record);
      if (fill)
        fill(*p);
      return kQuixOk;
    }
    return record->size == CPropAppPreferences::kSize ? kQuixOk : kQuixErrInvalidArg;
  }
  // Counts the call whatever the size, but copies values from a full record only. The texts are
  // copied into strings of its own, so they can be checked after the dialog has released the
  // record.
  int32_t SavePreferences(CProp* record) override {
    ++saves;
    if (record->size == CPropAppPreferences3::kSize) {
      const auto* p = reinterpret_cast<const CPropAppPreferences3*>(record);
      savedSubfolder = p->subfolderPreset;
      savedRename = p->renamePreset;
      savedSequence = p->sequenceStart;
      savedMode = p->dialogMode;
      savedTemplate = QString::fromUtf8(p->getApplyMetadataTemplateName().c_str());
      savedAuthor = QString::fromUtf8(p->getApplyMetadataAuthorName().c_str());
      savedAutoIngest = QString::fromUtf8(p->GetAutoIngest().c_str());
    }
    return kQuixOk;
  }
  int32_t GetString(int32_t, uint16_t*, int) override { return kQuixErrFail; }

  bool full = false;
  // Runs on every read of a full record, so a second read gives the same stored values again.
  // Without it the record stays as the dialog prepared it.
  std::function<void(CPropAppPreferences3&)> fill;
  int saves = 0;
  // -1 stands for nothing saved yet.
  int savedSubfolder = -1, savedRename = -1, savedSequence = -1, savedMode = -1;
  QString savedTemplate, savedAuthor, savedAutoIngest;
};


// The sink's options form and its summary.
class TestUI : public ISinkUICapabilities {
public:
  bool QueryInterface(int32_t, void** out) override {
    *out = nullptr;
    return false;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t GetCustomOptionsFile(uint16_t* buffer, int32_t maxChars) override {
    QuixCopyText(buffer, maxChars, reinterpret_cast<const uint16_t*>(form.utf16()));
    return kQuixOk;
  }
  int32_t GetCustomOptionsTitle(uint16_t* buffer, int32_t maxChars) override {
    QuixCopyText(buffer, maxChars, reinterpret_cast<const uint16_t*>(u"Catalog Options"));
    return kQuixOk;
  }
  int32_t SetOrderingOptions(IUIOrderingOptionsEnum*) override { return kQuixOk; }
  int32_t SetClientUIHandler(IClientUIHandler*) override { return kQuixOk; }
  // Counts the requests, so that a test can show that the summary is not asked for while the
  // options themselves are visible.
  int32_t GetCustomOptionsSummary(uint16_t* buffer, int32_t maxChars) override {
    ++summaries;
    QuixCopyText(buffer, maxChars, reinterpret_cast<const uint16_t*>(u"Stack pairs: on"));
    return kQuixOk;
  }
  int32_t LayoutChanged(void*, int, int*) override { return kQuixOk; }
  // Path of the options form. While it is empty, make() leaves this interface out altogether, so a
  // test has to set it before building the dialog.
  QString form;
  int summaries = 0;
};

// Holds a sink made of the objects above and one dialog at a time. A test sets its switches, calls
// make(), usually feeds media through card(), and then acts on the widgets through choose() and
// the slots. Settings read during construction have to be in place before make().
class NamingPresets : public ::testing::Test {
protected:
  // Remembers the locale and then fixes it to US English with the month first, so the preset names
  // and dates compared below do not depend on the machine.
  void SetUp() override {
    EngineTestApp();
    token = LocaleSettings::mCurrentLocaleToken;
    locale = LocaleSettings::mCurrentLocale;
    LocaleSettings::mCurrentLocaleToken = QStringLiteral("en_us");
    LocaleSettings::mCurrentLocale = 1;
    PtDateTimeUtil::mDateFormatOrder = 0; // month first
    // Names a folder that does not exist, so tests that do not care about templates never see
    // files of the machine's own.
    PtMetadataTemplates::setFolderForTest(templates.path() + QStringLiteral("/none"));
  }
  void TearDown() override {
    // The dialog goes first, while the sink objects it points to and the settings it was built
    // with are still there.
    dialog.reset();
    LocaleSettings::mCurrentLocaleToken = token;
    LocaleSettings::mCurrentLocale = locale;
    PtDateTimeUtil::mDateFormatOrder = -1;
    PtMetadataTemplates::setFolderForTest(QString());
  }
  // Builds the dialog under test over the fixture's sink. It can be called again within a test,
  // and the call destroys the earlier dialog, so widget pointers obtained before it are dead and
  // have to be looked up again.
  DoDidirIrazav& make(bool withPrefs = false) {
    PtDownloadDialogArgs args;
    args.controller = &controller;
    args.targetDir = target.path();
    args.priDevId = QStringLiteral("/media/card");
    PtSinkFaces faces;
    faces.advanced = &advanced;
    faces.sequenceNumbers = sequenceNumbers;
    if (!ui.form.isEmpty())
      faces.ui = &ui;
    if (withPrefs) {
      prefs.full = true;
      faces.util = &prefs;
    }
    notShown = false;
    // make_unique alone would build the new dialog while the old one still existed, since the
    // assignment comes last. The early reset makes sure the two never overlap.
    dialog.reset();
    dialog = std::make_unique<DoDidirIrazav>(args, notShown, false, &faces);
    dialog->setAnswerForTest(0);
    return *dialog;
  }
  // Gives null when no child has both this name and this type.
  template <class T> T* child(const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
  }
  QStringList items(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
      list << combo->itemText(i);
    return list;
  }
  // sendEvent delivers at once and does not take the event over, so it is deleted here. The
  // handler's effects can be checked as soon as this returns.
  void send(QEvent* e) {
    QCoreApplication::sendEvent(dialog.get(), e);
    delete e;
  }
  // Opens a card and lists the media with their dates.
  std::vector<unsigned long> card(const std::vector<std::pair<QString, long long>>& media) {
    PtQuixSource s;
    const std::u16string id = u"/media/card", name = u"CARD";
    std::copy(id.begin(), id.end(), s.source.name);
    std::copy(name.begin(), name.end(), s.source.displayName);
    s.source.sourceType = 6;
    std::vector<PtQuixSource> list{s};
    // The source is announced before any medium is added, and the two events after the loop report
    // the end of loading and then the dates, as the steps of reading a real card would.
    send(new PtUpdateSourcesEvent(list));
    std::vector<unsigned long> ids;
    auto* model = static_cast<PtPreviewModel*>(dialog->previewModel());
    for (const auto& [file, date] : media) {
      QImage picture(64, 48, QImage::Format_RGB32);
      picture.fill(Qt::red);
      PtPixmap thumb;
      thumb.convertFromImage(picture);
      QString folder = QStringLiteral("/media/card/DCIM"), fileName = file;
      auto* item = new PtPreviewMediaInfo(thumb, kMediaPicture, date, ModelMediaDateType(), folder,
                                          fileName, folder, fileName, nullptr, date, 1000);
      item->setIsDisplayed(true);
      item->setThumbnailUpdated(true);
      // The model's identifier goes to the dialog's list of loaded media and to the caller in the
      // same order, so ids[0] belongs to the first file given.
      const unsigned int n = model->addModelMediaInfoPtr(item);
      // Drops the reference held since the item was created; the one left is the model's.
      item->DecrRefCount();
      dialog->mLoadedMedia.push_back(n);
      ids.push_back(n);
    }
    send(new QCustomEvent(kPtEvLoadingEnded));
    dialog->mCancelRequested.store(0);
    send(new QCustomEvent(kPtEvDatesRead));
    return ids;
  }
  // Acts as a user's choice. setCurrentIndex does not emit activated, so the signal is sent by
  // hand.
  void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  // The dialog gives the path with the platform's separators; the expected texts are written with
  // forward slashes.
  QString path() const { return QDir::fromNativeSeparators(dialog->effectiveTargetDir()); }
  // A label too narrow for its text shows it shortened and keeps the whole in its tool tip, so the
  // tool tip is preferred when there is one.
  static QString full(QLabel* label) {
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
  }
  // The rename example in full (an elided example keeps it as tool tip).
  QString example() {
    auto* label = child<QLabel>("quickviewer.renameexample.label");
    return label->toolTip().isEmpty() ? label->text() : label->toolTip();
  }
  QString base() const { return QDir::cleanPath(target.path()); }

  QString token;
  int locale = 1;
  QTemporaryDir target, templates;
  CController controller;
  TestAdvanced advanced;
  TestPrefs prefs;
  TestUI ui;
  bool sequenceNumbers = true;
  bool notShown = false;
  // Declared last, so it is destroyed before the sink objects, the controller and the folders
  // above even without the reset in TearDown.
  std::unique_ptr<DoDidirIrazav> dialog;
};

//===-- Subfolders ---------------------------------------------------------------------===//

TEST_F(NamingPresets, TheListsHoldTheDatePresetsWithTheSeparatorsFilledIn) {
  make();
  auto* subfolders = child<QComboBox>("quickviewer.createsubfolder.combo");
  EXPECT_EQ(items(subfolders),
            (QStringList{"None", "Custom Name", "Today's Date (yyyy mm dd)", "Shot Date (yyyy mm dd)",
                         "Shot Date (yy mm dd)", "Shot Date (mm dd yy)", "Shot Date (mm dd)",
                         "Shot Date (yyyy mmm dd)", "Shot Date (mmm dd yyyy)",
                         "Custom Groups(Advanced)"}));
  auto* rename = child<QComboBox>("rename_preset_combo");
  // The indexes behind these names are variables set when a dialog is built, since they differ
  // between locales. The last two entries, 21 and 22, close a list that starts at 0, hence 23.
  EXPECT_EQ(rename->count(), 23);
  EXPECT_EQ(rename->itemText(gShotDateWCustomName_yyyymmdd),
            QStringLiteral("Shot Date (yyyy mm dd) + Custom Name"));
  EXPECT_EQ(rename->itemText(gShotDateWCustomNameFirst_yyyymmdd),
            QStringLiteral("Custom Name + Shot Date (yyyy mm dd)"));
  EXPECT_EQ(gSameAsSubFolderName, 21);
  EXPECT_EQ(gBatchRename, 22);
  auto* groups = child<QComboBox>("quickviewer.groupformat.combo");
  // Six date formats take 0 to 5, the custom name alone is 6, and the six dates with a custom name
  // follow: 13.
  EXPECT_EQ(groups->count(), 13);
  EXPECT_EQ(gIndexGroupFormatCustomName, 6);
  EXPECT_EQ(groups->itemText(gIndexGroupFormatShotDateCustom_mmmddyyyy),
            QStringLiteral("Shot Date (mmm dd yyyy) + Custom Name"));

  // Day first, and the Japanese lists without the month names.
  PtDateTimeUtil::mDateFormatOrder = 1;
  // Both settings are read when the lists are filled, so the dialog has to be built again after
  // changing them.
  LocaleSettings::mCurrentLocale = 2;
  make();
  subfolders = child<QComboBox>("quickviewer.createsubfolder.combo");
  // The two presets with a month name drop out, which leaves 8 of the 10 entries.
  ASSERT_EQ(subfolders->count(), 8);
  EXPECT_EQ(subfolders->itemText(4), QStringLiteral("Shot Date (yy dd mm)"));
  EXPECT_EQ(subfolders->itemText(7), QStringLiteral("Custom Groups(Advanced)"));
  rename = child<QComboBox>("rename_preset_combo");
  // Each month-name date occurs three times in this list: alone, before the custom name and after
  // it. Two dates make six entries, and 23 less 6 is 17.
  EXPECT_EQ(rename->count(), 17);
  // A preset the locale does not have gets the index -1, so it can match no entry of the list.
  EXPECT_EQ(gShotDate_yyyymmmdd, -1);
  // The end of the range of names that start with the custom name moves as well, here to the last
  // date without a month name.
  EXPECT_EQ(gPresetWithCustomNameFirstEnd, gShotDateWCustomNameFirst_mmdd);
  EXPECT_EQ(rename->itemText(gShotDateWCustomNameFirst_mmdd),
            QStringLiteral("Custom Name + Shot Date (dd mm)"));
  EXPECT_EQ(gIndexGroupFormatShotDate_yyyymmmdd, -1);
  EXPECT_EQ(gIndexGroupFormatShotDateCustom_mmmddyyyy, -1);
  EXPECT_EQ(gIndexGroupFormatCustomName, 4);
}

// The path shown does not name a single folder when the preset depends on the media. It counts the
// different folders the checked media would go to, so two pictures of 15 March and one of the 16th
// give 2.
TEST_F(NamingPresets, ShotDatePresetsCountTheCheckedMediasDays) {
  make();
  const auto ids = card({{QStringLiteral("IMG_0001.JPG"), Seconds(2008, 3, 15)},
                         {QStringLiteral("IMG_0002.JPG"), Seconds(2008, 3, 15, 18)},
                         {QStringLiteral("IMG_0003.JPG"), Seconds(2008, 3, 16)}});
  auto* subfolders = child<QComboBox>("quickviewer.createsubfolder.combo");
  choose(subfolders, 3);
  EXPECT_EQ(path(), base() + QStringLiteral("/[2 subfolders]"));
  EXPECT_TRUE(dialog->statusText().endsWith(QStringLiteral("; 03/15/2008 - 03/16/2008")))
      << dialog->statusText().toStdString();
  // Leaves the two pictures of the 15th, taken at 12 and at 18 o'clock: one day and so one folder.
  dialog->slotUpdateMediaCheckedStatus(ids[2], false);
  EXPECT_EQ(path(), base() + QStringLiteral("/[1 subfolder]"));
  dialog->slotUpdateMediaCheckedStatus(ids[0], false);
  dialog->slotUpdateMediaCheckedStatus(ids[1], false);
  // With nothing checked there is no date to count, and the path shows the preset's name in place
  // of a number.
  EXPECT_EQ(path(), base() + QStringLiteral("/[Shot Date]"));

  // Without the year, 15 March 2007 and 2008 are one folder.
  make();
  card({{QStringLiteral("IMG_0001.JPG"), Seconds(2007, 3, 15)},
        {QStringLiteral("IMG_0002.JPG"), Seconds(2008, 3, 15)}});
  subfolders = child<QComboBox>("quickviewer.createsubfolder.combo");
  choose(subfolders, 3);
  EXPECT_EQ(path(), base() + QStringLiteral("/[2 subfolders]"));
  // Entry 6 is the month and day without the year.
  choose(subfolders, 6);
  EXPECT_EQ(path(), base() + QStringLiteral("/[1 subfolder]"));
  // The call reports through this argument. It starts as the opposite of the value expected, so
  // the check shows that the call wrote it.
  bool first = true;
  EXPECT_EQ(dialog->getTargetFolderName(dialog->mLoadedMedia[0], first, false),
            base() + QStringLiteral("/03 15"));
  EXPECT_FALSE(first);
}

// A custom name comes from the user and must not lead out of the target folder or create several
// levels. The cases go through a separator, the parent folder, blanks and the edit's own prompt
// text.
TEST_F(NamingPresets, CustomNamesBecomeOneFolderInsideTheBaseFolder) {
  make();
  card({{QStringLiteral("IMG_0001.JPG"), Seconds(2008, 3, 15)}});
  auto* subfolders = child<QComboBox>("quickviewer.createsubfolder.combo");
  auto* edit = child<QLineEdit>("quickviewer.subfolder.customnameedit");
  choose(subfolders, 1);
  ASSERT_TRUE(edit->isEnabled());
  // The slash is replaced by an underscore, which gives one folder a_b and not b inside a.
  edit->setText(QStringLiteral("a/b"));
  EXPECT_EQ(path(), base() + QStringLiteral("/a_b"));
  EXPECT_EQ(dialog->subfolderCustomName(), QStringLiteral("a_b"));
  // The parent folder is not used as a name; the preview falls back to the base folder at once,
  // without a question.
  edit->setText(QStringLiteral(".."));
  EXPECT_EQ(path(), base());
  edit->setText(QStringLiteral("   "));
  EXPECT_EQ(path(), base());
  EXPECT_TRUE(dialog->subfolderCustomName().isEmpty());
  // Leaving an empty edit shows the prompt; the prompt names no folder.
  edit->setText(edit->placeholderText());
  EXPECT_EQ(path(), base());
  edit->clear();
  dialog->slotSubFolderLineEditLostFocus();
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(edit->placeholderText(), QStringLiteral("Enter custom name here"));
  // Another preset clears the edit; Custom Name brings the name back.
  edit->setText(QStringLiteral("Trip"));
  // The name is remembered when the edit is cleared, which is how the choice of entry 1 below can
  // bring it back.
  choose(subfolders, 0);
  EXPECT_FALSE(edit->isEnabled());
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(path(), base());
  choose(subfolders, 1);
  EXPECT_EQ(edit->text(), QStringLiteral("Trip"));
  EXPECT_EQ(path(), base() + QStringLiteral("/Trip"));

  // ".." at Get Photos: the user is told and the base folder is used.
  edit->setText(QStringLiteral(".."));
  // Starting the download is where the user is told. The naming object made for the download must
  // agree with the preview and yield the base folder.
  dialog->slotGetPhotosClicked();
  ASSERT_FALSE(dialog->questionsAsked().isEmpty());
  EXPECT_TRUE(dialog->questionsAsked().last().startsWith(QStringLiteral("\"..\" cannot be used")));
  ASSERT_TRUE(dialog->downloadNaming());
  PtNamingMedia m;
  m.name = QStringLiteral("IMG_0001.JPG");
  EXPECT_EQ(dialog->downloadNaming()->targetFolder(m, QDate::currentDate(), false), base());
}

// A date of 0 marks a medium without a date. It is filed under the current day, and the suffix
// sets its folder apart from that of pictures really taken today.
TEST_F(NamingPresets, UndatedMediaGoToTodaysFolderWithTheUndatedSuffix) {
  make();
  const auto ids = card({{QStringLiteral("NOTE.JPG"), 0}});
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy MM dd"));
  choose(child<QComboBox>("quickviewer.createsubfolder.combo"), 3);
  bool first = false;
  EXPECT_EQ(dialog->getTargetFolderName(ids[0], first, false),
            base() + QLatin1Char('/') + today + QStringLiteral(" (Unknown Dates)"));
  choose(child<QComboBox>("rename_preset_combo"), gSameAsSubFolderName);
  // Renaming by the subfolder takes the date but not the suffix, then the sequence text and the
  // file's own extension.
  EXPECT_EQ(dialog->getRenamedName(ids[0], QStringLiteral("001"), 0),
            today + QStringLiteral(" 001.JPG"));
}

//===-- New file names -----------------------------------------------------------------===//

TEST_F(NamingPresets, TheRenameExampleFollowsThePresetNameAndSequence) {
  make();
  card({{QStringLiteral("IMG_0042.JPG"), Seconds(2008, 3, 15)}});
  auto* rename = child<QComboBox>("rename_preset_combo");
  auto* name = child<QLineEdit>("quickviewer.basenamelineedit");
  auto* sequence = child<QLineEdit>("quickviewer.sequencenumberlineedit");
  // Without renaming the example is the medium's own name, and the sequence field is of no use and
  // disabled.
  EXPECT_EQ(example(), QStringLiteral("IMG_0042.JPG"));
  EXPECT_FALSE(sequence->isEnabled());
  choose(rename, gShotDate_yyyymmdd);
  EXPECT_EQ(example(), QStringLiteral("2008 03 15 0001.JPG"));
  EXPECT_TRUE(sequence->isEnabled());
  EXPECT_FALSE(name->isEnabled());
  choose(rename, gCustomName);
  ASSERT_TRUE(name->isEnabled());
  // An empty custom name falls back to the file's own name without its extension, so the result
  // never starts with a blank.
  EXPECT_EQ(example(), QStringLiteral("IMG_0042 0001.JPG"));
  name->setText(QStringLiteral("Beach"));
  EXPECT_EQ(example(), QStringLiteral("Beach 0001.JPG"));
  sequence->setText(QStringLiteral("7"));
  // The number typed is padded to four digits: 7 becomes 0007. An empty field counts as 0 and
  // gives 0000.
  EXPECT_EQ(example(), QStringLiteral("Beach 0007.JPG"));
  sequence->setText(QString());
  EXPECT_EQ(example(), QStringLiteral("Beach 0000.JPG"));
  sequence->setText(QStringLiteral("1"));
  choose(rename, gShotDateWCustomNameFirst_yyyymmdd);
  EXPECT_EQ(example(), QStringLiteral("Beach 2008 03 15 0001.JPG"));
  choose(rename, gShotDateWCustomName_yyyymmdd);
  EXPECT_EQ(example(), QStringLiteral("2008 03 15 Beach 0001.JPG"));
  choose(rename, gShotDate_mmmddyyyy);
  // A preset without a custom name empties the field, so the earlier Beach cannot slip into the
  // new names.
  EXPECT_EQ(name->text(), QString());
  EXPECT_EQ(example(), QStringLiteral("Mar 15 2008 0001.JPG"));
  // The subfolder preset comes first because the next rename preset copies its name: the folder
  // 2008 03 15 appears in the name field and then in the example.
  choose(child<QComboBox>("quickviewer.createsubfolder.combo"), 3);
  choose(rename, gSameAsSubFolderName);
  EXPECT_EQ(name->text(), QStringLiteral("2008 03 15"));
  EXPECT_EQ(example(), QStringLiteral("2008 03 15 0001.JPG"));
  // Advanced Rename chosen by the program opens nothing and names by the
  // stored rules (none: the name stays).
  dialog->renamePresetSelected(gBatchRename, false);
  // Neither field has a part in Advanced Rename, so both are disabled.
  EXPECT_FALSE(sequence->isEnabled());
  EXPECT_FALSE(name->isEnabled());
}

// A copy that fails on the new name names the new name, one that fails
// on the item's own name names that; each clears its own flag.
TEST_F(NamingPresets, ACopyFailureNamesTheNameThatFailed) {
  make();
  const auto ids = card({{QStringLiteral("IMG_0042.JPG"), Seconds(2008, 3, 15)}});
  choose(child<QComboBox>("rename_preset_combo"), gCustomName);
  child<QLineEdit>("quickviewer.basenamelineedit")->setText(QStringLiteral("Beach"));
  // Puts the dialog into the state of a running copy at its first item. The failure handler finds
  // the medium through the copy index, 0, in the list of checked media.
  dialog->mCheckedMedia.clear();
  dialog->mCheckedMedia.push_back(ids[0]);
  dialog->mCopyIndex.store(0);
  // The flags are held by reference, so setting one through the table sets the dialog's own and
  // the last check reads what the handler left there.
  const struct {
    std::atomic<uint32_t>& flag;
    const char* shown;
  } cases[] = {{dialog->mRenamedFileCreateFailed, "Beach 0001.JPG"},
               {dialog->mFileCreateFailed, "IMG_0042.JPG"}};
  for (const auto& c : cases) {
    // The flag has to be set before the event is sent, since it is what tells the handler which of
    // the two names to show.
    c.flag.store(1);
    send(new QCustomEvent(kPtEvCopyFailed));
    ASSERT_FALSE(dialog->questionsAsked().isEmpty());
    const QString told = dialog->questionsAsked().last();
    EXPECT_TRUE(told.startsWith(QString::fromLatin1(c.shown) + QStringLiteral("\n\nCannot create the specified file.")))
        << told.toStdString();
    // The handler clears the flag once the failure is told, so a later failure is not reported for
    // the old reason.
    EXPECT_EQ(c.flag.load(), 0u);
  }
}

// Without sequence numbers from the sink, the width follows the number of checked media: 1000 need
// four digits, 999 need three. The media list is made just large enough to cross that border by
// unchecking one.
TEST_F(NamingPresets, WithoutSinkSequenceNumbersThousandCheckedMediaTakeFourDigits) {
  sequenceNumbers = false;
  make();
  std::vector<std::pair<QString, long long>> media;
  for (int i = 0; i < 1000; ++i)
    media.emplace_back(QStringLiteral("IMG_%1").arg(i, 4, 10, QLatin1Char('0')), Seconds(2008, 3, 15));
  const auto ids = card(media);
  choose(child<QComboBox>("rename_preset_combo"), gShotDate_yyyymmdd);
  // The first medium has no extension: its name ends in ".".
  EXPECT_EQ(dialog->sequenceText(), QStringLiteral("0001"));
  EXPECT_EQ(example(), QStringLiteral("2008 03 15 0001."));
  // 999 checked: three digits.
  dialog->grid()->alternateSelection()->add(1, Qt::ControlModifier);
  // The grid's selection was changed directly above, so the dialog is told by hand: first that the
  // medium is no longer checked, then that the count has changed.
  dialog->slotUpdateMediaCheckedStatus(ids[0], false);
  dialog->slotImportStatusChanged();
  EXPECT_EQ(dialog->grid()->getAlternateSelectionMediaCount(), 999);
  EXPECT_EQ(dialog->sequenceText(), QStringLiteral("001"));
}

//===-- Metadata templates, author and copyright -------------------------------------===//

TEST_F(NamingPresets, TemplatesComeFromTheTemplateFolderWhenTheSinkOffersThem) {
  const auto write = [&](const char* name, const QByteArray& text) {
    QFile f(templates.path() + QLatin1Char('/') + QString::fromLatin1(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  write("Studio.xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
  // The file is listed by its name all the same; that its content cannot be read shows only when
  // it is chosen.
  write("Broken.xmp", "not xmp at all <");
  // Set after the files are written and before the dialog is built, which fills its list from this
  // folder.
  PtMetadataTemplates::setFolderForTest(templates.path());
  make();
  ASSERT_TRUE(dialog->templatesOffered());
  auto* box = child<PtCustomGroupBox>("quickviewer.metadatagroupbox");
  auto* list = child<QLabel>("quickviewer.template")->buddy();
  auto* combo = qobject_cast<QComboBox*>(list);
  ASSERT_TRUE(combo);
  // The file-information layer names its custom-metadata entry last.
  EXPECT_EQ(items(combo), (QStringList{"None", "Basic Metadata", "Broken", "Studio", "Custom Metadata"}));
  auto* author = child<QLineEdit>("quickviewer.metadata.author.lineedit");
  auto* summary = child<QLabel>("quickviewer.metadata.summary.label");

  // A template whose packet cannot be read keeps an empty packet, and the
  // summary still names it.
  choose(combo, 2);
  EXPECT_TRUE(dialog->templateXmp().empty());
  EXPECT_TRUE(author->isHidden());
  EXPECT_FALSE(combo->isHidden());
  // Switching the box off from code does not go through the user's click, so the slot is called to
  // refresh it; -1 leaves the chosen entry as it is.
  box->setOn(false);
  dialog->slotNeedToUpdateMetadataGroupBox(-1);
  EXPECT_FALSE(summary->isHidden());
  EXPECT_EQ(full(summary), QStringLiteral("Broken"));
  EXPECT_EQ(dialog->currentMetadataChoice().kind, PtMetadataChoice::Template);
  box->setOn(true);
  choose(combo, 3);
  EXPECT_FALSE(dialog->templateXmp().empty());
  // The choice handed to the download carries the same packet the dialog read when the entry was
  // chosen.
  EXPECT_EQ(dialog->currentMetadataChoice().templateXmp, dialog->templateXmp());

  // Basic Metadata: the authors and the copyright make the summary.
  choose(combo, 1);
  EXPECT_FALSE(author->isHidden());
  author->setText(QStringLiteral("Author 1;Author 2"));
  box->setOn(false);
  dialog->slotNeedToUpdateMetadataGroupBox(-1);
  // The names are typed with a semicolon and shown with a comma, so the summary is built from the
  // parsed names and is not a copy of the field.
  EXPECT_EQ(full(summary), QStringLiteral("Author 1, Author 2"));
  EXPECT_TRUE(summary->font().italic());
  author->clear();
  child<QLineEdit>("quickviewer.metadata.copyright.lineedit")->setText(QStringLiteral("Copyright 2008"));
  dialog->slotNeedToUpdateMetadataGroupBox(-1);
  EXPECT_EQ(full(summary), QStringLiteral("Copyright 2008"));
  choose(combo, 0);
  dialog->slotNeedToUpdateMetadataGroupBox(-1);
  EXPECT_EQ(full(summary), QStringLiteral("No Metadata Template Selected"));
  EXPECT_EQ(dialog->currentMetadataChoice().kind, PtMetadataChoice::None);
}

TEST_F(NamingPresets, WithoutTheSinksTemplatesOnlyAuthorAndCopyrightShow) {
  PtMetadataTemplates::setFolderForTest(templates.path());
  advanced.flags = 0x15; // no templates
  make();
  EXPECT_FALSE(dialog->templatesOffered());
  EXPECT_TRUE(child<QLabel>("quickviewer.template")->isHidden());
  EXPECT_FALSE(child<QLineEdit>("quickviewer.metadata.author.lineedit")->isHidden());
  child<QLineEdit>("quickviewer.metadata.author.lineedit")->setText(QStringLiteral(" A ; B,, "));
  const PtMetadataChoice choice = dialog->currentMetadataChoice();
  EXPECT_EQ(choice.kind, PtMetadataChoice::Basic);
  // Both the semicolon and the comma separate names. Blanks around a name are cut and empty pieces
  // dropped, so the four pieces of the text leave A and B.
  EXPECT_EQ(choice.authors, (QStringList{"A", "B"}));

  // No template folder yet: the store is made on first use, and the list
  // offers the custom metadata.
  PtMetadataTemplates::setFolderForTest(templates.path() + QStringLiteral("/new"));
  advanced.flags = 0x1d;
  make();
  EXPECT_TRUE(dialog->templatesOffered());
  // The folder did not exist before make(); building the dialog with templates on offer created
  // it.
  EXPECT_TRUE(QFileInfo(templates.path() + QStringLiteral("/new")).isDir());
  EXPECT_EQ(items(qobject_cast<QComboBox*>(child<QLabel>("quickviewer.template")->buddy())),
            (QStringList{"None", "Basic Metadata", "Custom Metadata"}));
}

//===-- Preferences --------------------------------------------------------------------===//

void StoreText(CPropAppPreferences3& p, int (CPropAppPreferences2::*set)(const char*, int),
               const char* text) {
  (p.*set)(text, 0);
}

// Covers both directions: values the sink supplies must show in the widgets, and a save must hand
// the changed ones back. The fill function stands for what an earlier dialog stored.
TEST_F(NamingPresets, TheStoredChoicesComeBackWhenTheDialogOpens) {
  prefs.fill = [](CPropAppPreferences3& p) {
    // An entry is made of device, name, kind and mode code, divided by vertical bars. This one is
    // for the fixture's own card.
    StoreText(p, &CPropAppPreferences2::SetAutoIngest, "/media/card|CARD|generic|3");
    p.dialogMode = eQuickViewerAdvanced;
    p.subfolderPreset = 3;
    p.renamePreset = 2; // Shot Date (yyyy mm dd)
    p.sequenceStart = 42;
    p.preserveFileName = 1;
    p.metadataOn = 0;
    StoreText(p, &CPropAppPreferences2::setApplyMetadataTemplateName, "None");
    StoreText(p, &CPropAppPreferences2::setApplyMetadataAuthorName, "Me");
    StoreText(p, &CPropAppPreferences2::setApplyMetadataCopyright, "(c) Me");
  };
  PtMetadataTemplates::setFolderForTest(templates.path());
  make(true);
  ASSERT_TRUE(dialog->prefsFromSink());
  EXPECT_FALSE(notShown);
  EXPECT_EQ(dialog->mode(), eQuickViewerAdvanced);
  EXPECT_EQ(child<QComboBox>("quickviewer.createsubfolder.combo")->currentIndex(), 3);
  // The stored 2 is a position in the rename list and matches the first shot date preset in the US
  // lists.
  EXPECT_EQ(child<QComboBox>("rename_preset_combo")->currentIndex(), gShotDate_yyyymmdd);
  EXPECT_EQ(dialog->sequenceStart(), 42);
  EXPECT_TRUE(child<QCheckBox>("quickviewer.chekbox.preservefilename")->isChecked());
  EXPECT_FALSE(child<PtCustomGroupBox>("quickviewer.metadatagroupbox")->isOn());
  EXPECT_EQ(qobject_cast<QComboBox*>(child<QLabel>("quickviewer.template")->buddy())->currentText(),
            QStringLiteral("None"));
  EXPECT_EQ(child<QLineEdit>("quickviewer.metadata.author.lineedit")->text(), QStringLiteral("Me"));

  // The worker's save request stores the choices and the next number.
  card({{QStringLiteral("IMG_0001.JPG"), Seconds(2008, 3, 15)}});
  choose(child<QComboBox>("quickviewer.createsubfolder.combo"), 4);
  // The number saved is the next one to use, 43, and not the 42 the dialog opened with, so
  // numbering goes on where the copy stopped.
  dialog->mNextSequenceNumber = 43;
  send(new QCustomEvent(kPtEvSavePreferences));
  // One save after one request also shows that opening the dialog and changing a preset save
  // nothing by themselves.
  EXPECT_EQ(prefs.saves, 1);
  EXPECT_EQ(prefs.savedSubfolder, 4);
  EXPECT_EQ(prefs.savedRename, gShotDate_yyyymmdd);
  EXPECT_EQ(prefs.savedSequence, 43);
  EXPECT_EQ(prefs.savedMode, eQuickViewerAdvanced);
  EXPECT_EQ(prefs.savedTemplate, QStringLiteral("None"));
  EXPECT_EQ(prefs.savedAuthor, QStringLiteral("Me"));
  // The custom groups are never stored as the subfolder preset.
  choose(child<QComboBox>("quickviewer.createsubfolder.combo"), 9);
  send(new QCustomEvent(kPtEvSavePreferences));
  // A full save overwrites this value, so the 4 was written again: the last ordinary preset takes
  // the place of the custom groups.
  EXPECT_EQ(prefs.savedSubfolder, 4);
}

// The entry was stored for another device but is of the generic kind, so it applies to this card
// too. Its code 0 wins over the stored Standard mode, and the caller learns from the flag that
// there is nothing to show.
TEST_F(NamingPresets, AGenericEntryOfCodeZeroShowsNoDialogForAnyDevice) {
  prefs.fill = [](CPropAppPreferences3& p) {
    StoreText(p, &CPropAppPreferences2::SetAutoIngest, "other|OTHER|generic|0");
    p.dialogMode = eQuickViewerStandard;
  };
  make(true);
  EXPECT_TRUE(notShown);
  EXPECT_EQ(dialog->mode(), eQuickViewerNoAction);
  // An empty or "_" device takes the last dialog mode without the list.
  EXPECT_EQ(dialog->getQXFModeForDevice(QString(), QString()), eQuickViewerStandard);
  EXPECT_EQ(dialog->getQXFModeForDevice(QStringLiteral("_"), QString()), eQuickViewerStandard);
}

TEST_F(NamingPresets, AutomaticDownloadOpensHiddenWithTheStoredCountdown) {
  prefs.fill = [](CPropAppPreferences3& p) {
    // Entries are divided by question marks. The first is of the mobile kind and does not decide
    // for a card; the second is generic with code 1, the automatic download.
    StoreText(p, &CPropAppPreferences2::SetAutoIngest, "a|A|mobile|3?/media/card|CARD|generic|1");
    p.dialogMode = eQuickViewerAdvanced;
    p.autoDownloadDelay = 2;
    p.autoSubfolderPreset = 2;
    p.renamePreset = 5;
  };
  make(true);
  EXPECT_EQ(dialog->mode(), eQuickViewerAutoDownload);
  EXPECT_FALSE(dialog->isVisible());
  // The stored delay of 2 makes a countdown of 10 steps.
  EXPECT_EQ(dialog->countdownSteps(), 10);
  // The automatic download has a subfolder preset of its own, which is the one shown here.
  EXPECT_EQ(child<QComboBox>("quickviewer.createsubfolder.combo")->currentIndex(), 2);
  // The stored rename preset 5 is not applied in this mode.
  EXPECT_EQ(child<QComboBox>("rename_preset_combo")->currentIndex(), gDoNotRename);
  EXPECT_TRUE(child<QCheckBox>("quickviewer.automatic_download_checkbox")->isChecked());
}

// Starts with a mobile entry and a generic one for an old device. A start replaces the generic
// entry with one for the present card and leaves the mobile entry alone; the second start must not
// add another.
TEST_F(NamingPresets, StartingTwiceKeepsOneGenericEntryTheLatest) {
  prefs.fill = [](CPropAppPreferences3& p) {
    StoreText(p, &CPropAppPreferences2::SetAutoIngest, "x|X|mobile|2?old|OLD|generic|3");
    p.dialogMode = eQuickViewerAdvanced;
  };
  make(true);
  card({{QStringLiteral("IMG_0001.JPG"), Seconds(2008, 3, 15)}});
  dialog->slotGetPhotosClicked();
  dialog->slotGetPhotosClicked();
  const QString list = QString::fromUtf8(dialog->preferences().GetAutoIngest().c_str());
  EXPECT_EQ(list.toStdString(), "x|X|mobile|2?/media/card|CARD|generic|3");
}

//===-- Automatic groups and the sink's options box ---------------------------------------===//

TEST_F(NamingPresets, TheGroupButtonsMoveTheSliderWithinItsRange) {
  make();
  auto* slider = child<PtSlider>("QuickViewer.AutoGroup.Size.Slider");
  // The range is set by hand to give the buttons room to move without a real set of groups.
  slider->setRange(1, 4);
  slider->setValue(4);
  // Outside the custom-groups arrangement the keys do nothing.
  dialog->slotDecrementGroups();
  EXPECT_EQ(slider->value(), 4);
  dialog->slotShowMinClusters();
  // Going to the smallest or largest number works in this state too; one step up or down does not.
  EXPECT_EQ(slider->value(), 1);
  dialog->slotShowMaxClusters();
  EXPECT_EQ(slider->value(), 4);
  dialog->mAutoGroupState = 1;
  dialog->slotIncrementGroups();
  // At the upper end a step changes nothing, and the same holds at 1 below. Neither wraps round.
  EXPECT_EQ(slider->value(), 4);
  dialog->slotDecrementGroups();
  EXPECT_EQ(slider->value(), 3);
  slider->setValue(1);
  dialog->slotDecrementGroups();
  EXPECT_EQ(slider->value(), 1);
  // Level 1 is one group of the whole list.
  dialog->autoGroups()->mMediaIdList.clear();
  for (unsigned long id : {11, 12, 13})
    dialog->autoGroups()->mMediaIdList.push_back(id);
  // The counts are running totals, that is, the end position of each group. A single group of
  // three media is therefore just 3.
  EXPECT_EQ(dialog->getGroupCountsforCurrentAutoGroupLevel(), std::vector<unsigned int>{3});
  dialog->mAutoGroupState = 0;
  EXPECT_TRUE(dialog->getGroupCountsforCurrentAutoGroupLevel().empty());
}

// Group boundaries are end positions, so 2, 4, 6 over six media mean the groups 1-2, 3-4 and 5-6.
// Filtering counts what is left of each group and adds the counts up again.
TEST_F(NamingPresets, FilteredGroupsKeepOnlyTheGroupsWithShownItems) {
  make();
  PtModelMediaIdList& all = dialog->autoGroups()->mMediaIdList;
  all.clear();
  for (unsigned long id = 1; id <= 6; ++id)
    all.push_back(id);
  dialog->setGroupBoundaries({2, 4, 6});
  const auto project = [&](std::initializer_list<unsigned long> ids) {
    PtModelMediaIdList shown;
    for (unsigned long id : ids)
      shown.push_back(id);
    return dialog->calculateCountsBasedOnMediaList(shown);
  };
  EXPECT_EQ(project({1, 2, 3, 4, 5, 6}), (std::vector<unsigned int>{2, 4, 6}));
  // The middle group has no item left and disappears; the other two keep two each, giving ends at
  // 2 and 4.
  EXPECT_EQ(project({1, 2, 5, 6}), (std::vector<unsigned int>{2, 4}));
  // One, two and one item are left, which add up to 1, 3 and 4.
  EXPECT_EQ(project({2, 3, 4, 6}), (std::vector<unsigned int>{1, 3, 4}));
  EXPECT_TRUE(project({}).empty());
}

// Follows the custom groups through their whole life: cutting the media, naming folders and files
// after the groups, and leaving the arrangement by a mode switch or another preset. Later steps
// rely on the state left by earlier ones, such as the first two media staying unchecked.
TEST_F(NamingPresets, CustomGroupsBecomeOneSubfolderPerGroupWithACheckedItem) {
  make();
  // The time groups read the dialog's own preview model.
  Fetchora::setPreviewModelForTest(static_cast<PtPreviewModel*>(dialog->previewModel()));
  // The dialog lives in the fixture and is destroyed in TearDown, after this local object has
  // cleared the hook.
  struct Unhook {
    ~Unhook() { Fetchora::setPreviewModelForTest(nullptr); }
  } unhook;
  // Two pairs five minutes apart with 78 days between them, so the largest gap is unmistakable and
  // lies after the second picture.
  const auto ids = card({{QStringLiteral("IMG_0001.JPG"), Seconds(2008, 3, 15, 10)},
                         {QStringLiteral("IMG_0002.JPG"), Seconds(2008, 3, 15, 10, 5)},
                         {QStringLiteral("IMG_0003.JPG"), Seconds(2008, 6, 1, 10)},
                         {QStringLiteral("IMG_0004.JPG"), Seconds(2008, 6, 1, 10, 5)}});
  auto* subfolders = child<QComboBox>("quickviewer.createsubfolder.combo");
  ASSERT_EQ(subfolders->itemText(9), QStringLiteral("Custom Groups(Advanced)"));
  choose(subfolders, 9);
  ASSERT_EQ(dialog->mAutoGroupState, 1);
  auto* slider = child<PtSlider>("QuickViewer.AutoGroup.Size.Slider");
  // Level 1 (slider 2) cuts at the largest gap; the finest level at every gap.
  slider->setValue(slider->maxValue());
  // With a cut at every gap, four media make four groups that end at 1, 2, 3 and 4.
  EXPECT_EQ(dialog->mGroupSizes, (std::vector<unsigned int>{1, 2, 3, 4}));
  slider->setValue(2);
  // One cut at the largest gap leaves two groups of two, ending at 2 and 4.
  ASSERT_EQ(dialog->mGroupSizes, (std::vector<unsigned int>{2, 4}));
  EXPECT_EQ(dialog->groupCount(), 2);
  EXPECT_EQ(dialog->customGroupSubfolders(), 2);
  EXPECT_EQ(path(), base() + QStringLiteral("/[2 subfolders]"));
  // The group-name format gives the folder: its date, here with the custom name.
  bool first = false;
  const QString folder = dialog->getTargetFolderName(ids[2], first, false);
  EXPECT_TRUE(folder.startsWith(base() + QStringLiteral("/2008 06 01"))) << folder.toStdString();
  EXPECT_TRUE(first);
  dialog->slotUpdateMediaCheckedStatus(ids[0], false);
  dialog->slotUpdateMediaCheckedStatus(ids[1], false);
  // Both pictures of March are unchecked, so the first group would give an empty folder and is not
  // counted.
  EXPECT_EQ(dialog->customGroupSubfolders(), 1);
  EXPECT_EQ(path(), base() + QStringLiteral("/[1 subfolders]"));
  // One group: the slider at 1.
  slider->setValue(1);
  EXPECT_EQ(dialog->mGroupSizes, (std::vector<unsigned int>{4}));
  // A format with the custom name offers the group's name for renaming.
  auto* formats = child<QComboBox>("quickviewer.groupformat.combo");
  auto* rename = child<QComboBox>("rename_preset_combo");
  choose(formats, gIndexGroupFormatShotDateCustom_yymmdd);
  ASSERT_EQ(rename->itemText(gSameAsGroupCustomName), QStringLiteral("Same as Group's Custom Name"));
  choose(rename, gSameAsGroupCustomName);
  // A format without the custom name withdraws it, and the rename by it.
  choose(formats, gIndexGroupFormatCustomName - 1);
  // The extra entry for the group's name exists only while the format contains a custom name.
  // Taking it away brings the list back to 23, and a rename preset that used it falls back to not
  // renaming.
  EXPECT_EQ(rename->count(), 23);
  EXPECT_EQ(rename->currentIndex(), gDoNotRename);
  EXPECT_TRUE(example().startsWith(QStringLiteral("IMG_000"))) << "the items keep their names";
  choose(formats, gIndexGroupFormatShotDateCustom_yymmdd);
  ASSERT_EQ(rename->itemText(gSameAsGroupCustomName), QStringLiteral("Same as Group's Custom Name"));
  choose(rename, gSameAsGroupCustomName);
  // The Standard dialog has no groups: the format's date preset takes over
  // and the group's name gives way.
  dialog->switchToMode(eQuickViewerStandard, true);
  EXPECT_EQ(dialog->mAutoGroupState, 0);
  // The format in use was the date as yy mm dd with a custom name; entry 4 is the subfolder preset
  // with the same date.
  EXPECT_EQ(subfolders->currentIndex(), 4);
  EXPECT_EQ(rename->currentIndex(), gDoNotRename);
  EXPECT_EQ(rename->count(), 23);
  // The two media still checked are both of 1 June, so the date preset arrives at one folder.
  EXPECT_EQ(path(), base() + QStringLiteral("/[1 subfolder]"));
  dialog->switchToMode(eQuickViewerAdvanced, true);
  // Another preset ends the arrangement.
  choose(subfolders, 9);
  EXPECT_EQ(dialog->mAutoGroupState, 1);
  choose(subfolders, 0);
  EXPECT_EQ(dialog->mAutoGroupState, 0);
  EXPECT_EQ(rename->count(), 23);
  // While the groups are being made, or with no device, the entry snaps back.
  subfolders->setItemText(9, QStringLiteral("< Creating Custom Groups... >"));
  choose(subfolders, 9);
  EXPECT_EQ(subfolders->currentIndex(), 0);
  EXPECT_EQ(dialog->mAutoGroupState, 0);
}

TEST_F(NamingPresets, TheSinksOptionsBoxShowsItsSummaryWhenSwitchedOff) {
  // Has to be set before make(), which passes the options interface only when a form is named.
  ui.form = templates.path() + QStringLiteral("/options.ui");
  QFile f(ui.form);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Options</class>
 <widget class="QWidget" name="Options">
  <layout class="QVBoxLayout" name="column">
   <item><widget class="QCheckBox" name="sink_check"><property name="text"><string>Stack pairs</string></property></widget></item>
  </layout>
 </widget>
</ui>
)");
  // Closing flushes the form to disk before the dialog loads it.
  f.close();
  make();
  ASSERT_TRUE(dialog->customWidget());
  auto* box = child<PtCustomGroupBox>("quickviewer.right.custom");
  auto* summary = child<QLabel>("quickviewer.custom.options.summary.label");
  box->setOn(false);
  // The slot is called by hand after the box is switched. With the box off, the options give way
  // to the summary text the sink supplies.
  dialog->slotNeedToUpdateCustomGroupBox();
  EXPECT_EQ(summary->text(), QStringLiteral("Stack pairs: on"));
  EXPECT_FALSE(summary->isHidden());
  EXPECT_TRUE(dialog->customWidget()->isHidden());
  box->setOn(true);
  // Remembered so that the last check can show that switching the box on brings the options back
  // without asking the sink for a summary it would not show.
  const int asked = ui.summaries;
  dialog->slotNeedToUpdateCustomGroupBox();
  EXPECT_TRUE(summary->isHidden());
  EXPECT_FALSE(dialog->customWidget()->isHidden());
  EXPECT_EQ(ui.summaries, asked);
}

} // namespace
