// QXFElementInterfaces.h - the controls of the download dialog that the sink plug-in may drive, as seen by the plug-in.
//
// The sink asks the dialog's client UI handler (IClientUIHandler::GetUIElement)
// for a control by its object name and receives the element interface of
// the control's kind. A plug-in calls these interfaces only through their
// virtual slots, so the order of the operations below is binding: every
// interface continues the slots of its base, IFxBase (0 to 2), then
// IFxElementBase (3 to 38), then the kind's own (39 on). An IFxLabel has 41
// slots, an IFxSpinBox 47, an IFxProgressBar 44.
//
// Conventions: text in either direction is NUL-terminated UTF-8. A text
// result points into a buffer of the element: it stays valid only until the
// next call that refills the same buffer on the same element (two text()
// calls share one buffer), or until the element dies; the plug-in copies
// what it keeps. Colours are 0xAARRGGBB; sizes are pixels, font sizes
// points, indexes count from 0. Elements are not reference counted (AddRef
// and Release do nothing) and live as long as their control. Call them on
// the GUI thread only.
//
// This header is shared with the plug-ins: it uses nothing but the standard
// library and the plug-in contract.
#ifndef FETCHORA_ENGINE_QXFELEMENTINTERFACES_H
#define FETCHORA_ENGINE_QXFELEMENTINTERFACES_H

#include "fetchora/engine/QuixInterfaces.h"

#include <cstdint>

class IUICallback;

class IFxElementBase : public IFxBase {
public:
  virtual bool isEnabled() = 0;
  virtual void setEnabled(bool enable) = 0;
  virtual bool isHidden() = 0;
  virtual void setHidden(bool hide) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual int width() = 0;
  virtual int height() = 0;
  virtual void setFixedWidth(int width) = 0;
  virtual void setFixedHeight(int height) = 0;
  virtual void setMinimumWidth(int width) = 0;
  virtual void setMinimumHeight(int height) = 0;
  virtual void setMaximumWidth(int width) = 0;
  virtual void setMaximumHeight(int height) = 0;
  virtual unsigned int foregroundColor() const = 0;
  virtual void setForegroundColor(unsigned int rgb) = 0;
  virtual unsigned int backgroundColor() const = 0;
  virtual void setBackgroundColor(unsigned int rgb) = 0;
  // A new font (underline, overline and strike-out are not kept), weight
  // 75 when bold, else 50.
  virtual void setFont(const char* family, int pointSize, bool bold, bool italic) = 0;
  virtual int pointSize() const = 0;
  virtual void setPointSize(int pointSize) = 0;
  // The family last given to setFont or setFamily (at first the control's).
  virtual const char* family() const = 0;
  virtual void setFamily(const char* family) = 0;
  // True for any weight above normal (50).
  virtual bool bold() const = 0;
  virtual void setBold(bool bold) = 0;
  virtual bool italic() const = 0;
  virtual void setItalic(bool italic) = 0;
  virtual bool underline() const = 0;
  virtual void setUnderline(bool underline) = 0;
  virtual bool overline() const = 0;
  virtual void setOverline(bool overline) = 0;
  virtual bool strikeOut() const = 0;
  virtual void setStrikeOut(bool strikeOut) = 0;
  // Not referenced; null removes it.
  virtual void setCallbackInterface(IUICallback* callback) = 0;
  virtual void addToolTip(const char* text) = 0;
  virtual void removeToolTip() = 0;

protected:
  ~IFxElementBase() = default;
};

// Implemented by the plug-in: told the element's name (the name it asked
// for) when the control's user-action signal fires, on the GUI thread.
class IUICallback : public IFxBase {
public:
  virtual int32_t HandleUIEvent(const char* elementName) = 0;

protected:
  ~IUICallback() = default;
};

class IFxLabel : public IFxElementBase {
public:
  virtual const char* text() = 0;
  virtual void setText(const char* text) = 0;

protected:
  ~IFxLabel() = default;
};

