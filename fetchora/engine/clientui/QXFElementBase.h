// QXFElementBase.h - the operations every lent control shares: state, size, colours, font, tool tip and callback.
//
// QXFElementBase<T> implements slots 0 to 38 of the element interface T
// (one of the twelve kinds of QXFElementInterfaces.h) over one Qt widget; the
// wrapper class of the kind (QXFWidgets.h) adds the kind's own operations.
// It does not own the widget or the callback and takes no reference on
// either. No operation checks its arguments: values reach the widget
// unchanged and the widget's own rules apply. GUI thread only.
//
// Font weights keep the plug-in's scale: bold() is true above normal (Qt's
// 50, QFont::Normal here), setBold sets 75 (QFont::Bold) or 50.
#ifndef FETCHORA_ENGINE_CLIENTUI_QXFELEMENTBASE_H
#define FETCHORA_ENGINE_CLIENTUI_QXFELEMENTBASE_H

#include "fetchora/engine/QXFElementInterfaces.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <string>

namespace QXFText {
// UTF-8 from the plug-in; invalid sequences become replacement characters
// and a null pointer an empty text.
inline QString FromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }
} // namespace QXFText

template <class T> class QXFElementBase : public T {
public:
  // Keeps the widget; the family buffer starts as the widget's font family.
  explicit QXFElementBase(QWidget* widget) : widget_(widget), family_(widget->font().family().toStdString()) {}
  virtual ~QXFElementBase() = default;
  QXFElementBase(const QXFElementBase&) = delete;
  QXFElementBase& operator=(const QXFElementBase&) = delete;

  //===-- IFxBase: no interface is handed out, no count is kept ------------===//

  bool QueryInterface(int32_t, void**) override { return false; }
  int32_t AddRef() override { return 0; }
  int32_t Release() override { return 0; }

  //===-- State and size --------------------------------------------------===//

  bool isEnabled() override { return widget_->isEnabled(); }
  void setEnabled(bool enable) override { widget_->setEnabled(enable); }
  bool isHidden() override { return widget_->isHidden(); }
  void setHidden(bool hide) override { widget_->setHidden(hide); }
  void show() override { widget_->show(); }
  void hide() override { widget_->hide(); }
  int width() override { return widget_->width(); }
  int height() override { return widget_->height(); }
  void setFixedWidth(int width) override { widget_->setFixedWidth(width); }
  void setFixedHeight(int height) override { widget_->setFixedHeight(height); }
  void setMinimumWidth(int width) override { widget_->setMinimumWidth(width); }
  void setMinimumHeight(int height) override { widget_->setMinimumHeight(height); }
  void setMaximumWidth(int width) override { widget_->setMaximumWidth(width); }
  void setMaximumHeight(int height) override { widget_->setMaximumHeight(height); }

  //===-- Colours ---------------------------------------------------------===//

  unsigned int foregroundColor() const override { return widget_->palette().color(QPalette::WindowText).rgb(); }
  void setForegroundColor(unsigned int rgb) override { setColor(QPalette::WindowText, rgb); }
  unsigned int backgroundColor() const override { return widget_->palette().color(QPalette::Window).rgb(); }
  void setBackgroundColor(unsigned int rgb) override { setColor(QPalette::Window, rgb); }

  //===-- Font ------------------------------------------------------------===//

  void setFont(const char* family, int pointSize, bool bold, bool italic) override {
    widget_->setFont(QFont(QXFText::FromUtf8(family), pointSize, -1, italic));
    this->setBold(bold); // through the interface, as a plug-in would
    family_ = family ? family : "";
  }
  int pointSize() const override { return widget_->font().pointSize(); }
  void setPointSize(int pointSize) override {
    QFont font = widget_->font();
    font.setPointSize(pointSize);
    widget_->setFont(font);
  }
  const char* family() const override { return family_.c_str(); }
  void setFamily(const char* family) override {
    QFont font = widget_->font();
    font.setFamily(QXFText::FromUtf8(family));
    widget_->setFont(font);
    family_ = family ? family : "";
  }
  bool bold() const override { return widget_->font().weight() > QFont::Normal; }
  void setBold(bool bold) override {
    QFont font = widget_->font();
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    widget_->setFont(font);
  }
  bool italic() const override { return widget_->font().italic(); }
  void setItalic(bool italic) override {
    QFont font = widget_->font();
    font.setItalic(italic);
    widget_->setFont(font);
  }
  bool underline() const override { return widget_->font().underline(); }
  void setUnderline(bool underline) override {
    QFont font = widget_->font();
    font.setUnderline(underline);
    widget_->setFont(font);
  }
  bool overline() const override { return widget_->font().overline(); }
  void setOverline(bool overline) override {
    QFont font = widget_->font();
    font.setOverline(overline);
    widget_->setFont(font);
  }
  bool strikeOut() const override { return widget_->font().strikeOut(); }
  void setStrikeOut(bool strikeOut) override {
    QFont font = widget_->font();
    font.setStrikeOut(strikeOut);
    widget_->setFont(font);
  }

  //===-- Callback and tool tip -------------------------------------------===//

  void setCallbackInterface(IUICallback* callback) override { callback_ = callback; }
  void addToolTip(const char* text) override { widget_->setToolTip(QXFText::FromUtf8(text)); }
  void removeToolTip() override { widget_->setToolTip(QString()); }

  // Tells the plug-in the widget's object name; kQuixErrFail without a
  // callback, else the callback's answer.
  int32_t executeCallback() {
    if (!callback_)
      return kQuixErrFail;
    const std::string name = widget_->objectName().toStdString();
    return callback_->HandleUIEvent(name.c_str());
  }

  QWidget* widget() const { return widget_; }

private:
  void setColor(QPalette::ColorRole role, unsigned int rgb) {
    QColor color;
    color.setRgb(static_cast<QRgb>(rgb));
    QPalette palette = widget_->palette();
    palette.setColor(role, color);
    widget_->setPalette(palette);
  }

  QWidget* const widget_;
  std::string family_;
  IUICallback* callback_ = nullptr;
};

#endif
