// The element base: children, class ids, widgets, focus and shortcut keys,
// the property store with its states, and the property-group base.
#include <gtest/gtest.h>

#include "TestElements.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/geometry/GeometryValues.h"

using namespace WendlinTest;
using Wendlin::ElementBase;
using Wendlin::ElementList;
using Wendlin::IdList;

namespace {

constexpr uint32_t kEnabled = MemberID("enbl");
constexpr uint32_t kVisible = MemberID("vsbl");
constexpr uint32_t kText = MemberID("text");
constexpr uint32_t kValue = MemberID("valu");

std::vector<std::string> Names(const ElementList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.size(); ++i) {
    out.push_back(list[i]->elementName().encode());
  }
  return out;
}

Variant Get(ElementBase* e, uint32_t id) {
  Variant v;
  e->get(id, v, nullptr);
  return v;
}

} // namespace

class ElementTest : public ::testing::Test {
protected:
  void SetUp() override { Events().clear(); }
  void TearDown() override {
    EXPECT_EQ(ElementCount(), 0) << "an element leaked";
    EXPECT_EQ(RecordingWidget::live(), 0) << "a widget leaked";
  }
};

TEST_F(ElementTest, ChildrenGoInAtTheirIndexAndAnswerTheirClassIds) {
  TestElement* group = AddGroup(nullptr, "group");
  TestElement* a = AddButton(group, "a");
  auto* b = new TestElement("Button", Wendlin::kButtonElementID, "b", 0, group);
  group->insertChild(b, 1); // at the count: appends
  auto* c = new TestElement("Button", Wendlin::kButtonElementID, "c", 0, group);
  group->insertChild(c, 0);
  auto* d = new TestElement("StaticText", Wendlin::kStaticTextElementID, "d", 0, group);
  group->insertChild(d, 7);
  EXPECT_EQ(Names(group->getChildren()), (std::vector<std::string>{"c", "a", "b", "d"}));

  EXPECT_EQ(group->getAs(Wendlin::kElementID), group);
  EXPECT_EQ(group->getAs(Wendlin::kContainerID), group);
  EXPECT_EQ(a->getAs(Wendlin::kContainerID), nullptr);
  EXPECT_EQ(a->getAs(Wendlin::kNativeWidgetID), nullptr);
  EXPECT_EQ(a->getAs(Wendlin::kElementInterfaceID), static_cast<Wendlin::UIElementInterface*>(a));
  GiveWidgets(a);
  EXPECT_EQ(a->getAs(Wendlin::kNativeWidgetID), a->widget());

  int32_t index = 2;
  ElementBase* found = nullptr;
  group->findChildByClass(Wendlin::kStaticTextElementID, index, found);
  EXPECT_EQ(found, d);
  EXPECT_EQ(index, 3);
  index = 4;
  found = nullptr;
  EXPECT_EQ(group->findChildByClass(Wendlin::kButtonElementID, index, found), nullptr);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(index, 4);
  index = 0;
  EXPECT_EQ(group->findChildByClass(Wendlin::kButtonElementID, index, found), nullptr); // c has no widget
  EXPECT_EQ(found, c);

  LiveObject* copy = group;
  EXPECT_EQ(a->clone(copy), Wendlin::kErrCannotCopy);
  EXPECT_EQ(copy, nullptr);
  EXPECT_TRUE(group->containsElement(d));
  EXPECT_FALSE(a->containsElement(group));
  group->release();
}

TEST_F(ElementTest, ANamedChildLeavesItsParentsNamesBeforeItLeaves) {
  TestElement* group = AddGroup(nullptr, "group");
  AddButton(group, "ok");
  TestElement* anonymous = AddButton(group, "");
  ASSERT_EQ(Events(), (std::vector<std::string>{"adnm ok in group"}));
  Events().clear();
  group->removeChild(anonymous);
  EXPECT_TRUE(Events().empty());
  group->removeChild(group->getChildren()[0]);
  EXPECT_EQ(Events(), (std::vector<std::string>{"rmnm ok in group"}));
  EXPECT_FALSE(group->hasChildren());
  group->release();
}

