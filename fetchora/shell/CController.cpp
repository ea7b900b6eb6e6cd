// CController.cpp - model registry, start and stop of the platform and workers, and relaying of thumbnail updates.
#include "fetchora/shell/CController.h"

#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "fetchora/shell/FileModel.h"
#include "fetchora/shell/PtEvent.h"
#include "fetchora/shell/PtBackgroundLink.h"
#include "fetchora/ptplatform/public/includes/PtPostEvent.h"

#include <QCoreApplication>

CController::CController() = default;

// Teardown mirrors init() in reverse: widget and models go while the workers and the platform
// layer still run. If Qt has already destroyed the widget, the QPointer reads null and the delete
// does nothing.
CController::~CController()
{
  delete mDesktopWidget.data();
  mDesktopWidget = nullptr;
  std::map<unsigned int, IPtModel*> models;
  // Emptying the registry before any delete means a model destructor that looks up an id finds
  // nothing, not a half-destroyed neighbour.
  models.swap(mModels);
  for (auto& [id, model] : models)
    delete model;
  // Both flags are set only after their start call returned, so when init() threw, only what
  // really started is stopped.
  if (mBackgroundStarted)
    PtBackgroundLink::shutdown();
  if (mPlatformStarted)
    PtPlatformUninit();
}

int CController::init()
{
  PtPlatformInit(PtConfig());
  mPlatformStarted = true;
  if (mBackground)
    mBackgroundStarted = PtBackgroundLink::startup(0, 1);
  addIPtModel(new FileModel, 0);
  return 0;
}

IPtModel* CController::getIPtModel(unsigned int modelId)
{
  const auto it = mModels.find(modelId);
  return it == mModels.end() ? nullptr : it->second;
}

bool CController::addIPtModel(IPtModel* model, unsigned int modelId)
{
  // emplace never overwrites: for a taken id the registered model stays and the caller still owns
  // the rejected one.
  return mModels.emplace(modelId, model).second;
}

bool CController::removeIPtModel(unsigned int modelId)
{
  const auto it = mModels.find(modelId);
  if (it == mModels.end())
    return false;
  IPtModel* model = it->second;
  mModels.erase(it);
  delete model;
  return true;
}

bool CController::event(QEvent* e)
{
  // Qt's own events (deferred deletion, queued calls, timers) keep their
  // meaning; only the program's own types are routed here.
  if (e->type() < QEvent::User)
    return QObject::event(e);

  auto* update = dynamic_cast<PtImageViewUpdateEvent*>(e);
  QWidget* target = mDesktopWidget.data();
  if (!update || !target)
    return false;
  // Qt destroys a posted event after delivery, so the updates are copied into a new event.
  auto* relay = new PtImageViewUpdateEvent(kPtImageViewUpdateEvent, update->requestorId());
  for (const PtImageUpdate& u : update->updates())
    relay->push_back(u);
  PtPostEvent(target, relay);
  return false;
}
