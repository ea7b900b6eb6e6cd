// DoDidirIrazavModes.cpp - the download dialog's three layouts, the automatic-download countdown,
// the sink's option pane and the automatic-download tip.
#include "fetchora/dialog/CUIOrderingOptionsEnum.h"
#include "fetchora/dialog/PtDialogWidgets.h"
#include "fetchora/engine/PtPreviewMediaInfo.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/dialog/quickviewer/QuickViewerRules.h"
#include "fetchora/ptplatform/gui/PtPixmaps.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/shell/PtEvent.h"
#include "fetchora/tovikqt/widgets/PictureProgressDialog.h"
#include "fetchora/tovikqt/widgets/PtButtonUtil.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"
#include "fetchora/tovikqt/widgets/PtMessageBox.h"
#include "fetchora/tovikqt/widgets/PtPopupTip.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"
#include "fetchora/tovikqt/widgets/TovikQt.h"
#include "fetchora/widgets/PtVScrollQXFGridView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>

namespace {

// Rearranges one set of widgets into the automatic-download, Standard and Advanced layouts instead
// of building a dialog for each. switchToMode drives this: it hides the dialog, runs one layOut
// method, stores the new mode, then centres, shows and focuses. During the layOut methods mMode
// still holds the old mode, so helpers take the target mode as an argument or set mMode for a
// moment. The sink is told of each new layout and may throw, which is caught. A countdown, stopped
// when mModeChangedByUser is set, ends the automatic mode with a download or by closing.
QString DoDidirIrazavModesZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

const char* const kDoDidirIrazavModesNoneDetected = "$$$/DoDidirIrazav/NoneDetected=<None Detected>";
const char* const kDoDidirIrazavModesSelectADevice = "$$$/DoDidirIrazav/SelectADevice=-- Select a Device --";
// The custom groups entry is recognised by comparing the last entry's text with this string and
// the next, so adding, finding and removing it must all use the same two keys.
const char* const kDoDidirIrazavModesCustomGroups = "$$$/DoDidirIrazav/CustomGroupsAdvanced=Custom Groups(Advanced)";
const char* const kDoDidirIrazavModesCreatingCustomGroups =
    "$$$/DoDidirIrazav/CreatingCustomGroupsAdvanced=< Creating Custom Groups... >";

// Moves widget to position index of the layout of newParent (the end for -1).
void MoveInto(QWidget* widget, QWidget* newParent, int index) {
  if (QWidget* old = widget->parentWidget())
    if (old->layout())
      old->layout()->removeWidget(widget);
  // setParent hides the widget, so its own hidden flag is read before the move and put back after
  // it.
  const bool hidden = widget->isHidden();
  widget->setParent(newParent);
  // Under a parent without a box layout the widget changes parent but gets no place.
  if (auto* box = qobject_cast<QBoxLayout*>(newParent->layout()))
    box->insertWidget(index, widget);
  widget->setHidden(hidden);
}

// A hidden dialog lays nothing out, so the size hints its layouts keep
// from before widgets were shown, hidden or moved between them stay as
// they were; a switch between layouts measures with them. Asks every
// widget under ROOT, the innermost first, to measure again.
void RefreshSizeHints(QWidget* root) {
  // findChildren lists a parent ahead of its children, so the backward walk reaches the children
  // first.
  const QList<QWidget*> all = root->findChildren<QWidget*>();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    (*it)->updateGeometry();
  root->updateGeometry();
}

} // namespace

//===-- Screen ------------------------------------------------------------------===//

QSize DoDidirIrazav::availableScreenSize() const {
  // A valid test size replaces the real screen, which lets the small-screen rules run on any
  // machine.
  if (mScreenSizeForTest.isValid())
    return mScreenSizeForTest;
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry().size() : QSize(1280, 800);
}

bool DoDidirIrazav::smallScreen() const {
  return !QuickViewerRules::advancedFitsScreen(mSmallScreenRestriction, availableScreenSize());
}

//===-- Switching -----------------------------------------------------------------===//

