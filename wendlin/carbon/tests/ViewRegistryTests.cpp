// The widgets of a native view get its events through the shared handler:
// in order, safely while they are removed, with the host's fallback and one
// pass to the next handler for events no widget takes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/ctl/PlatCtl.h"
#include "platform/loop/PlatLoop.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;

namespace {

// A widget whose answer each test sets through onEvent. Without a function it declines the event.
// The count goes up before the function runs, so events that are declined or end in an exception
// are counted too.
class HandlingWidget : public Wendlin::UIWidget {
public:
  explicit HandlingWidget(Wendlin::ElementBase* e) : UIWidget(e) {}
  std::function<bool(Wendlin::NativeEvent&, int32_t&)> onEvent;
  int calls = 0;
  bool handleEvent(Wendlin::NativeEvent& event, int32_t& status) override {
    ++calls;
    return onEvent ? onEvent(event, status) : false;
  }
};

struct Fallback {
  int calls = 0;
  bool accept = false;
  // The registry hands back the data pointer given to setHostFallback, here the Fallback itself.
  // The status is written only when the event is accepted.
  static bool Call(plat::EventHandlerCallRef, plat::EventRef, void*, void* data, int32_t& status) {
    auto* self = static_cast<Fallback*>(data);
    ++self->calls;
    if (self->accept) {
      status = 7;
    }
    return self->accept;
  }
};

// Global because Next is a plain function installed without user data. SetUp resets it for each
// test.
int gNextCalls = 0;

// The handler behind the registry's. Its -5 is used by no other handler here, so a Send that
// returns it shows that the event was passed on.
plat::OSStatus Next(plat::EventHandlerCallRef, plat::EventRef, void*) {
  ++gNextCalls;
  return -5;
}

class ViewRegistry : public ::testing::Test {
protected:
  void SetUp() override {
    gNextCalls = 0;
    registry = Wendlin::ViewWidgetRegistry::create();
    target = plat::NewEventTarget();
    const plat::EventTypeSpec types[] = {{plat::kEventClassMouse, 1}};
    plat::InstallEventHandler(target, &Next, 1, types, nullptr, nullptr);
    // Handlers installed later on a target are called first, so the registry's, installed after
    // Next, sees the event before it. The view travels as user data, which tells the shared
    // handler whose widgets to look up.
    plat::InstallEventHandler(target, Wendlin::ViewWidgetRegistry::getHandler(), 1, types, view, nullptr);
    element = new TestElement("Button", Wendlin::kButtonElementID, "b", 0, nullptr);
  }
  void TearDown() override {
    // The target goes first, since its handler relies on the registry. The element is released
    // last.
    plat::DisposeEventTarget(target);
    Wendlin::ViewWidgetRegistry::destroy();
    element->release();
  }
  plat::OSStatus Send() {
    // The event lives on the stack and only for this one dispatch, so nothing may keep it.
    plat::Event e(plat::kEventClassMouse, 1, 0.0);
    return plat::SendEventToEventTarget(&e, target);
  }

  Toolkit toolkit;
  Wendlin::ViewWidgetRegistry* registry = nullptr;
  plat::EventTargetRef target = nullptr;
  // Only a key for the registry. There is no object at this address, so it must not be
  // dereferenced.
  void* view = reinterpret_cast<void*>(0x1000);
  Wendlin::ElementBase* element = nullptr;
};

} // namespace

TEST_F(ViewRegistry, AViewWithoutWidgetsGoesToTheHostThenOnOnce) {
  Fallback fallback;
  registry->setHostFallback(&Fallback::Call, &fallback);
  EXPECT_EQ(Send(), -5);
  EXPECT_EQ(fallback.calls, 1);
  EXPECT_EQ(gNextCalls, 1);
  // Once accepted, the host's status 7 is the result and the count of Next stays at 1.
  fallback.accept = true;
  EXPECT_EQ(Send(), 7);
  EXPECT_EQ(gNextCalls, 1);
}

TEST_F(ViewRegistry, WidgetsTakeEventsInOrderAndPassThemOnOnce) {
  HandlingWidget first(element), second(element);
  registry->add(view, &first);
  registry->add(view, &second);
  EXPECT_EQ(registry->findFirst(view), &first);
  Fallback fallback;
  registry->setHostFallback(&Fallback::Call, &fallback);
  // Two requests to pass the event on: the next handler once, one status.
  first.onEvent = [](Wendlin::NativeEvent& event, int32_t&) {
    auto& carbon = static_cast<Wendlin::CarbonUIEvent&>(event);
    EXPECT_TRUE(carbon.isFromHandler());
    EXPECT_EQ(carbon.passOn(), -5);
    EXPECT_EQ(carbon.passOn(), -5);
    carbon.disallowHostFallback();
    return false;
  };
  EXPECT_EQ(Send(), -5);
  EXPECT_EQ(gNextCalls, 1);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(fallback.calls, 0); // the widget refused the host

  second.onEvent = [](Wendlin::NativeEvent&, int32_t& status) {
    status = 0;
    return true;
  };
  // The first widget now declines, the second takes the event with status 0, and neither the host
  // nor Next is reached.
  first.onEvent = nullptr;
  EXPECT_EQ(Send(), 0);
  EXPECT_EQ(gNextCalls, 1);
  // Both widgets are locals, so they must be out of the registry before the test returns.
  registry->remove(view, &first);
  registry->remove(view, &second);
  EXPECT_EQ(registry->findFirst(view), nullptr);
}

TEST_F(ViewRegistry, AWidgetRemovedByItsOwnHandlerEndsTheDispatch) {
  auto* first = new HandlingWidget(element);
  HandlingWidget second(element);
  registry->add(view, first);
  // The widget leaves the list while the registry is dispatching to it, and its status 3 must
  // still come through. It is deleted only after Send has returned, because the function being run
  // is its own member.
  first->onEvent = [&](Wendlin::NativeEvent&, int32_t& status) {
    registry->remove(view, first);
    status = 3;
    return true;
  };
  EXPECT_EQ(Send(), 3);
  EXPECT_EQ(registry->findFirst(view), nullptr);
  delete first;

  // An exception leaves no handler: -9868, and the view's list is usable after.
  registry->add(view, &second);
  // The handler catches the exception and turns it into an error status. The next Send reaches the
  // widget again, so calls ends at 2.
  second.onEvent = [](Wendlin::NativeEvent&, int32_t&) -> bool { throw std::runtime_error("x"); };
  EXPECT_EQ(Send(), Wendlin::eventInternalErr);
  second.onEvent = nullptr;
  EXPECT_EQ(Send(), -5);
  EXPECT_EQ(second.calls, 2);
  registry->remove(view, &second);
}

TEST_F(ViewRegistry, AWidgetOfAnInvalidatedElementHearsOnlyOfItsViewsDisposal) {
  const plat::EventTypeSpec disposal[] = {{plat::kEventClassControl, plat::kEventControlDispose}};
  // The fixture installs the registry's handler for one mouse event only, so the disposal event
  // needs its own installation with the same view.
  plat::InstallEventHandler(target, Wendlin::ViewWidgetRegistry::getHandler(), 1, disposal, view, nullptr);
  HandlingWidget widget(element);
  registry->add(view, &widget);
  element->invalidate();
  // The widget is still registered but skipped, and the event goes on to Next.
  EXPECT_EQ(Send(), -5);
  EXPECT_EQ(widget.calls, 0);
  plat::Event gone(plat::kEventClassControl, plat::kEventControlDispose, 0.0);
  plat::SendEventToEventTarget(&gone, target);
  EXPECT_EQ(widget.calls, 1);
  registry->remove(view, &widget);
}
