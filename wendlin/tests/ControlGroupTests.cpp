// The control, display, value and geometry groups on elements that carry
// the real groups: focus between controls, shortcut keys, notify, show and
// hide, value ranges, and bounds, sizes and their limits.

#include <gtest/gtest.h>

#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/ControlProperties.h"
#include "wendlin/properties/GeometryProperties.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::ElementBase;

namespace {

// Puts and reads members by name on controls that carry the real property groups, and checks
// values, error codes and side effects. One ControlGroupSet serves all controls of a test, so an
// element's own state must stay apart from its neighbours'. Control chooses the number or the
// boolean value group by its kind and enters itself in its parent. Make records only controls
// without a parent; TearDown releases those and leaves children to their parent. The groups go
// after that, when the fixture's members are destroyed.
struct ControlGroupSet {
  Wendlin::ComponentProperties* component = new Wendlin::ComponentProperties;
  Wendlin::ControlProperties* control = new Wendlin::ControlProperties;
  Wendlin::DisplayProperties* display = new Wendlin::DisplayProperties;
  Wendlin::ValueProperties* value = new Wendlin::ValueProperties;
  Wendlin::BoolValueProperties* boolValue = new Wendlin::BoolValueProperties;
  Wendlin::GeometryProperties* geometry = new Wendlin::GeometryProperties;
  // Loads the defaults that the tests read before putting anything, such as a maxvalue of 1.
  ControlGroupSet() {
    component->initDefaults(nullptr);
    control->initDefaults(nullptr);
    display->initDefaults(nullptr);
    value->initDefaults(nullptr);
    boolValue->initDefaults(nullptr);
  }
  // Gives up the set's own reference to each group. TearDown has already released the recorded
  // elements by then.
  ~ControlGroupSet() {
    // The list type is spelled out because the pointers have different types, from which the loop
    // could not deduce one.
    for (LiveObject* g : std::initializer_list<LiveObject*>{component, control, display, value, boolValue, geometry}) {
      g->release();
    }
  }
};

/// A control with the real groups; kind 0x10000 takes the boolean value.
class Control : public ElementBase {
public:
  Control(ControlGroupSet& groups, const char* className, const char* name, uint32_t kind, ElementBase* parent,
          const char* defaultEvent = "onClick")
      : ElementBase(String(className), String(className).toLower(), String(name), kind, parent, defaultEvent,
                    nullptr) {
    // An element gets exactly one value group, so "value" is either a number or a boolean. The
    // cast brings both branches to the common base type.
    for (NbCore::LiveComponent* g : std::initializer_list<NbCore::LiveComponent*>{
             groups.component, groups.control, groups.display,
             (kind & 0x10000) ? static_cast<NbCore::LiveComponent*>(groups.boolValue) : groups.value,
             groups.geometry}) {
      addComponent(g);
    }
    // A control with a parent enters itself here, which is why Make does not record it.
    if (parent) {
      parent->insertChild(this, -1);
    }
  }
  // These tests construct their controls directly, so creating children by type is not supported.
  ElementBase* createElement(ElementBase*, const String&, const Array&) override { return nullptr; }
};


// Turns a member into text so that one comparison covers numbers, booleans and compound values; a
// location reads as "10,20".
std::string Text(LiveObject* o, const char* name) {
  return GetByName(o, name).toString().encode();
}


class ControlGroups : public ::testing::Test {
protected:
  void TearDown() override {
    for (ElementBase* e : made) {
      e->release();
    }
  }
  // The class name also serves as the element's name. The returned pointer is borrowed: TearDown
  // or the parent releases the control, so a test must not.
  Control* Make(const char* className, uint32_t kind = 0, ElementBase* parent = nullptr) {
    auto* c = new Control(groups, className, className, kind, parent);
    if (!parent) {
      made.push_back(c);
    }
    return c;
  }
  // Declared first and therefore destroyed last, after the groups.
  Toolkit toolkit;
  ControlGroupSet groups;
  std::vector<ElementBase*> made;
};

} // namespace

