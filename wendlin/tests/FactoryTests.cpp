// The factory: its error texts and event classes, the script dialogs with
// their default titles, and the framework information's layout defaults.

#include <gtest/gtest.h>

#include "scriptruntime/nbcore/Localizer.h"
#include "wendlin/element/Factory.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::Factory;
using Wendlin::FrameworkInfo;

namespace {

// The overrides for fonts, images, brushes and pens answer null, so a test of this class sees only
// what the base class does by itself.
class TestFactory : public Factory {
public:
  explicit TestFactory(const FrameworkInfo* info = nullptr) : Factory(nullptr, info, 0x10000) {}
  int32_t getVersion(bool) override { return 0x40000; }
  LiveObject* createFont(const Array&) override { return nullptr; }
  LiveObject* newImage(const Array&) override { return nullptr; }
  LiveObject* newBrush(const Array&) override { return nullptr; }
  LiveObject* newPen(const Array&) override { return nullptr; }
  Wendlin::ElementBase* findHostElement(const Variant&, const Variant&) override { return nullptr; }
};

/// Records the dialogs; prompts answer with answer, or are cancelled.
class RecordingPresenter : public NbCore::Dialogs::Presenter {
public:
  // One line per dialog in call order, such as "alert Mine: hello"; a prompt adds its starting
  // text in brackets.
  std::vector<std::string> shown;
  bool confirmAnswer = true;
  // Null makes a prompt count as cancelled; otherwise the prompt returns this text. The pointer is
  // not copied, so the text must outlive the calls.
  const char* answer = nullptr;
  // The object installs itself as the presenter and its destructor sets none, so two of these must
  // not overlap.
  RecordingPresenter() { NbCore::Dialogs::setPresenter(this); }
  ~RecordingPresenter() override { NbCore::Dialogs::setPresenter(nullptr); }
  void alert(const String& title, const String& message, bool) override {
    shown.push_back("alert " + title.encode() + ": " + message.encode());
  }
  bool confirm(const String& title, const String& message, bool) override {
    shown.push_back("confirm " + title.encode() + ": " + message.encode());
    return confirmAnswer;
  }
  bool prompt(const String& title, const String& message, String& text) override {
    shown.push_back("prompt " + title.encode() + ": " + message.encode() + " [" + text.encode() + "]");
    if (!answer) {
      // The text is changed even on cancel, so that a test can tell whether the factory hands a
      // cancelled entry on to its caller.
      text = String("typed but cancelled");
      return false;
    }
    text = String(answer);
    return true;
  }
};

} // namespace

TEST(Factory, DialogsShowTheirDefaultTitles) {
  TestFactory factory;
  RecordingPresenter presenter;
  // An empty title selects the default one, while "Mine" in the next call replaces it. The flag
  // differs as well but leaves no trace in the recorded line.
  factory.alert(String("hello"), String(), false);
  factory.alert(String("hello"), String("Mine"), true);
  EXPECT_TRUE(factory.confirm(String("sure?"), String(), false));
  String text("start");
  EXPECT_FALSE(factory.prompt(String("name?"), text, String()));
  // The presenter wrote "typed but cancelled" into its text, yet the caller's variable keeps its
  // old value.
  EXPECT_EQ(text.encode(), "start");
  presenter.answer = "Ada";
  EXPECT_TRUE(factory.prompt(String("name?"), text, String("Who")));
  EXPECT_EQ(text.encode(), "Ada");
  // The second prompt still shows [start], which confirms that the cancelled entry was not kept
  // between the calls.
  EXPECT_EQ(presenter.shown, (std::vector<std::string>{"alert Script Alert: hello", "alert Mine: hello",
                                                       "confirm Script Alert: sure?",
                                                       "prompt Script Prompt: name? [start]", "prompt Who: name? [start]"}));
}

// The inner block ends the factory's life, so the checks after it see what its destructor took
// back.
TEST(Factory, DefinesItsErrorsAndEventClassesForItsLifetime) {
  {
    TestFactory factory;
    EXPECT_EQ(Factory::get(), &factory);
    EXPECT_EQ(NbCore::Error::textOfCode(516).encode(), "Cannot change registration of existing type '%1'");
    NbCore::Error error;
    Variant type(String("gizmo"));
    // The pushed argument fills the placeholder of text 502, so "gizmo" appears between the quotes
    // of the message.
    error.push(502, &type);
    EXPECT_EQ(error.getMessage().encode(), "UI element type 'gizmo' is unknown or invalid in this context");
    // The class objects answer only the phase constants; constructing one
    // makes a full event.
    LiveObject* eventClass = LiveObject::getFactory(String("UIEvent"));
    // The following lines dereference the class object, so a missing one has to stop the test
    // here.
    ASSERT_NE(eventClass, nullptr);
    EXPECT_EQ(GetByName(eventClass, "AT_TARGET").getInteger(), 2);
    EXPECT_TRUE(GetByName(eventClass, "detail").isUndefined());
    LiveObject* made = nullptr;
    ASSERT_EQ(eventClass->clone(made), 0);
    EXPECT_EQ(GetByName(made, "detail").getInteger(), 1);
    // clone hands its result over with a reference that the test must drop itself.
    made->release();
  }
  // With the factory gone, the current factory is null, the event class can no longer be found and
  // code 501 has lost its text.
  EXPECT_EQ(Factory::get(), nullptr);
  EXPECT_EQ(LiveObject::getFactory(String("Event")), nullptr);
  EXPECT_NE(NbCore::Error::textOfCode(501).encode(), "Wendlin is not initialized");
}

