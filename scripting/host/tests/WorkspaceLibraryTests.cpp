//===- scripting/host/tests/WorkspaceLibraryTests.cpp - The tab library ---===//
//
// The program's platform script-UI object lends its tab library: the
// current workspace has a window, and tabs and documents added to it are
// views of that window under strips that show their titles.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <string>

#include "framework/tests/WindowTestSupport.h"
#include "scripting/host/OSWendlinScriptUI.h"
#include "scripting/host/WendlinWrapper.h"
#include "scripting/host/WorkspaceLibrary.h"
#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/object/UIWorkspace.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/workspace/WorkspaceTable.h"
#include "wendlin/workspace/WorkspaceWidgets.h"

namespace KelvraScripting {
namespace {

using NbCore::Array;
using NbCore::String;
using NbCore::Variant;

class WorkspaceLibrary : public Tarvo::testing::WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped())
      return;
    SetScriptUIMakers(&MakeOSWendlinScriptUI, nullptr);
    StartWendlinWrapper();
    ASSERT_NE(GetWendlinWrapper(), nullptr);
    platform = dynamic_cast<OSWendlinScriptUI*>(GetWendlinWrapper()->GetPlatformObject());
    ASSERT_NE(platform, nullptr);
    workspace = dynamic_cast<Wendlin::UIWorkspace*>(platform->wendlin().getCurrentWorkspace());
    ASSERT_NE(workspace, nullptr);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      StopWendlinWrapper();
      SetScriptUIMakers(nullptr, nullptr);
    }
    WindowTest::TearDown();
  }
  /// The workspace's new element of the type with the title; null (and
  /// the error reported) when it fails.
  Wendlin::ElementBase* Add(const char* type, const char* title) {
    Array arguments;
    arguments[0] = Variant(String(type));
    arguments[1] = Variant(String(title));
    try {
      return workspace->add(arguments);
    } catch (const Wendlin::RuntimeError& e) {
      String text;
      e.getFullText(text);
      ADD_FAILURE() << "no " << type << ": " << e.getCode() << " " << text.encode();
      return nullptr;
    }
  }
  static plat::ControlRef ViewOf(Wendlin::ElementBase* element) {
    return static_cast<plat::ControlRef>(element->getLiveWidget()->getNativeView());
  }

  OSWendlinScriptUI* platform = nullptr;
  Wendlin::UIWorkspace* workspace = nullptr;
};

