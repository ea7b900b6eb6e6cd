// DoDidirIrazavNaming.cpp - the download dialog's target folders and subfolders, group-name formats,
// shot-date census, rename presets and the names handed to the worker.
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/dialog/rename/PtBatchRenameData.h"
#include "fetchora/dialog/rename/PtBatchRenameDialog.h"
#include "fetchora/dialog/rename/PtNewFileName.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtDate.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

//===-- Preset positions -------------------------------------------------------------===//

int gDoNotRename = -1, gTodayDate_yyyymmdd = -1, gShotDate_yyyymmdd = -1, gShotDate_yymmdd = -1,
    gShotDate_mmddyy = -1, gShotDate_mmdd = -1, gShotDate_yyyymmmdd = -1,
    gShotDate_mmmddyyyy = -1, gCustomName = -1, gShotDateWCustomName_yyyymmdd = -1,
    gShotDateWCustomName_yymmdd = -1, gShotDateWCustomName_mmddyy = -1,
    gShotDateWCustomName_mmdd = -1, gShotDateWCustomName_yyyymmmdd = -1,
    gShotDateWCustomName_mmmddyyyy = -1, gShotDateWCustomNameFirst_yyyymmdd = -1,
    gShotDateWCustomNameFirst_yymmdd = -1, gShotDateWCustomNameFirst_mmddyy = -1,
    gShotDateWCustomNameFirst_mmdd = -1, gShotDateWCustomNameFirst_yyyymmmdd = -1,
    gShotDateWCustomNameFirst_mmmddyyyy = -1, gSameAsSubFolderName = -1, gBatchRename = -1,
    gSameAsGroupCustomName = -1, gPresetWithCustomNameFirstStart = -1,
    gPresetWithCustomNameFirstEnd = -1;

// Positions in the group-format list, written by populateGroupNamePresetsCombo(). A value of -1
// means the entry is not in the list: either the list has not been filled yet, or the form is left
// out for the current locale.
int gIndexGroupFormatShotDate_yyyymmdd = -1, gIndexGroupFormatShotDate_yymmdd = -1,
    gIndexGroupFormatShotDate_mmddyy = -1, gIndexGroupFormatShotDate_mmdd = -1,
    gIndexGroupFormatShotDate_yyyymmmdd = -1, gIndexGroupFormatShotDate_mmmddyyyy = -1,
    gIndexGroupFormatCustomName = -1, gIndexGroupFormatShotDateCustom_yyyymmdd = -1,
    gIndexGroupFormatShotDateCustom_yymmdd = -1, gIndexGroupFormatShotDateCustom_mmddyy = -1,
    gIndexGroupFormatShotDateCustom_mmdd = -1, gIndexGroupFormatShotDateCustom_yyyymmmdd = -1,
    gIndexGroupFormatShotDateCustom_mmmddyyyy = -1;

