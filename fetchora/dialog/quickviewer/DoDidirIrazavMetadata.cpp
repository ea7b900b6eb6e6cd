// DoDidirIrazavMetadata.cpp - the download dialog's metadata templates, author and copyright.
#include "fetchora/dialog/PtMetadataTemplates.h"
#include "fetchora/dialog/quickviewer/DoDidirIrazav.h"
#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"
#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtCustomGroupBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fills the template list, turns the user's choice into a PtMetadataChoice and keeps the metadata
// section in step with it. The combo's text decides between none, basic and template, while
// mTemplateXmp holds the packet of the chosen template. Selecting an entry loads that packet
// through slotNeedToUpdateMetadataGroupBox, and currentMetadataChoice later hands it on. Where
// templates are not supported, the choice counts as basic whatever the combo shows.
QString DoDidirIrazavMetadataZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

} // namespace

void DoDidirIrazav::enumerateAndUpdateTemplatesCombo() {
  // Signals stay blocked while the list is emptied and refilled, so the passing index changes do
  // not reach the slots. None must come first and basic second, because the focus step of
  // slotNeedToUpdateMetadataGroupBox goes by index 0 and 1.
  const QSignalBlocker blocker(mTemplateCombo);
  mTemplateCombo->clear();
  QStringList names;
  if (!PtMetadataTemplates::enumerate(names))
    return; // no framework: the list stays empty
  mTemplateCombo->addItem(mNoneText);
  mTemplateCombo->addItem(mBasicText);
  mTemplateCombo->addItems(names);
}

void DoDidirIrazav::getUserAuthorCopyrightInfo(QStringList& authors, QString& copyright) const {
  copyright = mCopyrightEdit->text().trimmed();
  authors = PtMetadataText::splitAuthors(mAuthorEdit->text());
}

PtMetadataChoice DoDidirIrazav::currentMetadataChoice() const {
  PtMetadataChoice choice;
  const QString t = mMetadataSupported ? mTemplateCombo->currentText() : mBasicText;
  if (t == mBasicText) {
    choice.kind = PtMetadataChoice::Basic;
    // An empty text or the none entry matches neither branch and leaves the kind as
    // PtMetadataChoice sets it up.
    getUserAuthorCopyrightInfo(choice.authors, choice.copyright);
  } else if (!t.isEmpty() && t != mNoneText) {
    choice.kind = PtMetadataChoice::Template;
    choice.templateName = t;
    choice.templateXmp = mTemplateXmp;
  }
  choice.preserveFileName = mPreserveName->isChecked();
  return choice;
}

