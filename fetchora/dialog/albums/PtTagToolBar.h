// PtTagToolBar.h - the album picker's strip of create, rename and delete buttons.
#ifndef FETCHORA_DIALOG_ALBUMS_PTTAGTOOLBAR_H
#define FETCHORA_DIALOG_ALBUMS_PTTAGTOOLBAR_H

#include "fetchora/dialog/albums/PtAlbumListView.h"

#include <QWidget>

class PtToolButton;
class QFrame;

// Three image buttons that only emit signals; the picker wires them to the
// album tree and tells the strip the selection, from which it turns the
// buttons on or off and sets their tips. Until the first selection arrives
// every button is on and has no tip.
class PtTagToolBar : public QWidget {
  Q_OBJECT

public:
  PtTagToolBar(QWidget* parent, const char* name, Qt::WindowFlags flags);

  PtToolButton* createButton() const { return mCreateButton; }
  PtToolButton* renameButton() const { return mRenameButton; }
  PtToolButton* deleteButton() const { return mDeleteButton; }

signals:
  void signalCreateNewAlbum();
  void signalRenameAlbum();
  void signalDeleteAlbum();

public slots:
  void slotCurrentSelection(const selectionNameGroupPair& selection);

private:
  PtToolButton* mCreateButton;
  QFrame* mSeparator;
  PtToolButton* mRenameButton;
  PtToolButton* mDeleteButton;
};

#endif
