// ControllerTest.cpp - the model registry, relaying of thumbnail updates, and Qt's own events on the controller.
#include "ShellTestSupport.h"

#include "fetchora/shell/CController.h"
#include "fetchora/shell/FileModel.h"
#include "fetchora/shell/PtEvent.h"
#include "fetchora/shell/PtBackgroundLink.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

#include <thread>

namespace {

// Records the thumbnail-update events it receives.
class ReceivingWidget : public QWidget {
public:
  // One delivered event; media[i] and status[i] belong to the same update, in the order the event
  // held them.
  struct Received {
    int type;
    unsigned int requestor;
    std::vector<unsigned int> media;
    std::vector<int> status;
  };
  std::vector<Received> received;

protected:
  bool event(QEvent* e) override
  {
    // The event is recognised by its class, not its type number, so the number is recorded for the
    // test to check. Other events must go on to QWidget, which relies on them.
    if (auto* u = dynamic_cast<PtImageViewUpdateEvent*>(e)) {
      Received r{static_cast<int>(e->type()), u->requestorId(), {}, {}};
      for (const PtImageUpdate& up : u->updates()) {
        r.media.push_back(up.mMediaId);
        r.status.push_back(up.mStatus);
      }
      received.push_back(r);
      return true;
    }
    return QWidget::event(e);
  }
};

PtImageViewUpdateEvent* ThreeUpdates(unsigned int requestor)
{
  // The ids are out of order and each status differs, so a relay that sorted, merged or dropped
  // updates would show. The event is on the heap because postEvent() takes ownership of it.
  auto* e = new PtImageViewUpdateEvent(kPtImageViewUpdateEvent, requestor);
  e->push_back(PtImageUpdate(7, PtPixmap(), PtImageUpdate::kDelivered));
  e->push_back(PtImageUpdate(3, PtPixmap(), PtImageUpdate::kFailed));
  e->push_back(PtImageUpdate(9, PtPixmap(), PtImageUpdate::kCancelled));
  return e;
}

// A background pool that records how the controller starts and stops it;
// installed for the life of the object.
struct RecordingPool {
  RecordingPool() { PtBackgroundLink::installPool(&start, &stop); }
  ~RecordingPool() { PtBackgroundLink::installPool(nullptr, nullptr); }
  static void start(int threadCount, int priorityClass)
  {
    ++starts;
    lastThreadCount = threadCount;
    lastPriorityClass = priorityClass;
  }
  static void stop() { ++stops; }
  // The pool is installed as plain function pointers, so the counters have to be static. They are
  // not reset between tests, which is why tests compare against values read beforehand.
  static inline int starts = 0, stops = 0, lastThreadCount = -1, lastPriorityClass = -1;
};

} // namespace

TEST(CController, RegistersTheFileModelAndRefusesATakenId)
{
  TestApp app;
  RecordingPool pool;
  const int starts = RecordingPool::starts;
  CController controller;
  ASSERT_EQ(controller.init(), 0);
  IPtModel* fileModel = controller.getIPtModel(0);
  ASSERT_NE(dynamic_cast<FileModel*>(fileModel), nullptr);
  EXPECT_EQ(controller.getIQeModel(0), fileModel);

  auto* second = new FileModel;
  EXPECT_FALSE(controller.addIPtModel(second, 0));
  // A refused model stays with the caller, who has to delete it.
  delete second;
  EXPECT_EQ(controller.getIPtModel(0), fileModel);

  EXPECT_TRUE(controller.addIPtModel(new FileModel, 1));
  EXPECT_TRUE(controller.removeIPtModel(1));
  EXPECT_FALSE(controller.removeIPtModel(1));
  EXPECT_EQ(controller.getIPtModel(1), nullptr);
  EXPECT_EQ(controller.getModelStatus(), 0);
  EXPECT_EQ(controller.getMainWindowSize(), QSize(-1, -1));
  EXPECT_EQ(RecordingPool::starts, starts); // no background flag
}

TEST(CController, WorkerUpdatesReachTheDesktopWidgetAsOneEvent)
{
  TestApp app;
  CController controller;
  auto* widget = new ReceivingWidget;
  controller.setDesktopWidget(widget);

  // postEvent() may be called from any thread and needs no event loop in the worker. The event
  // waits in the queue of the controller's thread until the main thread processes it below.
  std::thread worker([&controller] { QCoreApplication::postEvent(&controller, ThreeUpdates(42)); });
  worker.join();
  ASSERT_TRUE(SpinUntil([&] { return !widget->received.empty(); }));
  // One more round gives a second event the chance to arrive, so the size check would catch
  // updates relayed twice or one by one.
  QCoreApplication::processEvents();
  ASSERT_EQ(widget->received.size(), 1u);
  EXPECT_EQ(widget->received[0].type, 1103);
  EXPECT_EQ(widget->received[0].requestor, 42u);
  EXPECT_EQ(widget->received[0].media, (std::vector<unsigned int>{7, 3, 9}));
  // Delivered is 0, failed is 2 and cancelled is 1, in the order in which ThreeUpdates() added
  // them.
  EXPECT_EQ(widget->received[0].status, (std::vector<int>{0, 2, 1}));
  // The controller deletes its desktop widget.
}

TEST(CController, UpdatesWithoutADesktopWidgetAreDropped)
{
  TestApp app;
  // On the heap because the test ends by handing it to deleteLater().
  auto* controller = new CController;
  {
    auto* widget = new ReceivingWidget;
    controller->setDesktopWidget(widget);
    // The controller must notice that its widget was deleted from outside; getDesktopWidget()
    // returns null afterwards, and both events posted below find no receiver.
    delete widget; // gone before the update arrives
  }
  QCoreApplication::postEvent(controller, ThreeUpdates(1));
  QCoreApplication::postEvent(controller, new PtEvent(1200, 1));
  QCoreApplication::processEvents();
  EXPECT_EQ(controller->getDesktopWidget(), nullptr);

  // Qt's own events still work: queued calls and deferred deletion.
  bool called = false;
  QTimer::singleShot(0, controller, [&called] { called = true; });
  ASSERT_TRUE(SpinUntil([&] { return called; }));
  QPointer<CController> watch(controller);
  controller->deleteLater();
  // Deferred deletions are not carried out by a plain processEvents() outside a running event
  // loop, so they are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
}

TEST(CController, BackgroundWorkersFollowTheFlag)
{
  TestApp app;
  {
    RecordingPool pool;
    const int starts = RecordingPool::starts, stops = RecordingPool::stops;
    {
      // The controller's scope ends inside the pool's, so its destructor still finds the installed
      // stop function. The count of stops is unchanged after init() and one higher once the
      // controller is gone.
      CController controller;
      controller.setBackgroundFlag(true);
      ASSERT_EQ(controller.init(), 0);
      // The pool's default count, in priority class 1.
      EXPECT_EQ(RecordingPool::starts, starts + 1);
      EXPECT_EQ(RecordingPool::lastThreadCount, 0);
      EXPECT_EQ(RecordingPool::lastPriorityClass, 1);
      EXPECT_EQ(RecordingPool::stops, stops);
    }
    EXPECT_EQ(RecordingPool::stops, stops + 1);
  }
  // Without an installed pool nothing starts, and nothing is stopped.
  CController controller;
  controller.setBackgroundFlag(true);
  EXPECT_EQ(controller.init(), 0);
}