bool DoDidirIrazav::customGroupWarningDeclined() {
  // True means the switch must not happen. Without active groups, or once the warning is
  // suppressed, nothing is asked and the switch goes ahead.
  if (mAutoGroupState != 1 ||
      warningSuppressed(CPropAppPreferences::kWarnModeSwitchCustomGroups))
    return false;
  bool dontShow = false;
  const int answer = askWithCheckBox(
      DoDidirIrazavModesZ("$$$/DoDidirIrazav/ModeSwitchCustomGroupWarningCaption=Changes will be lost"),
      DoDidirIrazavModesZ("$$$/DoDidirIrazav/ModeSwitchCustomGroupWarningMessage=Custom groups and its associated "
        "information will be lost, if you switch to Standard dialog. Do you want to continue?"),
      dontShow, PtZString::getYesString(), PtZString::getNoString());
  // Stored whichever button was pressed, so ticking the box and answering No still silences later
  // warnings.
  if (dontShow)
    suppressWarning(CPropAppPreferences::kWarnModeSwitchCustomGroups);
  // Button 0 is Yes; any other answer declines.
  return answer != 0;
}

int DoDidirIrazav::askWithCheckBox(const QString& caption, const QString& text, bool& dontShow,
                                   const QString& b0, const QString& b1) {
  // The text is recorded even when a test answer stands in for the message box. In that case
  // dontShow stays as the caller set it.
  mQuestions << text;
  if (mTestAnswer != -2)
    return mTestAnswer;
  return PtMessageBox::dialogWithCB(this, caption, text, PtZString::getDontShowAgainString(),
                                    dontShow, QMessageBox::Warning, b0, b1, QString(), QString(),
                                    QString(), 1);
}

void DoDidirIrazav::recomputeStatusFor(int mode) {
  const QString kept = mStatusText;
  const int previous = mMode;
  // slotImportStatusChanged is run as if the target mode were already active. The old mode comes
  // back at the end, since switchToMode sets the new one itself.
  mMode = mode;
  slotImportStatusChanged();
  const QString combo = mDeviceCombo->currentText();
  // An empty result does not wipe the old status while the grid has no media or the device list
  // shows one of its placeholders.
  if (mStatusText.isEmpty() && (mGrid->getGridMediaCount() == 0 || combo == DoDidirIrazavModesZ(kDoDidirIrazavModesSelectADevice) ||
                                combo == DoDidirIrazavModesZ(kDoDidirIrazavModesNoneDetected)))
    setStatusText(kept);
  mMode = previous;
}

void DoDidirIrazav::switchToMode(int mode, bool noShow) {
  setSizeGripEnabled(false);
  // Asked before anything is hidden or moved, so declining leaves the layout as it is.
  if (customGroupWarningDeclined())
    return;
  const int from = mMode;
  // A movie playing in its cell stops: the grid moves, or goes.
  mGrid->ClearVideoControls();
  hide();
  // Kept for the way back: the other two layouts are shown with no window state, and Advanced gets
  // its maximized or normal state again.
  if (from == eQuickViewerAdvanced)
    mSavedWindowState = windowState();

  if (mode == eQuickViewerAutoDownload)
    layOutAutoDownload();
  else if (mode == eQuickViewerStandard)
    layOutStandard();
  else
    layOutAdvanced(from == eQuickViewerStandard);

  // Runs after the layOut method, so its decision on the automatic-download row overrides the
  // visibility set there.
  setAutoDownloadWidgetState(mode);
  mMode = mode;

  // Centred on the dialog's screen, no larger than it.
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (s) {
    const QRect g = s->geometry();
    // The frame has to fit, but resize takes the size without it. On a 1366 x 768 screen, a frame
    // of 1400 x 800 around a 1384 x 762 dialog is cut to 1366 x 768, so the dialog is resized to
    // 1350 x 730.
    QSize size = frameSize();
    if (size.width() > g.width() || size.height() > g.height()) {
      size = size.boundedTo(g.size());
      resize(size - (frameSize() - this->size()));
    }
    move(g.left() + (g.width() - size.width()) / 2, g.top() + (g.height() - size.height()) / 2);
  }
  // Without a widget from the sink the custom section would be empty, so it is hidden even if
  // layOutAdvanced has just shown it.
  if (!mCustomWidget)
    mCustomGroup->hide();
  if (!noShow) {
    setWindowState(mode == eQuickViewerAdvanced ? Qt::WindowStates(int(mSavedWindowState))
                                                : Qt::WindowNoState);
    show();
  }
  if (from == eQuickViewerStandard && mode == eQuickViewerAdvanced)
    recomputeStatusFor(mode);
  if (mode == eQuickViewerAutoDownload)
    mDownloadNowButton->setFocus();
  else
    mGetPhotoButton->setFocus();
  // Must follow show(), as the width is taken only from a visible section.
  fitTemplateCombo();

  // A screen too small for Advanced sends the dialog on to Standard. The nested call cannot come
  // back here, because its mode is no longer Advanced.
  if (mSmallScreenRestriction && mode == eQuickViewerAdvanced && !noShow && smallScreen())
    switchToMode(eQuickViewerStandard, false);
}

