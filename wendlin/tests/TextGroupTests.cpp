// The text, text selection, image, scrolling and window groups.

#include <gtest/gtest.h>

#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/ControlProperties.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/properties/WindowProperties.h"
#include "wendlin/tests/TestElements.h"
#include "wendlin/types/MenuElementProperties.h"

using namespace WendlinTest;
using Wendlin::ElementBase;

namespace {

/// A widget that keeps a text and a selection.
class SelectionWidget : public RecordingWidget {
public:
  explicit SelectionWidget(ElementBase* e) : RecordingWidget(e) {}
  String text;
  int32_t start = 0;
  int32_t end = 0;
  // Index 0 is the step and index 1 the jump. Both start at 1, so a test can tell the one it
  // changed from the one left alone.
  double steps[2] = {1, 1};
  String getText() override { return text; }
  void setText(const String& t) override { text = t; }
  void getSelection(int32_t& s, int32_t& e) override {
    s = start;
    e = end;
  }
  void setSelection(int32_t s, int32_t e) override {
    start = s;
    end = e;
  }
  void getStepSizes(double& step, double& jump) override {
    step = steps[0];
    jump = steps[1];
  }
  void setStepSizes(double step, double jump) override {
    steps[0] = step;
    steps[1] = jump;
  }
};

// One set of property groups, shared by the controls a test builds from it. The set holds its own
// reference to each group from construction until its destructor releases it, so controls can come
// and go in between.
struct TextGroupSet {
  Wendlin::ComponentProperties* component = new Wendlin::ComponentProperties;
  Wendlin::ControlProperties* control = new Wendlin::ControlProperties;
  Wendlin::TextProperties* text = new Wendlin::TextProperties;
  Wendlin::TextSelectProperties* selection = new Wendlin::TextSelectProperties;
  Wendlin::ImageProperties* image = new Wendlin::ImageProperties;
  Wendlin::ScrollingProperties* scrolling = new Wendlin::ScrollingProperties;
  TextGroupSet() {
    component->initDefaults(nullptr);
    control->initDefaults(nullptr);
    text->initDefaults(nullptr);
    selection->initDefaults(nullptr);
    scrolling->initDefaults(nullptr);
  }
  ~TextGroupSet() {
    for (LiveObject* g :
         std::initializer_list<LiveObject*>{component, control, text, selection, image, scrolling}) {
      g->release();
    }
  }
};

// An element whose members come from the groups of a TextGroupSet. With a parent it also inserts
// itself there, which is what lets a window's findElement reach it by name.
class TextControl : public ElementBase {
public:
  TextControl(TextGroupSet& groups, const char* name, uint32_t kind, ElementBase* parent)
      : ElementBase(String("EditText"), String("edittext"), String(name), kind, parent, nullptr, nullptr) {
    for (NbCore::LiveComponent* g : std::initializer_list<NbCore::LiveComponent*>{
             groups.component, groups.control, groups.text, groups.selection, groups.image, groups.scrolling}) {
      addComponent(g);
    }
    if (parent) {
      parent->insertChild(this, -1);
    }
  }
  ElementBase* createElement(ElementBase*, const String&, const Array&) override { return nullptr; }
};

/// A dialog with the window group (and the test group for the rest).
class GroupedWindow : public TestWindow {
public:
  GroupedWindow(const char* name, const char* type, Wendlin::WindowProperties* group) : TestWindow(name, type) {
    // The window group answers its members before the test group does.
    removeComponent(SharedGroup());
    addComponent(group);
    addComponent(SharedGroup());
  }
};

// A widget that hands out a window interface, so that a test can see window calls arrive. The
// interface is a member of the widget and lives exactly as long; whoever gets the pointer must not
// delete it.
class RecordingWindowWidget : public RecordingWidget {
public:
  explicit RecordingWindowWidget(ElementBase* e) : RecordingWidget(e), window(e) {}
  class Native : public Wendlin::UIWidgetWindowInterface {
  public:
    explicit Native(ElementBase* e) : UIWidgetWindowInterface(e) {}
    int closed = 0;
    double opacity = 1;
    void close() override { ++closed; }
    double getOpacity() override { return opacity; }
    void setOpacity(double o) override { opacity = o; }
  } window;
  // Any kind other than the window interface gets a null pointer.
  Wendlin::UIWidgetInterface* getInterface(int32_t kind) override {
    return kind == Wendlin::kWindowInterface ? &window : nullptr;
  }
};

// Member order matters here: the toolkit is built before the groups and destroyed after them.
// TearDown runs before any member is destroyed, so the elements are released while their groups
// and the toolkit still exist.
class TextGroups : public ::testing::Test {
protected:
  void TearDown() override {
    for (ElementBase* e : made) {
      e->release();
    }
    windowGroup->release();
  }
  // Only an element without a parent is recorded for release in TearDown. A child is left to the
  // parent it was inserted into; recording it as well would release it once too often.
  TextControl* Make(const char* name, uint32_t kind = 0, ElementBase* parent = nullptr) {
    auto* e = new TextControl(groups, name, kind, parent);
    if (!parent) {
      made.push_back(e);
    }
    return e;
  }
  Toolkit toolkit;
  TextGroupSet groups;
  Wendlin::WindowProperties* windowGroup = [] {
    auto* g = new Wendlin::WindowProperties;
    g->initDefaults(nullptr);
    return g;
  }();
  std::vector<ElementBase*> made;
};

} // namespace

