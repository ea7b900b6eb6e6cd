// The window base: the dialog test, the script constructor, default and
// cancel buttons, the first layout with its centring, and forgetting
// elements that leave.

#include <gtest/gtest.h>

#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::ElementBase;
using Wendlin::WindowElementBase;

namespace {

// Reads the property with the given four-character id from the window and answers it as an
// element, or null when the property holds no object. The id is copied into a buffer with a
// closing zero, so the caller must pass at least four characters.
ElementBase* ElementIn(ElementBase* window, const char* four) {
  char id[5] = {four[0], four[1], four[2], four[3], 0};
  Variant v;
  window->get(MemberID(id), v, nullptr);
  LiveObject* live = v.getLiveObject();
  return live ? static_cast<ElementBase*>(live->getAs(Wendlin::kElementID)) : nullptr;
}

} // namespace

TEST(WindowBase, DialogTypesEndInDialog) {
  auto* w = new TestWindow("w");
  // The name "log" is itself the tail of "dialog", so a comparison made the wrong way round would
  // fail on that row.
  for (auto [type, dialog] : {std::pair{"dialog", true}, {"modaldialog", true}, {"palette", false},
                              {"window", false}, {"log", false}}) {
    w->setTypeName(String(type));
    EXPECT_EQ(w->isDialog(), dialog) << type;
  }
  w->release();
}

TEST(WindowBase, DefaultAndCancelButtonsAreFoundInDialogsOnly) {
  auto* dialog = new TestWindow("d", "dialog");
  dialog->setTypeName(String("dialog"));
  TestElement* group = AddGroup(dialog, "g");
  // This button is made before the one named "ok" and already carries the text "OK", so creation
  // order cannot explain why the other one is chosen.
  TestElement* byText = AddButton(group, "first");
  byText->put(MemberID("text"), S("OK"), nullptr);
  TestElement* byName = AddButton(group, "ok");
  // The cancel button gets a container of its own, so that removing the panel later leaves the
  // default button where it is.
  TestElement* panel = AddGroup(dialog, "panel");
  TestElement* cancel = AddButton(panel, "Cancel");
  dialog->resolveDefaultAndCancel();
  // A button named "ok" wins over one whose text is "OK"; names ignore case.
  EXPECT_EQ(ElementIn(dialog, "dflt"), byName);
  EXPECT_EQ(ElementIn(dialog, "cncl"), cancel);
  EXPECT_TRUE(dialog->hasDefaultAndCancel());
  EXPECT_EQ(dialog->getCancelElement(), cancel);
  // Removing the panel that holds the cancel button clears it.
  dialog->removeChild(panel);
  EXPECT_EQ(dialog->getCancelElement(), nullptr);
  EXPECT_EQ(dialog->getDefaultElement(), byName);
  // Without a name match the text decides; a set default stays.
  group->removeChild(byName);
  Variant none;
  // Putting an empty value clears the property, so the next resolve has to search again instead of
  // keeping an earlier choice.
  dialog->put(MemberID("dflt"), none, nullptr);
  dialog->resolveDefaultAndCancel();
  EXPECT_EQ(ElementIn(dialog, "dflt"), byText);
  TestElement* other = AddButton(group, "other");
  {
    // The block ends this Variant early, so it no longer refers to the button when the elements
    // are counted below.
    Variant set;
    set.setLiveObject(other);
    dialog->put(MemberID("dflt"), set, nullptr);
  }
  // The button with the text "OK" is still in the group, so a resolve that ignored the set value
  // would pick it again.
  dialog->resolveDefaultAndCancel();
  EXPECT_EQ(ElementIn(dialog, "dflt"), other);
  dialog->invalidate();
  dialog->release();
  // The count also covers the panel and the buttons removed earlier, so it shows that neither
  // property keeps an element alive.
  EXPECT_EQ(ElementCount(), 0) << "dialog";

  // A palette gets null for both.
  auto* palette = new TestWindow("p", "palette");
  palette->setTypeName(String("palette"));
  // In a dialog this name would make the button the default, so the null below comes from the
  // window's type and not from a failed search.
  AddButton(palette, "ok");
  palette->resolveDefaultAndCancel();
  Variant v;
  palette->get(MemberID("dflt"), v, nullptr);
  EXPECT_TRUE(v.isNull());
  EXPECT_FALSE(palette->hasDefaultAndCancel());
  palette->release();
  EXPECT_EQ(ElementCount(), 0);
}

