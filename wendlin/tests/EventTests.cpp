// Events that scripts make and receive: the W3C initializers and members,
// listener dispatch through capture, target and bubble phases, handler calls
// after the mapped event, the notifiers, and the element's trace lines.

#include <gtest/gtest.h>

#include "wendlin/events/EventObjects.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::ElementBase;
using Wendlin::EventsProperties;
using Wendlin::W3CKeyboardEventObject;
using Wendlin::W3CMouseEventObject;
using Wendlin::WnEventObject;
using Wendlin::WnUIEventObject;

namespace {


Variant B(bool b) { return Variant(b); }
Variant Null() {
  Variant v;
  v.setNull();
  return v;
}
Variant Obj(LiveObject* o) {
  Variant v;
  v.setLiveObject(o);
  return v;
}

LiveObject* Create(const char* type) {
  Array args;
  args[0] = S(type);
  Variant result;
  EventsProperties* events = new EventsProperties;
  const int32_t code = CallByName(events, "createEvent", args, result);
  events->release();
  if (code != 0) {
    return nullptr;
  }
  LiveObject* event = result.getLiveObject();
  event->addRef();
  return event;
}

int32_t CreateCode(const Variant& type) {
  Array args;
  if (!type.isUndefined()) {
    args[0] = type;
  }
  Variant result;
  EventsProperties* events = new EventsProperties;
  const int32_t code = CallByName(events, "createEvent", args, result);
  events->release();
  return code;
}

std::string Shown(const Variant& v) { return v.isUndefined() ? "undefined" : v.toString().encode(); }

} // namespace

TEST(EventObjects, KeyboardInitializerTakesSevenArguments) {
  LiveObject* event = Create("KeyboardEvent");
  ASSERT_NE(event, nullptr);
  // Fresh: no key, so names, location and modifiers are undefined.
  EXPECT_EQ(Shown(GetByName(event, "type")), "keyboard");
  for (const char* name : {"keyName", "keyLocation", "ctrlKey", "altKey", "shiftKey", "metaKey", "keyIdentifier"}) {
    EXPECT_TRUE(GetByName(event, name).isUndefined()) << name;
  }
  Variant r;
  ASSERT_EQ(CallByName(event, "initKeyboardEvent",
                       Args({S("keydown"), B(true), B(true), Null(), S("a"), S("shift alt"), N(0)}), r),
            0);
  auto* key = static_cast<W3CKeyboardEventObject*>(event);
  EXPECT_EQ(key->keyState.getKeyCode(), 260);
  EXPECT_EQ(key->keyState.getCharCode(), 65);
  EXPECT_EQ(Shown(GetByName(event, "keyName")), "A");
  EXPECT_EQ(Shown(GetByName(event, "keyIdentifier")), "U+0041");
  EXPECT_EQ(Shown(GetByName(event, "shiftKey")), "true");
  EXPECT_EQ(Shown(GetByName(event, "altKey")), "true");
  EXPECT_EQ(Shown(GetByName(event, "ctrlKey")), "false");
  EXPECT_EQ(Shown(GetByName(event, "keyLocation")), "0");
  EXPECT_EQ(key->keyState.getKind(), 0);
  EXPECT_EQ(Shown(GetByName(event, "DOM_KEY_LOCATION_NUMPAD")), "3");
  // getModifierState: one argument, names lowered.
  EXPECT_EQ(CallByName(event, "getModifierState", Args({S("Shift")}), r), 0);
  EXPECT_EQ(Shown(r), "true");
  EXPECT_EQ(CallByName(event, "getModifierState", Args({S("capslock")}), r), 0);
  EXPECT_EQ(Shown(r), "false");
  EXPECT_EQ(CallByName(event, "getModifierState", Args({S("shift"), S("alt")}), r), 0);
  EXPECT_TRUE(r.isUndefined());
  // The key text "1" is the keypad key, the first code of that name.
  ASSERT_EQ(CallByName(event, "initKeyboardEvent",
                       Args({S("keyup"), B(false), B(false), Null(), S("1"), S(""), N(3)}), r),
            0);
  EXPECT_EQ(key->keyState.getKeyCode(), 83);
  EXPECT_EQ(Shown(GetByName(event, "keyName")), "1");
  EXPECT_TRUE(GetByName(event, "keyIdentifier").isUndefined());
  // Six arguments: 20, after type and flags were set.
  EXPECT_EQ(CallByName(event, "initKeyboardEvent", Args({S("keydown"), B(true), B(true), Null(), S("a"), S("")}), r),
            20);
  EXPECT_EQ(Shown(GetByName(event, "type")), "keydown");
  EXPECT_EQ(Shown(GetByName(event, "bubbles")), "true");
  EXPECT_EQ(Shown(GetByName(event, "cancelable")), "true");
  event->release();
}