class IFxPushButton : public IFxElementBase {
public:
  virtual const char* text() = 0;
  virtual void setText(const char* text) = 0;

protected:
  ~IFxPushButton() = default;
};

class IFxRadioButton : public IFxElementBase {
public:
  virtual const char* text() = 0;
  virtual void setText(const char* text) = 0;
  virtual bool isChecked() const = 0;
  virtual void setChecked(bool checked) = 0;

protected:
  ~IFxRadioButton() = default;
};

class IFxCheckBox : public IFxElementBase {
public:
  virtual const char* text() = 0;
  virtual void setText(const char* text) = 0;
  // Also true in a tristate box's no-change state.
  virtual bool isChecked() const = 0;
  virtual void setChecked(bool checked) = 0;
  virtual bool isTristate() const = 0;
  virtual void setTristate(bool tristate) = 0;

protected:
  ~IFxCheckBox() = default;
};

class IFxLineEdit : public IFxElementBase {
public:
  virtual const char* text() = 0;
  virtual void setText(const char* text) = 0;
  virtual bool hasSelectedText() const = 0;
  // Its own buffer, apart from text()'s.
  virtual const char* selectedText() = 0;
  virtual bool isReadOnly() const = 0;
  virtual void setReadOnly(bool readOnly) = 0;

protected:
  ~IFxLineEdit() = default;
};

class IFxTextEdit : public IFxElementBase {
public:
  virtual const char* text() = 0;
  virtual void setText(const char* text) = 0;
  virtual bool hasSelectedText() const = 0;
  virtual const char* selectedText() = 0;
  virtual bool isReadOnly() const = 0;
  virtual void setReadOnly(bool readOnly) = 0;

protected:
  ~IFxTextEdit() = default;
};

// The range operations of spin boxes, sliders and scroll bars.
#define QXF_RANGE_OPERATIONS                                                                                          \
  virtual int minValue() const = 0;                                                                                  \
  virtual void setMinValue(int value) = 0;                                                                           \
  virtual int maxValue() const = 0;                                                                                  \
  virtual void setMaxValue(int value) = 0;                                                                           \
  virtual int lineStep() const = 0;                                                                                  \
  virtual void setLineStep(int step) = 0;                                                                            \
  virtual int value() const = 0;                                                                                     \
  virtual void setValue(int value) = 0;

class IFxSpinBox : public IFxElementBase {
public:
  QXF_RANGE_OPERATIONS

protected:
  ~IFxSpinBox() = default;
};

class IFxSlider : public IFxElementBase {
public:
  QXF_RANGE_OPERATIONS

protected:
  ~IFxSlider() = default;
};

class IFxScrollBar : public IFxElementBase {
public:
  QXF_RANGE_OPERATIONS

protected:
  ~IFxScrollBar() = default;
};

#undef QXF_RANGE_OPERATIONS

class IFxProgressBar : public IFxElementBase {
public:
  virtual int totalSteps() const = 0;
  virtual void setTotalSteps(int totalSteps) = 0;
  virtual int progress() const = 0;
  virtual void setProgress(int progress) = 0;
  virtual void setProgress(int progress, int totalSteps) = 0;

protected:
  ~IFxProgressBar() = default;
};

// The list operations of list boxes and combo boxes; index -1 of text()
// stands for the current item, and a negative index of insertItem appends.
#define QXF_LIST_OPERATIONS                                                                                           \
  virtual const char* text(int index) = 0;                                                                           \
  virtual void insertItem(const char* text, int index) = 0;                                                          \
  virtual void removeItem(int index) = 0;                                                                            \
  virtual int currentItem() const = 0;                                                                               \
  virtual void setCurrentItem(int index) = 0;

class IFxListBox : public IFxElementBase {
public:
  QXF_LIST_OPERATIONS

protected:
  ~IFxListBox() = default;
};

class IFxComboBox : public IFxElementBase {
public:
  QXF_LIST_OPERATIONS

protected:
  ~IFxComboBox() = default;
};

#undef QXF_LIST_OPERATIONS

#endif
