// The element type registry and the class defaults: types per container,
// creation by type with its listener messages, and widget creators.
#include <gtest/gtest.h>

#include "TestElements.h"

using namespace WendlinTest;
using Wendlin::ElementBase;
using Wendlin::RuntimeError;

// Checks the tables that tie class names, type names and widget creators to elements. SetUp
// registers five elements as their classes' prototypes and then their types: two for general
// containers, one for ListBox alone and one for a window. TypeListener records the messages sent
// for "item" elements. TearDown empties the tables, releases the prototypes and expects no element
// to be left, so each test must release or remove what it creates.
struct TypeListener : NbCore::Listener {
  std::vector<std::pair<uint32_t, ElementBase*>> heard;
  bool notify(const NbCore::Message& m) override {
    // Stores the pointer without taking a reference. After a release message it is good for
    // comparing only.
    heard.emplace_back(m.id, static_cast<ElementBase*>(m.data));
    return true;
  }
};

class ElementRegistry : public ::testing::Test {
protected:
  void SetUp() override {
    button = new TestElement("Button", Wendlin::kButtonElementID, "", 0, nullptr);
    group = new TestElement("Group", Wendlin::kGroupElementID, "", Wendlin::kKindContainer, nullptr);
    listBox = new TestElement("ListBox", 0x4D20202C, "", Wendlin::kKindContainer, nullptr);
    item = new TestElement("ListItem", 0x4D20202D, "", 0, nullptr);
    window = new TestWindow("");
    // The cast gives the list one element type; TestWindow* beside ElementBase* could not be
    // deduced.
    for (ElementBase* p : {button, group, listBox, item, static_cast<ElementBase*>(window)}) {
      p->registerElementClass(p->getClassName(), p);
    }
    button->registerType("button", nullptr);
    group->registerType("group", nullptr);
    // The only type here with a listener and with a container of its own.
    item->registerTypeIn("item", "ListBox", &listener);
    window->registerType("dialog", nullptr);
  }
  void TearDown() override {
    // Two tests have already released the registry themselves, so a repeated call must do no harm.
    ElementBase::releaseRegistry();
    for (ElementBase* p : {button, group, listBox, item, static_cast<ElementBase*>(window)}) {
      p->release();
    }
    // Catches an element that a test created and forgot.
    EXPECT_EQ(ElementCount(), 0);
  }

  TypeListener listener;
  ElementBase* button;
  ElementBase* group;
  ElementBase* listBox;
  ElementBase* item;
  TestWindow* window;
};

TEST_F(ElementRegistry, TypesAreFoundPerContainer) {
  ElementBase* made = group->createChild("button", Array());
  EXPECT_EQ(made->getClassName().encode(), "Button");
  EXPECT_EQ(made->parentElement(), group);
  // createChild sets the parent but does not enter the child in its list; that is a separate step.
  group->insertChild(made, -1);
  EXPECT_EQ(CodeOf([&] { group->createChild("item", Array()); }), Wendlin::kErrUnknownElementType);
  EXPECT_EQ(CodeOf([&] { group->createChild("dialog", Array()); }), Wendlin::kErrUnknownElementType);
  // The button was registered without a listener, and the two refused creations must not send a
  // message either.
  EXPECT_TRUE(listener.heard.empty());

  // row is never inserted, so the test holds the last reference.
  ElementBase* row = listBox->createChild("item", Array());
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(listener.heard[0], std::make_pair(Wendlin::kMsgElementCreated, row));
  row->release(); // the final release tells the listener
  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[1], std::make_pair(Wendlin::kMsgElementReleased, row));

  EXPECT_TRUE(button->isTypeRegistered("button", "*"));
  EXPECT_TRUE(button->isGenericType("BUTTON"));
  EXPECT_FALSE(button->isTypeRegistered("dialog", "*"));
  // A window type is kept under the empty container name, which is why a group cannot create a
  // dialog.
  EXPECT_TRUE(button->isTypeRegistered("dialog", ""));
  // Removing what the test added.
  group->removeChild(made);
}

TEST_F(ElementRegistry, ClassNamesAndTypeKeysAreLookedUpDifferently) {
  // A plain name is a class name and must match in case. A type key has the form container:TYPE
  // with the type in upper case, so "BUTTON" alone matches neither.
  EXPECT_EQ(button->findElementClass("Button"), button);
  EXPECT_EQ(button->findElementClass("button"), nullptr);
  EXPECT_EQ(button->findElementClass("*:BUTTON"), button);
  EXPECT_EQ(button->findElementClass("BUTTON"), nullptr);
  EXPECT_EQ(listBox->findElementType("item"), item);
  EXPECT_EQ(group->findElementType("item"), nullptr);
  // Registering a class also makes its element the factory for that class name.
  EXPECT_EQ(NbCore::LiveObject::getFactory("Button"), button);
}

