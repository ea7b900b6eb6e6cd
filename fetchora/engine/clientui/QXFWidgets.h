// QXFWidgets.h - the twelve wrappers that lend one Qt widget each to the sink plug-in.
//
// A wrapper is a child object of its widget and bears the widget's object
// name; it dies with the widget. It forwards the kind's operations to the
// widget, converts text between UTF-8 and QString, and turns the widget's
// user-action signal into the plug-in's callback (the slot ignores the
// signal's arguments and drops the callback's answer). A signal the widget
// emits because of a setter (a spin box's valueChanged after setValue)
// reaches the callback too, from within the setter.
//
// Text results point into the wrapper's buffers: text() refills the text
// buffer, selectedText() the selection buffer and text(int) the item buffer,
// so a pointer is valid until the same buffer is refilled on the same
// wrapper or the wrapper dies. That reuse is the contract with the plug-in.
//
// Qt 6 stands in for the widgets of the plug-in contract: QListBox is a
// QListWidget whose selected(int) is itemActivated (double click or Return),
// a progress bar's total steps are its maximum, a text edit's text is its
// plain text.
#ifndef FETCHORA_ENGINE_CLIENTUI_QXFWIDGETS_H
#define FETCHORA_ENGINE_CLIENTUI_QXFWIDGETS_H

#include "fetchora/engine/clientui/QXFElementBase.h"

#include <QObject>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTextEdit;

class QXFLabel : public QObject, public QXFElementBase<IFxLabel> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFLabel(QLabel* widget, const char* name);
  const char* text() override;
  void setText(const char* text) override;

private:
  QLabel* label_;
  std::string text_;
};

class QXFPushButton : public QObject, public QXFElementBase<IFxPushButton> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFPushButton(QPushButton* widget, const char* name);
  const char* text() override;
  void setText(const char* text) override;

private slots:
  void slotClicked();

private:
  QPushButton* button_;
  std::string text_;
};

class QXFRadioButton : public QObject, public QXFElementBase<IFxRadioButton> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFRadioButton(QRadioButton* widget, const char* name);
  const char* text() override;
  void setText(const char* text) override;
  bool isChecked() const override;
  void setChecked(bool checked) override;

private slots:
  void slotClicked();

private:
  QRadioButton* button_;
  std::string text_;
};

class QXFCheckBox : public QObject, public QXFElementBase<IFxCheckBox> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFCheckBox(QCheckBox* widget, const char* name);
  const char* text() override;
  void setText(const char* text) override;
  bool isChecked() const override;
  void setChecked(bool checked) override;
  bool isTristate() const override;
  void setTristate(bool tristate) override;

private slots:
  void slotClicked();

private:
  QCheckBox* box_;
  std::string text_;
};

class QXFLineEdit : public QObject, public QXFElementBase<IFxLineEdit> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFLineEdit(QLineEdit* widget, const char* name);
  const char* text() override;
  void setText(const char* text) override;
  bool hasSelectedText() const override;
  const char* selectedText() override;
  bool isReadOnly() const override;
  void setReadOnly(bool readOnly) override;

private slots:
  void slotTextChanged(const QString&);

private:
  QLineEdit* edit_;
  std::string text_;
  std::string selection_;
};

class QXFTextEdit : public QObject, public QXFElementBase<IFxTextEdit> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFTextEdit(QTextEdit* widget, const char* name);
  const char* text() override;
  void setText(const char* text) override;
  bool hasSelectedText() const override;
  const char* selectedText() override;
  bool isReadOnly() const override;
  void setReadOnly(bool readOnly) override;

private slots:
  void slotTextChanged();

private:
  QTextEdit* edit_;
  std::string text_;
  std::string selection_;
};

class QXFSpinBox : public QObject, public QXFElementBase<IFxSpinBox> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFSpinBox(QSpinBox* widget, const char* name);
  int minValue() const override;
  void setMinValue(int value) override;
  int maxValue() const override;
  void setMaxValue(int value) override;
  int lineStep() const override;
  void setLineStep(int step) override;
  int value() const override;
  void setValue(int value) override;

private slots:
  void slotValueChanged(int);

private:
  QSpinBox* spin_;
};

class QXFSlider : public QObject, public QXFElementBase<IFxSlider> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFSlider(QSlider* widget, const char* name);
  int minValue() const override;
  void setMinValue(int value) override;
  int maxValue() const override;
  void setMaxValue(int value) override;
  int lineStep() const override;
  void setLineStep(int step) override;
  int value() const override;
  void setValue(int value) override;

private slots:
  void slotValueChanged(int);

private:
  QSlider* slider_;
};

class QXFScrollBar : public QObject, public QXFElementBase<IFxScrollBar> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFScrollBar(QScrollBar* widget, const char* name);
  int minValue() const override;
  void setMinValue(int value) override;
  int maxValue() const override;
  void setMaxValue(int value) override;
  int lineStep() const override;
  void setLineStep(int step) override;
  int value() const override;
  void setValue(int value) override;

private slots:
  void slotValueChanged(int);

private:
  QScrollBar* bar_;
};

class QXFProgressBar : public QObject, public QXFElementBase<IFxProgressBar> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFProgressBar(QProgressBar* widget, const char* name);
  int totalSteps() const override;
  void setTotalSteps(int totalSteps) override;
  int progress() const override;
  void setProgress(int progress) override;
  void setProgress(int progress, int totalSteps) override;

private:
  QProgressBar* bar_;
};

class QXFListBox : public QObject, public QXFElementBase<IFxListBox> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFListBox(QListWidget* widget, const char* name);
  const char* text(int index) override;
  void insertItem(const char* text, int index) override;
  void removeItem(int index) override;
  int currentItem() const override;
  void setCurrentItem(int index) override;

private slots:
  void slotSelected(int);

private:
  QListWidget* list_;
  std::string item_;
};

class QXFComboBox : public QObject, public QXFElementBase<IFxComboBox> {
  Q_OBJECT
  friend class QXFClientUIHandler; // connects the widget's signal to the slot

public:
  QXFComboBox(QComboBox* widget, const char* name);
  const char* text(int index) override;
  void insertItem(const char* text, int index) override;
  void removeItem(int index) override;
  int currentItem() const override;
  void setCurrentItem(int index) override;

private slots:
  void slotActivated(int);

private:
  QComboBox* combo_;
  std::string item_;
};

#endif
