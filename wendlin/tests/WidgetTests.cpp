// The abstract widget: forwarding, stored bounds, size limits, list item
// bookkeeping and the menu prototype.
#include <cmath>

#include <gtest/gtest.h>

#include "TestElements.h"
#include "wendlin/element/FrameworkInfo.h"

using namespace WendlinTest;
using namespace Wendlin;

namespace {

/// A widget that implements nothing and counts setBounds.
class BareWidget : public UIWidget {
public:
  using UIWidget::UIWidget;
  // Lets a test tell a call that passed the bounds on from one where they were merely stored.
  int setBoundsCalls = 0;
  NbCore::Rect bounds;
  void getBounds(NbCore::Rect& out) override { out = bounds; }
  void setBounds(const NbCore::Rect& r) override {
    bounds = r;
    ++setBoundsCalls;
  }
};

class TextWidget : public UIWidget {
public:
  using UIWidget::UIWidget;
  String getText() override { return "inner"; }
  // Static, because the count is read after the widget is gone. A test sets it to zero before the
  // deletion it watches.
  static inline int destroyed = 0;
  ~TextWidget() override { ++destroyed; }
};

class Screen1280x800 : public FrameworkInfo {
public:
  void getScreenBounds(NbCore::Rect& out) const override { out = NbCore::Rect{0, 0, 1280, 800}; }
};


} // namespace

TEST(Widget, TheBaseForwardsOrFailsWithMinus36) {
  UIWidget bare(nullptr);
  EXPECT_EQ(CodeOf([&] { bare.getText(); }), kErrNotSupported);
  EXPECT_EQ(CodeOf([&] { bare.attachEventHandler(); }), kErrNotSupported);
  // Starting at 9 makes sure that the zeros were written by the call.
  uint32_t w = 9, h = 9;
  bare.getMinimumSize(w, h);
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(bare.getDelegate(), nullptr);
  EXPECT_EQ(bare.getInterface(kWindowInterface), nullptr);
  EXPECT_TRUE(bare.hasNativeControl());
  bare.releaseNativeControl();
  EXPECT_FALSE(bare.hasNativeControl());

  const Screen1280x800 screen;
  FrameworkInfo::install(&screen);
  bare.getMaximumSize(w, h);
  // Each side is 50 less than the screen: 1280 - 50 and 800 - 50.
  EXPECT_EQ(w, 1230u);
  EXPECT_EQ(h, 750u);
  // screen is a local object, so it has to be taken out before the test ends. Without any
  // information the maximum is 0.
  FrameworkInfo::install(nullptr);
  bare.getMaximumSize(w, h);
  EXPECT_EQ(w, 0u);
}

TEST(Widget, AnOwnerForwardsToItsDelegateAndTakesItsPlaceOnTheElement) {
  TestElement* e = AddButton(nullptr, "b");
  auto* inner = new TextWidget(e);
  e->setWidget(inner);
  auto* outer = new UIWidget(e);
  // Attaching the owner also puts it on the element in place of inner; no second setWidget is
  // needed.
  inner->attachOwner(outer);
  EXPECT_EQ(e->widget(), outer);
  EXPECT_EQ(outer->getDelegate(), inner);
  EXPECT_TRUE(inner->hasOwner());
  EXPECT_EQ(outer->getText().encode(), "inner");
  TextWidget::destroyed = 0;
  e->release(); // the element deletes the owner, the owner its delegate
  EXPECT_EQ(TextWidget::destroyed, 1);
}

TEST(Widget, StoredBoundsReachTheControlOnlyOnceBothPartsAreThere) {
  BareWidget w(nullptr);
  w.setSize(30, 40);
  // 2 marks the size as known. With the location still missing, the control is not told anything.
  EXPECT_EQ(w.boundsFlags(), 2u);
  EXPECT_FALSE(w.hasExplicitBounds());
  EXPECT_EQ(w.setBoundsCalls, 0);
  w.setLocation(10, 20);
  EXPECT_EQ(w.setBoundsCalls, 1);
  // Right and bottom come from location plus size: 10 + 30 and 20 + 40.
  EXPECT_EQ(w.bounds, (NbCore::Rect{10, 20, 40, 60}));
  w.setLocation(10, 20);
  // A value equal to the stored one causes no further call, for the location and for the size
  // alike.
  EXPECT_EQ(w.setBoundsCalls, 1);
  w.setSize(30, 40);
  EXPECT_EQ(w.setBoundsCalls, 1);
  w.setSize(50, 40);
  EXPECT_EQ(w.setBoundsCalls, 2);

  BareWidget inverted(nullptr);
  // The right edge lies left of the left edge. The width becomes 0 and does not wrap round to a
  // huge unsigned number.
  inverted.bounds = NbCore::Rect{100, 10, 50, 30};
  uint32_t width = 9, height = 9;
  inverted.getSize(width, height);
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 20u);
  inverted.bounds = NbCore::Rect{0, 0, NAN, 1e20};
  inverted.getSize(width, height);
  EXPECT_EQ(width, 0u);
  // NaN gives 0 and a height too large for 32 bits stops at the maximum.
  EXPECT_EQ(height, 4294967295u);
  int32_t x = 0, y = 0;
  inverted.bounds = NbCore::Rect{-3.7, 4.2, 0, 0};
  inverted.getLocation(x, y);
  // Cut off toward zero, so -3.7 gives -3 and not -4.
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, 4);
}