TEST_F(ControlGroups, ValuesStayWithinTheirRange) {
  Control* slider = Make("Slider");
  EXPECT_EQ(Text(slider, "maxvalue"), "1");
  // Widens the default range of 0 to 1 so that the rows below have room.
  ASSERT_EQ(PutByName(slider, "maxvalue", N(100)), 0);
  // The rows work on one slider, each starting from what the row before left, so their order
  // matters. With the value at 20, a minimum of 50 lifts it to 50, and lowering the minimum to 30
  // leaves it there. A maximum of 10 then pulls a value and minimum of 30 down to 10.
  struct Case {
    const char* member;
    double put;
    const char* value;
    const char* minvalue;
    const char* maxvalue;
  } cases[] = {
      {"value", 150, "100", "0", "100"},
      {"value", -5, "0", "0", "100"},
      {"value", 20, "20", "0", "100"},
      {"minvalue", 50, "50", "50", "100"}, // the value moves up first
      {"value", 20, "50", "50", "100"},
      {"minvalue", 30, "50", "30", "100"},
      {"value", 20, "30", "30", "100"},
      {"maxvalue", 10, "10", "10", "10"}, // value and minimum follow down
  };
  for (const Case& c : cases) {
    // A number outside the range is no error: it is moved to the nearest limit and the put still
    // answers 0.
    EXPECT_EQ(PutByName(slider, c.member, N(c.put)), 0);
    EXPECT_EQ(Text(slider, "value") + " " + Text(slider, "minvalue") + " " + Text(slider, "maxvalue"),
              std::string(c.value) + " " + c.minvalue + " " + c.maxvalue)
        << c.member << " " << c.put;
  }
  // A widget gets all three at once.
  GiveWidgets(slider);
  EXPECT_EQ(PutByName(slider, "value", N(10)), 0);

  Control* box = Make("Checkbox", 0x10000);
  EXPECT_EQ(Text(box, "value"), "false");
  // The boolean group converts what it is given, so the number 1 reads back as true.
  EXPECT_EQ(PutByName(box, "value", N(1)), 0);
  EXPECT_EQ(Text(box, "value"), "true");
}

TEST_F(ControlGroups, ActiveShortcutsShowHideAndNotify) {
  TestWindow* window = new TestWindow("w");
  // The window does not come from Make, so it has to be recorded by hand.
  made.push_back(window);
  Control* first = Make("Button", 0, window);
  Control* second = Make("Button", 0, window);
  EXPECT_EQ(Text(first, "active"), "false");
  ASSERT_EQ(PutByName(first, "active", Variant(true)), 0);
  EXPECT_EQ(window->getActiveElement(), first);
  // The window has one active element, so activating the second control must also make the first
  // read false.
  ASSERT_EQ(PutByName(second, "active", Variant(true)), 0);
  EXPECT_EQ(Text(first, "active"), "false");
  EXPECT_EQ(window->getActiveElement(), second);
  // Deactivating the active control leaves the window with none; the focus does not go back to the
  // first.
  ASSERT_EQ(PutByName(second, "active", Variant(false)), 0);
  EXPECT_EQ(window->getActiveElement(), nullptr);

  // A single letter is stored in upper case, while a key name keeps its spelling. Empty and
  // unknown names are refused with 19; their null in stored skips the read.
  struct Case {
    const char* put;
    int32_t code;
    const char* stored;
  } keys[] = {{"a", 0, "A"}, {"F5", 0, "F5"}, {"f5", 0, "f5"}, {"", 19, nullptr}, {"xyz", 19, nullptr}};
  for (const Case& c : keys) {
    EXPECT_EQ(PutByName(first, "shortcutKey", S(c.put)), c.code) << c.put;
    if (c.stored) {
      EXPECT_EQ(Text(first, "shortcutKey"), c.stored) << c.put;
    }
  }

  Variant result;
  // show answers the number 0 but hide answers undefined, so the type is checked as well as the
  // value.
  ASSERT_EQ(CallByName(first, "show", Array(), result), 0);
  EXPECT_EQ(result.getType(), Variant::kNumber);
  EXPECT_EQ(result.getInteger(), 0);
  ASSERT_EQ(CallByName(first, "hide", Array(), result), 0);
  EXPECT_TRUE(result.isUndefined());
  EXPECT_EQ(Text(first, "visible"), "false");
  EXPECT_EQ(PutByName(first, "graphics", N(1)), 2);

  // notify runs the default handler of an enabled element; a check box
  // without a widget also flips its value.
  int clicks = 0;
  first->createProperty(String("onClick"), Function([&](const Variant&, const Array&) {
                          ++clicks;
                          return 0;
                        }));
  // Without an argument notify uses the default event, here the "onClick" from Control's
  // constructor.
  ASSERT_EQ(CallByName(first, "notify", Array(), result), 0);
  EXPECT_EQ(clicks, 1);
  Array onFocus;
  onFocus[0] = S("onFocus");
  EXPECT_EQ(CallByName(first, "notify", onFocus, result), 0); // no such handler
  ASSERT_EQ(PutByName(first, "enabled", Variant(false)), 0);
  // A disabled element still answers 0, but its handler does not run, so the count stays at 1.
  ASSERT_EQ(CallByName(first, "notify", Array(), result), 0);
  EXPECT_EQ(clicks, 1);
  Control* box = Make("Checkbox", 0x10000);
  ASSERT_EQ(CallByName(box, "notify", Array(), result), 0);
  EXPECT_EQ(Text(box, "value"), "true");
}

