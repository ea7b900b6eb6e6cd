//===- scripting/host/WendlinWrapper.h - The program's script-UI adapter ---===//
//
// WendlinWrapper is the one object through which the program owns and
// drives the script-UI library, which runs inside it as two objects: the
// platform one, which makes native widgets, and the framework one, which
// binds script-UI elements to the framework's windows, panes and messages.
// The wrapper makes, starts, stops and deletes both; hands them the host
// services they call back into (running a method of a script object,
// finding a program window by title, the player-embedding table, the edit
// keys of embedded players); makes the window elements that stand for
// program windows and puts script-UI groups into KelvraWendlinPanes; and
// passes framework menus, commands, values and keys to the script-UI event
// dispatcher, so that menus and controls made by scripts receive them.
//
// The scripting host makes the one wrapper as the engine starts and shuts
// it down as the engine stops (GetWendlinWrapper answers it meanwhile).
//
// The player-embedding library is absent: its table holds eight empty
// entries, so no player exists and the edit-key handler leaves every key
// to the others.
//
// The two objects are reached through PlatformScriptUI and
// FrameworkScriptUI, whose makers the program installs with
// SetScriptUIMakers: the toolkit's platform Wendlin object
// (OSWendlinScriptUI.h) and its framework back end
// (TarvoWendlinScriptUI.h). With a maker missing the wrapper starts without
// that object.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_WENDLINWRAPPER_H
#define SCRIPTING_HOST_WENDLINWRAPPER_H

#include <array>
#include <cstdint>
#include <memory>

#include "platform/loop/PlatLoop.h"
#include "scriptruntime/nbcore/String.h"

namespace NbCore {
class Error;
class LiveObject;
class Variant;
} // namespace NbCore

namespace Tarvo {
class CApplication;
class CCommandMessage;
class CKeyboardMessage;
class CMenuMessage;
class CValueMessage;
class CWindow;
} // namespace Tarvo

namespace KelvraUI {
class KelvraWendlinPane;
} // namespace KelvraUI

namespace plat {
struct Control;
using ControlRef = Control*;
} // namespace plat

namespace KelvraScripting {

// Host services -------------------------------------------------------------------------------

/// Runs the method name of a script object with no arguments into result:
/// -34 without an engine, 21 when object is no script object, else 0 or the
/// engine's error code (pushed onto error when one is given).
int32_t CallScriptMethod(void* context, const NbCore::Variant& object, const NbCore::String& name, void* spare,
                         NbCore::Variant& result, NbCore::Error* error);
/// The element of the program window of that title and kind: "window" the
/// current browser window when its title is title; null otherwise.
NbCore::LiveObject* FindHostWindow(const NbCore::String& title, const NbCore::String& kind);
/// The eight entries of the player-embedding library, in their fixed
/// order; null without a wrapper.
void* const* GetPlayerLibrary();
void IgnoreHostEvent();
/// A text-input handler that hands Command-C, -V and -X on the stage of an
/// embedded player to the player as 'copy', 'past' and 'cut '.
plat::OSStatus HandlePlayerEditKey(plat::EventHandlerCallRef next, plat::EventRef event, plat::OSStatus* status);

/// The services handed to the platform object; other entries stay zero.
struct PlatformHostServices {
  decltype(&CallScriptMethod) callScriptMethod = nullptr;
  decltype(&FindHostWindow) findHostWindow = nullptr;
  decltype(&GetPlayerLibrary) getPlayerLibrary = nullptr;
  decltype(&IgnoreHostEvent) ignoreHostEvent = nullptr;
  decltype(&HandlePlayerEditKey) handleEditKey = nullptr;
};
/// The services handed to the framework object: the method call, two zero
/// entries.
struct FrameworkHostServices {
  decltype(&CallScriptMethod) callScriptMethod = nullptr;
  void* spare[2] = {nullptr, nullptr};
};

// The two script-UI objects --------------------------------------------------------------------

/// What the wrapper uses of the platform script-UI object.
class PlatformScriptUI {
public:
  virtual ~PlatformScriptUI() = default;
  /// Non-zero on failure.
  virtual int32_t start(NbCore::Error* error) = 0;
  virtual void stop(NbCore::Error* error) = 0;
  /// font: an object literal with a family and a size, or "family:size";
  /// non-zero when refused.
  virtual int32_t setDefaultFont(const NbCore::String& kind, const NbCore::String& font, NbCore::Error* error) = 0;
  /// A new "group" or "panel" element under window, drawn in container (one
  /// reference for the caller); throws NbCore::Error 19 for another kind
  /// or without a window element.
  virtual NbCore::LiveObject* createContainerElement(NbCore::LiveObject* window, const NbCore::String& kind,
                                                     plat::ControlRef container, const NbCore::String& title) = 0;
};

/// What the wrapper uses of the framework script-UI object and its event
/// dispatcher.
class FrameworkScriptUI {
public:
  virtual ~FrameworkScriptUI() = default;
  virtual int32_t start(Tarvo::CApplication* application) = 0;
  virtual void stop() = 0;
  /// A window element of the kind bound to the framework window (one
  /// reference for the caller); null when not started.
  virtual NbCore::LiveObject* createHostWindowElement(const NbCore::String& kind, Tarvo::CWindow& window) = 0;
  /// Takes back the caller's reference to such an element as its window
  /// goes.
  virtual void disposeHostWindowElement(NbCore::LiveObject& element);
  /// Makes the widget that binds element to pane and hands it to the
  /// element, which takes it.
  virtual void attachSystemPaneWidget(NbCore::LiveObject& element, KelvraUI::KelvraWendlinPane& pane,
                                      bool inheritBackground, bool inheritForeground) = 0;
  /// Whether there is an event dispatcher, and its answers: true when a
  /// script widget or menu took the message.
  virtual bool hasEventDispatcher() const = 0;
  virtual bool dispatchMenu(const Tarvo::CMenuMessage& message) = 0;
  virtual bool dispatchCommand(const Tarvo::CCommandMessage& message) = 0;
  virtual bool dispatchValue(const Tarvo::CValueMessage& message) = 0;
  virtual bool dispatchKeyboard(const Tarvo::CKeyboardMessage& message) = 0;
};

using PlatformScriptUIMaker = PlatformScriptUI* (*)(const PlatformHostServices& services);
using FrameworkScriptUIMaker = FrameworkScriptUI* (*)(const FrameworkHostServices& services);
/// Installs the back ends' makers (null: none).
void SetScriptUIMakers(PlatformScriptUIMaker platform, FrameworkScriptUIMaker framework);

// The wrapper ------------------------------------------------------------------------------------

class WendlinWrapper {
public:
  /// Starts the player-embedding library (its first start in the process).
  WendlinWrapper();
  /// Stops the player-embedding library; Shutdown must have run.
  virtual ~WendlinWrapper();
  WendlinWrapper(const WendlinWrapper&) = delete;
  WendlinWrapper& operator=(const WendlinWrapper&) = delete;

