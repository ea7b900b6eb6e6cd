// The workspace object: the "default" workspace the Wendlin object makes,
// which has no window, the calls a workspace window takes, and the
// shut-down broadcast that detaches a workspace.

#include <gtest/gtest.h>

#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/object/UIWorkspace.h"
#include "wendlin/tests/TestElements.h"

using namespace WendlinTest;
using Wendlin::UIWorkspace;

namespace {

// A screen whose top is 22 and not 0, so that a location taken as the origin or a height taken as
// the bottom edge shows up as a wrong number.
class Screen : public Wendlin::FrameworkInfo {
public:
  void getScreenBounds(NbCore::Rect& out) const override { out = NbCore::Rect{0, 22, 1280, 800}; }
};

/// Installs the screen and starts a toolkit for a test.
struct ScreenToolkit {
  Screen screen;
  std::unique_ptr<Toolkit> toolkit;
  ScreenToolkit() {
    // The screen comes first, since the toolkit makes the default workspace as it starts.
    Wendlin::FrameworkInfo::install(&screen);
    toolkit = std::make_unique<Toolkit>();
  }
  ~ScreenToolkit() {
    // The toolkit is ended by hand, because members are destroyed only after this body, when the
    // screen would already be uninstalled.
    toolkit.reset();
    Wendlin::FrameworkInfo::install(nullptr);
  }
};

/// A workspace window that records the arguments of its calls; "add"
/// makes a child unless told to answer nothing, "findElement" finds a
/// child by name.
class RecordingWindow : public TestWindow {
public:
  RecordingWindow() : TestWindow("workspace") {}
  std::vector<std::string> calls;
  // Makes "add" succeed with an undefined result, the case the workspace has to turn into an error
  // of its own.
  bool addAnswersNothing = false;
  // When not 0, recorded calls still enter the list but then fail with this code.
  int32_t failWith = 0;

  using TestWindow::call;
  int32_t call(uint32_t id, const Array& arguments, Variant& result, NbCore::Error* error) override {
    // Calls other than the three recorded ones keep the behaviour of the ordinary test window.
    if (id != MemberID("add ") && id != MemberID("remv") && id != MemberID("fdel")) {
      return TestWindow::call(id, arguments, result, error);
    }
    // The id is written with all four characters, so "add " brings its own blank and the line
    // reads "add  document" with two.
    std::string line = Four(id);
    for (uint32_t i = 0; i < arguments.length(); ++i) {
      line += i ? ", " : " ";
      line += arguments[i].isUndefined() ? "undefined" : arguments[i].toString().encode();
    }
    calls.push_back(line);
    // Cleared before any return, so a failure or a search without a match leaves undefined and no
    // old value.
    result.doErase();
    if (failWith) {
      return setError(failWith, id, error, false);
    }
    if (id == MemberID("add ") && !addAnswersNothing) {
      const std::string type = arguments[0].toString().encode();
      // The title sits in third place, behind the bounds. A lone type has none and gives the child
      // an empty name.
      const std::string title = arguments[2].isUndefined() ? "" : arguments[2].toString().encode();
      auto* child = new TestElement("Panel", Wendlin::kGroupElementID, title.c_str(), Wendlin::kKindContainer, this,
                                    type.c_str());
      // The -1 appends, so the children stay in the order in which they were added.
      insertChild(child, -1);
      result.setLiveObject(child);
      return 0;
    }
    if (id == MemberID("fdel")) {
      // The loop does not stop at a match, so of several children with one name the last is
      // answered. Without a match the code is still 0, and the workspace has to notice the
      // undefined result.
      for (uint32_t i = 0; i < getChildren().size(); ++i) {
        if (getChildren()[i]->elementName() == arguments[0].toString()) {
          result.setLiveObject(getChildren()[i]);
        }
      }
    }
    return 0;
  }
};

/// A workspace whose window is a recording one, made on first need.
class WindowedWorkspace : public UIWorkspace {
public:
  WindowedWorkspace() : UIWorkspace(String("tools")) {}
  // Lets a test look at the window. It holds no reference, so it is valid only while the workspace
  // or the test keeps the window alive.
  RecordingWindow* made = nullptr;
  // Counts the requests for a window, which shows whether the workspace keeps the one it got.
  int asked = 0;
  Wendlin::ElementBase* createWindow() override {
    ++asked;
    // The first reference goes to the workspace, as the count of 2 after one addRef in the
    // shut-down test shows.
    made = new RecordingWindow;
    return made;
  }
};

Array WsArgs(std::initializer_list<Variant> values) {
  Array out;
  for (const Variant& v : values) {
    out.append(v);
  }
  return out;
}

// A value that is no Bounds leaves the rectangle as it was constructed.
NbCore::Rect RectOf(const Variant& value) {
  NbCore::Rect r;
  auto* bounds = dynamic_cast<Wendlin::Bounds*>(value.getLiveObject());
  if (bounds) {
    bounds->toRect(r);
  }
  return r;
}

} // namespace