TEST_F(TextGroups, MnemonicsSetTheShortcutKey) {
  TextControl* button = Make("b", 0x100);
  // With kind 0x100 the ampersand marks the next character as the shortcut, so "&Open" yields "O".
  ASSERT_EQ(PutByName(button, "text", S("&Open")), 0);
  EXPECT_EQ(GetByName(button, "shortcutKey").toString().encode(), "O");
  TextControl* other = Make("c", 0x100);
  // A doubled ampersand is no mnemonic: "Fish && Chips" leaves shortcutKey undefined, not set to
  // "&" or a space.
  ASSERT_EQ(PutByName(other, "text", S("Fish && Chips")), 0);
  EXPECT_TRUE(GetByName(other, "shortcutKey").isUndefined());
  // The same text on an element of kind 0 is kept as it is, ampersand included, and sets no
  // shortcut.
  TextControl* plain = Make("d");
  ASSERT_EQ(PutByName(plain, "text", S("&Open")), 0);
  EXPECT_TRUE(GetByName(plain, "shortcutKey").isUndefined());
  EXPECT_EQ(GetByName(plain, "text").toString().encode(), "&Open");
  // The count must be a whole number that is not negative, so -1 and 2.5 both give 41. A string is
  // accepted if it converts to such a number, as "12" does.
  EXPECT_EQ(PutByName(plain, "characters", N(-1)), 41);
  EXPECT_EQ(PutByName(plain, "characters", N(2.5)), 41);
  EXPECT_EQ(PutByName(plain, "characters", S("12")), 0);
  EXPECT_EQ(GetByName(plain, "characters").toString().encode(), "12");
  EXPECT_EQ(GetByName(plain, "justify").toString().encode(), "left");
}

