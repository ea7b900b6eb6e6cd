// CController.h - the download program's controller: main widget, model registry and event hub.
#ifndef FETCHORA_SHELL_CCONTROLLER_H
#define FETCHORA_SHELL_CCONTROLLER_H

#include "fetchora/shell/IPtController.h"

#include <QPointer>
#include <QWidget>

#include <map>

// Owns the main (desktop) widget and the registered models, starts and stops
// the platform layer and, with the "bg" launch argument, the background
// thumbnail workers. Worker threads post PtImageViewUpdateEvents to it; on
// the main thread it re-posts each as one event of type 1103 to the desktop
// widget and drops every other event of the program's own types. Everything
// but posting runs on the main thread; the model registry has no lock.
class CController : public IPtController {
  Q_OBJECT

public:
  CController();
  // Deletes the desktop widget and the models, then stops the workers and
  // the platform layer.
  ~CController() override;

  // Starts the platform layer, the background workers when asked, and
  // registers a FileModel as model 0. Returns 0; exceptions of the starts
  // pass through.
  int init();

  //===-- IQeController and IPtController -------------------------------------===//

  IQeModel* getIQeModel(unsigned int modelId) override { return getIPtModel(modelId); }
  IPtModel* getIPtModel(unsigned int modelId) override;
  QWidget* getDesktopWidget() const override { return mDesktopWidget; }
  bool openModel(bool) override { return false; }
  void resetNewDatabaseFlag() override {}
  int getModelStatus() override { return 0; }
  QString getAndValidateLastPublishFolder() override { return QString(); }
  void setLastPublishFolderFromPath(const QString&) override {}
  void slotInstantSlideshow(QWidget*, PtModelMediaIdList&, int, bool, bool) override {}
  IPtTagDepot* getIPtTagDepot() override { return nullptr; }
  // False, changing nothing, when the id is taken; otherwise the controller
  // owns the model.
  bool addIPtModel(IPtModel* model, unsigned int modelId) override;
  // Destroys the model; false when the id is not registered.
  bool removeIPtModel(unsigned int modelId) override;

  // Replaces the desktop widget; the old one is not deleted.
  void setDesktopWidget(QWidget* widget) { mDesktopWidget = widget; }
  void setBackgroundFlag(bool on) { mBackground = on; }
  bool backgroundFlag() const { return mBackground; }

  bool event(QEvent* e) override;

signals:
  void signalSpecialCtrl0();
  void signalSpecialCtrl1();
  void signalSpecialCtrl2();
  void signalSpecialCtrl3();
  void signalSpecialCtrlAlt0();
  void signalSpecialCtrlAlt1();
  void signalSpecialCtrlAlt2();
  void signalSpecialCtrlAlt3();
  void signalSpecialCtrlPlus();
  void signalSpecialCtrlMinus();

private:
  // Cleared by Qt should someone else delete the widget, so late updates are
  // dropped rather than posted to a dead object.
  QPointer<QWidget> mDesktopWidget;
  std::map<unsigned int, IPtModel*> mModels;
  bool mBackground = false;
  bool mPlatformStarted = false;
  bool mBackgroundStarted = false;
};

#endif
