// DoDidirIrazavPrefs.cpp - the download dialog's choices restored from and saved into the sink's
// preference record, and the start mode of each device.
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/dialog/PtDownloadModes.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace {

QString DoDidirIrazavPrefsZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

// This entry and the next are recognised further down by comparing displayed text, not indexes, so
// the checks hold only while the combo is filled with the same looked-up strings.
const char* const kDoDidirIrazavPrefsCustomGroups = "$$$/DoDidirIrazav/CustomGroupsAdvanced=Custom Groups(Advanced)";
const char* const kDoDidirIrazavPrefsCreatingCustomGroups =
    "$$$/DoDidirIrazav/CreatingCustomGroupsAdvanced=< Creating Custom Groups... >";

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Takes the setter as a member pointer, so the text preferences share one conversion. The length
// passed is in UTF-8 bytes, not characters: "é" counts as 2. The pointer is valid only until Store
// returns.
void Store(CPropAppPreferences2& prefs, int (CPropAppPreferences2::*set)(const char*, int),
           const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  (prefs.*set)(utf8.constData(), static_cast<int>(utf8.size()));
}

} // namespace

QuickViewerMode DoDidirIrazav::getQXFModeForDevice(const QString& deviceId, const QString&) {
  // Every device matches the one "generic" entry, whatever its kind.
  return PtDownloadModes::modeForDevice(mPrefs, deviceId, smallScreen());
}

// A source index outside mSources still stores the mode, with an empty id and name. The result is
// always 1, so it tells a caller nothing about success.
int DoDidirIrazav::setQXFModeInPref() {
  QString id, name;
  if (mCurrentSourceIndex >= 0 && static_cast<std::size_t>(mCurrentSourceIndex) < mSources.size()) {
    id = mSources[static_cast<std::size_t>(mCurrentSourceIndex)].name();
    name = mSources[static_cast<std::size_t>(mCurrentSourceIndex)].displayName();
  }
  PtDownloadModes::storeMode(mPrefs, id, name, static_cast<QuickViewerMode>(mMode.load()),
                             mAutoDownloadCheck && mAutoDownloadCheck->isChecked());
  return 1;
}

QString DoDidirIrazav::getMobileFolderPref() const { return Utf8(mPrefs.GetMobileFolderSetting()); }

void DoDidirIrazav::setMobileFolderPref(const QString& setting) {
  Store(mPrefs, &CPropAppPreferences2::SetMobileFolderSetting, setting);
}

// Needs both halves of the dialog built and the combos filled, since their counts bound the stored
// indexes. The flag is only ever raised here, so the caller must clear it first.
void DoDidirIrazav::SetInitialStateBasedOnQXFPreferences(bool& handledElsewhere) {
  if (!mPrefsFromSink)
    return;
  // 1, 2.
  const QuickViewerMode mode = getQXFModeForDevice(mPriDevId, mDevType);
  // Returns before any widget is touched, so the controls keep the state they were built with.
  if (mode == eQuickViewerNoAction) {
    mMode = eQuickViewerNoAction;
    handledElsewhere = true;
    return;
  }
  // 3, 4.
  int subfolder = 0, rename = 0;
  if (mode == eQuickViewerAutoDownload) {
    mHiddenUntilSources = true;
    subfolder = mPrefs.autoSubfolderPreset;
    // Five steps for each unit of delay: 3 gives 15. A delay of zero or less still gives one step.
    setCountdownSteps(mPrefs.autoDownloadDelay > 0 ? mPrefs.autoDownloadDelay * 5 : 1);
    if (mAutoDownloadCheck)
      mAutoDownloadCheck->setChecked(true);
  } else {
    // Only this branch reads renamePreset; in automatic mode rename stays 0.
    subfolder = mPrefs.subfolderPreset;
    rename = mPrefs.renamePreset;
    if (mPrefs.dialogMode == 0)
      mPrefs.dialogMode = eQuickViewerStandard;
    if (mAutoDownloadCheck)
      mAutoDownloadCheck->setChecked(false);
  }
  // 5: a stored index out of the list, or one of the custom groups, is None.
  if (subfolder < 0 || subfolder >= mSubFolderPresetCombo->count() ||
      mSubFolderPresetCombo->itemText(subfolder) == DoDidirIrazavPrefsZ(kDoDidirIrazavPrefsCustomGroups) ||
      mSubFolderPresetCombo->itemText(subfolder) == DoDidirIrazavPrefsZ(kDoDidirIrazavPrefsCreatingCustomGroups))
    subfolder = 0;
  // The combo is connected through activated, which a change made by code does not emit, so the
  // slot is called by hand.
  mSubFolderPresetCombo->setCurrentIndex(subfolder);
  slotSubFolderPresetSelected(subfolder);
  // 6.
  mSequenceStart = mPrefs.sequenceStart;
  mNextSequenceNumber = mSequenceStart;
  mSequenceText = QString::number(mSequenceStart);
  {
    // textChanged is blocked so that restoring the number is not handled as typing. The number is
    // not padded: a start of 7 goes in as "7".
    const QSignalBlocker blocker(mSequenceEdit);
    mSequenceEdit->setText(mSequenceText);
  }
  // 7.
  mPreserveName->setChecked(mPrefs.preserveFileName == 1);
  if (rename < 0 || rename >= mRenameCombo->count())
    rename = gDoNotRename;
  mRenameCombo->setCurrentIndex(rename);
  mMetadataGroup->setOn(mPrefs.metadataOn != 0);
  // 8.
  const int stored = mTemplateCombo->findText(Utf8(mPrefs.getApplyMetadataTemplateName()));
  // An unknown template name falls back to entry 1 if the list has more than one entry, otherwise
  // to no selection: three entries give 1, a single one gives -1.
  const int chosen = stored >= 0 ? stored : (mTemplateCombo->count() > 1 ? 1 : -1);
  mTemplateCombo->setCurrentIndex(chosen);
  mAuthorEdit->setText(Utf8(mPrefs.getApplyMetadataAuthorName()));
  mCopyrightEdit->setText(Utf8(mPrefs.getApplyMetadataCopyright()));
  slotNeedToUpdateMetadataGroupBox(chosen);
  // 9.
  if (mCustomWidget) {
    mCustomGroup->setOn(mPrefs.customOn != 0);
    slotNeedToUpdateCustomGroupBox();
  }
  updateRenameControls();
  // 10.
  switchToMode(mode, false);
}