TEST(WindowBase, TheFirstLayoutSizesAndCentresOnlyWithoutBounds) {
  auto* w = new TestWindow("w");
  // These two shared defaults lie far below and far above the 40 x 20 expected later, so they do
  // not shape the result.
  SharedGroup()->setDefault(MemberID("mnsz"), Live(new Wendlin::Dimension(0, 0)));
  SharedGroup()->setDefault(MemberID("mxsz"), Live(new Wendlin::Dimension(10000, 10000)));
  w->put(MemberID("laot"), Live(new Wendlin::AutoLayoutManager(w)), nullptr);
  w->put(MemberID("ornt"), S("column"), nullptr);
  w->put(MemberID("spcg"), Variant(0.0), nullptr);
  w->put(MemberID("mrgn"), Live(new Wendlin::Margins(5, 5, 5, 5)), nullptr);
  w->put(MemberID("alch"), S("left"), nullptr);
  TestElement* b = AddButton(w, "b");
  b->put(MemberID("psiz"), Live(new Wendlin::Dimension(30, 10)), nullptr);
  // Events recorded during the set-up are dropped, because the list is compared as a whole after
  // prepareWindow.
  Events().clear();
  ASSERT_EQ(w->prepareWindow(nullptr), 0);
  Variant size;
  w->get(MemberID("size"), size, nullptr);
  // The button's preferred 30 x 10 plus margins of 5 on both sides gives 30 + 5 + 5 = 40 and 10 +
  // 5 + 5 = 20.
  EXPECT_EQ(size.toString().encode(), "40,20");
  EXPECT_EQ(Events(), (std::vector<std::string>{"center w"}));
  EXPECT_FALSE(w->centerPending());
  w->invalidate();
  w->release();

  // Explicit bounds: no resize, no centring.
  auto* placed = new TestWindow("placed");
  placed->put(MemberID("locn"), Live(new Wendlin::Point(1, 2)), nullptr);
  placed->put(MemberID("size"), Live(new Wendlin::Dimension(300, 200)), nullptr);
  Variant none;
  none.setNull();
  // With null as its layout manager the window has nothing that could compute another size.
  placed->put(MemberID("laot"), none, nullptr);
  Events().clear();
  ASSERT_EQ(placed->prepareWindow(nullptr), 0);
  placed->get(MemberID("size"), size, nullptr);
  EXPECT_EQ(size.toString().encode(), "300,200");
  EXPECT_TRUE(Events().empty());
  placed->release();
}

TEST(WindowBase, TheScriptConstructorReadsTypeTitleAndBounds) {
  auto* prototype = new TestWindow("");
  prototype->registerElementClass(String("Window"), prototype);
  // Only "dialog" is registered, which is why "gizmo" fails below with 19. An empty argument list
  // fails with 20 instead.
  prototype->registerType("dialog", nullptr);
  auto* w = new TestWindow("w");
  NbCore::Error error;
  Array args;
  EXPECT_EQ(CodeOf([&] { w->initialize(args, &error); }), 20);
  args[0] = S("gizmo");
  EXPECT_EQ(CodeOf([&] { w->initialize(args, &error); }), 19);
  // A registered name followed by stray text is refused like an unknown type.
  args[0] = S("dialog x");
  EXPECT_EQ(CodeOf([&] { w->initialize(args, &error); }), 19);
  args[0] = S("dialog{text: 'From text'}");
  // Place 1, the title, is left unset, so the text given inside the braces is the one the window
  // keeps.
  args[2] = Live(new Wendlin::Bounds(0, 0, 100, 50));
  ASSERT_EQ(w->initialize(args, &error), 0);
  EXPECT_TRUE(w->isDialog());
  EXPECT_EQ(w->typeName().encode(), "dialog");
  Variant text;
  w->get(MemberID("text"), text, nullptr);
  EXPECT_EQ(text.toString().encode(), "From text");
  // A window is never made as a child.
  EXPECT_EQ(CodeOf([&] { w->createElement(nullptr, String("window"), Array()); }), Wendlin::kErrNoObject);
  w->release();
  // The registry goes first, because the prototype was registered in it and must not be released
  // while still listed there.
  ElementBase::releaseRegistry();
  prototype->release();
}