void DoDidirIrazav::layOutAutoDownload() {
  for (QWidget* w : std::initializer_list<QWidget*>{
           mOptionPane, mSeparator, mLeftFrame, mLoadingNote, mProgressDialog, mGrid,
           mLocationGroup, mMetadataGroup, mAutoGroupBox, mFiltersWidget, mStandardButton,
           mHelpButton, mCancelButton, mGetPhotoButton, mAdvancedButton, mCustomGroup,
           mAutoDownloadRow, mSourceGroup})
    if (w)
      w->hide();
  mImportSettingsButton->show();
  mDownloadNowButton->show();
  mAutoIngest->show();
  adjustSize();
  mAutoPreview->setDimensions(96, 75);
  // An empty image selects the default picture.
  setPreviewPicture(mAutoPreview, QImage());
  mAutoIngest->adjustSize();
  mOptionsFrame->setFixedSize(mOptionsFrame->sizeHint());
  if (mSink.ui) {
    int width = mRenameLabelH->width();
    try {
      mSink.ui->LayoutChanged(mParentHandle, eQuickViewerAutoDownload, &width);
    } catch (...) {
    }
  }
  // A delay of 6 gives 30 steps. Zero or less gives 1, so the total stays positive.
  mCountdownBar->mTotalSteps = mPrefs.autoDownloadDelay > 0 ? mPrefs.autoDownloadDelay * 5 : 1;
  adjustSize();
  setFixedSize(sizeHint());
  mDownloadNowButton->setDefault(true);
}