namespace {

QString DoDidirIrazavNamingZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

const char* const kDoDidirIrazavNamingNoneDetected = "$$$/DoDidirIrazav/NoneDetected=<None Detected>";
const char* const kDoDidirIrazavNamingSelectADevice = "$$$/DoDidirIrazav/SelectADevice=-- Select a Device --";
const char* const kDoDidirIrazavNamingCustomGroups = "$$$/DoDidirIrazav/CustomGroupsAdvanced=Custom Groups(Advanced)";
const char* const kDoDidirIrazavNamingCreatingCustomGroups =
    "$$$/DoDidirIrazav/CreatingCustomGroupsAdvanced=< Creating Custom Groups... >";
const char* const kCustomNameText = "$$$/DoDidirIrazav/CustomName=Custom Name";

// Asked afresh on each call, while the combo boxes keep what they were filled with. The locale
// must therefore not change between filling a list and interpreting a position in it, or positions
// would map to the wrong forms.
bool Japanese() { return LocaleSettings::mCurrentLocale == 2; }

// The date forms the lists hold, in list order.
std::vector<PtDateForm> ListedForms() {
  std::vector<PtDateForm> forms;
  for (int i = 0; i < kDateFormCount; ++i) {
    const auto form = static_cast<PtDateForm>(i);
    // Forms with a month name are dropped for Japanese, so a place in this vector is not the same
    // number as the PtDateForm value. Code that turns a list position into a form has to go
    // through the vector or the position tables.
    if (!Japanese() || !PtDateForms::hasMonthName(form))
      forms.push_back(form);
  }
  return forms;
}

// This table and the four below are indexed by the PtDateForm value, so their order must match
// that enumeration. They hold pointers so that the populate methods can write the positions and
// FormAt() can read them back through the same table.
int* const kShotDate[kDateFormCount] = {&gShotDate_yyyymmdd, &gShotDate_yymmdd, &gShotDate_mmddyy,
                                        &gShotDate_mmdd, &gShotDate_yyyymmmdd,
                                        &gShotDate_mmmddyyyy};
int* const kShotDateCustom[kDateFormCount] = {
    &gShotDateWCustomName_yyyymmdd, &gShotDateWCustomName_yymmdd, &gShotDateWCustomName_mmddyy,
    &gShotDateWCustomName_mmdd, &gShotDateWCustomName_yyyymmmdd,
    &gShotDateWCustomName_mmmddyyyy};
int* const kCustomShotDate[kDateFormCount] = {
    &gShotDateWCustomNameFirst_yyyymmdd, &gShotDateWCustomNameFirst_yymmdd,
    &gShotDateWCustomNameFirst_mmddyy, &gShotDateWCustomNameFirst_mmdd,
    &gShotDateWCustomNameFirst_yyyymmmdd, &gShotDateWCustomNameFirst_mmmddyyyy};
int* const kGroupDate[kDateFormCount] = {
    &gIndexGroupFormatShotDate_yyyymmdd, &gIndexGroupFormatShotDate_yymmdd,
    &gIndexGroupFormatShotDate_mmddyy, &gIndexGroupFormatShotDate_mmdd,
    &gIndexGroupFormatShotDate_yyyymmmdd, &gIndexGroupFormatShotDate_mmmddyyyy};
int* const kGroupDateCustom[kDateFormCount] = {
    &gIndexGroupFormatShotDateCustom_yyyymmdd, &gIndexGroupFormatShotDateCustom_yymmdd,
    &gIndexGroupFormatShotDateCustom_mmddyy, &gIndexGroupFormatShotDateCustom_mmdd,
    &gIndexGroupFormatShotDateCustom_yyyymmmdd, &gIndexGroupFormatShotDateCustom_mmmddyyyy};

// The form whose position variable holds position, or -1.
int FormAt(int* const (&table)[kDateFormCount], int position) {
  // Forms that are not listed hold -1, and so does a combo box with no selection. Without this
  // test a missing selection would match the first unlisted form.
  if (position < 0)
    return -1;
  for (int i = 0; i < kDateFormCount; ++i)
    if (*table[i] == position)
      return i;
  return -1;
}

// The rule of the rename list's position.
PtRenameRule RuleAt(int p, bool sameAsGroupListed) {
  // "Do not rename files" and positions that match nothing leave the rule as constructed. Date
  // variants are looked up by table, which yields both the kind of rule and the date form in one
  // step.
  PtRenameRule rule;
  int form = -1;
  if (p == gTodayDate_yyyymmdd) {
    rule.kind = PtRenameRule::Today;
  } else if ((form = FormAt(kShotDate, p)) >= 0) {
    rule.kind = PtRenameRule::ShotDate;
    rule.form = static_cast<PtDateForm>(form);
  } else if (p == gCustomName) {
    rule.kind = PtRenameRule::CustomName;
  } else if ((form = FormAt(kShotDateCustom, p)) >= 0) {
    rule.kind = PtRenameRule::ShotDateCustom;
    rule.form = static_cast<PtDateForm>(form);
  } else if ((form = FormAt(kCustomShotDate, p)) >= 0) {
    rule.kind = PtRenameRule::CustomShotDate;
    rule.form = static_cast<PtDateForm>(form);
  } else if (p == gSameAsSubFolderName) {
    rule.kind = PtRenameRule::SameAsSubfolder;
  } else if (p == gBatchRename) {
    rule.kind = PtRenameRule::Advanced;
  } else if (p == gSameAsGroupCustomName && sameAsGroupListed) {
    // gSameAsGroupCustomName holds a position even while its entry is absent from the list, so the
    // position alone proves nothing. The caller checks the entry's text and passes the result in.
    rule.kind = PtRenameRule::SameAsGroup;
  }
  return rule;
}

// The subfolder list's shot-date form at position, or -1.
int SubfolderFormAt(int p) {
  const std::vector<PtDateForm> forms = ListedForms();
  // The first three entries are None, Custom Name and today's date, so position 5 gives k = 2, the
  // third listed form. The custom-groups entry follows the last form; there k equals forms.size()
  // and the result is -1.
  const int k = p - 3;
  return k >= 0 && k < static_cast<int>(forms.size()) ? static_cast<int>(forms[k]) : -1;
}

QString LastComponent(const QString& path) {
  QString p = QDir::fromNativeSeparators(path);
  // Trailing slashes would make the last section empty, so they go first: "/photos/trip/" becomes
  // "/photos/trip" and yields "trip". The size test keeps a lone "/" from being cut to nothing;
  // its last component is empty.
  while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
    p.chop(1);
  return p.section(QLatin1Char('/'), -1);
}

// A line edit's text unless it is empty or the prompt.
QString Typed(const PtCustomLineEdit* edit) {
  const QString text = edit->text().trimmed();
  // The edit can return its prompt as text, so a text equal to the prompt counts as nothing typed.
  // The text is already trimmed here, and blanks alone give an empty string too.
  return text == edit->initialText() ? QString() : text;
}

} // namespace

// Orders by year, then month, then day. mShotDates is sorted by this, which lets shotDateRange()
// take the earliest and latest dates from the two ends of the map.
bool DoDidirIrazav::DateValues::operator<(const DateValues& o) const {
  if (year != o.year)
    return year < o.year;
  if (month != o.month)
    return month < o.month;
  return day < o.day;
}

bool DoDidirIrazav::deviceSelected() const {
  const QString text = mDeviceCombo->currentText();
  // The choice is judged by the text shown, not by an index. The two placeholder entries must come
  // from these same keys, or they would pass for devices.
  return text != DoDidirIrazavNamingZ(kDoDidirIrazavNamingNoneDetected) && text != DoDidirIrazavNamingZ(kDoDidirIrazavNamingSelectADevice);
}

//===-- The lists --------------------------------------------------------------------===//

int DoDidirIrazav::populateSubFolderPresetsCombo() {
  // Clearing and refilling changes the current index. Blocking the signals keeps listeners from
  // acting on a half-filled list.
  const QSignalBlocker blocker(mSubFolderPresetCombo);
  mSubFolderPresetCombo->clear();
  const bool dayFirst = mDayFirst != 0;
  // The order here is a contract: other methods test for the literal positions 1 (Custom Name) and
  // 2 (today), count the date forms from 3, and treat 6 as the month-and-day form. An entry
  // inserted before these would shift them all.
  mSubFolderPresetCombo->addItem(DoDidirIrazavNamingZ("$$$/DoDidirIrazav/None=None"));
  mSubFolderPresetCombo->addItem(DoDidirIrazavNamingZ(kCustomNameText));
  mSubFolderPresetCombo->addItem(PtDateForms::fill(PtDateForms::todayText(), dateSeparator()));
  for (PtDateForm form : ListedForms())
    mSubFolderPresetCombo->addItem(
        PtDateForms::fill(PtDateForms::shotDateText(form, dayFirst), dateSeparator()));
  if (mAutoGroupSupported)
    mSubFolderPresetCombo->addItem(DoDidirIrazavNamingZ(kDoDidirIrazavNamingCustomGroups));
  return 1;
}

