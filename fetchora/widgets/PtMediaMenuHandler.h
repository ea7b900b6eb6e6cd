// PtMediaMenuHandler.h - the context menu of a thumbnail grid's media.
#ifndef FETCHORA_WIDGETS_PTMEDIAMENUHANDLER_H
#define FETCHORA_WIDGETS_PTMEDIAMENUHANDLER_H

#include "fetchora/shellbase/PtModelMediaIdList.h"

#include <QObject>

class IPtController;
class QAction;
class QMenu;
class QWidget;

typedef unsigned long tDbId;

// Runs a grid's context menu, whose entries a subclass supplies. The focus
// media id names the clicked media while the menu is open (0 otherwise).
// Main thread only.
class PtMediaMenuHandler : public QObject {
  Q_OBJECT

public:
  PtMediaMenuHandler(IPtController* parent, unsigned int model, const char* name);
  ~PtMediaMenuHandler() override;

  // Builds a menu named "context menu" (entry ids from 100) and runs it at
  // the mouse cursor; the entry chosen is noted as a command chosen.
  void executeMenu(QWidget* parent, const PtModelMediaIdList& ids, const unsigned long& focusId,
                   const PtModelMediaIdList& checkedIds, unsigned int total);
  virtual void buildEntries(const PtModelMediaIdList& ids, QMenu* menu, int& nextId,
                            int& startIndex, const PtModelMediaIdList& checkedIds,
                            unsigned int total) = 0;

  // An entry's command name, "fetchora/menu/<its text>".
  static QString entryCommand(const QAction* entry);

  tDbId focusMediaId() const { return mFocusMediaId; }
  unsigned int model() const { return mModel; }

private:
  tDbId mFocusMediaId = 0;
  unsigned int mModel;
};

#endif
