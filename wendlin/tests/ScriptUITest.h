// Scripts over real element classes: a started toolkit with the class
// prototypes of the elements, a script engine that sees them, and recording
// widgets behind every element. A window widget runs a dialog's modal loop by
// taking the user's steps (clicks, closes, script text) one after the other
// until the dialog ends its run.
#ifndef WENDLIN_TESTS_SCRIPTUITEST_H
#define WENDLIN_TESTS_SCRIPTUITEST_H

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scriptruntime/engine/Engine.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/tests/TestToolkit.h"
#include "wendlin/types/ProxyWindowElement.h"
#include "wendlin/types/WindowElement.h"
#include "wendlin/widgets/UIWidget.h"

namespace WendlinTest {

/// A widget that keeps what is set on it.
class ControlWidget : public Wendlin::UIWidget {
public:
  explicit ControlWidget(Wendlin::ElementBase* element, void* native = nullptr)
      : UIWidget(element), nativeView(native) {}

  void* nativeView;
  bool enabled = true;
  bool visible = false;
  bool focused = false;
  bool value = false;
  double range[3] = {0, 0, 100};
  double steps[2] = {1, 10};
  NbCore::String text;
  NbCore::String title;
  NbCore::String helpTip;
  NbCore::Rect bounds;
  uint32_t preferred[2] = {0, 0};

  void* getNativeView() override { return nativeView; }
  bool isEnabled() override { return enabled; }
  void setEnabled(bool on) override { enabled = on; }
  bool isVisible() override { return visible; }
  void setVisible(bool on) override { visible = on; }
  void showOrHide(bool show) override { visible = show; }
  void hideNative() override { visible = false; }
  bool hasFocus() override { return focused; }
  void setFocus(bool on) override { focused = on; }
  bool getValue() override { return value; }
  void setValue(bool on) override { value = on; }
  void getRange(double& v, double& minimum, double& maximum) override {
    v = range[0];
    minimum = range[1];
    maximum = range[2];
  }
  void setRange(double v, double minimum, double maximum) override {
    range[0] = v;
    range[1] = minimum;
    range[2] = maximum;
  }
  void getStepSizes(double& small, double& large) override {
    small = steps[0];
    large = steps[1];
  }
  void setStepSizes(double small, double large) override {
    steps[0] = small;
    steps[1] = large;
  }
  NbCore::String getText() override { return text; }
  void setText(const NbCore::String& t) override { text = t; }
  NbCore::String getTitle() override { return title; }
  void setTitle(const NbCore::String& t) override { title = t; }
  NbCore::LiveObject* titleLayout = nullptr; // not held
  void setTitleLayout(NbCore::LiveObject* layout) override { titleLayout = layout; }
  NbCore::String getHelpTip() override { return helpTip; }
  void setHelpTip(const NbCore::String& t) override { helpTip = t; }
  Wendlin::UIImage* getImage() override { return nullptr; }
  void setImage(Wendlin::UIImage*) override {}
  void getBounds(NbCore::Rect& out) override { out = bounds; }
  void setBounds(const NbCore::Rect& r) override { bounds = r; }
  void getPreferredSize(uint32_t& w, uint32_t& h) override {
    w = preferred[0];
    h = preferred[1];
  }
  void getBorderInsets(NbCore::Rect& out) override { out = NbCore::Rect{0, 0, 0, 0}; }
  void getWindowBounds(NbCore::Rect& out) override { out = bounds; }
  NbCore::String getJustification() override { return NbCore::String("left"); }
  void setJustification(int32_t) override {}
  void notify(const NbCore::String& name, const NbCore::Array& arguments) override {
    NbCore::Variant ignored;
    getElement()->callHandler(name, arguments, ignored, nullptr);
  }
  void notifyByName(const NbCore::String& name) override { notify(name, NbCore::Array()); }
};

/// The steps the user takes while a dialog runs modally, oldest first.
inline std::deque<std::function<void()>>& UserSteps() {
  static std::deque<std::function<void()>> steps;
  return steps;
}

/// What the window widgets saw, in order ("run <title>", "end <result>", ...).
inline std::vector<std::string>& WindowLog() {
  static std::vector<std::string> log;
  return log;
}

class WindowWidget;

/// The native window's side: default and cancel buttons, closing and the
/// modal loop.
class TestWindowInterface : public Wendlin::UIWidgetWindowInterface {
public:
  TestWindowInterface(Wendlin::ElementBase* element, WindowWidget& widget)
      : UIWidgetWindowInterface(element), fWidget(widget) {}