// The record in memory is updated in every mode, but it is handed to the sink only outside
// automatic download.
void DoDidirIrazav::SaveQXFPreferences() {
  if (!mPrefsFromSink)
    return;
  // 1.
  const QString folder = QDir::toNativeSeparators(mTargetDir);
  QuixCopyText(mPrefs.targetFolder, 260, reinterpret_cast<const uint16_t*>(folder.utf16()));
  // Guarantees a terminator, so at most 259 UTF-16 units of the path remain.
  mPrefs.targetFolder[259] = 0;
  // 2.
  const QString subfolder = mSubFolderPresetCombo->currentText();
  // For the two custom entries the previously stored index is kept, and the automatic preset below
  // then takes that older index too.
  if (subfolder != DoDidirIrazavPrefsZ(kDoDidirIrazavPrefsCustomGroups) && subfolder != DoDidirIrazavPrefsZ(kDoDidirIrazavPrefsCreatingCustomGroups))
    mPrefs.subfolderPreset = mSubFolderPresetCombo->currentIndex();
  if (mAutoDownloadCheck && mAutoDownloadCheck->isChecked())
    mPrefs.autoSubfolderPreset = mPrefs.subfolderPreset;
  // 3.
  const int rename = mRenameCombo->currentIndex();
  mPrefs.renamePreset = rename;
  mPrefs.metadataOn = mMetadataGroup->isOn() ? 1 : 0;
  // The next free number becomes the start of the following session, but only for presets that
  // count here; otherwise the stored start is left alone.
  if (rename > gDoNotRename && rename != gBatchRename)
    mPrefs.sequenceStart = mNextSequenceNumber;
  mPrefs.preserveFileName = mPreserveName->isChecked() ? 1 : 0;
  // 4.
  Store(mPrefs, &CPropAppPreferences2::setApplyMetadataTemplateName, mTemplateCombo->currentText());
  Store(mPrefs, &CPropAppPreferences2::setApplyMetadataAuthorName, mAuthorEdit->text());
  Store(mPrefs, &CPropAppPreferences2::setApplyMetadataCopyright, mCopyrightEdit->text());
  // 5.
  if (mCustomWidget)
    mPrefs.customOn = mCustomGroup->isOn() ? 1 : 0;
  // Automatic download is not recorded as the dialog's layout, so the last layout chosen by hand
  // survives.
  if (mMode != eQuickViewerAutoDownload)
    mPrefs.dialogMode = mMode;
  for (int i = 0; i < 3; ++i)
    mPrefs.sinkOption[i] = mOptionState[i] ? 1 : 0;
  // 6.
  if (mSink.util && mMode != eQuickViewerAutoDownload) {
    // An exception from the sink ends here with a warning, so a failed save does not stop the
    // caller.
    try {
      mSink.util->SavePreferences(&mPrefs.hdr);
    } catch (...) {
      qWarning("Download dialog: the sink's preference store ended by an exception");
    }
  }
}