TEST_F(ElementTest, AChildrenCollectionFollowsInvalidationAndItsOwner) {
  TestElement* group = AddGroup(nullptr, "group");
  AddButton(group, "a");
  TestElement* b = AddButton(group, "b");
  AddButton(group, "c");
  Variant read;
  group->getPropertyValue(MemberID("chld"), read);
  auto* children = dynamic_cast<Wendlin::ChildrenArray*>(read.getLiveObject());
  ASSERT_NE(children, nullptr);
  uint32_t n = 0;
  children->getLength(n);
  EXPECT_EQ(n, 3u);

  group->removeChild(b); // invalidated and released by the group
  children->getLength(n);
  ASSERT_EQ(n, 2u);
  Variant first, second;
  children->getByIndex(0, first);
  children->getByIndex(1, second);
  EXPECT_EQ(static_cast<ElementBase*>(first.getLiveObject())->elementName().encode(), "a");
  EXPECT_EQ(static_cast<ElementBase*>(second.getLiveObject())->elementName().encode(), "c");

  group->release(); // the owner goes while the collection lives on
  EXPECT_FALSE(children->isValid());
  EXPECT_EQ(children->owner(), nullptr);
  children->getLength(n);
  EXPECT_EQ(n, 0u);
}

TEST_F(ElementTest, WindowOfAnElementNeedsAWindowAtTheTopAndLiveAncestors) {
  TestElement* loose = AddGroup(nullptr, "loose");
  TestElement* inLoose = AddButton(loose, "x");
  EXPECT_EQ(inLoose->getWindowElement(false), nullptr);

  auto* window = new TestWindow("w");
  TestElement* panel = AddGroup(window, "panel");
  TestElement* button = AddButton(panel, "b");
  EXPECT_EQ(button->getWindowElement(true), window);
  EXPECT_EQ(window->getAs(Wendlin::kContainerID), window);
  EXPECT_EQ(window->activateWindow(true), 0);
  EXPECT_EQ(window->activations, 1);
  EXPECT_EQ(panel->activateWindow(true), Wendlin::kErrUnknownElementType);

  // A window without a widget: its bounds start at 0, 0.
  window->setLocationXY(100, 50);
  window->setSizeWH(300, 200);
  NbCore::Rect r;
  window->getWindowBounds(r);
  EXPECT_EQ(r, (NbCore::Rect{0, 0, 300, 200}));

  panel->removeChild(button); // the window forgets what leaves it
  EXPECT_EQ(window->forgotten, std::vector<ElementBase*>{button});
  loose->release();
  window->release();
}

TEST_F(ElementTest, WidgetsComeFromTheClassDefaultAndGoOnceWithTheElement) {
  TestElement* group = AddGroup(nullptr, "group");
  TestElement* button = AddButton(group, "b");
  Events().clear();
  Variant text(String("Press"));
  button->put(kText, text, nullptr); // no widget yet: stored, left modified
  EXPECT_FALSE(button->isPropertyUnmodified(kText));
  EXPECT_TRUE(Events().empty());

  NbCore::Error error;
  EXPECT_THROW(group->initializeChildren(&error), Wendlin::RuntimeError); // no creator for the class
  group->setClassDefault(String(), &MakeRecordingWidget);
  button->setClassDefault(String(), &MakeRecordingWidget);
  EXPECT_EQ(group->initializeChildren(&error), 0);
  ASSERT_NE(WidgetOf(button), nullptr);
  EXPECT_EQ(Events(), (std::vector<std::string>{"push text Press b"}));
  EXPECT_TRUE(button->isPropertyUnmodified(kText));
  group->setClassDefault(String(), nullptr);
  button->setClassDefault(String(), nullptr);

  group->invalidate(); // the children go; the group's widget is only hidden
  EXPECT_EQ(RecordingWidget::live(), 1);
  EXPECT_EQ(WidgetOf(group)->hidden, 1);
  group->release();
  EXPECT_EQ(RecordingWidget::live(), 0);
}