// Undoes what layOutStandard moved: the source group, the sink's widget and the automatic-download
// row return to their Advanced parents. Size limits are lifted before measuring and set again
// afterwards.
void DoDidirIrazav::layOutAdvanced(bool fromStandard) {
  if (mOptionPane)
    mOptionPane->show();
  mSeparator->show();
  recomputeStatusFor(eQuickViewerAdvanced);
  setSizeGripEnabled(true);
  auto* options = static_cast<QBoxLayout*>(mOptionsFrame->layout());
  options->setSpacing(3);
  // The limits left by another layout would otherwise hold the frame to that layout's size.
  mOptionsFrame->setMinimumSize(0, 0);
  mOptionsFrame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // Where the automatic-download row goes back to, looked up once: later
  // lookups would count the widgets the Standard layout put before it.
  if (mAutoDownloadRowIndex < 0 && mAutoDownloadRow->parentWidget() == mOptionsFrame)
    mAutoDownloadRowIndex = options->indexOf(mAutoDownloadRow);

  mFiltersWidget->setVisible(mFiltersOffered);
  for (QWidget* w : std::initializer_list<QWidget*>{mLeftFrame, mSourceGroup, mGrid,
                                                    mStandardButton, mGetPhotoButton,
                                                    mCancelButton, mSeparator, mLabelAdvance})
    w->show();
  // The sections the sink hid stay hidden.
  mLocationGroup->setVisible(!mSectionHidden[kOrderLocationSection]);
  mCustomGroup->setVisible(!mSectionHidden[kOrderCustomSection]);
  mMetadataGroup->setVisible(!mSectionHidden[kOrderMetadataSection]);
  mHelpButton->setVisible(mHelpAvailable);
  for (QWidget* w : std::initializer_list<QWidget*>{mAdvancedButton, mImportSettingsButton,
                                                    mDownloadNowButton, mLabelMinimal,
                                                    mSourcePreview})
    w->hide();
  mDeviceRowSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);

  // Also true when the source group sits elsewhere without a switch from Standard, for instance
  // after Standard was followed by automatic download.
  if (fromStandard || mSourceGroup->parentWidget() != mLeftFrame) {
    for (QLabel* h : {mLocationLabelH, mSubfolderLabelH, mRenameLabelH})
      h->hide();
    for (QLabel* v : {mLocationLabel, mSubfolderLabel, mRenameLabel})
      v->show();
    // A label's shortcut focuses its buddy, so the buddies follow whichever label set is visible.
    mSubfolderLabel->setBuddy(mSubFolderPresetCombo);
    mRenameLabel->setBuddy(mRenameCombo);
    MoveInto(mSourceGroup, mLeftFrame, 0);
    if (mCustomWidget && mCustomWidget->parentWidget() != mCustomGroup) {
      // The group box places a child it is given itself.
      mSaveFilesWidget->layout()->removeWidget(mCustomWidget);
      mCustomWidget->setParent(mCustomGroup);
      // Needed because setParent has hidden it; slotNeedToUpdateCustomGroupBox later decides
      // between the widget and its summary.
      mCustomWidget->show();
    }
    if (mAutoDownloadRow->parentWidget() != mOptionsFrame) {
      // An index still at -1 puts the row at the end.
      MoveInto(mAutoDownloadRow, mOptionsFrame, mAutoDownloadRowIndex);
      mAutoDownloadRow->setVisible(mAutoDownloadAvailable);
    }
  }
  mAutoDownloadLabelH->hide();
  mCustomGroup->setVisible(!mSectionHidden[kOrderCustomSection]);

  if (mAutoGroupSupported) {
    const QString last = mSubFolderPresetCombo->itemText(mSubFolderPresetCombo->count() - 1);
    // Either wording counts as present, so repeated switches do not add the entry twice.
    if (last != DoDidirIrazavModesZ(kDoDidirIrazavModesCustomGroups) && last != DoDidirIrazavModesZ(kDoDidirIrazavModesCreatingCustomGroups)) {
      const QString combo = mDeviceCombo->currentText();
      const bool selected =
          !combo.isEmpty() && combo != DoDidirIrazavModesZ(kDoDidirIrazavModesNoneDetected) && combo != DoDidirIrazavModesZ(kDoDidirIrazavModesSelectADevice);
      // The "creating" wording is used only with a real device selected and its groups not ready;
      // with no device there is nothing to wait for.
      mSubFolderPresetCombo->addItem(selected && !mAutoGroupsReady ? DoDidirIrazavModesZ(kDoDidirIrazavModesCreatingCustomGroups)
                                                                   : DoDidirIrazavModesZ(kDoDidirIrazavModesCustomGroups));
    }
  }
  mLocationGroup->setTitle(DoDidirIrazavModesZ("$$$/DoDidirIrazav/SaveOptions=Save Options"));
  mAutoIngest->hide();
  if (mSink.ui) {
    int width = mRenameLabelH->width();
    try {
      mSink.ui->LayoutChanged(mParentHandle, eQuickViewerAdvanced, &width);
    } catch (...) {
    }
  }

  if (mCustomWidget)
    mCustomWidget->adjustSize();
  // Comes after the last move and before the first measurement, since adjustSize and sizeHint
  // would otherwise work with old hints.
  RefreshSizeHints(this);
  mOptionsFrame->adjustSize();
  // Measured on the first pass only and then reused as the minimum, so the pane does not change
  // its least size from switch to switch.
  if (!mAdvancedOptionsSize.isValid())
    mAdvancedOptionsSize = mOptionsFrame->sizeHint();
  mOptionsFrame->setMinimumSize(mAdvancedOptionsSize);
  mCustomGroup->setOn(mCustomGroup->isOn());
  slotNeedToUpdateCustomGroupBox();
  if (mAutoGroupSupported)
    mAutoGroupBox->setVisible(mAutoGroupState == 1);

  // The other two layouts fix the dialog's size, so both limits are opened before it can grow.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  adjustSize();
  // A first look large enough for a few rows of thumbnails.
  resize(qMax(width(), 900), qMax(height(), 620));
  setMinimumSize(minimumSize());
  QRect desktop;
  // The dialog may stretch across the whole desktop: two 1920 x 1080 screens side by side allow
  // 3840 x 1080.
  for (QScreen* s : QGuiApplication::screens())
    desktop = desktop.united(s->geometry());
  if (desktop.isValid())
    setMaximumSize(desktop.size());
  mGetPhotoButton->setDefault(true);
}

