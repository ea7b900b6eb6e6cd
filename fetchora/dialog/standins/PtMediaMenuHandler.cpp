// PtMediaMenuHandler.cpp - STAND-IN: running a grid's context menu.
#include "fetchora/dialog/standins/PtMediaMenuHandler.h"

#include "fetchora/shell/IPtController.h"

#include <QCursor>
#include <QMenu>

// Runs a context menu whose entries come from a subclass through buildEntries, keeping the media
// list and the id under the cursor readable meanwhile.
inline namespace PtDialogStandIns {

PtMediaMenuHandler::PtMediaMenuHandler(IPtController* controller, unsigned int value,
                                       const char* name)
    : QObject(controller), mController(controller), mValue(value) {
  setObjectName(QString::fromLatin1(name));
}

PtMediaMenuHandler::~PtMediaMenuHandler() = default;

void PtMediaMenuHandler::executeMenu(QWidget* parent, const PtModelMediaIdList& items,
                                     const unsigned long& idUnderCursor, const PtModelMediaIdList&,
                                     unsigned int) {
  // Stored before buildEntries runs, so that the subclass can read them.
  mMediaList = items;
  mIdUnderCursor = idUnderCursor;
  QMenu menu(parent);
  menu.setObjectName(QStringLiteral("context menu"));
  buildEntries(&menu, 100);
  menu.exec(QCursor::pos());
  // exec() returns only once the menu has closed. The media list is kept.
  mIdUnderCursor = 0;
}

} // namespace PtDialogStandIns