TEST_F(ElementTest, FocusWrapsInsideACycleRootAndLeavesAnOrdinaryContainer) {
  auto* window = new TestWindow("w");
  TestElement* first = AddEditText(window, "first");
  TestElement* box = AddGroup(window, "box");
  TestElement* one = AddEditText(box, "one");
  TestElement* two = AddEditText(box, "two");
  TestElement* after = AddEditText(window, "after");
  GiveWidgets(window);

  // Outside a cycle root the focus passes to the element after the box.
  EXPECT_TRUE(box->moveFocus(two, true, true));
  EXPECT_EQ(Events().back(), "focus after");
  // From the last child of the window nothing follows.
  EXPECT_FALSE(window->moveFocus(after, true, false));

  EXPECT_EQ(box->setFocusCycleRoot(), 0);
  EXPECT_TRUE(box->moveFocus(two, true, true));
  EXPECT_EQ(Events().back(), "focus one");
  EXPECT_TRUE(box->moveFocus(one, false, true));
  EXPECT_EQ(Events().back(), "focus two");
  EXPECT_EQ(first->setFocusCycleRoot(), Wendlin::kErrNotAllowed);

  // Focus skips what cannot take it.
  WidgetOf(one)->focusable = false;
  EXPECT_TRUE(window->moveFocus(first, true, false));
  EXPECT_EQ(Events().back(), "focus two");
  window->release();
}

TEST_F(ElementTest, AShortcutKeyFocusesTheControlAfterALabelAndFiresAButton) {
  auto* window = new TestWindow("w");
  TestElement* label = AddStaticText(window, "label");
  AddEditText(window, "field");
  TestElement* button = AddButton(window, "button");
  GiveWidgets(window);
  label->put(MemberID("shky"), Variant(String("N")), nullptr);
  button->put(MemberID("shky"), Variant(String("O")), nullptr);
  Events().clear();

  LiveObject* key = new LiveObject("KeyboardEvent", true);
  key->createProperty("keyName", Variant(String("N")));
  EXPECT_TRUE(window->handleShortcutKey(key));
  EXPECT_EQ(Events(), (std::vector<std::string>{"push actv true field", "focus field"}));

  Events().clear();
  key->createProperty("keyName", Variant(String("O")));
  EXPECT_TRUE(window->handleShortcutKey(key));
  EXPECT_EQ(Events(), (std::vector<std::string>{"push actv true button", "focus button", "notify button"}));

  // A handler takes the key instead; a disabled control takes none.
  Events().clear();
  auto handler = std::make_shared<FakeFunction>(0);
  Variant fn;
  fn.setScriptObject(handler);
  button->createProperty("onShortcutKey", fn);
  EXPECT_TRUE(window->handleShortcutKey(key));
  EXPECT_EQ(handler->calls, 1);
  EXPECT_TRUE(Events().empty());
  WidgetOf(button)->enabled = false;
  EXPECT_FALSE(window->handleShortcutKey(key));
  key->release();
  window->release();
}

TEST_F(ElementTest, StoringTheStoredValueChangesNothing) {
  LogRecorder log;
  TestElement* button = AddButton(nullptr, "b");
  GiveWidgets(button);
  EXPECT_EQ(button->put(kText, Variant(String("A")), nullptr), 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"push text A b"}));
  const std::size_t lines = log.lines.size();
  Events().clear();
  EXPECT_FALSE(button->setPropertyValue(kText, Variant(String("A")), true, nullptr));
  EXPECT_EQ(button->put(kText, Variant(String("A")), nullptr), 0);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(log.lines.size(), lines);
  // Reads: the stored value, else the class default.
  EXPECT_EQ(Get(button, kText).getString().encode(), "A");
  TestElement* other = AddButton(nullptr, "o");
  EXPECT_EQ(Get(other, kText).getString().encode(), "default text");
  EXPECT_TRUE(Get(other, MemberID("actv")).isUndefined());
  // A read-only member that the group does not put answers 2.
  EXPECT_EQ(other->put(MemberID("chld"), Variant(1.0), nullptr), Wendlin::kErrNotAvailable);
  other->release();
  button->release();
}

