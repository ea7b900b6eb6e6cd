// PtTagToolBar.cpp - the album picker's tool bar.
#include "fetchora/dialog/albums/PtTagToolBar.h"

#include "fetchora/ptplatform/gui/PtZString.h"
#include "fetchora/tovikqt/widgets/PtToolButton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Lays out three buttons and a thin rule in one row, passes each button's click on as a signal of
// the bar, and turns a selection state and name into enabled flags and tool tips. Nothing is
// remembered between calls: slotCurrentSelection writes all six values for each state it handles,
// so the result does not depend on the state before. Tip texts are looked up by a key with the
// English text after the equals sign, and the name goes in afterwards through arg().
QString TagToolBarZ(const char* key) { return PtZString::getZString(QString::fromLatin1(key)); }

PtToolButton* MakeButton(int image, QWidget* parent, const char* name) {
  auto* button = new PtToolButton(QString(), image, parent, name, 0, -1);
  // With tab focus alone a click does not take the keyboard focus, so it stays with the widget
  // that had it.
  button->setFocusPolicy(Qt::TabFocus);
  button->setCheckable(false);
  return button;
}

} // namespace

PtTagToolBar::PtTagToolBar(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
  setObjectName(QString::fromLatin1(name ? name : ""));
  mCreateButton = MakeButton(533, this, "AlbumView.toolBar.newAlbumButton");
  mRenameButton = MakeButton(534, this, "AlbumView.toolBar.RenameAlbumButton");
  mDeleteButton = MakeButton(535, this, "AlbumView.toolBar.DeleteAlbumButton");
  mSeparator = new QFrame(this);
  mSeparator->setObjectName(QStringLiteral("upperbarpanel.rule1"));
  mSeparator->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  mSeparator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  mSeparator->setFixedSize(12, 24);

  // Signals are joined to signals here; the checked flag that clicked carries is dropped, since
  // the bar's signals take no argument.
  connect(mCreateButton, &QPushButton::clicked, this, &PtTagToolBar::signalCreateNewAlbum);
  connect(mRenameButton, &QPushButton::clicked, this, &PtTagToolBar::signalRenameAlbum);
  connect(mDeleteButton, &QPushButton::clicked, this, &PtTagToolBar::signalDeleteAlbum);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout();
  row->addWidget(mCreateButton);
  row->addWidget(mSeparator);
  row->addWidget(mRenameButton);
  row->addWidget(mDeleteButton);
  // The stretch takes the spare width and so keeps the buttons together at the start of the row.
  row->addStretch(1);
  outer->addLayout(row);
}

void PtTagToolBar::slotCurrentSelection(const selectionNameGroupPair& selection) {
  const QString& name = selection.first;
  // There is no default case: a value outside these four leaves buttons and tips as the last call
  // set them.
  switch (selection.second) {
  case eSelectionNone:
    mCreateButton->setEnabled(true);
    mRenameButton->setEnabled(false);
    mDeleteButton->setEnabled(false);
    mCreateButton->setToolTip(TagToolBarZ("$$$/AlbumDialog/toolbar/newAlbum=Create new Album"));
    mRenameButton->setToolTip(QString());
    mDeleteButton->setToolTip(QString());
    break;
  // An album not yet in the catalogue is the one state that can be renamed or deleted. With the
  // name Kyoto the tips read "Rename Kyoto Album" and "Delete Kyoto Album".
  case eSelectionNewAlbum:
    mCreateButton->setEnabled(false);
    mRenameButton->setEnabled(true);
    mDeleteButton->setEnabled(true);
    mCreateButton->setToolTip(QString());
    mRenameButton->setToolTip(TagToolBarZ("$$$/AlbumDialog/toolbar/renameAlbum=Rename %1 Album").arg(name));
    mDeleteButton->setToolTip(TagToolBarZ("$$$/AlbumDialog/toolbar/deleteAlbum=Delete %1 Album").arg(name));
    break;
  case eSelectionAlbum:
    mCreateButton->setEnabled(false);
    mRenameButton->setEnabled(false);
    mDeleteButton->setEnabled(false);
    mCreateButton->setToolTip(QString());
    mRenameButton->setToolTip(QString());
    mDeleteButton->setToolTip(QString());
    break;
  case eSelectionGroup:
    mCreateButton->setEnabled(true);
    mRenameButton->setEnabled(false);
    mDeleteButton->setEnabled(false);
    mCreateButton->setToolTip(
        TagToolBarZ("$$$/AlbumDialog/toolBar/newAlbumundergroup=Create new Album under %1 Album Group")
            .arg(name));
    mRenameButton->setToolTip(QString());
    mDeleteButton->setToolTip(QString());
    break;
  }
}