void DoDidirIrazav::slotNeedToUpdateMetadataGroupBox(int index) {
  // 1, 2: a chosen template brings its packet.
  if (index != -1 && mTemplateCombo->itemText(index) == mCustomText) {
    mTemplateXmp.clear();
    openAndConsolidateFileInfoDialog(false, false);
  } else if (index != -1 && mTemplateCombo->itemText(index) != mBasicText) {
    // Cleared before the lookup, so a failed one leaves no packet of the template chosen before.
    mTemplateXmp.clear();
    char* xmp = nullptr;
    if (PtMetadataTemplates::presetXmp(mTemplateCombo->currentText(), &xmp) == 1 && xmp)
      mTemplateXmp = xmp;
    // Released only after mTemplateXmp has taken its own copy.
    PtMetadataTemplates::fiRelease(xmp);
  }
  // 3.
  const QString t = mMetadataSupported ? mTemplateCombo->currentText() : mBasicText;
  QWidget* const basic[] = {mAuthorLabel, mAuthorEdit, mCopyrightLabel, mCopyrightEdit};
  QWidget* const list[] = {mTemplateLabel, mTemplateCombo};
  if (mMetadataGroup->isOn()) {
    // 4.
    const bool isBasic = t == mBasicText;
    for (QWidget* w : basic)
      w->setVisible(isBasic);
    for (QWidget* w : list)
      w->setVisible(mMetadataSupported);
    mMetadataSummary->hide();
  } else {
    // 5: only the summary line.
    for (QWidget* w : basic)
      w->hide();
    for (QWidget* w : list)
      w->hide();
    const QString fallback =
        DoDidirIrazavMetadataZ("$$$/DoDidirIrazav/MetadataSummaryDefault=No Metadata Template Selected");
    // The font is settled before the text is measured, as italics can change its width.
    QFont font = mMetadataSummary->font();
    font.setItalic(LocaleSettings::mCurrentLocale != 2);
    mMetadataSummary->setFont(font);
    QString summary;
    if (t == mBasicText) {
      QStringList authors;
      QString copyright;
      getUserAuthorCopyrightInfo(authors, copyright);
      summary = PtMetadataText::basicSummary(authors, copyright);
    } else if (t != mNoneText) {
      summary = t;
    }
    // Cleared first, so a summary that fits does not keep the tooltip of a longer one.
    mMetadataSummary->setToolTip(QString());
    if (summary.isEmpty()) {
      mMetadataSummary->setText(fallback);
    } else {
      // The combo may be hidden here, so the width stored by fitTemplateCombo is preferred. A
      // stored 200 leaves 195 pixels; a summary of 240 is shortened and its full text goes to the
      // tooltip.
      const int width = (mTemplateComboWidth > 0 ? mTemplateComboWidth : mMetadataContent->width()) - 5;
      const QFontMetrics metrics(mMetadataSummary->font());
      if (width > 0 && metrics.horizontalAdvance(summary) > width) {
        mMetadataSummary->setText(AppUtils::ellipsizeString(width, 0, metrics, summary));
        mMetadataSummary->setToolTip(summary);
      } else {
        mMetadataSummary->setText(summary);
      }
    }
    mMetadataSummary->show();
  }
  // 6.
  if (index == -1 || !mMetadataGroup->isOn())
    return;
  if (mTemplateCombo->currentIndex() == 0) {
    focusDefaultControl();
  } else if (mTemplateCombo->currentIndex() == 1) {
    mAuthorEdit->selectAll();
    mAuthorEdit->setFocus();
  }
}

void DoDidirIrazav::openAndConsolidateFileInfoDialog(bool withCurrentXMP, bool readOnly) {
  char* out = nullptr;
  const QByteArray name = mCustomText.toUtf8();
  void* window = reinterpret_cast<void*>(winId());
  // The dialog starts from the present packet if there is one. In this branch a read-only view
  // leaves mTemplateXmp as it was, even when a packet comes back.
  if (withCurrentXMP && !mTemplateXmp.empty()) {
    if (PtMetadataTemplates::fiOpenFileInfoDialog(name.constData(), window, mTemplateXmp.c_str(),
                                                readOnly, &out) == 1 &&
        !readOnly && out)
      mTemplateXmp = out;
  } else if (PtMetadataTemplates::fiOpenFileInfoDialog(name.constData(), window, nullptr, readOnly,
                                                     &out) == 1 &&
             out) {
    mTemplateXmp = out;
  }
  if (out)
    PtMetadataTemplates::fiRelease(out);
  // The list again, on the same template when it is still there.
  const int position = mTemplateCombo->currentIndex();
  // Position and text are read before the refill, which resets both.
  const QString text = mTemplateCombo->currentText();
  enumerateAndUpdateTemplatesCombo();
  int chosen = position;
  // The old position is tried first, then a search by text: a template at 4 is found at 3 once an
  // entry before it is gone.
  if (mTemplateCombo->itemText(position) != text) {
    chosen = -1;
    for (int i = 0; i <= mTemplateCombo->count() - 2 && chosen < 0; ++i)
      if (mTemplateCombo->itemText(i) == text)
        chosen = i;
    if (chosen < 0)
      chosen = text == mCustomText ? mTemplateCombo->count() - 1 : 0;
  }
  mTemplateCombo->setCurrentIndex(chosen);
  // The refilled combo already stands at 0, so setting 0 again signals no index change. The direct
  // call drops the packet and updates the section.
  if (chosen == 0)
    slotNeedToUpdateMetadataGroupBox(0);
}

void DoDidirIrazav::slotViewTemplateDetails() {
  const QString t = mTemplateCombo->currentText();
  // Only the custom entry opens for editing; basic has no packet to open.
  if (t == mCustomText)
    openAndConsolidateFileInfoDialog(true, false);
  else if (t != mBasicText)
    openAndConsolidateFileInfoDialog(true, true);
}