TEST_F(ElementTest, AVolatileMemberAlwaysCountsAsChangedAndIsReadFromTheWidget) {
  TestElement* e = AddButton(nullptr, "e");
  GiveWidgets(e);
  IdList ids;
  ids.append(kValue);
  e->invalidateProperties(ids);
  WidgetOf(e)->fetched = Variant(7.0);
  EXPECT_TRUE(e->setPropertyValue(kValue, Variant(7.0), true, nullptr));
  EXPECT_FALSE(e->isPropertyValid(kValue));
  WidgetOf(e)->fetched = Variant(8.0);
  EXPECT_EQ(Get(e, kValue).doGetDouble(), 8.0);
  EXPECT_FALSE(e->setPropertyValue(kValue, Variant(), true, nullptr));
  EXPECT_TRUE(e->refreshPropertyChanged(kValue));
  e->release();
}

TEST_F(ElementTest, EnablingAGroupAgainKeepsTheControlsThatWereDisabled) {
  TestElement* group = AddGroup(nullptr, "group");
  TestElement* on = Add(group, "Checkbox", Wendlin::kCheckboxElementID, "on", 0);
  TestElement* off = Add(group, "Checkbox", Wendlin::kCheckboxElementID, "off", 0);
  off->put(kEnabled, Variant(false), nullptr);
  EXPECT_EQ(group->put(kEnabled, Variant(false), nullptr), 0);
  EXPECT_FALSE(Get(on, kEnabled).getBool());
  EXPECT_FALSE(Get(group, kEnabled).getBool());
  EXPECT_EQ(group->put(kEnabled, Variant(false), nullptr), 0); // already disabled: nothing
  EXPECT_EQ(group->put(kEnabled, Variant(true), nullptr), 0);
  EXPECT_TRUE(Get(on, kEnabled).getBool());
  EXPECT_FALSE(Get(off, kEnabled).getBool());
  EXPECT_TRUE(Get(group, kEnabled).getBool());
  group->release();
}

TEST_F(ElementTest, HidingAPanelTwiceAndShowingItOnceShowsWhatWasVisible) {
  TestElement* panel = AddGroup(nullptr, "panel");
  AddButton(panel, "a");
  TestElement* b = AddButton(panel, "b");
  AddButton(panel, "c");
  b->put(kVisible, Variant(false), nullptr);
  Events().clear();
  Variant ignored;
  ASSERT_EQ(panel->call(MemberID("hide"), Array(), ignored, nullptr), 0);
  ASSERT_EQ(panel->call(MemberID("hide"), Array(), ignored, nullptr), 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"hide a", "hide c", "hide panel", "hide panel"}));
  Events().clear();
  ASSERT_EQ(panel->call(MemberID("show"), Array(), ignored, nullptr), 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"show a", "show c", "show panel"}));
  EXPECT_FALSE(Get(b, kVisible).getBool());
  Events().clear();
  ASSERT_EQ(panel->call(MemberID("show"), Array(), ignored, nullptr), 0); // nothing recorded: children stay
  EXPECT_EQ(Events(), (std::vector<std::string>{"show panel"}));
  panel->release();
}

TEST_F(ElementTest, HiddenAndReadOnlyMembersRefuseUntilLifted) {
  TestElement* e = AddButton(nullptr, "e");
  IdList hidden;
  hidden.append(kText);
  hidden.append(MemberID("ntfy"));
  e->setHiddenProperties(hidden);
  Variant v;
  EXPECT_EQ(e->get(kText, v, nullptr), Wendlin::kErrNotAvailable);
  EXPECT_EQ(e->put(kText, Variant(String("x")), nullptr), Wendlin::kErrNotAvailable);
  EXPECT_EQ(e->call(MemberID("ntfy"), Array(), v, nullptr), Wendlin::kErrNotAvailable);
  e->setHiddenProperties(IdList());
  EXPECT_EQ(e->get(kText, v, nullptr), 0);
  EXPECT_EQ(e->call(MemberID("ntfy"), Array(), v, nullptr), 0);

  IdList readOnly;
  readOnly.append(kText);
  e->setReadOnlyProperties(readOnly);
  EXPECT_EQ(e->put(kText, Variant(String("x")), nullptr), Wendlin::kErrReadOnlyMember);
  EXPECT_EQ(e->putValue(kText, Variant(String("x"))), 0); // the host's own put passes
  e->setReadOnlyProperties(IdList());
  EXPECT_EQ(e->put(kText, Variant(String("y")), nullptr), 0);
  e->release();
}