int DoDidirIrazav::populateGroupNamePresetsCombo() {
  const QSignalBlocker blocker(mGroupFormatCombo);
  mGroupFormatCombo->clear();
  // The positions are reset first because the loops below set only the listed forms; a form
  // dropped by this fill would otherwise keep a position from an earlier one.
  for (int* index : kGroupDate)
    *index = -1;
  for (int* index : kGroupDateCustom)
    *index = -1;
  const bool dayFirst = mDayFirst != 0;
  const std::vector<PtDateForm> forms = ListedForms();
  for (PtDateForm form : forms) {
    *kGroupDate[static_cast<int>(form)] = mGroupFormatCombo->count();
    mGroupFormatCombo->addItem(
        PtDateForms::fill(PtDateForms::groupFormatText(form, dayFirst, false), dateSeparator()));
  }
  // The custom-name entry divides the list: date-only formats lie before it, formats that contain
  // the custom name lie from it onwards. With six listed forms the dates take 0 to 5, this entry
  // 6, and the combined formats 7 to 12. The slots compare against this index to learn whether a
  // format uses the name.
  gIndexGroupFormatCustomName = mGroupFormatCombo->count();
  // gDefaultGroupNameStr labels the entry only in the month-first layout and when it is not empty;
  // otherwise the translated text is used.
  mGroupFormatCombo->addItem(dayFirst || gDefaultGroupNameStr.isEmpty()
                                 ? DoDidirIrazavNamingZ("$$$/DoDidirIrazav/GroupFormatCustomName=Custom Name")
                                 : gDefaultGroupNameStr);
  for (PtDateForm form : forms) {
    *kGroupDateCustom[static_cast<int>(form)] = mGroupFormatCombo->count();
    mGroupFormatCombo->addItem(
        PtDateForms::fill(PtDateForms::groupFormatText(form, dayFirst, true), dateSeparator()));
  }
  return 1;
}

int DoDidirIrazav::populateRenamePresetsCombo() {
  const QSignalBlocker blocker(mRenameCombo);
  mRenameCombo->clear();
  // As in the group-format list, stale positions of forms that are no longer listed must not
  // survive the refill.
  for (int* index : kShotDate)
    *index = -1;
  for (int* index : kShotDateCustom)
    *index = -1;
  for (int* index : kCustomShotDate)
    *index = -1;
  const bool dayFirst = mDayFirst != 0;
  const QChar sep = dateSeparator();
  const QString custom = DoDidirIrazavNamingZ(kCustomNameText);
  const QString plus = QStringLiteral(" + ");
  const std::vector<PtDateForm> forms = ListedForms();
  // The count is taken before the item is appended, so it is exactly the position the new item
  // gets.
  const auto add = [this](int& index, const QString& text) {
    index = mRenameCombo->count();
    mRenameCombo->addItem(text);
  };
  add(gDoNotRename, DoDidirIrazavNamingZ("$$$/DoDidirIrazav/DoNotRename=Do not rename files"));
  add(gTodayDate_yyyymmdd, PtDateForms::fill(PtDateForms::todayText(), sep));
  for (PtDateForm form : forms)
    add(*kShotDate[static_cast<int>(form)],
        PtDateForms::fill(PtDateForms::shotDateText(form, dayFirst), sep));
  // Custom name, date plus name and name plus date are added in one unbroken run that ends just
  // before "Same as Subfolder Name". renameTakesCustomName() tests for that range, so no other
  // kind of entry may be placed inside it. With six listed forms the run covers 8 to 20.
  add(gCustomName, custom);
  for (PtDateForm form : forms)
    add(*kShotDateCustom[static_cast<int>(form)],
        PtDateForms::fill(PtDateForms::shotDateText(form, dayFirst), sep) + plus + custom);
  for (PtDateForm form : forms)
    add(*kCustomShotDate[static_cast<int>(form)],
        custom + plus + PtDateForms::fill(PtDateForms::shotDateText(form, dayFirst), sep));
  add(gSameAsSubFolderName, DoDidirIrazavNamingZ("$$$/DoDidirIrazav/SameAsSubFolderName=Same as Subfolder Name"));
  add(gBatchRename, DoDidirIrazavNamingZ("$$$/DoDidirIrazav/BatchRename=Advanced Rename..."));
  mSameAsGroupText = DoDidirIrazavNamingZ("$$$/DoDidirIrazav/SameAsGroupCustomName=Same as Group's Custom Name");
  // This only reserves the position after the last entry. The entry itself is inserted by
  // slotSubFolderPresetSelected() while custom groups are chosen with a format that has a custom
  // name, and is taken out again later; code that uses this position also compares the text with
  // mSameAsGroupText.
  gSameAsGroupCustomName = gBatchRename + 1;
  gPresetWithCustomNameFirstStart = gShotDateWCustomNameFirst_yyyymmdd;
  // The range ends at the last listed form. In Japanese the month-name positions are still -1, so
  // the month-and-day form closes the range instead.
  gPresetWithCustomNameFirstEnd =
      Japanese() ? gShotDateWCustomNameFirst_mmdd : gShotDateWCustomNameFirst_mmmddyyyy;
  return 1;
}

//===-- Subfolders ---------------------------------------------------------------------===//

void DoDidirIrazav::showTargetFolderText() {
  // The member itself is rewritten with native separators, not just the displayed text. Code that
  // builds on mEffectiveTargetDir has to convert it back, as currentNaming() does.
  mEffectiveTargetDir = QDir::toNativeSeparators(mEffectiveTargetDir);
  QString fitted;
  // The path is shortened to the label's width, but to no less than 120 pixels, so a label that is
  // still very narrow does not squeeze the path away. The fitted text goes out by signal, while
  // the tooltip keeps the full path.
  AppUtils::fitPath(mEffectiveTargetDir, fitted, QFontMetrics(mLocationGroup->font()),
                    QRect(0, 0, qMax(mSavePathLabel->width(), 120), 20));
  emit signalTargetDirectorySelected(fitted);
  mSavePathLabel->setToolTip(mEffectiveTargetDir);
}

