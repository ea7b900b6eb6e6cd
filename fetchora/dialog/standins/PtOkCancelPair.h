// PtOkCancelPair.h - STAND-IN for the widget kit's OK and Cancel button pair.
//
// STAND-IN until "Fetchora grid and widgets" brings PtOkCancelPair: an OK
// and a Cancel button, right-aligned in a row added to the layout, reachable
// as members. Inline namespace of its own, so the real class is never linked
// in its place.
#ifndef FETCHORA_DIALOG_STANDINS_PTOKCANCELPAIR_H
#define FETCHORA_DIALOG_STANDINS_PTOKCANCELPAIR_H

#include <QWidget>

class QPushButton;
class QVBoxLayout;

inline namespace PtDialogStandIns {

class PtOkCancelPair : public QWidget {
public:
  PtOkCancelPair(QWidget* parent, QVBoxLayout* layout, bool, bool, bool, const char* name);

  QPushButton* mOkButton;
  QPushButton* mCancelButton;
};

} // namespace PtDialogStandIns

#endif