// Builds the compact, fixed-size layout: the source group, the sink's widget and the
// automatic-download row move into the options frame, and custom groups are switched off. Entries
// naming the groups leave the combos only after a selected one has been replaced.
void DoDidirIrazav::layOutStandard() {
  if (mOptionPane)
    mOptionPane->show();
  mSeparator->show();
  recomputeStatusFor(eQuickViewerStandard);
  auto* options = static_cast<QBoxLayout*>(mOptionsFrame->layout());
  options->setSpacing(6);
  mOptionsFrame->setMinimumSize(0, 0);
  mOptionsFrame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // On a small screen the button is not offered, as switchToMode would come straight back to
  // Standard.
  mAdvancedButton->setVisible(!smallScreen());

  for (QWidget* w : std::initializer_list<QWidget*>{mImportSettingsButton, mDownloadNowButton,
                                                    mLeftFrame, mFiltersWidget, mStandardButton,
                                                    mHelpButton, mLabelAdvance})
    w->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{mGetPhotoButton, mCancelButton, mLabelMinimal})
    w->show();
  mLocationGroup->setVisible(!mSectionHidden[kOrderLocationSection]);
  // Read before the preset slot and the sink run and applied at the end, so what they do to the
  // flag in between has no effect here.
  const bool selectFoldersHidden = mSelectFolderExplicitlyHidden;
  mDeviceRowSpacer->changeSize(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);

  // The source preview beside the device list, 4:3, showing the first
  // checked item.
  const int h = mSourceGroup->sizeHint().height();
  // A height of 120 gives a width of 160.
  const int w = h * 4 / 3;
  mSourcePreview->setFixedSize(w, h);
  mSourcePreview->setDimensions(w, h);
  setPreviewPicture(mSourcePreview, firstCheckedThumbnail());
  mSourcePreview->show();
  mSourceGroup->show();
  MoveInto(mSourceGroup, mOptionsFrame, 0);
  mLocationGroup->setTitle(DoDidirIrazavModesZ("$$$/DoDidirIrazav/MinimalMode/ImportSettings=Import Settings"));

  // The custom groups give way to the subfolder preset of their name format.
  if (mAutoGroupSupported &&
      mSubFolderPresetCombo->currentIndex() == mSubFolderPresetCombo->count() - 1 &&
      mSubFolderPresetCombo->currentText() == DoDidirIrazavModesZ(kDoDidirIrazavModesCustomGroups)) {
    // Noted before the preset changes, while the rename combo still shows the choice tied to the
    // groups.
    const bool sameAsGroup = gSameAsGroupCustomName >= 0 &&
                             mRenameCombo->currentIndex() == gSameAsGroupCustomName;
    const int preset = subfolderPresetForGroupFormat();
    // A negative result means no preset was found, and the selection stays.
    if (preset >= 0)
      mSubFolderPresetCombo->setCurrentIndex(preset);
    const int mode = mMode;
    // The slot must act for the Standard layout although mMode is not switched yet; the old value
    // is put back right after.
    mMode = eQuickViewerStandard;
    slotSubFolderPresetSelected(mSubFolderPresetCombo->currentIndex());
    mMode = mode;
    if (sameAsGroup) {
      // The stored preset counts only if it came from the sink and lies inside the list: a stored
      // 9 with 7 entries becomes gDoNotRename.
      const int stored = mPrefsFromSink ? mPrefs.renamePreset : gDoNotRename;
      mRenameCombo->setCurrentIndex(stored >= 0 && stored < mRenameCombo->count() ? stored
                                                                                  : gDoNotRename);
      updateRenameControls();
    }
  }
  if (mAutoGroupSupported) {
    // Removing an entry can shift the current index, and the blockers keep that from running the
    // selection slots.
    const QSignalBlocker a(mSubFolderPresetCombo), b(mRenameCombo);
    const int last = mSubFolderPresetCombo->count() - 1;
    const QString text = mSubFolderPresetCombo->itemText(last);
    if (text == DoDidirIrazavModesZ(kDoDidirIrazavModesCreatingCustomGroups) || text == DoDidirIrazavModesZ(kDoDidirIrazavModesCustomGroups)) {
      mSubFolderPresetCombo->removeItem(last);
      // The rename combo loses its last entry only when it carries the same text as the one just
      // removed.
      if (mRenameCombo->count() > 0 && mRenameCombo->itemText(mRenameCombo->count() - 1) == text)
        mRenameCombo->removeItem(mRenameCombo->count() - 1);
    }
  }

  if (mCustomWidget && mCustomWidget->parentWidget() != mSaveFilesWidget) {
    mCustomGroup->grid()->removeWidget(mCustomWidget);
    MoveInto(mCustomWidget, mSaveFilesWidget, -1);
    // MoveInto keeps the hidden flag, and the widget may have been hidden in favour of its
    // summary, so it is shown explicitly.
    mCustomWidget->show();
  }
  mCustomGroup->hide();
  mMetadataGroup->hide();
  if (mAutoGroupState == 1) {
    // The state is cleared before the signal, so a directly connected slot already sees the groups
    // as off.
    mAutoGroupState = 0;
    emit signalQXFArrangementChanged();
    mAutoGroupBox->hide();
  }

  MoveInto(mAutoDownloadRow, mSaveFilesWidget, -1);
  mAutoDownloadRow->setVisible(mAutoDownloadAvailable);
  for (QLabel* l : {mLocationLabelH, mSubfolderLabelH, mRenameLabelH, mAutoDownloadLabelH})
    l->show();
  for (QLabel* l : {mLocationLabel, mSubfolderLabel, mRenameLabel})
    l->hide();
  mSubfolderLabelH->setBuddy(mSubFolderPresetCombo);
  mRenameLabelH->setBuddy(mRenameCombo);
  mAutoIngest->hide();

  if (mSink.ui) {
    int width = mRenameLabelH->width();
    // The sink may change the label width through the pointer. If it throws, the value from before
    // is restored, so a half-made change does not reach the labels.
    const int before = width;
    try {
      mSink.ui->LayoutChanged(mParentHandle, eQuickViewerStandard, &width);
    } catch (...) {
      width = before;
    }
    if (width != before)
      setFixedLabelWidth(width);
  }

  if (mCustomWidget)
    mCustomWidget->adjustSize();
  mOptionsFrame->adjustSize();
  if (!mStandardOptionsSize.isValid())
    mStandardOptionsSize = mOptionsFrame->sizeHint();
  mOptionsFrame->setMinimumSize(mStandardOptionsSize);
  mSelectFolderWidget->setVisible(!selectFoldersHidden);

  // The old fixed size has to go before adjustSize can reach the new one, which is then fixed
  // again.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  adjustSize();
  setFixedSize(sizeHint());
  adjustSize();
  mGetPhotoButton->setDefault(true);
}

