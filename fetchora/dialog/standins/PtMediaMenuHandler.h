// PtMediaMenuHandler.h - STAND-IN for the widget kit's context-menu handler of thumbnail grids.
//
// STAND-IN until "Fetchora grid and widgets" brings PtMediaMenuHandler (a
// QObject and a PtBaseExtView on the controller): the least the download
// dialog's handler needs - the controller, the value, the media list, the
// id under the cursor and a menu built through buildEntries. It lives in an
// inline namespace of its own so that the real class is never linked in its
// place.
#ifndef FETCHORA_DIALOG_STANDINS_PTMEDIAMENUHANDLER_H
#define FETCHORA_DIALOG_STANDINS_PTMEDIAMENUHANDLER_H

#include "fetchora/shell/PtModelMediaIdList.h"

#include <QObject>

class IPtController;
class QMenu;
class QWidget;

inline namespace PtDialogStandIns {

class PtMediaMenuHandler : public QObject {
  Q_OBJECT

public:
  // Parent and view controller: the controller; object name: name.
  PtMediaMenuHandler(IPtController* controller, unsigned int value, const char* name);
  ~PtMediaMenuHandler() override;

  // Records the id under the cursor, builds a menu named "context menu"
  // through buildEntries (first entry id 100), runs it at the mouse position
  // and clears the id again.
  void executeMenu(QWidget* parent, const PtModelMediaIdList& items,
                   const unsigned long& idUnderCursor, const PtModelMediaIdList& alternate,
                   unsigned int flags);

  virtual void buildEntries(QMenu* menu, int firstId) = 0;

  IPtController* controller() const { return mController; }
  unsigned int value() const { return mValue; }
  unsigned long idUnderCursor() const { return mIdUnderCursor; }
  const PtModelMediaIdList& mediaList() const { return mMediaList; }

private:
  IPtController* mController;
  PtModelMediaIdList mMediaList;
  unsigned long mIdUnderCursor = 0;
  unsigned int mValue;
};

} // namespace PtDialogStandIns

#endif