namespace {

class Screen : public FrameworkInfo {
public:
  // The left edge is negative on purpose: the width must come out as 1820 - (-100) = 1920, not as
  // the right edge 1820.
  void getScreenBounds(NbCore::Rect& out) const override { out = NbCore::Rect{-100, 0, 1820, 1080}; }
};

} // namespace

TEST(FrameworkInfo, DefaultsByClassAndType) {
  const Screen screen;
  TestFactory factory(&screen);
  const FrameworkInfo& info = FrameworkInfo::get();
  // The factory received this object's address, and get() must answer that same object. Screen is
  // declared before the factory and so outlives it.
  ASSERT_EQ(&info, &screen);
  uint32_t sw = 0, sh = 0;
  info.getScreenSize(sw, sh);
  EXPECT_EQ(sw, 1920u);
  EXPECT_EQ(sh, 1080u);

  // A list box is 20 high per item, 1 to 4 rows, 4 without items.
  TestElement* list = Add(nullptr, "ListBox", 0x4D202040, "l", 0);
  int32_t w = 0, h = 0;
  info.getDefaultSizeFor(*list, w, h);
  // No items are set yet, so four rows count: 4 x 20 = 80.
  EXPECT_EQ(h, 80);
  // Seven items are cut to 4 rows, giving 80, and two give 40. An empty array is raised to one
  // row, 20, which differs from having no items at all.
  for (auto [items, height] : {std::pair{7, 80}, {2, 40}, {0, 20}}) {
    auto* array = new NbCore::LiveArray();
    for (int i = 0; i < items; ++i) {
      array->append(Variant(String("item")));
    }
    Variant v;
    v.setLiveObject(array);
    // The variant holds its own reference, so the one from new is dropped here.
    array->release();
    ASSERT_EQ(list->put(MemberID("itms"), v, nullptr), 0);
    list->getPreferredSize(w, h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, height) << items << " items";
  }
  list->release();

  // An unlisted class: 80 x 40, no margins, no spacing, no orientation.
  TestElement* custom = Add(nullptr, "Custom", 0x4D202041, "c", 0);
  // The variables start at 9, and the orientation below at "x", so the expected zeros and empty
  // text can only come from the calls.
  int32_t l = 9, t = 9, r = 9, b = 9;
  info.getDefaultSize(custom->getClassName(), w, h);
  info.getDefaultMargins(*custom, l, t, r, b);
  int32_t rows = 9, columns = 9;
  info.getDefaultSpacing(*custom, rows, columns);
  String orientation("x");
  info.getDefaultOrientation(*custom, orientation);
  EXPECT_EQ((std::vector<int32_t>{w, h, l, t, r, b, rows, columns}), (std::vector<int32_t>{80, 40, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(orientation.empty());
  custom->release();

  // A tab in a palette: margins 5, spacing 5, title spacing 5; a panel in a
  // dialog: 15/10 margins, spacing 10, title spacing 10.
  auto* palette = new TestWindow("p", "palette");
  // The class is Panel, as for the panel below; the last argument, "tab", and the palette as
  // parent are what set this one apart.
  auto* tab = new TestElement("Panel", Wendlin::kPanelElementID, "t", Wendlin::kKindContainer, palette, "tab");
  palette->insertChild(tab, -1);
  auto* dialog = new TestWindow("d", "dialog");
  TestElement* panel = Add(dialog, "Panel", Wendlin::kPanelElementID, "panel", Wendlin::kKindContainer);
  // The numbers stand in the order left, top, right, bottom, row spacing, then the two title
  // spacings.
  for (auto [element, numbers] : {std::pair{static_cast<TestElement*>(tab), std::vector<int32_t>{5, 5, 5, 5, 5, 5, 5}},
                                  std::pair{panel, std::vector<int32_t>{15, 10, 15, 10, 10, 10, 10}}}) {
    int32_t hs = 0, vs = 0;
    info.getDefaultMargins(*element, l, t, r, b);
    info.getDefaultSpacing(*element, rows, columns);
    info.getDefaultTitleSpacing(*element, hs, vs);
    EXPECT_EQ((std::vector<int32_t>{l, t, r, b, rows, hs, vs}), numbers) << element->typeName().encode();
  }
  // The test releases the two windows only; the tab and the panel were inserted into them and get
  // no release of their own.
  palette->release();
  dialog->release();
}
