// QXFWidgets.cpp - the kinds' own operations of the twelve lent widgets.
#include "fetchora/engine/clientui/QXFWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Refills the buffer with the text as UTF-8 and hands out its contents.
const char* Fill(std::string& buffer, const QString& text) {
  buffer = text.toStdString();
  return buffer.c_str();
}

// setText keeps the plug-in's bytes in the text buffer, then shows them.
QString Keep(std::string& buffer, const char* text) {
  buffer = text ? text : "";
  return QString::fromUtf8(buffer.data(), static_cast<qsizetype>(buffer.size()));
}

} // namespace

#define QXF_CONSTRUCT(Class, Widget, member)                                                                          \
  Class::Class(Widget* widget, const char* name)                                                                     \
      : QObject(widget), QXFElementBase(widget), member(widget) {                                                    \
    setObjectName(QString::fromUtf8(name ? name : ""));                                                              \
  }

QXF_CONSTRUCT(QXFLabel, QLabel, label_)
QXF_CONSTRUCT(QXFPushButton, QPushButton, button_)
QXF_CONSTRUCT(QXFRadioButton, QRadioButton, button_)
QXF_CONSTRUCT(QXFCheckBox, QCheckBox, box_)
QXF_CONSTRUCT(QXFLineEdit, QLineEdit, edit_)
QXF_CONSTRUCT(QXFTextEdit, QTextEdit, edit_)
QXF_CONSTRUCT(QXFSpinBox, QSpinBox, spin_)
QXF_CONSTRUCT(QXFSlider, QSlider, slider_)
QXF_CONSTRUCT(QXFScrollBar, QScrollBar, bar_)
QXF_CONSTRUCT(QXFProgressBar, QProgressBar, bar_)
QXF_CONSTRUCT(QXFListBox, QListWidget, list_)
QXF_CONSTRUCT(QXFComboBox, QComboBox, combo_)

#undef QXF_CONSTRUCT

//===-- Labels and buttons ------------------------------------------------===//

const char* QXFLabel::text() { return Fill(text_, label_->text()); }
void QXFLabel::setText(const char* text) { label_->setText(Keep(text_, text)); }

const char* QXFPushButton::text() { return Fill(text_, button_->text()); }
void QXFPushButton::setText(const char* text) { button_->setText(Keep(text_, text)); }
void QXFPushButton::slotClicked() { executeCallback(); }

const char* QXFRadioButton::text() { return Fill(text_, button_->text()); }
void QXFRadioButton::setText(const char* text) { button_->setText(Keep(text_, text)); }
bool QXFRadioButton::isChecked() const { return button_->isChecked(); }
void QXFRadioButton::setChecked(bool checked) { button_->setChecked(checked); }
void QXFRadioButton::slotClicked() { executeCallback(); }

const char* QXFCheckBox::text() { return Fill(text_, box_->text()); }
void QXFCheckBox::setText(const char* text) { box_->setText(Keep(text_, text)); }
bool QXFCheckBox::isChecked() const { return box_->checkState() != Qt::Unchecked; }
void QXFCheckBox::setChecked(bool checked) { box_->setCheckState(checked ? Qt::Checked : Qt::Unchecked); }
bool QXFCheckBox::isTristate() const { return box_->isTristate(); }
void QXFCheckBox::setTristate(bool tristate) { box_->setTristate(tristate); }
void QXFCheckBox::slotClicked() { executeCallback(); }

//===-- Text fields ---------------------------------------------------------===//

const char* QXFLineEdit::text() { return Fill(text_, edit_->text()); }
void QXFLineEdit::setText(const char* text) { edit_->setText(Keep(text_, text)); }
bool QXFLineEdit::hasSelectedText() const { return edit_->hasSelectedText(); }
const char* QXFLineEdit::selectedText() { return Fill(selection_, edit_->selectedText()); }
bool QXFLineEdit::isReadOnly() const { return edit_->isReadOnly(); }
void QXFLineEdit::setReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }
void QXFLineEdit::slotTextChanged(const QString&) { executeCallback(); }

const char* QXFTextEdit::text() { return Fill(text_, edit_->toPlainText()); }
void QXFTextEdit::setText(const char* text) { edit_->setText(Keep(text_, text)); }
bool QXFTextEdit::hasSelectedText() const { return edit_->textCursor().hasSelection(); }
const char* QXFTextEdit::selectedText() {
  // Paragraph ends read as line breaks, as in the text.
  QString selection = edit_->textCursor().selectedText();
  selection.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
  return Fill(selection_, selection);
}
bool QXFTextEdit::isReadOnly() const { return edit_->isReadOnly(); }
void QXFTextEdit::setReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }
void QXFTextEdit::slotTextChanged() { executeCallback(); }

//===-- Ranges ----------------------------------------------------------------===//

#define QXF_RANGE(Class, member)                                                                                      \
  int Class::minValue() const { return member->minimum(); }                                                          \
  void Class::setMinValue(int value) { member->setMinimum(value); }                                                  \
  int Class::maxValue() const { return member->maximum(); }                                                          \
  void Class::setMaxValue(int value) { member->setMaximum(value); }                                                  \
  int Class::lineStep() const { return member->singleStep(); }                                                       \
  void Class::setLineStep(int step) { member->setSingleStep(step); }                                                 \
  int Class::value() const { return member->value(); }                                                               \
  void Class::setValue(int value) { member->setValue(value); }                                                       \
  void Class::slotValueChanged(int) { executeCallback(); }

QXF_RANGE(QXFSpinBox, spin_)
QXF_RANGE(QXFSlider, slider_)
QXF_RANGE(QXFScrollBar, bar_)

#undef QXF_RANGE

int QXFProgressBar::totalSteps() const { return bar_->maximum(); }
void QXFProgressBar::setTotalSteps(int totalSteps) { bar_->setMaximum(totalSteps); }
int QXFProgressBar::progress() const { return bar_->value(); }
void QXFProgressBar::setProgress(int progress) { bar_->setValue(progress); }
void QXFProgressBar::setProgress(int progress, int totalSteps) {
  bar_->setMaximum(totalSteps);
  bar_->setValue(progress);
}

//===-- Lists -----------------------------------------------------------------===//

const char* QXFListBox::text(int index) {
  if (index == -1)
    index = list_->currentRow();
  QListWidgetItem* item = list_->item(index);
  return Fill(item_, item ? item->text() : QString());
}
void QXFListBox::insertItem(const char* text, int index) {
  if (index < 0)
    list_->addItem(QXFText::FromUtf8(text));
  else
    list_->insertItem(index, QXFText::FromUtf8(text));
}
void QXFListBox::removeItem(int index) { delete list_->takeItem(index); }
int QXFListBox::currentItem() const { return list_->currentRow(); }
void QXFListBox::setCurrentItem(int index) { list_->setCurrentRow(index); }
void QXFListBox::slotSelected(int) { executeCallback(); }

const char* QXFComboBox::text(int index) {
  if (index == -1)
    index = combo_->currentIndex();
  return Fill(item_, index >= 0 && index < combo_->count() ? combo_->itemText(index) : QString());
}
void QXFComboBox::insertItem(const char* text, int index) {
  if (index < 0)
    combo_->addItem(QXFText::FromUtf8(text));
  else
    combo_->insertItem(index, QXFText::FromUtf8(text));
}
void QXFComboBox::removeItem(int index) { combo_->removeItem(index); }
int QXFComboBox::currentItem() const { return combo_->currentIndex(); }
void QXFComboBox::setCurrentItem(int index) { combo_->setCurrentIndex(index); }
void QXFComboBox::slotActivated(int) { executeCallback(); }