TEST_F(ElementTest, BoundsComeFromLocationAndSizeUntilBothAreThere) {
  TestElement* group = AddGroup(nullptr, "group");
  TestElement* child = AddButton(group, "child");
  GiveWidgets(group);
  Variant bounds;
  group->getPropertyValue(MemberID("bnds"), bounds);
  EXPECT_TRUE(bounds.isUndefined());
  EXPECT_FALSE(group->hasPropertyValue(MemberID("bnds")));
  EXPECT_EQ(group->setLocationXY(5, 6), 0);
  group->getPropertyValue(MemberID("bnds"), bounds);
  EXPECT_TRUE(bounds.isUndefined());
  EXPECT_EQ(group->setSizeWH(30, 40), 0);
  NbCore::Rect r;
  group->getBoundsRect(r);
  EXPECT_EQ(r, (NbCore::Rect{5, 6, 35, 46}));
  EXPECT_TRUE(group->hasPropertyValue(MemberID("bnds")));

  // Moving the container pushes the children's locations again.
  child->setLocationXY(1, 2);
  Events().clear();
  auto* p = new Wendlin::Point(9, 9);
  Variant where;
  where.setLiveObject(p);
  p->release();
  EXPECT_EQ(group->put(MemberID("locn"), where, nullptr), 0);
  ASSERT_EQ(Events().size(), 2u);
  EXPECT_EQ(Events()[1].rfind("push locn", 0), 0u);
  EXPECT_EQ(Events()[1].substr(Events()[1].size() - 5), "child");
  group->release();
}

TEST_F(ElementTest, CreationPropertiesNameTheElementAndKeepStyleAndTheme) {
  TestElement* e = AddButton(nullptr, "");
  auto* props = new LiveObject(String(), true);
  ASSERT_EQ(props->parse("{name: 'ok', style: 'toolbutton', multiline: true}", 0), 0);
  Variant v;
  v.setLiveObject(props);
  props->release();
  // The creation-properties member, as the component group will serve it.
  e->defineIDForName("creationProperties", MemberID("cprp"), NbCore::kReadWrite);
  e->put(MemberID("cprp"), v, nullptr);
  e->initializeProperties();
  EXPECT_EQ(e->elementName().encode(), "ok");
  EXPECT_EQ(e->getCreationFlags(), Wendlin::kCreatedWithName | Wendlin::kCreatedWithStyle);
  EXPECT_EQ(e->getCreationProperty("style", Wendlin::kCreatedWithStyle).getString().encode(), "toolbutton");
  EXPECT_TRUE(e->getCreationProperty("style", Wendlin::kCreatedWithTheme).isUndefined());
  EXPECT_TRUE(e->getCreationProperty("multiline", 0).getBool());
  EXPECT_EQ(e->setStyleOrTheme("theme", Variant(String("dark"))), 0);
  EXPECT_EQ(e->getCreationFlags() & Wendlin::kCreatedWithTheme, Wendlin::kCreatedWithTheme);
  EXPECT_EQ(e->setStyleOrTheme("colour", Variant()), Wendlin::kErrNotAvailable);
  e->release();
}

TEST_F(ElementTest, RadioGroupIsTheRunOfAdjacentRadioButtons) {
  TestElement* group = AddGroup(nullptr, "group");
  const uint32_t radio = Wendlin::kRadioButtonElementID;
  Add(group, "RadioButton", radio, "r1", 0);
  AddStaticText(group, "gap");
  Add(group, "RadioButton", radio, "r2", 0);
  TestElement* r3 = Add(group, "RadioButton", radio, "r3", 0);
  AddStaticText(group, "end");
  Add(group, "RadioButton", radio, "r4", 0);
  ElementList out;
  r3->collectRadioGroup(out);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"r3", "r2"}));
  group->release();
}