//===-- Mode buttons ------------------------------------------------------------------===//

void DoDidirIrazav::slotImportSettingsClicked() {
  if (mMode == eQuickViewerStandard)
    return;
  // Also stops the countdown: slotUpdateProgressBar returns at its next tick without scheduling
  // another.
  mModeChangedByUser = true;
  switchToMode(eQuickViewerStandard, false);
}

void DoDidirIrazav::slotAdvancedDialogClicked() {
  if (mMode == eQuickViewerAdvanced)
    return;
  mModeChangedByUser = true;
  switchToMode(eQuickViewerAdvanced, false);
}

void DoDidirIrazav::slotDialogModeClicked() {
  if (mMode != eQuickViewerStandard)
    switchToMode(eQuickViewerStandard, false);
}

void DoDidirIrazav::slotAutoIngestCancelClicked() {
  // Ends the countdown in the same way while the dialog stays in its present mode.
  mModeChangedByUser = true;
  mAutoIngest->hide();
}

void DoDidirIrazav::show() {
  // Holds the dialog back while mHiddenUntilSources is set; switchToMode comes through here too,
  // so a layout can be prepared without appearing.
  if (mHiddenUntilSources)
    return;
  QWidget::show();
}

void DoDidirIrazav::fitTemplateCombo() {
  // Only a laid-out section has the width the list is to take.
  if (!mMetadataContent->isVisible() || mMetadataContent->width() <= 0)
    return;
  // Kept in a member because the summary line needs this width later, when the combo itself is
  // hidden.
  mTemplateComboWidth = mMetadataContent->width();
  mTemplateCombo->setFixedWidth(mTemplateComboWidth);
}

void DoDidirIrazav::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The labels have their widths once the dialog is laid out on screen.
  QTimer::singleShot(0, this, &DoDidirIrazav::slotInit);
}

bool DoDidirIrazav::event(QEvent* e) {
  // Image updates go straight to the grid and do not reach QDialog; with no grid they are reported
  // as not handled.
  if (auto* update = dynamic_cast<PtImageViewUpdateEvent*>(e))
    return mGrid ? mGrid->onEvent(update) : false;
  return QDialog::event(e);
}

//===-- The automatic-download row and countdown --------------------------------------===//

void DoDidirIrazav::setAutoDownloadWidgetState(int mode) {
  if (!mAutoDownloadRow)
    return;
  const QString combo = mDeviceCombo->currentText();
  const bool deviceSelected = mCurrentSourceIndex >= 0 &&
                              static_cast<std::size_t>(mCurrentSourceIndex) < mSources.size();
  // The row needs a source with a valid index and a combo text that is no placeholder, and it
  // stays away from the automatic-download layout, where the countdown is already shown.
  mAutoDownloadRow->setVisible(mAutoDownloadAvailable && mode != eQuickViewerAutoDownload &&
                               deviceSelected && combo != DoDidirIrazavModesZ(kDoDidirIrazavModesSelectADevice) &&
                               combo != DoDidirIrazavModesZ(kDoDidirIrazavModesNoneDetected));
}