void DoDidirIrazav::focusDefaultControl() {
  if (mGetPhotoButton->isVisible() && mGetPhotoButton->isEnabled())
    mGetPhotoButton->setFocus();
  else if (mDownloadNowButton->isVisible())
    mDownloadNowButton->setFocus();
}

bool DoDidirIrazav::renameTakesCustomName(int preset) const {
  // Relies on the order set up in populateRenamePresetsCombo(). "Same as Group's Custom Name" lies
  // beyond the range and is not counted, since its name comes from the group and not from the
  // edit.
  return preset >= gCustomName && preset < gSameAsSubFolderName && gCustomName >= 0;
}

// Translates the chosen group format into the matching subfolder entry. The custom name in a
// combined format is dropped: with six listed forms, format 9 is the third date plus name, which
// gives subfolder position 3 + 2 = 5. The result is -1 when nothing matches.
int DoDidirIrazav::subfolderPresetForGroupFormat() const {
  const int format = mGroupFormatCombo->currentIndex();
  if (format < 0)
    return -1;
  if (format == gIndexGroupFormatCustomName)
    return 1;
  int form = FormAt(kGroupDate, format);
  if (form < 0)
    form = FormAt(kGroupDateCustom, format);
  if (form < 0)
    return -1;
  // The subfolder list holds the listed forms from position 3.
  const std::vector<PtDateForm> forms = ListedForms();
  for (std::size_t i = 0; i < forms.size(); ++i)
    if (static_cast<int>(forms[i]) == form)
      return 3 + static_cast<int>(i);
  return -1;
}

// Applies the subfolder choice at p to the edits, the rename list, the census and the target path.
// It is also called again with an unchanged position to refresh these, so a repeated call must not
// move the focus. mPreviousSubfolderPreset keeps the earlier choice until the last line, for the
// rollback and for telling a new choice from a refresh.
void DoDidirIrazav::slotSubFolderPresetSelected(int p) {
  if (p < 0)
    return;
  // 2: the custom-groups entry may be chosen only once its groups exist
  // and a device is open.
  if (mAutoGroupSupported) {
    const QString t = mSubFolderPresetCombo->itemText(p);
    if (t == DoDidirIrazavNamingZ(kDoDidirIrazavNamingCreatingCustomGroups) || (t == DoDidirIrazavNamingZ(kDoDidirIrazavNamingCustomGroups) && !deviceSelected())) {
      // The combo box already shows the refused entry, so the earlier one is put back. The blocked
      // signal keeps that from being handled as another choice, and nothing else has been changed
      // yet.
      const QSignalBlocker blocker(mSubFolderPresetCombo);
      mSubFolderPresetCombo->setCurrentIndex(mPreviousSubfolderPreset);
      return;
    }
    // Naming files after a group makes sense only with custom groups, so another subfolder choice
    // withdraws that entry. It is recognised by its text because it is present only some of the
    // time.
    if (t != DoDidirIrazavNamingZ(kDoDidirIrazavNamingCustomGroups) && gSameAsGroupCustomName >= 0 &&
        mRenameCombo->count() > gSameAsGroupCustomName &&
        mRenameCombo->itemText(mRenameCombo->count() - 1) == mSameAsGroupText) {
      const QSignalBlocker blocker(mRenameCombo);
      // This has to be read before the removal, which would move the selection to another entry. A
      // rename by group then falls back to no renaming.
      const bool wasChosen = mRenameCombo->currentIndex() == mRenameCombo->count() - 1;
      mRenameCombo->removeItem(mRenameCombo->count() - 1);
      if (wasChosen)
        mRenameCombo->setCurrentIndex(gDoNotRename);
    }
  }
  const bool customGroups = mAutoGroupSupported && mSubFolderPresetCombo->itemText(p) == DoDidirIrazavNamingZ(kDoDidirIrazavNamingCustomGroups);

  // 3: the custom-name edit belongs to Custom Name.
  {
    const QSignalBlocker blocker(mSubfolderEdit);
    // Clearing the edit leaves mSubfolderCustomName alone, so a name typed earlier comes back when
    // Custom Name is chosen again.
    mSubfolderEdit->setEnabled(p == 1);
    if (p != 1)
      mSubfolderEdit->clear();
    else
      mSubfolderEdit->setText(mSubfolderCustomName); // empty shows the prompt
  }
  // 4: the focus follows a new choice.
  if (p != mPreviousSubfolderPreset && isVisible()) {
    // The focus goes to the first field that may still need typing: the subfolder name, then the
    // rename name, then the author when the metadata template is the second entry. If none
    // applies, it goes to a download button.
    if (p == 1) {
      mSubfolderEdit->selectAll();
      mSubfolderEdit->setFocus();
    } else if (renameTakesCustomName(mRenameCombo->currentIndex())) {
      mBaseNameEdit->selectAll();
      mBaseNameEdit->setFocus();
    } else if (mMetadataGroup->isOn() && mTemplateCombo->currentIndex() == 1 &&
               mAuthorEdit->isVisible()) {
      mAuthorEdit->selectAll();
      mAuthorEdit->setFocus();
    } else {
      focusDefaultControl();
    }
  }
  // 5: a census of the other key kind is rebuilt.
  if (p > 2 && !mShotDates.empty() && mCensusWithoutYear != (p == 6))
    updateShotDateInfo();

  // 6: the target folder text.
  const int arrangement = mAutoGroupState;
  // Only the custom-groups branch sets this back to 1. The old value was saved just above, so the
  // arrangement signal at the end goes out only when the state really changed.
  mAutoGroupState = 0;
  const QString base = QDir::fromNativeSeparators(mTargetDir);
  QString text = base;
  mRefusedFolderNames.clear();
  if (p == 1) {
    QString component;
    const QString name = Typed(mSubfolderEdit);
    if (mSubfolderEdit->isEnabled() && !name.isEmpty()) {
      // pathComponent() decides whether the name can be a folder and delivers the form to use. If
      // it refuses, the target stays the base folder and the name is noted in mRefusedFolderNames.
      if (PtDownloadNaming::pathComponent(name, component))
        text = base + QLatin1Char('/') + component;
      else
        mRefusedFolderNames << name;
    }
  } else if (p == 2) {
    // A slash as date separator would nest folders, so 2024/05/17 becomes 2024_05_17. The
    // replace() binds to the formatted date alone; the slashes of the base folder are not touched.
    text = base + QLatin1Char('/') +
           PtDateForms::format(QDate::currentDate(), PtDateForms::todayPattern(), dateSeparator())
               .replace(QLatin1Char('/'), QLatin1Char('_'));
  } else if (customGroups) {
    // The group name is offered for renaming only when the group format contains it, that is, from
    // the custom-name entry onwards. The text test keeps a refresh from inserting the entry twice.
    if (mGroupFormatCombo->currentIndex() >= gIndexGroupFormatCustomName &&
        gIndexGroupFormatCustomName >= 0 &&
        mRenameCombo->itemText(mRenameCombo->count() - 1) != mSameAsGroupText) {
      const QSignalBlocker blocker(mRenameCombo);
      mRenameCombo->insertItem(gSameAsGroupCustomName, mSameAsGroupText);
    }
    mAutoGroupState = 1;
    const int m = mCustomGroupSubfolders;
    // The bracketed part is a label for display, such as "[3 subfolders]", because the real folder
    // differs from file to file. The folder of a single file comes from getTargetFolderName().
    text = base + QStringLiteral("/[") +
           (m > 0 ? QString::number(m) + QLatin1Char(' ') + DoDidirIrazavNamingZ("$$$/DoDidirIrazav/Subfolders=subfolders")
                  : DoDidirIrazavNamingZ("$$$/DoDidirIrazav/CustomGroups=Custom Groups")) +
           QLatin1Char(']');
  } else if (SubfolderFormAt(p) >= 0) {
    // Each distinct date in the census stands for one subfolder: three checked files from two days
    // show "[2 subfolders]". Undated files share one key and count as one more. An empty census
    // shows the general text instead of a number.
    const int n = static_cast<int>(mShotDates.size());
    text = base + QStringLiteral("/[") +
           (n == 1   ? QStringLiteral("1 ") + DoDidirIrazavNamingZ("$$$/DoDidirIrazav/Subfolder=subfolder")
            : n > 1 ? QString::number(n) + QLatin1Char(' ') + DoDidirIrazavNamingZ("$$$/DoDidirIrazav/Subfolders=subfolders")
                    : DoDidirIrazavNamingZ("$$$/DoDidirIrazav/ShotDate=Shot Date")) +
           QLatin1Char(']');
  }
  // Joining may double a slash when the base folder already ends in one; "/photos/" and "trip"
  // give "/photos//trip", which cleanPath() folds to "/photos/trip".
  mEffectiveTargetDir = QDir::cleanPath(QDir(text).absolutePath());
  // 7, 8.
  showTargetFolderText();
  // The rename choices from "Same as Subfolder Name" onwards are refreshed here because that name
  // is taken from the folder. This has to follow the new mEffectiveTargetDir and mAutoGroupState,
  // which currentNaming() reads.
  if (gSameAsSubFolderName >= 0 && mRenameCombo->currentIndex() >= gSameAsSubFolderName)
    updateRenameControls();
  // 9.
  if (arrangement != mAutoGroupState)
    emit signalQXFArrangementChanged();
  mPreviousSubfolderPreset = p;
}