TEST_F(TextGroups, TheSelectionIsReplacedByWhatIsPut) {
  TextControl* field = Make("f");
  ASSERT_EQ(PutByName(field, "text", S("x")), 0);
  // Without a widget the element itself does the replacing. Nothing is selected at first, so "abc"
  // goes in front of "x", and afterwards the selection reads as empty.
  ASSERT_EQ(PutByName(field, "textselection", S("abc")), 0);
  EXPECT_EQ(GetByName(field, "text").toString().encode(), "abcx");
  EXPECT_EQ(GetByName(field, "textselection").toString().encode(), "");

  TextControl* shown = Make("g");
  auto* widget = new SelectionWidget(shown);
  shown->setWidget(widget);
  // These lines change the widget directly, behind the element's back, so the values read below
  // have to come from the widget and not from the element.
  widget->text = String("hello");
  widget->start = 1;
  widget->end = 3;
  shown->setPropertyValid(NbCore::MemberID("tslc"), false); // the widget keeps the selection
  // The range is half open: 1 to 3 in "hello" covers the characters at 1 and 2, "el". Putting "XY"
  // joins "h", "XY" and "lo", and leaves an empty selection behind the new text, at 1 + 2 = 3.
  EXPECT_EQ(GetByName(shown, "textselection").toString().encode(), "el");
  ASSERT_EQ(PutByName(shown, "textselection", S("XY")), 0);
  EXPECT_EQ(widget->text.encode(), "hXYlo");
  EXPECT_EQ(widget->start, 3);
  EXPECT_EQ(widget->end, 3);
  EXPECT_EQ(GetByName(shown, "text").toString().encode(), "hXYlo");

  // The widget takes both sizes in one call, so putting only the jump must pass the present step
  // along; steps[0] staying 1 shows that it does.
  ASSERT_EQ(PutByName(shown, "jumpdelta", N(10)), 0);
  EXPECT_EQ(widget->steps[1], 10);
  EXPECT_EQ(widget->steps[0], 1);
  EXPECT_EQ(PutByName(shown, "stepdelta", S("many")), 19);
}

TEST_F(TextGroups, ImagesComeFromNewImage) {
  TextControl* e = Make("i");
  // The name is found in the image table of FakeResourceNames, which the toolkit installed as the
  // resource-name service, so no file is needed.
  ASSERT_EQ(PutByName(e, "image", S("SystemFolderIcon")), 0);
  const Variant image = GetByName(e, "image");
  ASSERT_NE(image.getLiveObject(), nullptr);
  // "icon" and "image" are two names for one value: each returns the same live object, whichever
  // of them it was put through.
  EXPECT_EQ(GetByName(e, "icon").getLiveObject(), image.getLiveObject());
  ASSERT_EQ(PutByName(e, "icon", image), 0);
  EXPECT_EQ(GetByName(e, "image").getLiveObject(), image.getLiveObject());
  // A put that fails must leave the earlier image in place, which the next line checks.
  EXPECT_EQ(PutByName(e, "image", S("/no/such/picture.png")), 48);
  EXPECT_EQ(GetByName(e, "image").getLiveObject(), image.getLiveObject());
}

TEST_F(TextGroups, WindowMembersAndMethods) {
  auto* dialog = new GroupedWindow("dlg", "dialog", windowGroup);
  dialog->setTypeName(String("dialog"));
  // The dialog is not built by Make, so it is recorded by hand. "box" and "ok" hang below it and
  // are not recorded.
  made.push_back(dialog);
  TextControl* group = Make("box", 0, dialog);
  TextControl* ok = Make("ok", 0, group);
  Variant found;
  // The search goes down more than one level ("ok" sits inside "box") and includes the window
  // itself. A name that isn't found is no error: the call returns 0 and the result is undefined.
  // Only the missing argument fails.
  ASSERT_EQ(CallByName(dialog, "findElement", Args({S("ok")}), found), 0);
  EXPECT_EQ(found.getLiveObject(), ok);
  ASSERT_EQ(CallByName(dialog, "findElement", Args({S("dlg")}), found), 0);
  EXPECT_EQ(found.getLiveObject(), dialog);
  ASSERT_EQ(CallByName(dialog, "findElement", Args({S("none")}), found), 0);
  EXPECT_TRUE(found.isUndefined());
  EXPECT_EQ(CallByName(dialog, "findElement", Args({}), found), 20);

  // No widget is attached yet, so the range check and the stored value are the element's own: 2 is
  // refused, 0.5 is kept.
  EXPECT_EQ(PutByName(dialog, "opacity", N(2)), 41);
  ASSERT_EQ(PutByName(dialog, "opacity", N(0.5)), 0);
  EXPECT_EQ(GetByName(dialog, "opacity").toString().encode(), "0.5");
  Variant window;
  window.setLiveObject(dialog);
  EXPECT_EQ(PutByName(dialog, "defaultElement", window), 19); // a container
  EXPECT_EQ(PutByName(dialog, "defaultElement", N(1)), 21);
  Variant button;
  button.setLiveObject(ok);
  EXPECT_EQ(PutByName(dialog, "defaultElement", button), 0);

  // Without a widget "close" runs onClose; with one it ends the dialog.
  int closes = 0;
  // The handler counts through a reference to a local, while the dialog lives on until TearDown,
  // so it may only run during the test body.
  dialog->createProperty(String("onClose"), Function([&](const Variant&, const Array&) {
                           ++closes;
                           return 0;
                         }));
  Variant result;
  ASSERT_EQ(CallByName(dialog, "close", Args({N(3)}), result), 0);
  EXPECT_EQ(closes, 1);
  auto* widget = new RecordingWindowWidget(dialog);
  dialog->setWidget(widget);
  // The same call now takes the other path: the argument 3 becomes the modal result, and the
  // widget's window interface is closed once.
  ASSERT_EQ(CallByName(dialog, "close", Args({N(3)}), result), 0);
  EXPECT_EQ(dialog->getModalResult(), 3);
  EXPECT_EQ(widget->window.closed, 1);
  EXPECT_NE(CallByName(group, "close", Args({}), result), 0); // no window member
}

