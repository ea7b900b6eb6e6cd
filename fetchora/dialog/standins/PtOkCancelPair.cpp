// PtOkCancelPair.cpp - STAND-IN: two buttons with the shared OK and Cancel texts.
#include "fetchora/dialog/standins/PtOkCancelPair.h"

#include "fetchora/ptplatform/gui/PtZString.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Builds an OK and a Cancel button side by side in a widget of their own.
inline namespace PtDialogStandIns {

PtOkCancelPair::PtOkCancelPair(QWidget* parent, QVBoxLayout* layout, bool, bool, bool,
                               const char* name)
    : QWidget(parent) {
  setObjectName(QString::fromLatin1(name));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // The stretch takes the spare width and pushes both buttons right.
  row->addStretch(1);
  mOkButton = new QPushButton(PtZString::getOKString(), this);
  mCancelButton = new QPushButton(PtZString::getCancelString(), this);
  // In a dialog, Enter then presses OK.
  mOkButton->setDefault(true);
  row->addWidget(mOkButton);
  row->addWidget(mCancelButton);
  // Without a layout the caller has to place the pair itself.
  if (layout)
    layout->addWidget(this);
}

} // namespace PtDialogStandIns
