// The structural groups: component members (alignment, indent, help tip,
// type, toSource), container members with their framework defaults, "add"
// and "remove" of children, and named children as container members.

#include <gtest/gtest.h>

#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::ChildnameProperties;
using Wendlin::ComponentProperties;
using Wendlin::ContainerProperties;
using Wendlin::ElementBase;

namespace {

// Tests the structural property groups by getting, putting and calling members by name on a small
// tree of elements. All StructuredElements share one component group and one container group, made
// with the first element and released with the last, while each container has its own child names.
// The fixture registers a button, a group and a panel for "add" to create, and uses a separate
// group named box as the container under test. The live-element count must return to 0 in
// TearDown, or the next test would inherit the shared groups.
ComponentProperties*& Component() {
  static ComponentProperties* group = nullptr;
  return group;
}
ContainerProperties*& Container() {
  static ContainerProperties* group = nullptr;
  return group;
}
// Counts every StructuredElement alive: the three registered ones, box and the children the tests
// add.
int& Structured() {
  static int n = 0;
  return n;
}

/// An element with the real structural groups (and the test group for the
/// rest); containers get their child names and a layout manager.
class StructuredElement : public ElementBase {
public:
  StructuredElement(const char* className, const String& type, const char* name, uint32_t kind, ElementBase* parent)
      : ElementBase(String(className), type, String(name), kind, parent, nullptr, nullptr) {
    // The old count is tested, so this holds just for the first element. That one may be no
    // container, as with the fixture's button, so the container group gets its defaults further
    // down, from each container built.
    if (Structured()++ == 0) {
      Component() = new ComponentProperties;
      Component()->initDefaults(this);
      Container() = new ContainerProperties;
    }
    if (kind & Wendlin::kKindContainer) {
      auto* names = new ChildnameProperties;
      addComponent(names);
      // addComponent holds a reference of its own, so the creating one is given up at once. The
      // shared groups keep theirs until the last element is destroyed.
      names->release();
    }
    addComponent(Component());
    if (kind & Wendlin::kKindContainer) {
      addComponent(Container());
      Container()->initDefaults(this);
    }
  }
  ElementBase* createElement(ElementBase* parent, const String& type, const Array&) override {
    // The new element takes over this one's class name and kind flags, so a container creates
    // containers. The encoded name is a temporary that lasts until the constructor has returned.
    return new StructuredElement(getClassName().encode().c_str(), type, "", getKindFlags(), parent);
  }

protected:
  ~StructuredElement() override {
    // This body runs before the base destructor, so the last element still holds the groups in its
    // component list when the references taken at creation are released.
    if (--Structured() == 0) {
      // The elements' component lists hold the last references.
      Component()->release();
      Container()->release();
      Component() = nullptr;
      Container() = nullptr;
    }
  }
};



class Components : public ::testing::Test {
protected:
  void SetUp() override {
    button = new StructuredElement("Button", String("button"), "", 0, nullptr);
    group = new StructuredElement("Group", String("group"), "", Wendlin::kKindContainer, nullptr);
    panel = new StructuredElement("Panel", String("panel"), "", Wendlin::kKindContainer, nullptr);
    for (ElementBase* p : {button, group, panel}) {
      p->registerElementClass(p->getClassName(), p);
    }
    button->registerType("button", nullptr);
    group->registerType("group", nullptr);
    panel->registerType("panel", nullptr);
    box = new StructuredElement("Group", String("group"), "box", Wendlin::kKindContainer, nullptr);
  }
  void TearDown() override {
    box->invalidate();
    box->release();
    // The registry lets go of the registered elements before the fixture drops its own references
    // to them.
    ElementBase::releaseRegistry();
    for (ElementBase* p : {button, group, panel}) {
      p->release();
    }
    // Variants local to the test body are gone by now, so a count above 0 means that something
    // else still holds an element.
    EXPECT_EQ(Structured(), 0);
  }
  Variant Add(std::initializer_list<Variant> arguments, int32_t* code = nullptr) {
    // The arguments are appended in order, so an empty list calls "add" with no arguments at all.
    Array args;
    for (const Variant& v : arguments) {
      args.append(v);
    }
    Variant result;
    const int32_t c = CallByName(box, "add", args, result);
    if (code) {
      *code = c;
    }
    return result;
  }
  int32_t Remove(const Variant& which) {
    Array args;
    args[0] = which;
    Variant result;
    return CallByName(box, "remove", args, result);
  }

