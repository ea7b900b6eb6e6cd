// PtQuickViewerStandIns.cpp - STAND-IN group box over a plain checkable QGroupBox.
#include "fetchora/dialog/quickviewer/standins/PtQuickViewerStandIns.h"

inline namespace PtQuickViewerStandIns {

PtCustomGroupBox::PtCustomGroupBox(const QString& title, QWidget* parent, const char* name)
    : QGroupBox(title, parent) {
  setObjectName(QString::fromLatin1(name));
  setCheckable(true);
}

} // namespace PtQuickViewerStandIns