void DoDidirIrazav::slotSubFolderCustomNameChanged(const QString&) {
  if (mSubFolderPresetCombo->currentIndex() != 1)
    return;
  const QString base = QDir::fromNativeSeparators(mTargetDir);
  QString text = base;
  mRefusedFolderNames.clear();
  if (mSubfolderEdit->isEnabled()) {
    QString name = Typed(mSubfolderEdit);
    // A typed slash must not create a nested folder, so "a/b" is used as "a_b". The edit keeps
    // showing what was typed; the changed name goes into mSubfolderCustomName.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString component;
    if (!name.isEmpty()) {
      if (PtDownloadNaming::pathComponent(name, component))
        text = base + QLatin1Char('/') + component;
      else
        mRefusedFolderNames << name;
    }
    // The name is remembered even if it was refused or empty, so choosing Custom Name again
    // restores the last state of the edit.
    mSubfolderCustomName = name;
  }
  mEffectiveTargetDir = QDir::cleanPath(QDir(text).absolutePath());
  showTargetFolderText();
  if (gSameAsSubFolderName >= 0 && mRenameCombo->currentIndex() >= gSameAsSubFolderName)
    updateRenameControls();
}

void DoDidirIrazav::slotSubFolderLineEditLostFocus() {
  if (mSubFolderPresetCombo->currentIndex() == 1) {
    // Blanks alone would hide the prompt, so they are cleared away.
    if (mSubfolderEdit->text().trimmed().isEmpty())
      mSubfolderEdit->clear(); // the prompt shows again
  } else {
    mSubfolderEdit->clear();
  }
}

void DoDidirIrazav::slotGroupNameFormatPresetSelected(int index) {
  // A format without the custom name takes the group's name out of the
  // rename list (a rename by it goes back to none); the banners take the
  // new format, and a format with the name offers it.
  if (index >= 0 && index < gIndexGroupFormatCustomName && mRenameCombo->count() > 0 &&
      mRenameCombo->itemText(mRenameCombo->count() - 1) == mSameAsGroupText) {
    bool wasChosen = false;
    {
      // The blocker lives only in this inner block. The fallback to no renaming is made silently
      // here and carried out by the explicit call that follows.
      const QSignalBlocker blocker(mRenameCombo);
      wasChosen = mRenameCombo->currentIndex() == mRenameCombo->count() - 1;
      mRenameCombo->removeItem(mRenameCombo->count() - 1);
      if (wasChosen)
        mRenameCombo->setCurrentIndex(gDoNotRename);
    }
    // With the signal blocked, the edits and the example would still reflect the removed choice.
    // Passing false keeps the focus where the user is working.
    if (wasChosen)
      renamePresetSelected(gDoNotRename, false);
  }
  // The same subfolder position is run again because the new format may now contain the custom
  // name; that pass then inserts the group entry into the rename list.
  if (mAutoGroupState == 1)
    slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
  mGrid->clearBanners();
  applyFilterAndUpdateGrid(true, true, true);
}