namespace {

class ItemWidget : public UIWidget {
public:
  explicit ItemWidget(int32_t index) : UIWidget(nullptr), item(nullptr, nullptr) { item.setIndex(index); }
  // The list reaches a widget's index through this interface; other kinds go on to the base.
  UIWidgetInterface* getInterface(int32_t kind) override {
    return kind == kListItemInterface ? &item : UIWidget::getInterface(kind);
  }
  UIWidgetListItemInterface item;
};

} // namespace

TEST(Widget, ListItemsAreRenumberedAroundAnInsertionOrRemoval) {
  UIWidgetListInterface list;
  ItemWidget a(0), b(1), c(2), d(0);
  list.insertItem(&a, 0);
  list.insertItem(&b, 1);
  list.insertItem(&c, 2);
  // d already carries index 0, and the three items at or after that place move up by one.
  list.insertItem(&d, 0);
  EXPECT_EQ(a.item.getIndex(), 1);
  EXPECT_EQ(b.item.getIndex(), 2);
  EXPECT_EQ(c.item.getIndex(), 3);
  EXPECT_EQ(list.getItemCount(), 4);
  EXPECT_EQ(list.getItem(3), &d); // the array keeps insertion order
  list.removeItem(&c, true); // the last: nothing renumbered
  EXPECT_EQ(b.item.getIndex(), 2);
  // Passing true to removeItem released the widget's native control as well.
  EXPECT_FALSE(c.hasNativeControl());
  list.removeItem(&d, true);
  // With index 0 gone, the items after it each move down by one.
  EXPECT_EQ(a.item.getIndex(), 0);
  EXPECT_EQ(b.item.getIndex(), 1);
  list.removeAllItems();
  EXPECT_EQ(list.getItemCount(), 0);
  EXPECT_EQ(CodeOf([&] { a.item.isChecked(); }), kErrNotSupported); // no list widget

  TestElement* e = AddButton(nullptr, "item");
  // Enabled is read from the element's own property, which holds true until it is set otherwise.
  EXPECT_TRUE(list.isItemEnabled(e));
  e->put(MemberID("enbl"), Variant(false), nullptr);
  EXPECT_FALSE(list.isItemEnabled(e));
  e->release();
}

namespace {

class Menu : public UIWidgetMenu {
public:
  Menu() : UIWidgetMenu(nullptr) {}
  void popUp(int32_t, int32_t) override {}
  void walk(Visitor, bool, void*, bool&) override {}
};

} // namespace

TEST(Widget, TheFirstMenuStaysThePrototypeUntilItGoes) {
  // Holds as long as no other menu is alive, so menus made elsewhere have to be gone by now.
  EXPECT_EQ(UIWidgetMenu::prototype(), nullptr);
  auto* first = new Menu;
  auto* second = new Menu;
  auto* third = new Menu;
  EXPECT_EQ(UIWidgetMenu::prototype(), first);
  // Deleting a menu that is not the prototype leaves the prototype alone.
  delete third;
  EXPECT_EQ(UIWidgetMenu::prototype(), first);
  // The prototype going first hands over to the oldest menu left, never to
  // a freed one.
  delete first;
  EXPECT_EQ(UIWidgetMenu::prototype(), second);
  EXPECT_EQ(UIWidgetMenu::liveCount(), 1);
  delete second;
  EXPECT_EQ(UIWidgetMenu::prototype(), nullptr);
  // Shows the base's defaults: a name comes back unchanged, and nothing is resolved.
  Menu m;
  EXPECT_EQ(m.normalizeName("File").encode(), "File");
  String resolved;
  int32_t kind = 0;
  EXPECT_FALSE(m.resolveName("File", resolved, kind));
  EXPECT_EQ(CodeOf([&] { m.isChecked(); }), kErrNotSupported);
}