  Wendlin::UIWidget* defaultButton = nullptr;
  Wendlin::UIWidget* cancelButton = nullptr;
  bool running = false;
  int updates = 0;

  void updateWindow() override { ++updates; }

  Wendlin::UIWidget* getDefaultButton() override { return defaultButton; }
  void setDefaultButton(Wendlin::UIWidget* button) override { defaultButton = button; }
  Wendlin::UIWidget* getCancelButton() override { return cancelButton; }
  void setCancelButton(Wendlin::UIWidget* button) override { cancelButton = button; }
  bool isMaximized() override { return false; }
  void setMaximized(bool) override {}
  bool isMinimized() override { return false; }
  void setMinimized(bool) override {}
  double getOpacity() override { return 1; }
  void setOpacity(double) override {}
  void getFrameBounds(NbCore::Rect& out) override;
  void getFrameLocation(int32_t& x, int32_t& y) override {
    x = 0;
    y = 0;
  }
  void setFrameLocation(int32_t, int32_t) override {}
  void endModal(int32_t result) override {
    window()->setModalResult(result);
    WindowLog().push_back("end " + std::to_string(result));
    running = false;
  }
  /// The close control: "onClose" may refuse; a dialog ends its run with
  /// its modal result, another window hides.
  void close() override {
    NbCore::Variant answer;
    window()->callHandler(NbCore::String("onClose"), NbCore::Array(), answer, nullptr);
    if (!answer.isUndefined() && !answer.getBool()) {
      window()->setModalResult(0);
      return;
    }
    if (window()->isDialog()) {
      endModal(window()->getModalResult());
    } else {
      NbCore::Variant ignored;
      window()->call(NbCore::MemberID("hide"), NbCore::Array(), ignored, nullptr);
    }
  }
  /// A click on the default (1) or cancel (2) button.
  void click(bool isDefault) {
    window()->setModalResult(isDefault ? 1 : 2);
    close();
  }
  Wendlin::WindowElementBase* window() const {
    return static_cast<Wendlin::WindowElementBase*>(getElement()->getAs(Wendlin::kContainerID));
  }

private:
  WindowWidget& fWidget;
};

class WindowWidget : public ControlWidget {
public:
  explicit WindowWidget(Wendlin::ElementBase* element, void* native = nullptr)
      : ControlWidget(element, native), window(element, *this) {
    ++live();
  }
  ~WindowWidget() override { --live(); }
  static int& live() {
    static int n = 0;
    return n;
  }
  TestWindowInterface window;