TEST(EventObjects, MouseInitializerAndCreateEvent) {
  TestWindow* window = new TestWindow("w");
  LiveObject* event = Create("MouseEvent");
  ASSERT_NE(event, nullptr);
  Variant r;
  ASSERT_EQ(CallByName(event, "initMouseEvent",
                       Args({S("click"), B(true), B(true), Obj(window), N(2), N(10), N(20), N(30), N(40), B(true),
                             B(false), B(true), B(false), N(0), Null()}),
                       r),
            0);
  EXPECT_EQ(Shown(GetByName(event, "ctrlKey")), "true");
  EXPECT_EQ(Shown(GetByName(event, "shiftKey")), "true");
  EXPECT_EQ(Shown(GetByName(event, "altKey")), "false");
  EXPECT_EQ(Shown(GetByName(event, "metaKey")), "false");
  EXPECT_EQ(Shown(GetByName(event, "screenX")), "10");
  EXPECT_EQ(Shown(GetByName(event, "clientY")), "40");
  EXPECT_EQ(Shown(GetByName(event, "button")), "0");
  // The initializer sets no kind, so the mouse rule leaves detail undefined.
  EXPECT_TRUE(GetByName(event, "detail").isUndefined());
  EXPECT_EQ(GetByName(event, "view").getLiveObject(), window);
  // A related target must be an element; a negative button is refused.
  ASSERT_EQ(CallByName(event, "initMouseEvent",
                       Args({S("mouseover"), B(true), B(true), Variant(), Variant(), Variant(), Variant(), Variant(),
                             Variant(), B(false), B(false), B(false), B(false), Variant(), Obj(window)}),
                       r),
            0);
  EXPECT_EQ(GetByName(event, "relatedTarget").getLiveObject(), window);
  EXPECT_EQ(Shown(GetByName(event, "screenX")), "10");
  EXPECT_EQ(CallByName(event, "initMouseEvent",
                       Args({S("click"), B(true), B(true), Variant(), Variant(), N(1), N(2), N(3), N(4), B(false),
                             B(false), B(false), B(false), N(-1)}),
                       r),
            41);
  EXPECT_EQ(Shown(GetByName(event, "screenX")), "1");
  event->release();

  // createEvent: exact class names only.
  EXPECT_EQ(CreateCode(S("event")), 19);
  EXPECT_EQ(CreateCode(Variant()), 20);
  for (const char* name : {"Event", "UIEvent", "KeyboardEvent", "MouseEvent"}) {
    LiveObject* made = Create(name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->getClassName().encode(), name);
    EXPECT_EQ(made->refCount(), 1);
    EXPECT_EQ(Shown(GetByName(made, "AT_TARGET")), "2");
    EXPECT_EQ(Shown(GetByName(made, "eventPhase")), "0");
    made->release();
  }
  // A UI event's detail must be an integer.
  LiveObject* ui = Create("UIEvent");
  EXPECT_EQ(CallByName(ui, "initUIEvent", Args({S("x"), B(false), B(false), Variant(), N(2.5)}), r), 41);
  EXPECT_EQ(CallByName(ui, "initUIEvent", Args({}), r), 20);
  ui->release();
  window->release();
}

namespace {

/// A window holding a group holding a button, with a dispatch log.
struct Tree {
  TestWindow* window = new TestWindow("w");
  TestElement* group = AddGroup(window, "g");
  TestElement* button = AddButton(group, "b");
  std::vector<std::string> calls;
  ~Tree() {
    // Listeners hold their elements until the window goes.
    window->invalidate();
    window->release();
  }