TEST_F(WorkspaceLibrary, TabsAndDocumentsAreViewsOfTheWorkspaceWindowUnderTheirTitles) {
  EXPECT_EQ(workspace->getName().encode(), "default");
  Wendlin::ElementBase* document = Add("document", "Notes");
  ASSERT_NE(document, nullptr);
  auto* documentWidget = dynamic_cast<Wendlin::VYQ_DocumentWidget*>(document->getLiveWidget());
  ASSERT_NE(documentWidget, nullptr);
  plat::WindowRef window = WorkspaceWindow();
  ASSERT_NE(window, nullptr);
  plat::ControlRef view = ViewOf(document);
  EXPECT_EQ(plat::GetControlOwner(view), window);
  ASSERT_NE(WorkspaceTitleStrip(view), nullptr);
  EXPECT_EQ(plat::CopyControlTitle(WorkspaceTitleStrip(view)), "Notes");
  EXPECT_EQ(documentWidget->getDocumentName().encode(), "Notes") << "the extended title follows while unset";
  EXPECT_FALSE(documentWidget->isVisible()) << "not yet shown";

  documentWidget->showOrHide(true);
  EXPECT_TRUE(documentWidget->isVisible());
  EXPECT_TRUE(plat::IsControlVisible(view));
  EXPECT_TRUE(plat::IsWindowVisible(window)) << "the window shows with its first visible view";
  EXPECT_TRUE(documentWidget->hasFocus()) << "a shown document is the front one";
  documentWidget->setModified(true);
  EXPECT_TRUE(documentWidget->isModified());

  // The strip stands just above its view, and a size reaches the view.
  documentWidget->setSize(300, 120);
  const plat::CtlRect frame = plat::GetControlBounds(view);
  EXPECT_EQ(frame.right - frame.left, 300);
  EXPECT_EQ(frame.bottom - frame.top, 120);
  const plat::CtlRect strip = plat::GetControlBounds(WorkspaceTitleStrip(view));
  EXPECT_LE(strip.bottom, frame.top);
  EXPECT_EQ(strip.left, frame.left);

  // A tab starts hidden, in the other column.
  Wendlin::ElementBase* tab = Add("tab", "Tools");
  ASSERT_NE(tab, nullptr);
  auto* tabWidget = dynamic_cast<Wendlin::VYQ_TabWidget*>(tab->getLiveWidget());
  ASSERT_NE(tabWidget, nullptr);
  plat::ControlRef tabView = ViewOf(tab);
  EXPECT_EQ(tabWidget->getTitle().encode(), "Tools");
  EXPECT_FALSE(plat::IsControlVisible(tabView));
  EXPECT_FALSE(tabWidget->isVisible());
  tabWidget->showOrHide(true);
  EXPECT_TRUE(tabWidget->isVisible());
  EXPECT_TRUE(plat::IsControlVisible(WorkspaceTitleStrip(tabView)));
  EXPECT_GT(plat::GetControlBounds(tabView).left, frame.right) << "tabs stand right of the documents";
  documentWidget->setSize(600, 120);
  EXPECT_GT(plat::GetControlBounds(tabView).left, plat::GetControlBounds(view).right)
      << "tabs stand right of the widest document";
  tabWidget->setTitle(String("Brushes"));
  EXPECT_EQ(plat::CopyControlTitle(WorkspaceTitleStrip(tabView)), "Brushes");
  tabWidget->setSize(0, 0);
  uint32_t width = 0, height = 0;
  tabWidget->getSize(width, height);
  EXPECT_EQ(width, 1u) << "a size of nothing is one";
  EXPECT_EQ(height, 1u);
  int32_t x = 7, y = 7;
  tabWidget->getLocation(x, y);
  EXPECT_EQ(x, 0) << "tabs are docked";

  // Hiding gives the room back; the window stays.
  tabWidget->showOrHide(false);
  EXPECT_FALSE(plat::IsControlVisible(tabView));
  EXPECT_FALSE(plat::IsControlVisible(WorkspaceTitleStrip(tabView)));

  // The window manager's close hides the window until something shows.
  plat::SimulateCloseRequest(window);
  EXPECT_FALSE(plat::IsWindowVisible(window));
  EXPECT_TRUE(plat::IsValidWindowPtr(window));
  tabWidget->setTitle(String("Inks"));
  EXPECT_FALSE(plat::IsWindowVisible(window)) << "a new title shows nothing";

  // A close that no handler refuses closes the tab or document.
  tabWidget->showOrHide(true);
  EXPECT_TRUE(plat::IsWindowVisible(window));
  ASSERT_TRUE(plat::IsControlVisible(tabView));
  tabWidget->requestClose();
  EXPECT_FALSE(plat::IsControlVisible(tabView));
  documentWidget->requestClose();
  EXPECT_FALSE(plat::IsControlVisible(view));
  EXPECT_FALSE(documentWidget->isVisible());
}

TEST_F(WorkspaceLibrary, CallsForViewsTheLibraryDoesNotKnowAreInternalErrors) {
  using namespace Wendlin::VYQ;
  auto* slots = static_cast<void* const*>(LendWorkspaceTable(nullptr));
  Wendlin::VYQTable table(slots);
  std::string title;
  EXPECT_EQ(table.slot<GetString>(kGetTabString)(nullptr, 0, &title), -50);
  EXPECT_EQ(table.slot<ViewNumber>(kSetHidden)(nullptr, 1), -50);
  try {
    table.call<ViewOnly>(kSelectDocument, static_cast<plat::ControlRef>(nullptr));
    ADD_FAILURE() << "an unknown view is refused";
  } catch (const Wendlin::RuntimeError& e) {
    EXPECT_EQ(e.getCode(), 1);
    EXPECT_EQ(e.getMessage().encode(), "Internal error: [-50] ");
  }
  const Wendlin::VYQColourRecord* colour = nullptr;
  EXPECT_EQ(table.slot<BrushColour>(kBrushColour)("brush:palette.background", &colour), 0);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->kind, 1) << "a colour";
  EXPECT_EQ(table.slot<BrushColour>(kBrushColour)("brush:unknown", &colour), -50);
}

TEST_F(WorkspaceLibrary, TheWindowGoesWhenScriptUIStops) {
  Wendlin::ElementBase* document = Add("document", "Notes");
  ASSERT_NE(document, nullptr);
  document->addRef();
  ASSERT_NE(WorkspaceWindow(), nullptr);
  StopWendlinWrapper();
  EXPECT_EQ(WorkspaceWindow(), nullptr);
  EXPECT_FALSE(document->isAlive());
  document->release();
}

} // namespace
} // namespace KelvraScripting