  ElementBase* button;
  ElementBase* group;
  ElementBase* panel;
  ElementBase* box;
  Toolkit toolkit; // the Wendlin object's "Alignment" names the codes
};

} // namespace

TEST_F(Components, ComponentMembersConvertAndCheckTheirValues) {
  // The Variant that Add returns ends with this statement. The bare pointer remains usable because
  // box holds the child.
  LiveObject* child = Add({S("button")}).getLiveObject();
  ASSERT_NE(child, nullptr);
  struct Case {
    const char* member;
    Variant value;
    int32_t code;
    const char* stored;
  } cases[] = {
      {"alignment", Pair(S("left"), N(2)), 0, "left,BOTTOM"},
      {"alignment", Pair(S("left"), N(6)), 0, "left,CENTER"},
      {"alignment", Pair(S("left"), N(7)), 19, nullptr},
      {"alignment", S("left"), 0, "left"},
      {"indent", N(3), 0, "3"},
      {"indent", N(-1), 41, nullptr},
      {"indent", N(2.5), 41, nullptr},
      {"helpTip", Variant(), 0, "undefined"},
      {"enabled", N(0), 0, "false"},
      {"children", N(1), 2, nullptr},
      {"properties", N(1), 47, nullptr},
  };
  // Each stored text is read right after its put, since later cases write the same member again. A
  // null stored means that just the code is checked.
  for (const Case& c : cases) {
    EXPECT_EQ(PutByName(child, c.member, c.value), c.code) << c.member << " " << c.value.toString().encode();
    if (c.stored) {
      EXPECT_EQ(GetByName(child, c.member).toString().encode(), c.stored) << c.member;
    }
  }
  // An array with one entry is refused, although the same word as plain text was accepted above.
  Array one;
  one[0] = S("left");
  Variant single;
  single.setArray(one);
  EXPECT_EQ(PutByName(child, "alignment", single), 19);
  // Null and undefined differ here: null reads back as empty text, while undefined stayed
  // undefined in the table above.
  Variant none;
  none.setNull();
  EXPECT_EQ(PutByName(child, "helpTip", none), 0);
  EXPECT_EQ(GetByName(child, "helpTip").toString().encode(), "");
  // The type is set once.
  EXPECT_EQ(GetByName(child, "type").toString().encode(), "button");
  // The type given at creation does not use up the one permitted change: "button" may become
  // "fancy", but the next put fails with 1 and leaves "fancy" in place.
  EXPECT_EQ(PutByName(child, "type", S("fancy")), 0);
  NbCore::Error redefined;
  EXPECT_EQ(PutByName(child, "type", S("fancier"), &redefined), 1);
  EXPECT_EQ(redefined.getMessage().encode(), "Can not redefine an element's type");
  EXPECT_EQ(GetByName(child, "type").toString().encode(), "fancy");
  EXPECT_EQ(GetByName(child, "parent").getLiveObject(), box);
  EXPECT_TRUE(GetByName(box, "parent").isNull());
}