  /// Adds a listener that records "<name> <phase>" and runs then.
  Variant Listen(ElementBase* on, const char* type, const std::string& name, bool capture,
                 std::function<void(LiveObject* event)> then = nullptr) {
    Variant f = Function([this, name, then](const Variant&, const Array& args) {
      LiveObject* event = args[0].getLiveObject();
      calls.push_back(name + " " + Shown(GetByName(event, "eventPhase")));
      if (then) {
        then(event);
      }
      return 0;
    });
    Variant r;
    EXPECT_EQ(CallByName(on, "addEventListener", Args({S(type), f, B(capture)}), r), 0);
    return f;
  }
  /// Dispatches a new bubbling, cancelable UI event of type on element.
  bool Dispatch(ElementBase* element, const char* type, bool cancelable = true) {
    auto* event = new WnUIEventObject(String(type), true, true, cancelable, nullptr, 0);
    Variant r;
    EXPECT_EQ(CallByName(element, "dispatchEvent", Args({Obj(event)}), r), 0);
    EXPECT_EQ(event->phase, 0);
    EXPECT_EQ(event->getCurrentTarget(), nullptr);
    EXPECT_EQ(event->getTarget(), element);
    event->release();
    return r.getBool();
  }
};

} // namespace

TEST(EventDispatch, PhasesRunOutsideInThenInsideOut) {
  Tree t;
  t.Listen(t.window, "x", "window-capture", true);
  t.Listen(t.group, "x", "group-capture", true);
  t.Listen(t.button, "x", "button-capture", true); // never: a target has no capture phase
  t.Listen(t.button, "x", "button", false);
  t.Listen(t.group, "x", "group", false);
  t.Listen(t.window, "x", "window", false);
  EXPECT_TRUE(t.Dispatch(t.button, "x"));
  EXPECT_EQ(t.calls, (std::vector<std::string>{"window-capture 1", "group-capture 1", "button 2", "group 3",
                                               "window 3"}));
  // The same listener twice is added once; with the other capture value it
  // is a second one.
  Variant f = t.Listen(t.window, "y", "once", false);
  Variant r;
  EXPECT_EQ(CallByName(t.window, "addEventListener", Args({S("y"), f, B(false)}), r), 0);
  EXPECT_EQ(Shown(r), "false");
  EXPECT_EQ(CallByName(t.window, "addEventListener", Args({S("y"), f}), r), 0);
  EXPECT_EQ(Shown(r), "false");
  // Fewer than two arguments: nothing done, undefined.
  EXPECT_EQ(CallByName(t.window, "addEventListener", Args({S("y")}), r), 0);
  EXPECT_TRUE(r.isUndefined());
  // A non-event argument fails with 2.
  EXPECT_EQ(CallByName(t.window, "dispatchEvent", Args({N(1)}), r), 2);
}

TEST(EventDispatch, ListenersAddedOrRemovedDuringADispatch) {
  Tree t;
  // The group had listeners of the type when the dispatch began: a bubble
  // listener added during capture runs in this dispatch's bubble phase.
  t.Listen(t.group, "x", "group-capture", true, [&](LiveObject*) {
    t.Listen(t.group, "x", "group-late", false);
    t.Listen(t.window, "x", "window-late", false); // the window had none
  });
  t.Listen(t.button, "x", "button", false);
  t.Dispatch(t.button, "x");
  EXPECT_EQ(t.calls, (std::vector<std::string>{"group-capture 1", "button 2", "group-late 3"}));
  t.calls.clear();

  // A listener removed by an earlier one is not called again.
  Tree u;
  Variant second;
  std::vector<std::string> removed;
  u.Listen(u.button, "x", "first", false, [&](LiveObject*) {
    Variant r;
    CallByName(u.button, "removeEventListener", Args({S("x"), second, B(false)}), r);
    removed.push_back(Shown(r));
  });
  second = u.Listen(u.button, "x", "second", false);
  u.Dispatch(u.button, "x");
  u.Dispatch(u.button, "x");
  EXPECT_EQ(u.calls, (std::vector<std::string>{"first 2", "first 2"}));
  EXPECT_EQ(removed, (std::vector<std::string>{"true", "false"}));
  Variant r;
  EXPECT_EQ(CallByName(u.button, "removeEventListener", Args({S("x"), second, B(false)}), r), 0);
  EXPECT_EQ(Shown(r), "false");
}