//===-- Shot dates --------------------------------------------------------------------===//

bool DoDidirIrazav::updateMediaDateTime(PtPreviewMediaInfo* item) {
  if (!item)
    return false;
  const QString path = QDir::cleanPath(item->currentPath() + QLatin1Char('/') + item->currentFileName());
  // The result is stored in the item, so later readers get it from getMediaDateTime() without
  // opening the file again. The file's own time is handed to the reader along with the path and
  // the media type.
  item->setMediaDateTime(
      PtDownloadNaming::readShotDate(path, item->getMediaType(), item->getFileDateTime()));
  // True means the lookup was made, not that a date was found. Callers read the time again and
  // must still cope with 0.
  return true;
}

// Adds one item to the census or takes it out. A removal must build the same key as the addition
// did, so the item's date and mCensusWithoutYear must not change in between; a change of the key
// kind calls for updateShotDateInfo().
void DoDidirIrazav::countShotDate(PtPreviewMediaInfo* item, bool in) {
  if (!mShotDatesKnown || !item)
    return;
  DateValues key;
  const long long when = item->getMediaDateTime();
  // A time of 0 means undated. The key then stays as constructed, which gathers all undated items
  // under one entry.
  if (when != 0) {
    const PtDate date(when);
    // With a month-and-day folder the year plays no part, so one fixed year replaces it: 17 May
    // 2021 and 17 May 2023 share a key and count as one subfolder.
    key = {mCensusWithoutYear ? 2006 : date.year(), date.month(), date.day()};
  }
  if (in) {
    ++mShotDates[key];
  } else {
    // An entry is erased once its count reaches zero, because the size of the map is shown as the
    // number of subfolders. Removing a date that was never counted does nothing.
    auto found = mShotDates.find(key);
    if (found != mShotDates.end() && --found->second <= 0)
      mShotDates.erase(found);
  }
}

void DoDidirIrazav::updateShotDateInfo() {
  mShotDates.clear();
  if (!mShotDatesKnown)
    return;
  // Position 6 is 3 + 3, the fourth listed form, month and day without a year. The flag has to be
  // set before the loop, since countShotDate() builds its keys from it.
  mCensusWithoutYear = mSubFolderPresetCombo->currentIndex() == 6;
  PtModelMediaIdList checked;
  mGrid->getAlternateSelectionModelMediaIdList(checked);
  for (unsigned int i = 0; i < checked.size(); ++i)
    if (PtPreviewMediaInfo* item = itemFor(checked[i])) {
      countShotDate(item, true);
      // itemFor() hands out a counted reference, so each item obtained has to be released once it
      // is no longer used.
      item->DecrRefCount();
    }
}

QString DoDidirIrazav::shotDateRange() const {
  // A copy is used so that the undated entry can be dropped without altering the census. If only
  // undated files are left, the range is empty.
  std::map<DateValues, int> dated = mShotDates;
  dated.erase(DateValues());
  if (dated.empty())
    return QString();
  const QString format =
      Japanese()   ? DoDidirIrazavNamingZ("$$$/DoDidirIrazav/QXFDateFormatJapaneseOnly=yyyy/MM/dd")
      : mDayFirst ? DoDidirIrazavNamingZ("$$$/DoDidirIrazav/QXFDateFormatEuropean=dd/MM/yyyy")
                  : DoDidirIrazavNamingZ("$$$/DoDidirIrazav/QXFDateFormatUS=MM/dd/yyyy");
  const auto text = [&](const DateValues& v) {
    return QDate(v.year, v.month, v.day).toString(format);
  };
  // The map is sorted, so its ends are the earliest and latest dates. With the US format, 3 May
  // and 9 May 2021 read "05/03/2021 - 05/09/2021"; a single date is shown without a dash.
  QString range = text(dated.begin()->first);
  if (dated.size() >= 2)
    range += QStringLiteral(" - ") + text(dated.rbegin()->first);
  return range;
}

//===-- Folders of media ----------------------------------------------------------------===//

PtDownloadNaming DoDidirIrazav::currentNaming() const {
  // Gathers the present state of the controls into one value from which both folders and file
  // names are derived. It is built anew for each request, so nothing needs to be kept in step when
  // a control changes.
  PtDownloadNaming naming;
  naming.chars.dateSeparator = dateSeparator();
  naming.chars.nameSeparator = nameSeparator();
  naming.chars.dayFirst = mDayFirst != 0;
  naming.baseFolder = QDir::fromNativeSeparators(mTargetDir);
  naming.fixedFolder = QDir::cleanPath(QDir::fromNativeSeparators(mEffectiveTargetDir));
  const int p = mSubFolderPresetCombo->currentIndex();
  // The two branches cover choices whose folder depends on the file. For None, Custom Name and
  // today's date the subfolder kind stays as constructed, and the path already worked out travels
  // in fixedFolder.
  if (mAutoGroupState == 1) {
    naming.subfolder = PtDownloadNaming::Subfolder::CustomGroups;
  } else if (SubfolderFormAt(p) >= 0) {
    naming.subfolder = PtDownloadNaming::Subfolder::ShotDate;
    naming.subfolderForm = static_cast<PtDateForm>(SubfolderFormAt(p));
  }
  const int r = mRenameCombo->currentIndex();
  naming.rename = RuleAt(r, mRenameCombo->itemText(r) == mSameAsGroupText);
  // A disabled edit may still show text that is not a custom name, such as the subfolder's name,
  // so both the rule and the edit must allow it.
  if (naming.rename.takesCustomName() && mBaseNameEdit->isEnabled())
    naming.customName = Typed(mBaseNameEdit);
  return naming;
}

