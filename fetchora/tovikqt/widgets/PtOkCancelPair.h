// PtOkCancelPair.h - the OK and Cancel button row of the program's dialogs.
#ifndef FETCHORA_TOVIKQT_WIDGETS_PTOKCANCELPAIR_H
#define FETCHORA_TOVIKQT_WIDGETS_PTOKCANCELPAIR_H

#include <QObject>

class QPushButton;
class QVBoxLayout;
class QWidget;

// A right-aligned OK and Cancel row appended to a dialog's vertical layout.
// The buttons are children of the parent widget, the pair a QObject child
// of it; callers connect the buttons themselves. OK is the default button;
// the focus starts on OK when it is enabled and focusCancel is false, else
// on Cancel.
class PtOkCancelPair : public QObject {
  Q_OBJECT

public:
  PtOkCancelPair(QWidget* parent, QVBoxLayout* layout, bool okEnabled, bool cancelEnabled,
                 bool focusCancel, const char* name);

  QPushButton* mOkButton;
  QPushButton* mCancelButton;
};

#endif