TEST_F(ElementRegistry, ATypeIsRegisteredOncePerContainer) {
  EXPECT_EQ(CodeOf([&] { button->registerType("button", nullptr); }), Wendlin::kErrTypeRegistered);
  EXPECT_EQ(CodeOf([&] { button->registerTypeIn("button", "ListBox", nullptr); }), 0);
  // Removes just the entry for general containers. The one for ListBox stays, as the last two
  // checks show, and a second removal has nothing left to remove.
  EXPECT_EQ(CodeOf([&] { button->unregisterType("button"); }), 0);
  EXPECT_EQ(CodeOf([&] { button->unregisterType("button"); }), Wendlin::kErrNotAvailable);
  EXPECT_EQ(CodeOf([&] { button->defineType("x", "Nothing", nullptr, nullptr); }), Wendlin::kErrNotAvailable);
  EXPECT_EQ(group->findElementType("button"), nullptr);
  EXPECT_EQ(listBox->findElementType("button"), button);
}

TEST_F(ElementRegistry, ClassDefaultsAnswerThePreviousCreator) {
  EXPECT_EQ(button->setClassDefault("", &MakeRecordingWidget), nullptr);
  // Each call answers the creator it replaces: null at first, then the one just set. Putting null
  // clears the entry.
  EXPECT_EQ(button->setClassDefault("", nullptr), &MakeRecordingWidget);
  EXPECT_EQ(button->getClassDefault(""), nullptr);
  button->setClassDefault("dark", &MakeRecordingWidget);
  EXPECT_EQ(group->getClassDefault("dark"), nullptr); // per class
  EXPECT_EQ(button->getClassDefault("dark"), &MakeRecordingWidget);

  // A theme given at creation picks its creator.
  TestElement* themed = AddButton(nullptr, "themed");
  // The theme must be set before the widget is created. The creator under the empty name is null
  // by now, so getting a widget proves that the one for "dark" was used.
  themed->setStyleOrTheme("theme", Variant(String("dark")));
  themed->createWidget();
  EXPECT_NE(WidgetOf(themed), nullptr);
  themed->release();
  // Also clears the creators and the factories, although the prototypes themselves are still
  // alive.
  ElementBase::releaseRegistry();
  EXPECT_EQ(button->getClassDefault("dark"), nullptr);
  EXPECT_EQ(NbCore::LiveObject::getFactory("Button"), nullptr);
}

TEST_F(ElementRegistry, TheSameQuestionAskedAgainSeesEveryChangeOfTheTables) {
  // Each question asked twice, then once after a change that alters it.
  EXPECT_FALSE(listBox->isTypeRegistered("button", "ListBox"));
  // The repeat matters: an answer that has been given before must not outlast a change of the
  // tables.
  EXPECT_FALSE(listBox->isTypeRegistered("button", "ListBox"));
  // The lookup falls back to the general type, while isTypeRegistered asks about the named
  // container alone and says false.
  EXPECT_EQ(listBox->findElementType("button"), button); // any container's type
  button->registerTypeIn("button", "ListBox", nullptr);
  EXPECT_TRUE(listBox->isTypeRegistered("button", "ListBox"));
  EXPECT_TRUE(listBox->isTypeRegistered("BUTTON", "ListBox")); // either case
  EXPECT_EQ(listBox->findElementType("button"), button);
  button->unregisterType("button");
  // With the general entry gone, the ListBox entry still answers here, but a group no longer finds
  // the type.
  EXPECT_EQ(listBox->findElementType("button"), button);
  EXPECT_EQ(group->findElementType("button"), nullptr);
  EXPECT_EQ(group->findElementType("button"), nullptr);
  button->registerType("button", nullptr);
  EXPECT_EQ(group->findElementType("button"), button);

  EXPECT_EQ(item->getClassDefault(""), nullptr);
  EXPECT_EQ(item->getClassDefault(""), nullptr);
  item->setClassDefault("", &MakeRecordingWidget);
  EXPECT_EQ(item->getClassDefault(""), &MakeRecordingWidget);
  EXPECT_EQ(button->getClassDefault(""), nullptr); // another class, same key
  item->setClassDefault("", nullptr);
  EXPECT_EQ(item->getClassDefault(""), nullptr);

  // Fills the tables and asks again first, so that the release below has known answers to undo.
  item->setClassDefault("", &MakeRecordingWidget);
  EXPECT_EQ(item->getClassDefault(""), &MakeRecordingWidget);
  EXPECT_TRUE(listBox->isTypeRegistered("item", "ListBox"));
  EXPECT_EQ(listBox->findElementType("item"), item);
  ElementBase::releaseRegistry();
  EXPECT_EQ(item->getClassDefault(""), nullptr);
  EXPECT_FALSE(listBox->isTypeRegistered("item", "ListBox"));
  EXPECT_EQ(listBox->findElementType("item"), nullptr);
}