PtNamingMedia DoDidirIrazav::namingMedia(unsigned long id, int position,
                                         const std::vector<unsigned long>& partners) {
  PtNamingMedia m;
  PtPreviewMediaInfo* item = itemFor(id);
  // An unknown id yields an empty description rather than an error.
  if (!item)
    return m;
  m.name = item->currentFileName();
  m.dateTime = item->getMediaDateTime();
  // The shot date is read only when it is first needed, since that means going to the file. The
  // item keeps the result; a file without a date stays at 0 and is tried again next time.
  if (m.dateTime == 0 && updateMediaDateTime(item))
    m.dateTime = item->getMediaDateTime();
  if (mAutoGroupState == 1 && mGrid) {
    m.groupFolder = mGrid->getCustomFolderNameFromMediaId(id, m.firstOfGroup);
    m.groupName = mGrid->getCustomGroupNameFromMediaId(id);
  }
  // The advanced name is worked out only while that preset is chosen, because it loads the stored
  // rules and looks up the partners on each call.
  if (mRenameCombo->currentIndex() == gBatchRename && gBatchRename >= 0) {
    PtBatchRenameData rules;
    rules << mPrefs.getBatchRenamePreference();
    std::vector<PtPreviewMediaInfo*> others;
    for (unsigned long other : partners)
      if (other != id)
        if (PtPreviewMediaInfo* partner = itemFor(other))
          others.push_back(partner);
    m.advancedName = PtNewFilenamesGroupBox::getNewFileName(rules, item, position, others);
    for (PtPreviewMediaInfo* partner : others)
      partner->DecrRefCount();
  }
  item->DecrRefCount();
  return m;
}

QString DoDidirIrazav::getTargetFolderName(unsigned long mediaId, bool& firstOfGroup,
                                           bool withoutUndatedMark) {
  firstOfGroup = false;
  const PtDownloadNaming naming = currentNaming();
  // The position matters only for an advanced rename, not for the folder, so 0 will do here.
  const PtNamingMedia medium = namingMedia(mediaId, 0);
  if (naming.subfolder == PtDownloadNaming::Subfolder::CustomGroups)
    firstOfGroup = medium.firstOfGroup;
  return naming.targetFolder(medium, QDate::currentDate(), withoutUndatedMark);
}

// Describes the folder of a custom group by the shot date of the given medium. The return value is
// the date part, dateTimeText gets the same with the time, and needsCustomName tells the caller
// that the custom name belongs to the folder name as well.
QString DoDidirIrazav::getCustomGroupFolderDescription(unsigned long mediaId, bool& needsCustomName,
                                                       QString& dateTimeText) {
  needsCustomName = false;
  const int format = mGroupFormatCombo->currentIndex();
  if (format < 0 || format == gIndexGroupFormatCustomName) {
    // With the custom name alone there is no date part. The text is empty and dateTimeText keeps
    // whatever the caller had in it.
    needsCustomName = true;
    return QString();
  }
  int form = FormAt(kGroupDate, format);
  if (form < 0) {
    form = FormAt(kGroupDateCustom, format);
    needsCustomName = true;
  }
  // A format found in neither table is treated as the first date form, with needsCustomName
  // already set to true.
  if (form < 0)
    form = 0;
  PtNamingChars chars;
  chars.dateSeparator = dateSeparator();
  chars.nameSeparator = nameSeparator();
  chars.dayFirst = mDayFirst != 0;
  long long when = 0;
  if (PtPreviewMediaInfo* item = itemFor(mediaId)) {
    when = item->getMediaDateTime();
    if (when == 0 && updateMediaDateTime(item))
      when = item->getMediaDateTime();
    item->DecrRefCount();
  }
  bool undated = false;
  // namingDate() supplies the date to use, with today's date passed in, and reports through
  // undated whether the medium had none of its own.
  const QDate date = PtDownloadNaming::namingDate(when, QDate::currentDate(), undated);
  const PtDate pt(when);
  QString text = PtDateForms::format(date, static_cast<PtDateForm>(form), chars);
  // For an undated medium the time is set to midnight, so the clock values of a zero timestamp
  // never show. Dated media show hours and minutes without seconds.
  dateTimeText = PtDateForms::formatWithTime(
      QDateTime(date, undated ? QTime(0, 0) : QTime(pt.hour(), pt.minute())),
      static_cast<PtDateForm>(form), chars);
  if (undated) {
    text += PtDownloadNaming::undatedSuffix(nameSeparator());
    dateTimeText += PtDownloadNaming::undatedSuffix(nameSeparator());
  }
  return text;
}

//===-- Rename presets ------------------------------------------------------------------===//

void DoDidirIrazav::slotRenamePresetSelected(int index) { renamePresetSelected(index, true); }