TEST(Workspace, TheDefaultWorkspaceReportsTheScreenAndAnswersNoWindow) {
  ScreenToolkit started;
  LiveObject* current = started.toolkit->wendlin->getCurrentWorkspace();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->getClassName().encode(), "Workspace");
  // The collection must hand out the very object that is current, not another one of the same
  // name.
  EXPECT_EQ(GetByName(GetByName(started.toolkit->wendlin, "workspaces").getLiveObject(), "default").getLiveObject(),
            current);
  EXPECT_EQ(GetByName(current, "name").toString().encode(), "default");
  const NbCore::Rect bounds = RectOf(GetByName(current, "bounds"));
  EXPECT_EQ(bounds.top, 22);
  EXPECT_EQ(bounds.right, 1280);
  EXPECT_EQ(bounds.bottom, 800);
  // The Variant stays in a local, because it keeps the object alive while the plain pointer below
  // is used.
  const Variant locationValue = GetByName(current, "location");
  auto* location = dynamic_cast<Wendlin::GeometryValue*>(locationValue.getLiveObject());
  ASSERT_NE(location, nullptr);
  EXPECT_EQ(location->entry(0), 0);
  EXPECT_EQ(location->entry(1), 22);
  const Variant sizeValue = GetByName(current, "size");
  auto* size = dynamic_cast<Wendlin::GeometryValue*>(sizeValue.getLiveObject());
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->entry(0), 1280);
  // The height is bottom minus top: 800 - 22 = 778.
  EXPECT_EQ(size->entry(1), 778);

  // No window: the methods that need one fail, the arguments checked first.
  struct Case {
    const char* method;
    Array arguments;
    int32_t code;
  } cases[] = {{"add", WsArgs({S("document"), S("Notes")}), -36},
               {"remove", WsArgs({S("x")}), -36},
               {"findElement", WsArgs({S("x")}), -33},
               {"add", Array(), 20},
               {"remove", Array(), 20},
               {"findElement", Array(), 20}};
  for (const Case& c : cases) {
    Variant result;
    NbCore::Error error;
    uint32_t id = 0;
    int32_t kind = 0;
    ASSERT_EQ(current->getIDForName(String(c.method), id, kind, 0), 0) << c.method;
    EXPECT_EQ(current->call(id, c.arguments, result, &error), c.code) << c.method;
    // The code must be in the error record as well as in the return value.
    EXPECT_EQ(error.getCode(), c.code) << c.method;
    EXPECT_TRUE(result.isUndefined()) << c.method;
  }
  auto* workspace = static_cast<UIWorkspace*>(current);
  EXPECT_THROW(workspace->listElements(String()), Wendlin::RuntimeError);
  auto* element = new TestElement("Group", Wendlin::kGroupElementID, "loose", Wendlin::kKindContainer, nullptr);
  Variant elementValue;
  elementValue.setLiveObject(element);
  // The Variant holds the element from here on, so the test can give up its own reference.
  element->release();
  EXPECT_THROW(workspace->containsElement(elementValue), Wendlin::RuntimeError) << "an element, but no window";
  // A value that is no element is answered with false before any window is needed, so nothing is
  // thrown.
  EXPECT_FALSE(workspace->containsElement(S("no element")));
  Variant unknown;
  EXPECT_EQ(current->get(MemberID("xxxx"), unknown, nullptr), 2);
}