  Wendlin::UIWidgetInterface* getInterface(int32_t kind) override {
    return kind == Wendlin::kWindowInterface ? &window : nullptr;
  }
  /// A dialog runs modally: the user's steps are taken until the run ends
  /// (a run the steps do not end ends with -99).
  void showOrHide(bool show) override {
    visible = show;
    if (!show || !window.window()->isDialog()) {
      return;
    }
    WindowLog().push_back("run " + getElement()->elementName().encode());
    Wendlin::WendlinBase::get()->changeModalDepth(1);
    window.running = true;
    while (window.running) {
      if (UserSteps().empty()) {
        window.endModal(-99);
        break;
      }
      std::function<void()> step = std::move(UserSteps().front());
      UserSteps().pop_front();
      step();
    }
    Wendlin::WendlinBase::get()->changeModalDepth(-1);
    visible = false;
  }
};

inline void TestWindowInterface::getFrameBounds(NbCore::Rect& out) {
  out = fWidget.bounds;
}

inline Wendlin::UIWidget* MakeWindowWidget(Wendlin::ElementBase* element, void* native) {
  return new WindowWidget(element, native);
}
inline Wendlin::UIWidget* MakeControlWidget(Wendlin::ElementBase* element, void* native) {
  return new ControlWidget(element, native);
}

/// A list widget: keeps its selection (one row unless the list was made
/// with "multiselect"), check marks, expanded nodes and what reached its
/// columns and cells.
class ListWidget : public ControlWidget {
public:
  class Items : public Wendlin::UIWidgetListInterface {
  public:
    explicit Items(ListWidget& owner) : fOwner(owner) {}
    void getItemSize(uint32_t& w, uint32_t& h) override {
      w = itemSize[0];
      h = itemSize[1];
    }
    void setItemSize(uint32_t w, uint32_t h) override {
      itemSize[0] = w;
      itemSize[1] = h;
    }
    bool getSelectedItems(Wendlin::ElementList& out) override {
      out = selection;
      return multiple();
    }
    bool setSelectedItems(const Wendlin::ElementList& rows) override {
      Wendlin::ElementList next;
      for (int32_t i = 0; i < rows.size() && (multiple() || next.empty()); ++i) {
        next.append(rows[i]);
      }
      bool changed = next.size() != selection.size();
      for (int32_t i = 0; !changed && i < next.size(); ++i) {
        changed = next[i] != selection[i];
      }
      selection = next;
      if (changed) {
        // As a native list does: the selection is read from it again.
        fOwner.getElement()->setPropertyValid(NbCore::MemberID("slct"), false);
      }
      return changed;
    }
    bool isItemSelected(Wendlin::ElementBase* row) override { return selection.indexOf(row) >= 0; }
    void setItemSelected(Wendlin::ElementBase* row, bool on) override {
      selection.remove(row);
      if (on) {
        selection.append(row);
      }
    }
    bool isItemChecked(Wendlin::ElementBase* row) override { return checked[row]; }
    void setItemChecked(Wendlin::ElementBase* row, bool on) override { checked[row] = on; }
    bool isItemExpanded(Wendlin::ElementBase* row) override { return expanded[row]; }
    void setItemExpanded(Wendlin::ElementBase* row, bool on) override { expanded[row] = on; }
    void setColumnTitle(int32_t index, const NbCore::String& title) override {
      seen.push_back("title " + std::to_string(index) + " " + title.encode());
    }
    void setColumnWidth(int32_t index, uint32_t width) override {
      seen.push_back("width " + std::to_string(index) + " " + std::to_string(width));
    }
    void revealItem(Wendlin::UIWidget*) override { seen.push_back("reveal"); }
    void setSubItemText(Wendlin::ElementBase*, Wendlin::ElementBase*, const NbCore::String& text) override {
      seen.push_back("cell " + text.encode());
    }
    bool multiple() const { return (fOwner.getElement()->getCreationFlags() & 0x20) != 0; }

    uint32_t itemSize[2] = {80, 20};
    Wendlin::ElementList selection;
    std::map<Wendlin::ElementBase*, bool> checked;
    std::map<Wendlin::ElementBase*, bool> expanded;
    std::vector<std::string> seen;

  private:
    ListWidget& fOwner;
  };

