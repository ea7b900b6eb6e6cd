//===- scripting/host/OSWendlinScriptUI.cpp - The platform script-UI object ===//
#include "scripting/host/OSWendlinScriptUI.h"

#include "scripting/host/WorkspaceLibrary.h"

#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/Variant.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/player/VimblePlayerWidget.h"
#include "wendlin/views/ViewCreators.h"
#include "wendlin/workspace/WorkspaceWidgets.h"

namespace KelvraScripting {

using NbCore::String;
using NbCore::Variant;

namespace {

// The user data is the adapter itself, set in the constructor, so every callback below reads the
// adapter's own copy of the services. An entry in that copy may be null, which is why each
// callback tests its service before calling it.
const PlatformHostServices& ServicesOf(void* userData) {
  return static_cast<const OSWendlinScriptUI*>(userData)->services();
}

int32_t InvokeScriptMethod(void* userData, const Variant& self, const char* name, const NbCore::Array&,
                           Variant& result, NbCore::Error* error) {
  // Without a script-method service the call answers 7 and leaves the result alone. A null name
  // becomes an empty string, so the service is not handed a null pointer as text.
  const PlatformHostServices& services = ServicesOf(userData);
  if (services.callScriptMethod == nullptr)
    return 7;
  return services.callScriptMethod(nullptr, self, name != nullptr ? String(name) : String(), nullptr, result, error);
}

/// The toolkit asks with the key (a window's title) first and the type
/// ("window", "dialog") second.
NbCore::LiveObject* CreateHostObject(const Variant& key, const Variant& type, void* userData) {
  const PlatformHostServices& services = ServicesOf(userData);
  return services.findHostWindow != nullptr ? services.findHostWindow(key.toString(), type.toString()) : nullptr;
}

const void* const* PlayerTable(void* userData) {
  const PlatformHostServices& services = ServicesOf(userData);
  return services.getPlayerLibrary != nullptr ? const_cast<const void* const*>(services.getPlayerLibrary())
                                               : nullptr;
}

// The table itself is not looked at; taking it back comes down to calling the service that does
// nothing, when there is one.
void ReceivePlayerTable(const void* const*, void* userData) {
  const PlatformHostServices& services = ServicesOf(userData);
  if (services.ignoreHostEvent != nullptr)
    services.ignoreHostEvent();
}

bool UnhandledEvent(plat::EventHandlerCallRef call, plat::EventRef event, void*, void* userData, int32_t& status) {
  const PlatformHostServices& services = ServicesOf(userData);
  if (services.handleEditKey == nullptr)
    return false;
  // The handler works on a copy that starts with the caller's status. The copy is written back
  // only when the event was handled, so an event passed on keeps the status it came with.
  plat::OSStatus answer = status;
  const bool handled = services.handleEditKey(call, event, &answer) != 0;
  if (handled)
    status = answer;
  return handled;
}

} // namespace

// The toolkit gets this object's address as user data, so the adapter must stay in place while the
// Wendlin object can call back. Copying is deleted for the class, and the destructor terminates
// and releases the Wendlin object first.
OSWendlinScriptUI::OSWendlinScriptUI(const PlatformHostServices& services) : fServices(services) {
  Wendlin::HostCallbacks callbacks;
  callbacks.userData = this;
  callbacks.invokeScriptMethod = &InvokeScriptMethod;
  callbacks.createHostObject = &CreateHostObject;
  callbacks.lendWorkspaceTable = &LendWorkspaceTable;
  callbacks.takeBackWorkspaceTable = &TakeBackWorkspaceTable;
  callbacks.playerTable = &PlayerTable;
  callbacks.receivePlayerTable = &ReceivePlayerTable;
  callbacks.unhandledEvent = &UnhandledEvent;
  // The ids script menus and commands take: menus 20000 to 30000, commands
  // 0x10000 to 0x1FFFF (the program's own are four-character codes); ids
  // in use are passed over.
  Wendlin::HostParameters parameters;
  // One word carries both menu limits: the first id in the low 16 bits, the last in the high 16.
  // 20000 is 0x4E20 and 30000 is 0x7530, which gives 0x75304E20. The command limits need more than
  // 16 bits and take a word each.
  parameters.words[2] = 20000u | (30000u << 16);
  parameters.words[3] = 0x10000u;
  parameters.words[4] = 0x1FFFFu;
  fWendlin = new Wendlin::OSWendlin(&parameters, &callbacks);
}

OSWendlinScriptUI::~OSWendlinScriptUI() {
  // After stop() the object is no longer initialized and is not terminated twice. The library is
  // closed again here, though, so CloseWorkspaceLibrary() runs a second time on that path.
  if (fWendlin->isInitialized())
    fWendlin->terminate(nullptr);
  fWendlin->release();
  CloseWorkspaceLibrary();
}

int32_t OSWendlinScriptUI::start(NbCore::Error* error) {
  // The element classes take their native widgets from these.
  Wendlin::installViewWidgets();
  Wendlin::installWorkspaceWidgets();
  Wendlin::installPlayerElement(&Wendlin::makeVimblePlayerWidget);
  // The workspace library goes in only after a start that answered 0; any other code goes back to
  // the caller with nothing of the library installed.
  const int32_t code = fWendlin->start(error);
  if (code == 0)
    InstallWorkspaceLibrary(*fWendlin);
  return code;
}

// The library is closed even when the Wendlin object never started or has already stopped; only
// the termination depends on its state.
void OSWendlinScriptUI::stop(NbCore::Error* error) {
  if (fWendlin->isInitialized())
    fWendlin->terminate(error);
  CloseWorkspaceLibrary();
}

int32_t OSWendlinScriptUI::setDefaultFont(const String& kind, const String& font, NbCore::Error* error) {
  return fWendlin->defineApplicationFont(kind, font, error);
}

NbCore::LiveObject* OSWendlinScriptUI::createContainerElement(NbCore::LiveObject* window, const String& kind,
                                                              plat::ControlRef container, const String& title) {
  // The interface has no error parameter, so a failure is collected here and thrown. A null
  // element without an error set is not thrown but returned as null.
  NbCore::Error error;
  NbCore::LiveObject* element = fWendlin->wrapView(window, kind, container, title, &error);
  if (element == nullptr && error.isError())
    throw error;
  // The element tree keeps its own reference; the caller gets one more.
  if (element != nullptr)
    element->addRef();
  return element;
}

// The caller owns the new object and must delete it.
PlatformScriptUI* MakeOSWendlinScriptUI(const PlatformHostServices& services) {
  return new OSWendlinScriptUI(services);
}

} // namespace KelvraScripting
