// PtMediaMenuHandler.cpp - the context menu of a thumbnail grid's media.
#include "fetchora/widgets/PtMediaMenuHandler.h"

#include "fetchora/shell/IPtController.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "platform/text/PlatShownText.h"

// Runs a context menu for a grid: executeMenu notes the clicked media, lets the subclass fill a
// local menu through buildEntries and blocks in exec until it closes.
PtMediaMenuHandler::PtMediaMenuHandler(IPtController* parent, unsigned int model, const char* name)
    : QObject(parent), mModel(model) {
  setObjectName(QString::fromLatin1(name));
}

PtMediaMenuHandler::~PtMediaMenuHandler() = default;

QString PtMediaMenuHandler::entryCommand(const QAction* entry) {
  QString text = entry->text();
  // Qt marks a shortcut letter with an ampersand, so "&Open" becomes "fetchora/menu/Open".
  text.remove(QLatin1Char('&'));
  return QStringLiteral("fetchora/menu/") + text.trimmed();
}

void PtMediaMenuHandler::executeMenu(QWidget* parent, const PtModelMediaIdList& ids,
                                     const unsigned long& focusId,
                                     const PtModelMediaIdList& checkedIds, unsigned int total) {
  mFocusMediaId = focusId;
  {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("context menu"));
    int nextId = 100;
    int startIndex = int(menu.actions().size());
    buildEntries(ids, &menu, nextId, startIndex, checkedIds, total);
    connect(&menu, &QMenu::triggered, &menu, [](QAction* entry) {
      plat::text::NoteChosenCommand(entryCommand(entry).toStdString(), "context menu");
    });
    menu.exec(QCursor::pos());
  }
  // Cleared after exec has returned and the menu is gone, so handlers that run while it is open
  // can still read the id.
  mFocusMediaId = 0;
}
