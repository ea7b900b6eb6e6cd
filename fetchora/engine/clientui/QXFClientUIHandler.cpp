// QXFClientUIHandler.cpp - finding a control by name and lending it through the wrapper of its kind.
#include "fetchora/engine/clientui/QXFClientUIHandler.h"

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
#include <QTextEdit>

#include <cstring>

namespace {

// The first object below parent bearing the name, depth first, each object
// before its children.
QObject* FindByName(const QObject* parent, const QByteArray& name) {
  for (QObject* child : parent->children()) {
    if (child->objectName().toUtf8() == name)
      return child;
    if (QObject* found = FindByName(child, name))
      return found;
  }
  return nullptr;
}

bool Is(const QObject* object, const char* className) {
  return std::strcmp(object->metaObject()->className(), className) == 0;
}

} // namespace

int32_t QXFClientUIHandler::GetUIElement(const char* name, IFxElementBase** element) {
  IFxElementBase* lent = nullptr;
  QObject* found = name && root_ ? FindByName(root_, QByteArray(name)) : nullptr;
  if (found) {
    // Rows in this order; a widget has one class name, so at most one matches.
    if (Is(found, "QLabel")) {
      lent = new QXFLabel(static_cast<QLabel*>(found), name);
    } else if (Is(found, "QPushButton")) {
      auto* w = new QXFPushButton(static_cast<QPushButton*>(found), name);
      QObject::connect(static_cast<QPushButton*>(found), &QPushButton::clicked, w, &QXFPushButton::slotClicked);
      lent = w;
    } else if (Is(found, "QRadioButton")) {
      auto* w = new QXFRadioButton(static_cast<QRadioButton*>(found), name);
      QObject::connect(static_cast<QRadioButton*>(found), &QRadioButton::clicked, w, &QXFRadioButton::slotClicked);
      lent = w;
    } else if (Is(found, "QCheckBox")) {
      auto* w = new QXFCheckBox(static_cast<QCheckBox*>(found), name);
      QObject::connect(static_cast<QCheckBox*>(found), &QCheckBox::clicked, w, &QXFCheckBox::slotClicked);
      lent = w;
    } else if (Is(found, "QLineEdit")) {
      auto* w = new QXFLineEdit(static_cast<QLineEdit*>(found), name);
      QObject::connect(static_cast<QLineEdit*>(found), &QLineEdit::textChanged, w, &QXFLineEdit::slotTextChanged);
      lent = w;
    } else if (Is(found, "QTextEdit")) {
      auto* w = new QXFTextEdit(static_cast<QTextEdit*>(found), name);
      QObject::connect(static_cast<QTextEdit*>(found), &QTextEdit::textChanged, w, &QXFTextEdit::slotTextChanged);
      lent = w;
    } else if (Is(found, "QSpinBox")) {
      auto* w = new QXFSpinBox(static_cast<QSpinBox*>(found), name);
      QObject::connect(static_cast<QSpinBox*>(found), &QSpinBox::valueChanged, w, &QXFSpinBox::slotValueChanged);
      lent = w;
    } else if (Is(found, "QSlider")) {
      auto* w = new QXFSlider(static_cast<QSlider*>(found), name);
      QObject::connect(static_cast<QSlider*>(found), &QSlider::valueChanged, w, &QXFSlider::slotValueChanged);
      lent = w;
    } else if (Is(found, "QScrollBar")) {
      auto* w = new QXFScrollBar(static_cast<QScrollBar*>(found), name);
      QObject::connect(static_cast<QScrollBar*>(found), &QScrollBar::valueChanged, w, &QXFScrollBar::slotValueChanged);
      lent = w;
    } else if (Is(found, "QProgressBar")) {
      lent = new QXFProgressBar(static_cast<QProgressBar*>(found), name);
    } else if (Is(found, "QListWidget")) {
      auto* list = static_cast<QListWidget*>(found);
      auto* w = new QXFListBox(list, name);
      QObject::connect(list, &QListWidget::itemActivated, w,
                       [w, list](QListWidgetItem* item) { w->slotSelected(list->row(item)); });
      lent = w;
    } else if (Is(found, "QComboBox")) {
      auto* w = new QXFComboBox(static_cast<QComboBox*>(found), name);
      QObject::connect(static_cast<QComboBox*>(found), &QComboBox::activated, w, &QXFComboBox::slotActivated);
      lent = w;
    }
  }
  if (element)
    *element = lent;
  return lent ? kQuixOk : kQuixErrFail;
}