TEST_F(Components, ContainerDefaultsComeFromTheFrameworkInformation) {
  EXPECT_EQ(GetByName(box, "alignChildren").toString().encode(), "center");
  EXPECT_EQ(GetByName(box, "orientation").toString().encode(), "row");
  EXPECT_EQ(GetByName(box, "spacing").getInteger(), 10);
  // The Variant is kept in a variable so that the margins object stays alive while the bare
  // pointer below is used.
  const Variant held = GetByName(box, "margins");
  LiveObject* margins = held.getLiveObject();
  ASSERT_NE(margins, nullptr);
  EXPECT_EQ(GetByName(box, "margins").toString().encode(), "0,0,0,0");
  // Changing an edge in place updates the group's margins.
  EXPECT_EQ(PutByName(margins, "left", N(7)), 0);
  EXPECT_EQ(GetByName(box, "margins").toString().encode(), "7,0,0,0");
  // Every container owns a layout manager from the start.
  const Variant manager = GetByName(box, "layout");
  ASSERT_NE(manager.getLiveObject(), nullptr);
  EXPECT_EQ(manager.getLiveObject()->getClassName().encode(), "AutoLayoutManager");
  // A layout must be an object, so a number is refused with 21 (not an object).
  EXPECT_EQ(PutByName(box, "layout", N(3)), 21);
  EXPECT_EQ(PutByName(box, "alignChildren", Pair(S("fill"), S("top"))), 0);
  EXPECT_EQ(GetByName(box, "alignChildren").toString().encode(), "fill,top");
  Array three;
  three[0] = S("a");
  three[1] = S("b");
  three[2] = S("c");
  Variant v;
  v.setArray(three);
  // One text or a pair is a valid alignment; three entries give 19 even before their words could
  // matter.
  EXPECT_EQ(PutByName(box, "alignChildren", v), 19);
  // A panel's defaults differ; a column takes the second spacing.
  LiveObject* p = Add({S("panel")}).getLiveObject();
  EXPECT_EQ(GetByName(p, "margins").toString().encode(), "15,10,15,10");
  EXPECT_EQ(GetByName(p, "orientation").toString().encode(), "column");
}

TEST_F(Components, AddAndRemoveChildren) {
  int32_t code = 0;
  // A type with resource text; further creation arguments are ignored.
  LiveObject* made = Add({S("group{ok: Button {text: 'OK'}}"), Variant(), S("ignored")}, &code).getLiveObject();
  ASSERT_EQ(code, 0);
  // getAs answers an untyped interface pointer, hence the cast. It gives access to getChildren,
  // which the script-side object does not offer.
  auto* inner = static_cast<ElementBase*>(made->getAs(Wendlin::kElementID));
  ASSERT_EQ(inner->getChildren().size(), 1);
  // The resource text writes "Button", but the child's type name is the lower-case "button".
  EXPECT_EQ(inner->getChildren()[0]->typeName().encode(), "button");
  // An unknown type gives 502, whereas a missing type argument gives 503.
  Add({S("gizmo")}, &code);
  EXPECT_EQ(code, 502);
  Add({}, &code);
  EXPECT_EQ(code, 503);
  Variant result;
  Array args;
  args[0] = S("button");
  EXPECT_EQ(CallByName(inner->getChildren()[0], "add", args, result), 24); // a button has no "add"
  // A named child is a member of its container until removed.
  ElementBase* ok = new StructuredElement("Button", String("button"), "okButton", 0, box);
  box->insertChild(ok, -1);
  EXPECT_EQ(GetByName(box, "okButton").getLiveObject(), ok);
  // The group from the first "add" and okButton make two, so the refused calls in between left no
  // child behind.
  EXPECT_EQ(box->getChildren().size(), 2);
  // Only indexes 0 and 1 exist at this point, so 5 is out of range (41).
  EXPECT_EQ(Remove(N(5)), 41);
  EXPECT_EQ(Remove(Variant(String("okButton"))), 0);
  EXPECT_EQ(box->getChildren().size(), 1);
  EXPECT_EQ(GetByName(box, "okButton").getLiveObject(), nullptr);
  // A child of another container is refused; an index removes.
  EXPECT_EQ(Remove(GetByName(inner, "ok")), 19);
  // Index 0 is the group added first. made and inner point to it and must not be used after this
  // line.
  EXPECT_EQ(Remove(N(0)), 0);
  EXPECT_EQ(box->getChildren().size(), 0);
}

TEST_F(Components, ToSourceWritesTheTypeAndTheSettableValues) {
  LiveObject* child = Add({S("button")}).getLiveObject();
  Variant result;
  ASSERT_EQ(CallByName(child, "toSource", Array(), result), 0);
  // With nothing set, the two spaces are the ones after the opening and before the closing brace.
  // Default values are not written.
  EXPECT_EQ(result.toString().encode(), "button {  }");
  // The code is not checked here; a failed put would show in the text compared below, where the
  // tip appears without quotes.
  PutByName(child, "helpTip", S("tip"));
  ASSERT_EQ(CallByName(child, "toSource", Array(), result), 0);
  EXPECT_EQ(result.toString().encode(), "button { helpTip:tip }");
}
