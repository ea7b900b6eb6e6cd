// IPtController.h - the controller and model interfaces that the download program's libraries see.
#ifndef FETCHORA_SHELL_IPTCONTROLLER_H
#define FETCHORA_SHELL_IPTCONTROLLER_H

#include "fetchora/shellbase/PtShellTypes.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

class IPtModelMediaInfo;
class PtModelMediaIdList;
class QWidget;

class IQeModel {
public:
  virtual IPtModelMediaInfo* getQeModelMediaInfoPtr(unsigned long mediaId) = 0;
  virtual void* syncReadQeModelMediaPtr(unsigned long mediaId) = 0;

protected:
  ~IQeModel() = default;
};

class IQeController {
public:
  virtual IQeModel* getIQeModel(unsigned int modelId) = 0;

protected:
  ~IQeController() = default;
};

// A model of media items registered with the controller under an id (0 the
// shell's file model, 1 the media of the device being read). Models are
// destroyed through their virtual destructor by the controller that owns
// them.
class IPtModel : public IQeModel {
public:
  virtual ~IPtModel() = default;

  // A new reference the caller releases with DecrRefCount().
  virtual IPtModelMediaInfo* getModelMediaInfoPtr(unsigned long mediaId) = 0;
  virtual void* syncReadPtModelMediaPtr(unsigned long mediaId) = 0;
  virtual int outstandingWorkRequests() = 0;
  virtual void cancelAllWorkRequests() = 0;
  virtual PtTnCache* getTnCache() const = 0;
  virtual bool fireModelRequest(tRequestId request, CParams& params) = 0;
  virtual PtGuid getDatabaseGuid() const = 0;
  virtual void syncGetCurrentUndoRedoStrings(QString&, QString&) {}
  virtual int fireMediaAction(unsigned int, tActionId, PtModelMediaIdList&, QObject*, const char*, const char*)
  {
    return 0;
  }
  virtual void getAllModelMediaIdList(PtModelMediaIdList&) {}
};

// The controller as the rest of the program sees it: the models by id, the
// main (desktop) widget, and the QObject that worker threads post events to.
class IPtController : public QObject, public IQeController {
  Q_OBJECT

public:
  explicit IPtController(QObject* parent = nullptr) : QObject(parent) {}

  virtual IPtModel* getIPtModel(unsigned int modelId) = 0;
  virtual QWidget* getDesktopWidget() const = 0;
  virtual bool openModel(bool) = 0;
  virtual void resetNewDatabaseFlag() = 0;
  // 0 when the models are ready.
  virtual int getModelStatus() = 0;
  virtual QString getAndValidateLastPublishFolder() = 0;
  virtual void setLastPublishFolderFromPath(const QString& path) = 0;
  virtual void slotInstantSlideshow(QWidget*, PtModelMediaIdList&, int, bool, bool) = 0;
  virtual IPtTagDepot* getIPtTagDepot() = 0;
  virtual bool addIPtModel(IPtModel* model, unsigned int modelId) = 0;
  virtual bool removeIPtModel(unsigned int modelId) = 0;
  virtual QSize getMainWindowSize() { return QSize(-1, -1); }
  virtual QPoint getMainWindowPos() { return QPoint(0, 0); }
  virtual void emitPhotoBasketSelectionChangeSignal(PtModelMediaIdList&, PhotoBasketOptionMode&) {}
  virtual void setMainGridFocusMediaChangeSignal(unsigned long) {}
};

#endif