TEST(EventDispatch, StoppingFailingAndInitializingInsideListeners) {
  Tree t;
  // A failing listener stops neither later listeners nor phases; stopping
  // lets the rest of the current object's listeners run.
  t.Listen(t.button, "x", "fails", false);
  Variant r;
  Variant failing = Function([&](const Variant&, const Array&) -> int32_t {
    t.calls.push_back("throws");
    throw std::runtime_error("listener failed");
  });
  CallByName(t.button, "addEventListener", Args({S("x"), failing}), r);
  t.Listen(t.button, "x", "after", false);
  t.Listen(t.group, "x", "group", false);
  t.Dispatch(t.button, "x");
  EXPECT_EQ(t.calls, (std::vector<std::string>{"fails 2", "throws", "after 2", "group 3"}));
  t.calls.clear();
  t.Listen(t.button, "s", "stops", false, [](LiveObject* e) {
    Variant ignored;
    CallByName(e, "stopPropagation", Array(), ignored);
    // initEvent while dispatching changes nothing.
    CallByName(e, "initEvent", Args({S("other"), B(false), B(false)}), ignored);
  });
  t.Listen(t.button, "s", "same-object", false);
  t.Listen(t.group, "s", "group", false);
  t.Dispatch(t.button, "s");
  EXPECT_EQ(t.calls, (std::vector<std::string>{"stops 2", "same-object 2"}));
  // preventDefault: only on a cancelable event.
  t.Listen(t.button, "p", "prevents", false, [](LiveObject* e) {
    Variant ignored;
    CallByName(e, "preventDefault", Array(), ignored);
  });
  EXPECT_FALSE(t.Dispatch(t.button, "p", true));
  EXPECT_TRUE(t.Dispatch(t.button, "p", false));
}

TEST(EventDispatch, AnElementReleasedByAListenerLivesUntilTheDispatchEnds) {
  Tree t;
  TestElement* doomed = AddButton(t.group, "doomed");
  t.Listen(doomed, "x", "removes", false, [&](LiveObject* e) {
    t.group->removeChild(doomed);
    // Still answering: the dispatch holds it.
    EXPECT_EQ(Shown(GetByName(e, "eventPhase")), "2");
  });
  t.Listen(t.window, "x", "window", false);
  t.Dispatch(doomed, "x");
  EXPECT_EQ(t.calls, (std::vector<std::string>{"removes 2", "window 3"}));
  EXPECT_EQ(t.group->getChildren().size(), 1);
}

TEST(Handlers, AMappedHandlerRunsAfterItsListenersUnlessTheyPreventIt) {
  Tree t;
  LogRecorder log;
  int onChange = 0;
  int onClick = 0;
  t.button->createProperty("onChange", Function([&](const Variant&, const Array&) {
    ++onChange;
    return 0;
  }));
  t.button->createProperty("onClick", Function([&](const Variant&, const Array& args) {
    EXPECT_EQ(args.length(), 0u);
    ++onClick;
    return 0;
  }));
  t.Listen(t.window, "change", "window", false);
  t.Listen(t.window, "click", "never", false);
  // An empty name: the default "onClick", without an event.
  EXPECT_EQ(t.button->callEventHandler(String()), 0);
  EXPECT_EQ(onClick, 1);
  EXPECT_TRUE(t.calls.empty());
  // "onChange" dispatches "change" first.
  EXPECT_EQ(t.button->callEventHandler(String("onChange")), 0);
  EXPECT_EQ(onChange, 1);
  EXPECT_EQ(t.calls, (std::vector<std::string>{"window 3"}));
  // A listener that prevents the default keeps the handler and its lines
  // from running.
  t.Listen(t.group, "change", "prevents", false, [](LiveObject* e) {
    Variant ignored;
    CallByName(e, "preventDefault", Array(), ignored);
  });
  log.lines.clear();
  EXPECT_EQ(t.button->callEventHandler(String("onChange")), 0);
  EXPECT_EQ(onChange, 1);
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.find("onChange event"), std::string::npos) << line;
  }
  EXPECT_NE(log.lines.back().find(": event default handling prevented by EventHandler"), std::string::npos);
  // A member that does not exist answers 24, and a handler's own code is
  // passed on.
  EXPECT_EQ(t.button->callEventHandler(String("onMissing")), 24);
  t.button->createProperty("onFail", Function([](const Variant&, const Array&) { return 54; }));
  log.lines.clear();
  EXPECT_EQ(t.button->callEventHandler(String("onFail")), 54);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[0].find(" onFail event handler called"), std::string::npos);
  EXPECT_NE(log.lines[1].find(" onFail event not handled"), std::string::npos);
}