TEST_F(ControlGroups, BoundsSizesAndTheirLimits) {
  Control* e = Make("Panel");
  Variant read;
  uint32_t id = 0;
  int32_t kind = 0;
  e->getIDForName(String("bounds"), id, kind, 0);
  // Calls get directly because the code itself is of interest here.
  EXPECT_EQ(e->get(id, read, nullptr), 2); // no location yet

  // The numbers are left, top, right and bottom, so the size is 110 - 10 by 70 - 20.
  ASSERT_EQ(PutByName(e, "bounds", Numbers({10, 20, 110, 70})), 0);
  EXPECT_EQ(Text(e, "location"), "10,20");
  EXPECT_EQ(Text(e, "size"), "100,50");
  EXPECT_EQ(Text(e, "bounds"), "10,20,110,70");
  EXPECT_EQ(Text(e, "placement"), "10,20,110,70");

  EXPECT_EQ(Text(e, "minimumSize"), "0,0");
  EXPECT_TRUE(GetByName(e, "maximumSize").isUndefined());
  ASSERT_EQ(PutByName(e, "minimumSize", Numbers({200, 0})), 0);
  // Only the width is below its minimum: 50 becomes 200, and the height stays 50.
  ASSERT_EQ(PutByName(e, "bounds", Numbers({0, 0, 50, 50})), 0);
  EXPECT_EQ(Text(e, "size"), "200,50");
  // Raising the minimum resizes the element at once, without another put of its size.
  ASSERT_EQ(PutByName(e, "minimumSize", Numbers({300, 300})), 0);
  EXPECT_EQ(Text(e, "size"), "300,300");

  Control* f = Make("Panel");
  ASSERT_EQ(PutByName(f, "minimumSize", Numbers({100, 10})), 0);
  // A maximum below the minimum is raised to it per axis: the width 50 becomes 100, the height 50
  // stays.
  ASSERT_EQ(PutByName(f, "maximumSize", Numbers({50, 50})), 0);
  EXPECT_EQ(Text(f, "maximumSize"), "100,50");
  ASSERT_EQ(PutByName(f, "maximumSize", Numbers({400, 400})), 0);
  // The maximum of 400 by 400 cuts both axes.
  ASSERT_EQ(PutByName(f, "size", Numbers({500, 500})), 0);
  EXPECT_EQ(Text(f, "size"), "400,400");
  EXPECT_EQ(PutByName(f, "windowBounds", Numbers({0, 0, 1, 1})), 2);

  // A Point read from "location" moves the element when changed.
  const Variant location = GetByName(e, "location");
  ASSERT_EQ(PutByName(location.getLiveObject(), "x", N(33)), 0);
  EXPECT_EQ(Text(e, "location"), "33,0");
  const Variant bounds = GetByName(e, "bounds");
  ASSERT_EQ(PutByName(bounds.getLiveObject(), "right", N(333)), 0);
  EXPECT_EQ(Text(e, "size"), "300,300"); // the minimum holds

  // A preferred size of -1 is computed on the next read.
  ASSERT_EQ(PutByName(f, "preferredSize", Numbers({-1, 30})), 0);
  int32_t pw = 0;
  int32_t ph = 0;
  // The computed width is asked of the element instead of being written down; the height of 30 was
  // given and must come back unchanged.
  f->getPreferredSize(pw, ph);
  EXPECT_EQ(Text(f, "preferredSize"), std::to_string(pw) + ",30");
  const Variant preferred = GetByName(f, "preferredSize");
  const uint32_t before = preferred.getLiveObject()->getObjectID();
  ASSERT_EQ(PutByName(f, "preferredSize", preferred), 0);
  // The next read yields a different object, with an ID just one higher than the one put back.
  EXPECT_EQ(GetByName(f, "preferredSize").getLiveObject()->getObjectID(), before + 1);
}
