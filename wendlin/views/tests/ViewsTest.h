// The set-up the tests of the real script-UI widgets share: a private
// preferences folder, a 1024 x 768 screen, a test factory that makes the
// platform's brushes and pens, a started Wendlin object with the "dialog"
// font, the root window with the native window widget, and an engine.
// A test adds its element classes between StartViews and StartEngine.
#ifndef WENDLIN_VIEWS_TESTS_VIEWSTEST_H
#define WENDLIN_VIEWS_TESTS_VIEWSTEST_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/PlatPreferences.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/loop/PlatLoop.h"
#include "platform/win/PlatWin.h"
#include "scriptruntime/engine/Engine.h"
#include "wendlin/carbon/OSUIBrush.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/tests/TestToolkit.h"
#include "wendlin/types/WindowElement.h"
#include "wendlin/views/HIViewWidget.h"
#include "wendlin/views/ViewCreators.h"

namespace WendlinTest {

class ViewsScreen : public Wendlin::FrameworkInfo {
public:
  void getScreenBounds(NbCore::Rect& out) const override { out = NbCore::Rect{0, 0, 1024, 768}; }
};

/// The test factory with the platform's brushes and pens, which the views
/// draw with.
class ViewsFactory : public FakeFactory {
public:
  using FakeFactory::FakeFactory;
  NbCore::LiveObject* newBrush(const NbCore::Array& arguments) override { return new Wendlin::OS_UIBrush(arguments); }
  NbCore::LiveObject* newPen(const NbCore::Array& arguments) override { return new Wendlin::OS_UIPen(arguments); }
};

class ViewsTest : public ::testing::Test {
protected:
  /// name: the start of the preferences folder's name; factory: made over
  /// screen, a ViewsFactory without one.
  void StartViews(const std::string& name, std::unique_ptr<FakeFactory> made = nullptr) {
    ASSERT_TRUE(plat::HaveWindows());
    home = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    plat::app::ForgetPreferences();
    Wendlin::FrameworkInfo::install(&screen);
    factory = made ? std::move(made) : std::make_unique<ViewsFactory>(&screen);
    wendlin = new FakeWendlin;
    wendlin->startUp(nullptr, nullptr, nullptr);
    wendlin->setResourceNameService(&factory->names);
    ASSERT_EQ(wendlin->defineApplicationFont(NbCore::String("dialog"), NbCore::String("Arial:12"), nullptr), 0);
    root = new Wendlin::WindowElement(&Wendlin::makeWindowWidget);
    prototypes.push_back(root);
  }
  void StartEngine() { engine = RiReravi::Engine::createEngine(0x10000); }
  /// Everything StartViews and StartEngine made, in reverse.
  void StopViews() {
    if (engine) {
      engine->release();
      engine = nullptr;
    }
    while (root && root->hasChildren()) {
      root->removeChild(root->getChildren()[root->getChildren().size() - 1]);
    }
    if (wendlin) {
      wendlin->shutDown(nullptr);
      wendlin->release();
      wendlin = nullptr;
    }
    for (NbCore::LiveObject* prototype : prototypes) {
      prototype->release();
    }
    prototypes.clear();
    root = nullptr;
    factory.reset();
    Wendlin::FrameworkInfo::install(nullptr);
    plat::app::ForgetPreferences();
    std::filesystem::remove_all(home);
  }

  /// The value of script text as a string, or "ERROR <code>".
  std::string Run(const std::string& text) {
    NbCore::Variant result;
    if (!engine->evaluate(NbCore::String(text.c_str()), &result, 0, 0, 0, nullptr, 0)) {
      const RiReravi::ErrorInfo& info = engine->getErrorInfo();
      std::string out = "ERROR " + std::to_string(info.code);
      engine->clearError();
      return out;
    }
    return result.toString().encode();
  }
  /// The element script text evaluates to; null for anything else.
  Wendlin::ElementBase* ElementOf(const std::string& text) {
    NbCore::Variant v;
    if (!engine->evaluate(NbCore::String(text.c_str()), &v, 0, 0, 0, nullptr, 0) || !v.getLiveObject()) {
      engine->clearError();
      return nullptr;
    }
    return static_cast<Wendlin::ElementBase*>(v.getLiveObject()->getAs(Wendlin::kElementID));
  }
  template <typename Widget>
  Widget* WidgetOf(const std::string& text) {
    Wendlin::ElementBase* e = ElementOf(text);
    return e ? dynamic_cast<Widget*>(e->widget()) : nullptr;
  }

  /// A press and release at the middle of the element's view, queued.
  void ClickOn(const std::string& text) {
    auto* view = WidgetOf<Wendlin::MacOS_HIViewWidget>(text);
    ASSERT_NE(view, nullptr) << text;
    const plat::CtlRect b = plat::GetControlBounds(view->getContentView());
    plat::WindowRef window = view->getWindowRef();
    plat::Rect content{};
    plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
    const plat::Point at{static_cast<int16_t>(content.top + (b.top + b.bottom) / 2),
                         static_cast<int16_t>(content.left + (b.left + b.right) / 2)};
    plat::SimulateMouse(window, plat::kSimMouseDown, at, 1, 0);
    plat::SimulateMouse(window, plat::kSimMouseUp, at, 1, 0);
  }
  /// Hands the queued events to the dispatcher, as the program's loop
  /// does (a window's own event pump counts as a modal level, which
  /// disables the other windows).
  static void Pump() {
    plat::EventPtr event;
    while (plat::ReceiveNextEvent(0, nullptr, 0, true, event) == 0 && event) {
      plat::SendEventToEventTarget(event.get(), plat::GetEventDispatcherTarget());
    }
  }

  std::filesystem::path home;
  ViewsScreen screen;
  std::unique_ptr<FakeFactory> factory;
  FakeWendlin* wendlin = nullptr;
  Wendlin::WindowElement* root = nullptr;
  std::vector<NbCore::LiveObject*> prototypes;
  RiReravi::Engine* engine = nullptr;
};

} // namespace WendlinTest

#endif