// Brings the name and sequence edits and the example in line with the rename choice p. With byUser
// false it is a plain refresh: it neither opens the rename dialog nor moves the focus, so other
// methods can call it freely.
void DoDidirIrazav::renamePresetSelected(int p, bool byUser) {
  PtModelMediaIdList all, checked;
  mGrid->getModelMediaIdList(all);
  mGrid->getAlternateSelectionModelMediaIdList(checked);
  // Done before the test for an empty grid, so that an advanced rename locks both edits even when
  // there is nothing to rename.
  if (p == gBatchRename) {
    mBaseNameEdit->setEnabled(false);
    mSequenceEdit->setEnabled(false);
  }
  // Without media there is no example to build. The test also guards all[0] further down.
  if (all.empty())
    return;
  if (p == gBatchRename && byUser) {
    PtBatchRenameData rules;
    rules << mPrefs.getBatchRenamePreference();
    // The dialog works on the checked media, or on all of them when none is checked. The count
    // passed along is still that of the checked ones, so it can be 0 with a filled list.
    PtModelMediaIdList shown = checked.empty() ? all : checked;
    if (mTestAnswer == -2) {
      auto* dialog = new PtBatchRenameDialog(this, rules, shown,
                                             static_cast<int>(checked.size()), previewModel());
      dialog->exec();
    }
    std::string text;
    rules >> text;
    mPrefs.setBatchRenamePreference(text.c_str(), static_cast<int>(text.size()));
  } else {
    // The texts set below are not typed by the user. With the signals blocked, mRenameCustomName
    // and mSequenceStart keep the user's own values.
    const QSignalBlocker a(mBaseNameEdit), b(mSequenceEdit);
    const bool custom = renameTakesCustomName(p);
    mBaseNameEdit->setEnabled(custom);
    // An advanced rename gets here only on a refresh. Like no renaming, it does not use the
    // sequence field.
    if (p == gDoNotRename || p == gBatchRename) {
      mSequenceEdit->setEnabled(false);
      mSequenceEdit->clear();
    } else {
      mSequenceEdit->setEnabled(true);
      mSequenceEdit->setText(QString::number(mSequenceStart));
    }
    if (p == gSameAsSubFolderName) {
      bool first = false;
      // Shows the folder name of the first medium without the mark for undated files. The edit
      // stays disabled for this preset, so the text is for reading only.
      mBaseNameEdit->setText(LastComponent(getTargetFolderName(all[0], first, true)));
    } else if (custom) {
      mBaseNameEdit->setText(mRenameCustomName == mBaseNameEdit->initialText() ? QString()
                                                                                : mRenameCustomName);
      if (byUser) {
        mBaseNameEdit->selectAll();
        mBaseNameEdit->setFocus();
      }
    } else {
      mBaseNameEdit->clear();
    }
    if (byUser && !custom) {
      if (mMetadataGroup->isOn() && mTemplateCombo->currentIndex() == 1 && mAuthorEdit->isVisible()) {
        mAuthorEdit->selectAll();
        mAuthorEdit->setFocus();
      } else {
        focusDefaultControl();
      }
    }
  }
  // This comes last because the example is built by currentNaming(), which reads the edits just
  // set.
  updateRenameExample(false);
}

// Shows the new name of one sample file. With firstShown it is the first file in the grid;
// otherwise the first checked one, or the first in the grid if none is checked.
void DoDidirIrazav::updateRenameExample(bool firstShown) {
  PtModelMediaIdList list;
  if (!firstShown)
    mGrid->getAlternateSelectionModelMediaIdList(list);
  if (list.empty())
    mGrid->getModelMediaIdList(list);
  if (list.empty()) {
    mRenameExample->clear();
    return;
  }
  const QString name = getRenamedName(list[0], mSequenceText, 0);
  // The tooltip is reset first, so the full name of an earlier, shortened example does not linger
  // over a name that fits.
  mRenameExample->setToolTip(QString());
  const int width = mRenameExample->width() - 5;
  const QFontMetrics metrics(mRenameExample->font());
  if (width > 0 && metrics.horizontalAdvance(name) > width) {
    mRenameExample->setText(AppUtils::ellipsizeString(width, 0, fontMetrics(), name));
    mRenameExample->setToolTip(name);
  } else {
    mRenameExample->setText(name);
  }
}

void DoDidirIrazav::updateRenameControls() {
  const bool enabled = mGrid->getGridMediaCount() > 0;
  for (QWidget* w : std::initializer_list<QWidget*>{mRenameCombo, mBaseNameEdit, mSequenceEdit,
                                                    mRenameExample, mPreserveName})
    w->setEnabled(enabled);
  // The start number is padded to four digits: 7 gives "0007", while 12345 stays whole. Without a
  // sequence field a sample is shown, with three digits for fewer than 1000 checked files and four
  // from 1000 on.
  if (mSequenceFieldShown)
    mSequenceText = QStringLiteral("%1").arg(mSequenceStart, 4, 10, QLatin1Char('0'));
  else
    mSequenceText = mGrid->getAlternateSelectionMediaCount() < 1000 ? QStringLiteral("001")
                                                                     : QStringLiteral("0001");
  // Has to follow the new mSequenceText, since this call ends by rebuilding the example from it.
  renamePresetSelected(mRenameCombo->currentIndex(), false);
}

void DoDidirIrazav::slotRenameCustomNameChanged(const QString& text) {
  // Changes of the edit while the grid is empty are ignored, so the remembered name is not lost
  // then.
  if (mGrid->getGridMediaCount() == 0)
    return;
  mRenameCustomName = text.trimmed();
  updateRenameExample(true);
}

void DoDidirIrazav::slotSequenceNumberChanged(const QString& text) {
  if (!mSequenceFieldShown)
    return;
  // toInt() gives 0 for an empty or unreadable text. The number is stored before the test for an
  // empty grid, so it holds for media that arrive later; the padded text is then made by
  // updateRenameControls().
  mSequenceStart = text.toInt();
  mNextSequenceNumber = mSequenceStart;
  if (mGrid->getGridMediaCount() == 0)
    return;
  mSequenceText = QStringLiteral("%1").arg(mSequenceStart, 4, 10, QLatin1Char('0'));
  updateRenameExample(true);
}

void DoDidirIrazav::slotRenameLineEditLostFocus() {
  if (renameTakesCustomName(mRenameCombo->currentIndex())) {
    if (mBaseNameEdit->text().trimmed().isEmpty())
      mBaseNameEdit->clear(); // the prompt shows again
  } else {
    mBaseNameEdit->clear();
  }
}

QString DoDidirIrazav::getRenamedName(unsigned long mediaId, const QString& sequenceText,
                                      int position) {
  // Takes the same path as getTargetFolderName(), so name and folder follow the same settings. No
  // partners are passed here, and position has an effect only with an advanced rename.
  const PtDownloadNaming naming = currentNaming();
  return naming.newName(namingMedia(mediaId, position), sequenceText, QDate::currentDate());
}