  /// Makes and starts both objects; throws the integer 0 when one fails to
  /// start (what was made stays for Shutdown).
  void Initialize();
  /// Stops and deletes the framework object, then the platform object.
  void Shutdown();

  /// The window element of kind that stands for window; null without the
  /// framework object.
  NbCore::LiveObject* CreateHostWindow(const NbCore::String& kind, Tarvo::CWindow& window);
  /// Gives back an element of CreateHostWindow as its window goes.
  void DisposeHostWindow(NbCore::LiveObject& element);
  /// A script-UI group under window in the pane, bound to it (one
  /// reference for the caller); null when none is made.
  NbCore::LiveObject* CreatePaneWindow(NbCore::LiveObject* window, KelvraUI::KelvraWendlinPane& pane,
                                       const NbCore::String& title, bool inheritBackground, bool inheritForeground);

  /// The script-UI dispatcher's answer; false without the framework object
  /// or its dispatcher.
  virtual bool HandleMenu(const Tarvo::CMenuMessage& message);
  virtual bool HandleCommand(const Tarvo::CCommandMessage& message);
  virtual bool HandleValue(const Tarvo::CValueMessage& message);
  virtual bool HandleKeyboard(const Tarvo::CKeyboardMessage& message);

  /// The default dialog font text for a font name and size:
  /// "{ family:'<name>', size:<size> }".
  static NbCore::String DefaultFontText(const NbCore::String& name, int32_t size);

  PlatformScriptUI* GetPlatformObject() const { return fPlatform.get(); }
  FrameworkScriptUI* GetFrameworkObject() const { return fFramework.get(); }
  /// The player table, filled (with the absent library's empty entries).
  void* const* FillPlayerTable();

private:
  std::unique_ptr<PlatformScriptUI> fPlatform;
  std::unique_ptr<FrameworkScriptUI> fFramework;
  PlatformHostServices fPlatformServices;
  FrameworkHostServices fFrameworkServices;
  std::array<void*, 8> fPlayerTable{};
  bool fInitialized = false;
};

/// The one wrapper while scripting runs; null before and after.
WendlinWrapper* GetWendlinWrapper();
/// The scripting host's side: makes and initialises the wrapper (a wrapper
/// that fails to start is shut down and deleted), and shuts down and
/// deletes it.
void StartWendlinWrapper();
void StopWendlinWrapper();
/// The wrapper's HandleCommand and HandleValue, which the application's
/// script services offer the commands it does not serve, every value
/// message and the windows' dispose-pane command; false without a wrapper.
bool OfferScriptUICommand(const Tarvo::CCommandMessage& msg);
bool OfferScriptUIValue(const Tarvo::CValueMessage& msg);

} // namespace KelvraScripting

#endif