  explicit ListWidget(Wendlin::ElementBase* element) : ControlWidget(element), items(*this) {}
  Items items;
  Wendlin::UIWidgetInterface* getInterface(int32_t kind) override {
    return kind == Wendlin::kListInterface ? &items : nullptr;
  }
};

/// The widget of one row: its item interface reaches the nearest list
/// widget above it.
class RowWidget : public ControlWidget {
public:
  RowWidget(Wendlin::ElementBase* element, Wendlin::UIWidget* list) : ControlWidget(element), item(element, list) {
    preferred[0] = 60;
    preferred[1] = 20;
  }
  Wendlin::UIWidgetListItemInterface item;
  Wendlin::UIWidgetInterface* getInterface(int32_t kind) override {
    return kind == Wendlin::kListItemInterface ? &item : nullptr;
  }
};

inline Wendlin::UIWidget* MakeListWidget(Wendlin::ElementBase* element, void*) {
  return new ListWidget(element);
}
inline Wendlin::UIWidget* MakeRowWidget(Wendlin::ElementBase* element, void*) {
  Wendlin::ElementBase* up = element->parentElement();
  while (up && !(up->widget() && up->widget()->getInterface(Wendlin::kListInterface))) {
    up = up->parentElement();
  }
  return new RowWidget(element, up ? up->widget() : nullptr);
}

/// A screen of 1024 x 768.
class ScreenInfo : public Wendlin::FrameworkInfo {
public:
  void getScreenBounds(NbCore::Rect& out) const override { out = NbCore::Rect{0, 0, 1024, 768}; }
};

/// The script dialogs answer as the test says and record what they were
/// asked.
class DialogFactory : public FakeFactory {
public:
  explicit DialogFactory(const Wendlin::FrameworkInfo* info) : FakeFactory(info) {}
  std::vector<std::string> asked;
  bool confirmAnswer = true;
  bool promptAnswer = true;
  NbCore::String promptText;
  void alert(const NbCore::String& message, const NbCore::String& title, bool errorIcon) override {
    asked.push_back("alert " + message.encode() + "|" + title.encode() + "|" + (errorIcon ? "1" : "0"));
  }
  bool confirm(const NbCore::String& message, const NbCore::String& title, bool noAsDefault) override {
    asked.push_back("confirm " + message.encode() + "|" + title.encode() + "|" + (noAsDefault ? "1" : "0"));
    return confirmAnswer;
  }
  bool prompt(const NbCore::String& message, NbCore::String& text, const NbCore::String& title) override {
    asked.push_back("prompt " + message.encode() + "|" + text.encode() + "|" + title.encode());
    if (promptAnswer) {
      text = promptText;
    }
    return promptAnswer;
  }
};

/// Makes the element class prototypes (one reference each, released with
/// the fixture); the Window prototype first, so that it is the root.
using PrototypeMaker = std::function<void(std::vector<NbCore::LiveObject*>&)>;

class ScriptUI : public ::testing::Test {
public:
  void SetUp() override {
    Wendlin::FrameworkInfo::install(&screen);
    factory = std::make_unique<DialogFactory>(&screen);
    wendlin = new FakeWendlin;
    wendlin->startUp(nullptr, nullptr, nullptr);
    wendlin->setResourceNameService(&factory->names);
    ASSERT_EQ(Wendlin::WindowElementBase::windowCount(), 0) << "a window of an earlier test lives on";
    root = new Wendlin::WindowElement(&MakeWindowWidget);
    prototypes.push_back(root);
    ASSERT_EQ(Wendlin::WindowElementBase::rootWindow(), root);
    makePrototypes(prototypes);
    engine = RiReravi::Engine::createEngine(0x10000);
    UserSteps().clear();
    WindowLog().clear();
  }
  void TearDown() override {
    UserSteps().clear();
    engine->release();
    // The windows leave the root's list (which holds one reference each).
    while (root->hasChildren()) {
      root->removeChild(root->getChildren()[root->getChildren().size() - 1]);
    }
    wendlin->shutDown(nullptr);
    wendlin->release();
    for (NbCore::LiveObject* prototype : prototypes) {
      prototype->release();
    }
    factory.reset();
    Wendlin::FrameworkInfo::install(nullptr);
    EXPECT_EQ(Wendlin::WindowElementBase::windowCount(), 0);
    EXPECT_EQ(WindowWidget::live(), 0);
  }
  /// Element classes besides "Window".
  virtual void makePrototypes(std::vector<NbCore::LiveObject*>&) {}

  /// The value of script text as a string, or "ERROR <code> <message>".
  std::string Run(const std::string& text) {
    NbCore::Variant result;
    if (!engine->evaluate(NbCore::String(text.c_str()), &result, 0, 0, 0, nullptr, 0)) {
      const RiReravi::ErrorInfo& info = engine->getErrorInfo();
      std::string out = "ERROR " + std::to_string(info.code);
      if (!info.message.empty()) {
        out += " " + info.message.encode();
      }
      engine->clearError();
      return out;
    }
    return result.toString().encode();
  }
  /// Queues a user step: script text run while a dialog runs.
  void Then(const std::string& text) {
    UserSteps().push_back([this, text] { steps.push_back(Run(text)); });
  }
  void ThenDo(std::function<void()> step) { UserSteps().push_back(std::move(step)); }

  /// The window that script text evaluates to.
  Wendlin::WindowElement* WindowOf(const std::string& text) {
    NbCore::Variant v;
    if (!engine->evaluate(NbCore::String(text.c_str()), &v, 0, 0, 0, nullptr, 0) || !v.getLiveObject()) {
      engine->clearError();
      return nullptr;
    }
    return dynamic_cast<Wendlin::WindowElement*>(
        static_cast<Wendlin::ElementBase*>(v.getLiveObject()->getAs(Wendlin::kElementID)));
  }
  static TestWindowInterface& NativeOf(Wendlin::ElementBase* window) {
    return static_cast<WindowWidget*>(window->widget())->window;
  }

  ScreenInfo screen;
  std::unique_ptr<DialogFactory> factory;
  FakeWendlin* wendlin = nullptr;
  Wendlin::WindowElement* root = nullptr;
  std::vector<NbCore::LiveObject*> prototypes;
  RiReravi::Engine* engine = nullptr;
  /// What the user's script steps answered.
  std::vector<std::string> steps;
};

} // namespace WendlinTest

#endif
