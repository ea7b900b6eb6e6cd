//===- wendlin/carbon/OSWendlin.h - The platform's Wendlin object ---------===//
//
// OSWendlin is the Wendlin object the scripting host makes on this
// platform, with a host record: five parameter words and thirteen callback
// words copied from the host's blocks when it is made. Nothing else happens
// until start: the text engine, the view registry, the toolkit's own
// start-up, the script-method callback (required), the resource name
// service and the factory with the built-in resources, the theme brushes
// and pens, and the player library's table when the host lends one. Through
// it the host wraps its own windows and views as script elements and hands
// native events to their widgets.
//
// Failures answer a number and push it onto the error out-argument: 501
// before start, a script error its own number, -28 for memory, 551 for
// anything else. Main thread only.
//
//===----------------------------------------------------------------------===//
#pragma once

#include <cstdint>
#include <vector>

#include "platform/loop/PlatLoop.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/object/WendlinBase.h"

namespace Wendlin {

class ElementBase;
class UIWidget;
class MacOS_ResourceNameService;
class OS_WendlinFactory;

/// The host's parameter words: 1 the host value (setHostValue), 2 the menu
/// id range (low and high 16-bit halves), 3 and 4 the command id range.
struct HostParameters {
  uint32_t words[5] = {};
};

/// The host's callbacks; userData goes back with every call.
struct HostCallbacks {
  using CreateHostObject = NbCore::LiveObject* (*)(const NbCore::Variant& second, const NbCore::Variant& first,
                                                   void* userData);
  using LendTable = const void* (*)(void* userData);
  using TakeBackTable = void (*)(const void* table, void* userData);
  using PlayerTable = const void* const* (*)(void* userData);
  using ReceivePlayerTable = void (*)(const void* const* table, void* userData);

  void* userData = nullptr;                        // word 0
  ScriptMethodHook invokeScriptMethod = nullptr;   // word 1, required
  void* word2 = nullptr;
  void* word3 = nullptr;
  WendlinBase::ModalCallback modalCallback = nullptr; // word 4, handed to start-up
  CreateHostObject createHostObject = nullptr;     // word 5
  LendTable lendWorkspaceTable = nullptr;          // word 6
  TakeBackTable takeBackWorkspaceTable = nullptr;  // word 7
  PlayerTable playerTable = nullptr;               // word 8: eight functions
  ReceivePlayerTable receivePlayerTable = nullptr; // word 9
  HostEventFallback unhandledEvent = nullptr;      // word 10
  void* word11 = nullptr;
  void* word12 = nullptr;
};

/// The player-embedding library's eight entry points, as the host lent
/// them (null until then).
const void* const* playerFunctionTable();

class OSWendlin : public WendlinBase {
public:
  /// Copies both blocks; either may be null (all zero).
  OSWendlin(const HostParameters* parameters, const HostCallbacks* callbacks);

  int32_t start(NbCore::Error* error);
  /// 501 before start; else the toolkit's shut-down, then the factory, the
  /// resource name service and the view registry go.
  int32_t terminate(NbCore::Error* error);
  /// 501 before start; registers "MenuElement" unless a class of that name
  /// exists, then the toolkit's menu id configuration.
  int32_t initialize(const NbCore::String& first, const NbCore::String& second, const NbCore::String& third,
                     NbCore::Error* error);
  /// Started: the initialised byte is set.
  bool isInitialized() const { return fRecord && fRecord->initialised; }
  bool isStarted() const override { return fBaseStarted; }
  void setHostValue(uint32_t value);

  /// Each null on any failure.
  ElementBase* wrapWindow(const NbCore::String& type, void* view, const NbCore::String& name);
  ElementBase* wrapPanel(NbCore::LiveObject* parent, void* view, const NbCore::String& name);
  ElementBase* wrapGroup(NbCore::LiveObject* parent, void* view, const NbCore::String& name);
  /// kind "group" or "panel"; without a parent, under a window element
  /// made for the view's window, which this object keeps until it
  /// terminates. 19 (pushed onto error) for another kind or when there is
  /// neither.
  ElementBase* wrapView(NbCore::LiveObject* parent, const NbCore::String& kind, void* view,
                        const NbCore::String& name, NbCore::Error* error = nullptr);
  /// A new widget with a window of its own for a window element; null
  /// while windows have no widget here.
  UIWidget* createWindowWidget(ElementBase* window);
  /// Offers a native event the host received to the view's widgets; false
  /// before start or when no widget handled it.
  bool dispatchHostEvent(plat::EventHandlerCallRef call, plat::EventRef event, void* view, int32_t& status);

  const HostParameters* getHostParameters() const { return fRecord ? &fRecord->parameters : nullptr; }
  const HostCallbacks* getHostCallbacks() const { return fRecord ? &fRecord->callbacks : nullptr; }
  OS_WendlinFactory* factory() const { return fFactory; }

  /// The theme objects start registers, in order ("brush" or "pen").
  struct ThemeObject {
    const char* kind;
    const char* name;
    int32_t value;
  };
  static const ThemeObject kThemeObjects[];
  static const int32_t kThemeObjectCount;

protected:
  ~OSWendlin() override;

private:
  struct HostRecord {
    bool initialised = false;
    HostParameters parameters;
    HostCallbacks callbacks;
  };
  void startSteps();
  void registerThemeObjects();
  ElementBase* attachWrapped(ElementBase* parent, const char* type, const char* elementClass, void* view,
                             const NbCore::String& name);
  void releaseWrappedWindows();

  HostRecord* fRecord = nullptr;
  bool fBaseStarted = false;
  OS_WendlinFactory* fFactory = nullptr;
  MacOS_ResourceNameService* fNames = nullptr;
  /// The window elements wrapView made for views' windows, one reference
  /// each.
  std::vector<ElementBase*> fWrappedWindows;
};

} // namespace Wendlin