void DoDidirIrazav::setFixedLabelWidth(int width) {
  // Zero asks for measuring. Texts of 62, 80 and 71 pixels give 80, which the automatic-download
  // label then takes as well, though it is not measured.
  if (width == 0)
    for (QLabel* l : {mSubfolderLabelH, mRenameLabelH, mLocationLabelH})
      width = qMax(width, l->fontMetrics().horizontalAdvance(l->text()));
  for (QLabel* l : {mSubfolderLabelH, mRenameLabelH, mLocationLabelH, mAutoDownloadLabelH})
    l->setFixedWidth(width);
}

void DoDidirIrazav::setCountdownSteps(int total) {
  // At least one step, so the bar does not start out complete.
  mCountdownBar->mTotalSteps = qMax(1, total);
  mCountdownBar->mProgress = 0;
}

int DoDidirIrazav::countdownStep() const { return mCountdownBar->mProgress; }

int DoDidirIrazav::countdownSteps() const { return mCountdownBar->mTotalSteps; }

void DoDidirIrazav::slotUpdateProgressBar() {
  // Returning without a new timer ends the chain of ticks.
  if (mModeChangedByUser)
    return;
  const unsigned int listed = mLoadedMedia.size();
  // In automatic mode there is nothing to do for an empty list, or when duplicates are skipped and
  // every listed item is one: 12 duplicates among 12 items close the dialog, 11 start a download.
  const bool somethingToDownload =
      mMode != eQuickViewerAutoDownload ||
      (listed > 0 && (!mPrefs.skipDuplicates || mDuplicateCount.load() != listed));
  CProgressWidget* bar = mCountdownBar;
  if (bar->mProgress >= bar->mTotalSteps) {
    // Queued rather than called, so this slot has returned before the download or the closing
    // begins.
    if (somethingToDownload)
      QTimer::singleShot(0, this, &DoDidirIrazav::slotGetPhotosClicked);
    else
      QTimer::singleShot(0, this, &DoDidirIrazav::slotCancelClicked);
    return;
  }
  // With 3 steps the label reads 2, 1, 0 on successive ticks, and the fourth call finds the bar
  // full and acts.
  const int old = bar->mProgress++;
  bar->repaint();
  const QString text =
      somethingToDownload
          ? DoDidirIrazavModesZ("$$$/DoDidirIrazav/AutoIngest/TimeLabel=Download will begin in %1 seconds")
          : DoDidirIrazavModesZ("$$$/DoDidirIrazav/AutoIngest/DialogCloseTimeLabel=Dialog will close in %1 seconds");
  mCountdownLabel->setText(text.arg(bar->mTotalSteps - old - 1));
  // One tick per second, kept up only while the automatic download is running.
  if (mAutoDownloadRunning)
    QTimer::singleShot(1000, this, &DoDidirIrazav::slotUpdateProgressBar);
}

void DoDidirIrazav::slotShowAutodownloadTip() {
  // Created at first use and kept; the dialog, as its parent, deletes it.
  if (!mPopupTip)
    mPopupTip = new PtPopupTip(this, "autodownload_tip", true);
  const QString first =
      mCurrentSource.sourceType == kSourceMobile
          ? DoDidirIrazavModesZ("$$$/DoDidirIrazav/AutomaticDownloadTipMessage=Whenever %1 is connected, Tovik "
              "Fetchora will automatically download files from the device. Default values found "
              "in Preferences will be used for downloading.")
                .arg(mDeviceCombo->currentText())
          : DoDidirIrazavModesZ("$$$/DoDidirIrazav/AutomaticDownloadTipGenericMessage=Whenever any device is "
              "connected, Tovik Fetchora will automatically download files from the device. "
              "Default values found in Preferences will be used for downloading.");
  const QList<PtPopupTipItem> items{
      PtPopupTipItem(first),
      PtPopupTipItem(DoDidirIrazavModesZ("$$$/DoDidirIrazav/AutomaticDownloadTipResetMessage=Automatic Download "
                       "option can be reset from Preferences."))};
  mPopupTip->showPopup(mAutoDownloadTipButton, items, 220, 10, 0, true);
}

//===-- The sink's option pane ----------------------------------------------------------===//

