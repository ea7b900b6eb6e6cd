//===- scripting/host/WendlinWrapper.cpp - The program's script-UI adapter -===//
#include "scripting/host/WendlinWrapper.h"

#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/shell/ShellServices.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CFont.h"
#include "framework/runtime/CApplication.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/menu/PlatMenu.h"
#include "platform/win/PlatWin.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptHostServices.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/Variant.h"

namespace KelvraScripting {

using NbCore::String;
using NbCore::Variant;

namespace {

// Connects the program to two script-UI back ends and keeps the single wrapper that owns them.
// StartWendlinWrapper makes the wrapper, lets Initialize build and start the platform object and
// then the framework object, and last hooks window creation; StopWendlinWrapper undoes this in
// reverse. In between, calls flow both ways: windows, panes and messages reach the back ends
// through the wrapper, and the back ends call the free functions here through the service tables.
// The makers must be installed before the start, since Initialize is the only place that reads
// them.
PlatformScriptUIMaker sPlatformMaker = nullptr;
FrameworkScriptUIMaker sFrameworkMaker = nullptr;
WendlinWrapper* sWrapper = nullptr;

/// The window element maker the program's windows use while the wrapper
/// runs: kind "window", bound to the framework window.
NbCore::LiveObject* MakeWindowElement(Tarvo::CWindow& window) {
  // A plain function carries no object, so it finds the wrapper through sWrapper; without one the
  // window gets no element.
  return sWrapper != nullptr ? sWrapper->CreateHostWindow(String("window"), window) : nullptr;
}

// The reference is given back on both paths, so an element that outlives the wrapper is still
// released.
void DisposeWindowElement(NbCore::LiveObject* element) {
  if (element == nullptr)
    return;
  if (sWrapper != nullptr)
    sWrapper->DisposeHostWindow(*element);
  else
    element->release();
}

// HandlePlayerEditKey writes this to status first, and it stays there on each path that returns 0.
constexpr plat::OSStatus kEventNotHandled = -9874;

} // namespace

// A call while a wrapper runs has no effect until the next start.
void SetScriptUIMakers(PlatformScriptUIMaker platform, FrameworkScriptUIMaker framework) {
  sPlatformMaker = platform;
  sFrameworkMaker = framework;
}

// Host services ------------------------------------------------------------------------------

int32_t CallScriptMethod(void*, const Variant& object, const String& name, void*, Variant& result,
                         NbCore::Error* error) {
  RiReravi::Engine* engine = GetScriptEngine();
  if (engine == nullptr)
    return -34;
  if (object.getType() != Variant::kScriptObject)
    return 21;
  if (engine->callMethod(object, name, NbCore::Array(), &result, 0))
    return 0;
  // The code is copied out before clearError resets the engine's error. Without the clear, the
  // failure would stay in the engine after it had been reported.
  const int32_t code = engine->getError().getCode();
  if (error != nullptr && code != 0)
    error->push(code, &object);
  engine->clearError();
  return code;
}

NbCore::LiveObject* FindHostWindow(const String& title, const String& kind) {
  if (kind != String("window"))
    return nullptr; // "dialog": the dialog made for it is gone before the answer, with its element
  Tarvo::CApplication* app = Tarvo::CApplication::Get();
  // Any step can come up empty: no application, a current document that is no BrowserDocument (the
  // cast gives null), or a document without a window. All of them end in null.
  auto* document = app != nullptr ? dynamic_cast<KelvraUI::BrowserDocument*>(app->GetCurrentDocument()) : nullptr;
  KelvraUI::BrowserWindow* window = document != nullptr ? document->GetWindow() : nullptr;
  if (window == nullptr)
    return nullptr;
  Tarvo::CString text;
  window->GetTitle(text);
  return ToNbString(text) == title ? window->GetScriptPeer() : nullptr;
}

void* const* GetPlayerLibrary() { return sWrapper != nullptr ? sWrapper->FillPlayerTable() : nullptr; }

void IgnoreHostEvent() {}

// Returns 1 when the key is dealt with and status holds the outcome, 0 when it is left to others.
// A key without Command or Control is passed on at once; only Command with c, v or x gets as far
// as the stage test.
plat::OSStatus HandlePlayerEditKey(plat::EventHandlerCallRef next, plat::EventRef event, plat::OSStatus* status) {
  if (status != nullptr)
    *status = kEventNotHandled;
  if (event == nullptr || event->Class() != plat::kEventClassTextInput ||
      event->Kind() != plat::kEventTextInputUnicodeForKeyEvent)
    return 0;
  std::shared_ptr<const plat::Event> raw;
  // Stays 0 when the event carries no raw keyboard event, so such input is passed on like a plain
  // key.
  uint32_t modifiers = 0;
  if (event->GetParameter(plat::kEventParamTextInputSendKeyboardEvent, raw) && raw)
    raw->GetParameter(plat::kEventParamKeyModifiers, modifiers);
  if (!(modifiers & plat::cmdKey) && !(modifiers & plat::controlKey)) {
    const plat::OSStatus passed = plat::CallNextEventHandler(next, event);
    if (status != nullptr)
      *status = passed;
    return 1;
  }
  std::u16string text;
  event->GetParameter(plat::kEventParamTextInputSendText, text);
  // Control without Command leaves here, as does text that is not exactly one UTF-16 unit.
  if (text.size() != 1 || !(modifiers & plat::cmdKey))
    return 0;
  uint32_t command = 0;
  // Only lower-case letters match; a capital "C" takes the default.
  switch (text[0]) {
  case u'c': command = plat::FourCharCode("copy"); break;
  case u'v': command = plat::FourCharCode("past"); break;
  case u'x': command = plat::FourCharCode("cut "); break;
  default: return 0;
  }
  // The library's stage test: without a player library no control is a
  // player's stage.
  static void* const* table = GetPlayerLibrary();
  plat::ControlRef focus = plat::GetKeyboardFocus(plat::GetUserFocusWindow());
  using StageTest = void* (*)(plat::ControlRef);
  // Index 6 is the seventh name in FillPlayerTable's list, ZPEPlayerFromStageHIView. That method
  // writes only nulls, so isStage is null and the next test returns 0.
  auto isStage = table != nullptr ? reinterpret_cast<StageTest>(table[6]) : nullptr;
  if (focus == nullptr || isStage == nullptr || isStage(focus) == nullptr)
    return 0;
  // The key becomes a command event sent straight to the focused control: Command-C carries the
  // commandID 'copy'. Status is then 0 whatever the control answers.
  plat::EventPtr process;
  plat::CreateEvent(plat::kEventClassCommand, plat::kEventCommandProcess, 0, process);
  plat::HICommand hi;
  hi.commandID = command;
  process->SetParameter(plat::kEventParamDirectObject, hi);
  plat::SendEventToEventTarget(process.get(), plat::GetControlEventTarget(focus));
  if (status != nullptr)
    *status = 0;
  return 1;
}

// The wrapper --------------------------------------------------------------------------------

WendlinWrapper::WendlinWrapper() {
  KelvraUI::InitializeZPELibrary();
  // FillPlayerTable answers null while this is false.
  fInitialized = true;
}

WendlinWrapper::~WendlinWrapper() {
  // Both functions that delete the wrapper call Shutdown first, so the two pointers are normally
  // empty by now. An object still here is deleted without a stop call.
  KelvraUI::TerminateZPELibrary();
  fFramework.reset();
  // The platform object is Shutdown's to delete; one left here goes too.
  fPlatform.reset();
}

// "Lucida Grande" and 12 give "{ family:'Lucida Grande', size:12 }".
String WendlinWrapper::DefaultFontText(const String& name, int32_t size) {
  return String("{ family:'") + name + String("', size:") + ToNbString(std::to_string(size)) + String(" }");
}

void WendlinWrapper::Initialize() {
  try {
    // Kept in a member, so the reference handed to the maker stays valid as long as the wrapper,
    // not just for this call.
    fPlatformServices = PlatformHostServices{&CallScriptMethod, &FindHostWindow, &GetPlayerLibrary, &IgnoreHostEvent,
                                             &HandlePlayerEditKey};
    if (sPlatformMaker != nullptr) {
      // Owned before it is started, so that Shutdown can find it when start fails. A maker that
      // answers null is no failure; the wrapper goes on without that object.
      fPlatform.reset(sPlatformMaker(fPlatformServices));
      NbCore::Error error;
      if (fPlatform && fPlatform->start(&error) != 0)
        throw 0;
      if (fPlatform) {
        const Tarvo::CFont* font = Tarvo::CDrawTools::Get(true)->GetFont(Tarvo::kFont_UI);
        const String text = font != nullptr ? DefaultFontText(ToNbString(font->GetName()),
                                                              static_cast<int32_t>(font->GetSize()))
                                            : String();
        // A missing UI font and a refused font text both lead to the fixed "family:size" text. Its
        // own result is not looked at, so font trouble does not fail the start.
        if (font == nullptr || fPlatform->setDefaultFont(String("dialog"), text, &error) != 0)
          fPlatform->setDefaultFont(String("dialog"), String("Lucida Grande:12"), &error);
      }
    }
    fFrameworkServices = FrameworkHostServices{&CallScriptMethod, {nullptr, nullptr}};
    if (sFrameworkMaker != nullptr) {
      fFramework.reset(sFrameworkMaker(fFrameworkServices));
      // A platform object made above is already running; a throw here leaves it to Shutdown.
      if (fFramework && fFramework->start(Tarvo::CApplication::Get()) != 0)
        throw 0;
    }
  } catch (...) {
    // Whatever was thrown, the caller sees the integer 0.
    throw 0;
  }
}

// Works after a partial Initialize and when called twice, since each object is tested and its
// pointer emptied. The framework object was started last and goes first.
void WendlinWrapper::Shutdown() {
  if (fFramework) {
    fFramework->stop();
    fFramework.reset();
  }
  if (fPlatform) {
    fPlatform->stop(nullptr);
    fPlatform.reset();
  }
}

// Defined here because the header only forward-declares LiveObject and so cannot call release.
void FrameworkScriptUI::disposeHostWindowElement(NbCore::LiveObject& element) { element.release(); }

// The caller's reference is gone afterwards, so the caller must not use the element through it
// again.
void WendlinWrapper::DisposeHostWindow(NbCore::LiveObject& element) {
  if (fFramework)
    fFramework->disposeHostWindowElement(element);
  else
    element.release();
}

NbCore::LiveObject* WendlinWrapper::CreateHostWindow(const String& kind, Tarvo::CWindow& window) {
  return fFramework ? fFramework->createHostWindowElement(kind, window) : nullptr;
}

NbCore::LiveObject* WendlinWrapper::CreatePaneWindow(NbCore::LiveObject* window, KelvraUI::KelvraWendlinPane& pane,
                                                     const String& title, bool inheritBackground,
                                                     bool inheritForeground) {
  // Both objects are needed: the platform one makes the group in the pane's view, the framework
  // one ties that element to the pane.
  if (!fPlatform || !fFramework)
    return nullptr;
  plat::ControlRef container = pane.GetContainerView();
  NbCore::LiveObject* element = fPlatform->createContainerElement(window, String("group"), container, title);
  if (element == nullptr)
    return nullptr;
  fFramework->attachSystemPaneWidget(*element, pane, inheritBackground, inheritForeground);
  return element;
}

// The tests run left to right, so a message is dispatched only when the framework object and its
// dispatcher exist. The three methods below work alike.
bool WendlinWrapper::HandleMenu(const Tarvo::CMenuMessage& message) {
  return fFramework && fFramework->hasEventDispatcher() && fFramework->dispatchMenu(message);
}
bool WendlinWrapper::HandleCommand(const Tarvo::CCommandMessage& message) {
  return fFramework && fFramework->hasEventDispatcher() && fFramework->dispatchCommand(message);
}
bool WendlinWrapper::HandleValue(const Tarvo::CValueMessage& message) {
  return fFramework && fFramework->hasEventDispatcher() && fFramework->dispatchValue(message);
}
bool WendlinWrapper::HandleKeyboard(const Tarvo::CKeyboardMessage& message) {
  return fFramework && fFramework->hasEventDispatcher() && fFramework->dispatchKeyboard(message);
}

// The entries are null, so a user must test one before calling through it, as HandlePlayerEditKey
// does.
void* const* WendlinWrapper::FillPlayerTable() {
  if (!fInitialized)
    return nullptr;
  // The eight entries of the absent library: ZPEInitialize, ZPETerminate,
  // ZPEGetVersion, ZPEPlayerLoadVMF, ZPEPlayerLoadComponent,
  // ZPEPlayerChangeAttributes, ZPEPlayerFromStageHIView,
  // ZPEPlayerCallExternalInterface.
  fPlayerTable.fill(nullptr);
  return fPlayerTable.data();
}

// The scripting host's side ------------------------------------------------------------------

WendlinWrapper* GetWendlinWrapper() { return sWrapper; }

void StartWendlinWrapper() {
  if (sWrapper != nullptr)
    return;
  auto* wrapper = new WendlinWrapper();
  // Set before Initialize, so that a back end calling GetPlayerLibrary while it starts finds the
  // wrapper.
  sWrapper = wrapper;
  try {
    wrapper->Initialize();
  } catch (...) {
    // Script UI is given up: what started is stopped again.
    sWrapper = nullptr;
    // Copes with whatever Initialize got done, from no object at all to both.
    wrapper->Shutdown();
    delete wrapper;
    return;
  }
  // Hooked up only after a full start, so a failed one leaves no window calling into a deleted
  // wrapper.
  KelvraUI::SetWendlinWindowMaker(&MakeWindowElement);
  KelvraUI::SetWendlinWindowDisposer(&DisposeWindowElement);
}

bool OfferScriptUICommand(const Tarvo::CCommandMessage& msg) {
  return sWrapper != nullptr && sWrapper->HandleCommand(msg);
}

bool OfferScriptUIValue(const Tarvo::CValueMessage& msg) { return sWrapper != nullptr && sWrapper->HandleValue(msg); }

void StopWendlinWrapper() {
  WendlinWrapper* wrapper = sWrapper;
  if (wrapper == nullptr)
    return;
  // The hooks go first, so no window asks for an element while the back ends stop.
  KelvraUI::SetWendlinWindowMaker(nullptr);
  KelvraUI::SetWendlinWindowDisposer(nullptr);
  wrapper->Shutdown();
  // Cleared only after Shutdown, so services called during the stop still find the wrapper, and
  // before the delete, so the destructor runs with no global pointer to it.
  sWrapper = nullptr;
  delete wrapper;
}

} // namespace KelvraScripting