TEST(Handlers, TheElementLogsWithItsLabel) {
  const int before = ElementCount();
  LogRecorder log;
  TestElement* button = AddButton(nullptr, "");
  char id[32];
  std::snprintf(id, sizeof id, "%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(button)));
  EXPECT_EQ(button->describeForLog().encode(), std::string("[Button:") + id + "]");
  EXPECT_EQ(log.lines.back(), std::string("8 [Button:") + id + "] Created");
  TestElement* named = AddButton(nullptr, "ok");
  GiveWidgets(named);
  EXPECT_NE(named->describeForLog().encode().find(" 'ok' W:"), std::string::npos);
  named->release();
  // Long values: the first 30, " ... ", the last 60; 100 are kept whole.
  std::string value;
  for (int i = 0; i < 250; ++i) {
    value += static_cast<char>('a' + i % 26);
  }
  log.lines.clear();
  button->logProperty(MemberID("text"), S(value.c_str()));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], std::string("16 [Button:") + id + "] property 'text' = " + value.substr(0, 30) + " ... " +
                              value.substr(190));
  log.lines.clear();
  button->logProperty(MemberID("text"), S(value.substr(0, 100).c_str()));
  EXPECT_EQ(log.lines[0], std::string("16 [Button:") + id + "] property 'text' = " + value.substr(0, 100));
  // An id without a name writes nothing.
  log.lines.clear();
  button->logProperty(MemberID("zzzz"), S("x"));
  EXPECT_TRUE(log.lines.empty());
  button->logWarningOrError(String("careful"), false);
  EXPECT_EQ(log.lines.back(), std::string("2 Warning: [Button:") + id + "] careful");
  button->release();
  // Level 8 off: creating writes nothing.
  LogRecorder errorsOnly(Wendlin::kLogError);
  TestElement* quiet = AddButton(nullptr, "q");
  EXPECT_TRUE(errorsOnly.lines.empty());
  quiet->release();
  EXPECT_EQ(ElementCount(), before);
}

TEST(Notifiers, KeyAndMouseEventsReachListeners) {
  Tree t;
  t.Listen(t.window, "keydown", "window", false, [](LiveObject* e) {
    Variant ignored;
    EXPECT_EQ(Shown(GetByName(e, "keyName")), "A");
    CallByName(e, "preventDefault", Array(), ignored);
  });
  Wendlin::KeyState down(260, 65, 0, 0, 0, 0);
  EXPECT_TRUE(Wendlin::KeyboardEventNotifier(down, t.button).prevented);
  // No kind or no element: nothing is dispatched.
  EXPECT_FALSE(Wendlin::KeyboardEventNotifier(Wendlin::KeyState(260, 65, 0, 0, -1, 0), t.button).prevented);
  EXPECT_FALSE(Wendlin::KeyboardEventNotifier(down, nullptr).prevented);
  EXPECT_EQ(t.calls.size(), 1u);
  // A mousemove is not cancelable; a click carries its click count.
  t.Listen(t.group, "mousemove", "move", false, [](LiveObject* e) {
    EXPECT_EQ(Shown(GetByName(e, "cancelable")), "false");
    EXPECT_TRUE(GetByName(e, "detail").isUndefined());
  });
  t.Listen(t.group, "click", "click", false, [](LiveObject* e) {
    EXPECT_EQ(Shown(GetByName(e, "detail")), "2");
    EXPECT_EQ(Shown(GetByName(e, "button")), "0");
  });
  Wendlin::MouseState mouse;
  mouse.setTarget(t.button);
  mouse.kind = 4;
  Wendlin::MouseEventNotifier(mouse, Wendlin::KeyModifierState(), Wendlin::KeyModeState());
  mouse.kind = 3;
  mouse.clickCount = 2;
  mouse.setButton(0);
  Wendlin::MouseEventNotifier(mouse, Wendlin::KeyModifierState(), Wendlin::KeyModeState());
  mouse.setTarget(nullptr);
  EXPECT_EQ(t.calls, (std::vector<std::string>{"window 3", "move 3", "click 3"}));
}
