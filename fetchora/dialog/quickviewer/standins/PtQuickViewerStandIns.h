// PtQuickViewerStandIns.h - STAND-IN for the widget kit's group box in the download dialog.
//
// STAND-IN until the dialog's sections move onto the kit's PtCustomGroupBox
// (a frame with its own column layout and title button): a checkable
// QGroupBox. It lives in an inline namespace of its own so the kit's class is
// never linked in its place.
#ifndef FETCHORA_DIALOG_QUICKVIEWER_STANDINS_PTQUICKVIEWERSTANDINS_H
#define FETCHORA_DIALOG_QUICKVIEWER_STANDINS_PTQUICKVIEWERSTANDINS_H

#include <QGroupBox>
#include <QString>

inline namespace PtQuickViewerStandIns {

// A checkable group box with a summary line.
class PtCustomGroupBox : public QGroupBox {
  Q_OBJECT

public:
  PtCustomGroupBox(const QString& title, QWidget* parent, const char* name);
};

} // namespace PtQuickViewerStandIns

#endif