TEST(Workspace, ItsCallsReachTheWindowWithTheBoundsLeftUndefined) {
  ScreenToolkit started;
  auto* workspace = new WindowedWorkspace;
  Variant result;
  ASSERT_EQ(CallByName(workspace, "add", WsArgs({S("document"), S("Notes")}), result), 0);
  ASSERT_NE(workspace->made, nullptr);
  RecordingWindow& window = *workspace->made;
  ASSERT_EQ(window.calls.size(), 1u);
  // The script gave type and title. The workspace puts an undefined between them, because the
  // window expects the bounds in second place.
  EXPECT_EQ(window.calls[0], "add  document, undefined, Notes");
  auto* added = static_cast<Wendlin::ElementBase*>(result.getLiveObject()->getAs(Wendlin::kElementID));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->parentElement(), &window);
  ASSERT_EQ(CallByName(workspace, "add", WsArgs({S("tab")}), result), 0);
  EXPECT_EQ(window.calls[1], "add  tab, undefined") << "a lone type still gets the bounds place";
  EXPECT_EQ(workspace->asked, 1) << "the window is kept";

  // An empty type name lists every child, a given one filters by type.
  const std::vector<Wendlin::WorkspaceEntry> all = workspace->listElements(String());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].element, added);
  EXPECT_EQ(all[0].valid, 1);
  const std::vector<Wendlin::WorkspaceEntry> tabs = workspace->listElements(String("tab"));
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].element, window.getChildren()[1]);
  Variant element;
  element.setLiveObject(added);
  EXPECT_TRUE(workspace->containsElement(element));
  EXPECT_EQ(workspace->getElementType(element).encode(), "document");
  EXPECT_EQ(workspace->getElementType(S("x")).encode(), "");
  EXPECT_EQ(workspace->findElementByNativeWindow(nullptr), nullptr) << "no child has a native widget";

  // "remove" answers undefined; nothing found or added is 502 with the
  // first argument; the window's own failure comes through.
  ASSERT_EQ(CallByName(workspace, "remove", WsArgs({element}), result), 0);
  EXPECT_TRUE(result.isUndefined());
  EXPECT_EQ(window.calls.back().substr(0, 4), "remv");
  NbCore::Error error;
  uint32_t find = MemberID("fdel");
  EXPECT_EQ(workspace->call(find, WsArgs({Variant(3.0)}), result, &error), 502);
  EXPECT_EQ(window.calls.back(), "fdel 3") << "the name goes as a string";
  // The window now reports success but makes nothing, so 502 comes from the workspace.
  window.addAnswersNothing = true;
  EXPECT_EQ(CallByName(workspace, "add", WsArgs({S("gadget")}), result), 502);
  window.failWith = 19;
  // The record still holds the 502 from the search above, which could hide whether the window's 19
  // arrives in it.
  error.clear();
  EXPECT_EQ(workspace->call(MemberID("add "), WsArgs({S("document")}), result, &error), 19);
  EXPECT_EQ(error.getCode(), 19);
  workspace->release();
}

TEST(Workspace, TheShutDownBroadcastDetachesItAndReleasesItsWindow) {
  Screen screen;
  Wendlin::FrameworkInfo::install(&screen);
  // The object is started by hand here, because the test has to shut it down halfway through.
  auto* wendlin = new FakeWendlin;
  ASSERT_EQ(wendlin->startUp(nullptr, nullptr, nullptr), 0);
  auto* workspace = new WindowedWorkspace;
  // The workspace was told nothing, so it began to listen while it was constructed.
  EXPECT_TRUE(workspace->isListeningTo(wendlin));
  ASSERT_NE(workspace->getWindow(), nullptr);
  // A reference of the test's own keeps the window readable after the workspace has dropped its
  // one.
  workspace->made->addRef();
  EXPECT_EQ(workspace->made->refCount(), 2);

  wendlin->shutDown(nullptr);
  EXPECT_TRUE(workspace->isDetached());
  EXPECT_FALSE(workspace->isListeningTo(wendlin));
  EXPECT_EQ(workspace->made->refCount(), 1) << "the workspace let go of its window";
  workspace->made->release();
  // A detached workspace reaches for no record: what needs it answers -33.
  Variant result;
  NbCore::Error error;
  EXPECT_EQ(workspace->get(MemberID("name"), result, &error), -33);
  EXPECT_EQ(CallByName(workspace, "add", WsArgs({S("document")}), result), -33);
  EXPECT_EQ(CallByName(workspace, "findElement", WsArgs({S("x")}), result), -33);
  // A detached workspace makes no new window either: the count of requests stays at 1.
  EXPECT_EQ(workspace->getWindow(), nullptr);
  EXPECT_EQ(workspace->asked, 1);
  EXPECT_EQ(GetByName(workspace, "size").isUndefined(), false) << "the screen needs no record";
  workspace->release();
  wendlin->release();
  // The installed screen is a local of this test and must be taken out before it goes out of
  // scope.
  Wendlin::FrameworkInfo::install(nullptr);
}