void DoDidirIrazav::handleOptionPane() {
  try {
    // An option the sink does not offer leaves its slot null, so users of mOptionBoxes have to
    // check.
    for (QCheckBox*& box : mOptionBoxes)
      box = nullptr;
    auto* options = static_cast<QBoxLayout*>(mOptionsFrame->layout());
    QString title;
    QWidget* panel = nullptr;
    // String 3 is the pane's title, and 4 to 6 are the three options.
    if (sinkString(3, title)) {
      mOptionPane = new QGroupBox(title, mOptionsFrame);
      mOptionPane->setObjectName(QStringLiteral("quickviewer.options"));
      panel = new QWidget(mOptionPane);
      panel->setObjectName(QStringLiteral("quickviewer.options.panel"));
      auto* paneLayout = new QVBoxLayout(mOptionPane);
      paneLayout->addWidget(panel);
    }
    const uint8_t* states = mPrefs.sinkOption;
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(0);
    bool any = false;
    for (int i = 0; i < 3; ++i) {
      QString text;
      // A missing option is skipped but the others keep their index, so box, state and slot still
      // belong together.
      if (!sinkString(4 + i, text))
        continue;
      auto* box = new QCheckBox(text, panel ? panel : mOptionsFrame);
      box->setObjectName(QStringLiteral("quickviewer.options.option%1.checkbox").arg(i + 1));
      // Set before connecting, so the initial state does not run the click slot.
      box->setChecked(states[i] != 0);
      mOptionState[i] = states[i] != 0;
      if (i == 0)
        connect(box, &QCheckBox::stateChanged, this, &DoDidirIrazav::slotOption1CBClicked);
      else if (i == 1)
        connect(box, &QCheckBox::stateChanged, this, &DoDidirIrazav::slotOption2CBClicked);
      else
        connect(box, &QCheckBox::stateChanged, this, &DoDidirIrazav::slotOption3CBClicked);
      mOptionBoxes[i] = box;
      boxes->addWidget(box);
      any = true;
    }
    // The pane needs both a title and at least one option; with either missing, everything built
    // so far is taken down again.
    if (panel && any) {
      auto* row = new QHBoxLayout(panel);
      row->setSpacing(3);
      row->addItem(new QSpacerItem(3, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
      row->addLayout(boxes);
      row->addItem(new QSpacerItem(5, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
      options->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
      options->addWidget(mOptionPane);
      options->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    } else {
      // Deleting a layout leaves its widgets alive, so the boxes are deleted one by one. That must
      // come before the pane, which would delete its child boxes itself and leave these pointers
      // dangling.
      delete boxes;
      for (QCheckBox*& box : mOptionBoxes) {
        delete box;
        box = nullptr;
      }
      delete mOptionPane;
      mOptionPane = nullptr;
    }
    // Takes up the spare height, which keeps the sections above it together at the top.
    options->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
  } catch (...) {
  }
}

//===-- Previews --------------------------------------------------------------------------===//

QImage DoDidirIrazav::defaultPreviewPicture() const {
  PtPixmaps* pixmaps = TovikQt::pixDepot();
  // Without a pixmap depot the picture is null.
  if (!pixmaps)
    return QImage();
  return PtPixmaps::createAlphaPixmap(pixmaps->getImage(503), palette().color(QPalette::Window),
                                      0, 0, false)
      .toImage();
}

void DoDidirIrazav::setPreviewPicture(CImageDownloadPreview* preview, const QImage& picture) {
  // Callers may pass a null image, as firstCheckedThumbnail returns when nothing is checked or its
  // thumbnail has not arrived.
  QImage shown = picture.isNull() ? defaultPreviewPicture() : picture;
  preview->setPreviewImage(shown);
  preview->setDownloadProgress(100);
}

QImage DoDidirIrazav::firstCheckedThumbnail() const {
  PtModelMediaIdList checked;
  mGrid->getAlternateSelectionModelMediaIdList(checked);
  if (checked.empty())
    return QImage();
  QImage picture;
  if (PtPreviewMediaInfo* item = itemFor(checked[0])) {
    PtPixmap thumb;
    // The pixmap is converted while the item is still held; the reference from itemFor is dropped
    // only afterwards, with or without a picture.
    if (item->getThumbnailUpdated() && item->getThumbnailPixmap(thumb) && !thumb.isNull())
      picture = thumb.convertToQPixmap().toImage();
    item->DecrRefCount();
  }
  return picture;
}