namespace {

// A menu widget that notes each position it is asked to pop up at, as "x,y".
class PopUpWidget : public Wendlin::UIWidgetMenu {
public:
  explicit PopUpWidget(ElementBase* e) : UIWidgetMenu(e) {}
  std::vector<std::string> shown;
  void popUp(int32_t x, int32_t y) override { shown.push_back(std::to_string(x) + "," + std::to_string(y)); }
  void walk(Visitor, bool, void*, bool&) override {}
};

class MenuElement : public ElementBase {
public:
  MenuElement(const char* type, Wendlin::MenuElementProperties* group)
      : ElementBase(String("MenuElement"), String(type), String("m"), 0, nullptr, "onSelect", nullptr) {
    addComponent(group);
  }
  ElementBase* createElement(ElementBase*, const String&, const Array&) override { return nullptr; }
};

} // namespace

TEST(MenuGroup, OnlyPopUpMenusShow) {
  auto* group = new Wendlin::MenuElementProperties;
  group->initDefaults(nullptr);
  auto* bar = new MenuElement("menu", group);
  NbCore::Error error;
  uint32_t id = 0;
  int32_t kind = 0;
  // The id is looked up on one element and used on both, which works because they share the group
  // that defines "show".
  ASSERT_EQ(bar->getIDForName(String("show"), id, kind, 0), 0);
  Variant result;
  // The type is checked before anything is shown: a "menu" is refused with code 1 and a message,
  // even with valid coordinates.
  EXPECT_EQ(bar->call(id, Args({N(1), N(2)}), result, &error), 1);
  EXPECT_EQ(error.getMessage().encode(), "Can only show a menu of type 'popupmenu'");
  auto* popup = new MenuElement("popupmenu", group);
  auto* widget = new PopUpWidget(popup);
  popup->setWidget(widget);
  EXPECT_EQ(popup->call(id, Args({N(10), N(20)}), result, nullptr), 0);
  EXPECT_EQ(widget->shown, (std::vector<std::string>{"10,20"}));
  // Coordinates must be whole numbers, so 1.5 is refused.
  EXPECT_EQ(popup->call(id, Args({N(1.5), N(2)}), result, nullptr), 41);
  // For type "menu" the id reads "menubar", although the element was constructed with the name
  // "m", and it can't be overwritten.
  EXPECT_EQ(GetByName(bar, "id").toString().encode(), "menubar");
  EXPECT_EQ(PutByName(bar, "id", S("other")), 2);
  // The number 1 is converted on the way in and reads back as the boolean true.
  EXPECT_EQ(PutByName(bar, "checked", N(1)), 0);
  EXPECT_EQ(GetByName(bar, "checked").toString().encode(), "true");
  bar->release();
  popup->release();
  // The test keeps its own reference to the group and gives it up last, after both elements that
  // use it.
  group->release();
}
