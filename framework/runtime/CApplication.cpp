//===- framework/runtime/CApplication.cpp ---------------------------------===//
//
// The application and its documents.
//
//===----------------------------------------------------------------------===//
#include "framework/runtime/CApplication.h"

#include "framework/runtime/CAppleEvent.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/FrameworkIDs.h"
#include "platform/fs/PlatFS.h"

namespace Tarvo {

namespace ae = plat::appevents;

namespace {
constexpr uint32_t kScriptEventClass = plat::FourCharCode("Klvr");
constexpr uint32_t kScriptEventID = plat::FourCharCode("dojs");
} // namespace

// Construction ----------------------------------------------------------------------

CApplication::CApplication() {
  // Set before the hooks and handlers are made, so code they reach can already use Get(). The
  // catch block below has to undo it.
  gApplication = this;
  try {
    InstallEventHooks();
    // The order must match the enum kOpenApp to kScript, because entry i becomes fHandlers[i].
    const std::pair<uint32_t, uint32_t> events[kHandlerCount] = {
        {ae::kCoreEventClass, ae::kAEOpenApplication},
        {ae::kCoreEventClass, ae::kAEQuitApplication},
        {ae::kCoreEventClass, ae::kAEOpenDocuments},
        {ae::kCoreEventClass, ae::kAEPrintDocuments},
        {ae::kCoreEventClass, ae::kAEReopenApplication},
        {kScriptEventClass, kScriptEventID},
    };
    for (int i = 0; i < kHandlerCount; ++i)
      fHandlers[i] = new CAppleEventHandler(events[i].first, events[i].second);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the handlers made so far are
    // deleted here. If the fourth one throws, slots 0 to 2 hold handlers and slots 3 to 5 are
    // still null.
    for (CAppleEventHandler*& h : fHandlers)
      deleteNULL(h);
    gApplication = nullptr;
    throw;
  }
}

CApplication::~CApplication() {
  // Each handler is registered with its own address as the refcon, so its entry is removed before
  // the rest of the application goes away.
  for (CAppleEventHandler*& h : fHandlers)
    deleteNULL(h);
  // Another application object may have taken the pointer since; it is then left alone. Once it is
  // null, documents destroyed later skip VoidDocument.
  if (gApplication == this)
    gApplication = nullptr;
}

// Life --------------------------------------------------------------------------------

void CApplication::Main() {
  // When InitInstance answers false the program ends without Initialize, Start or Exit. An
  // exception from Initialize or Start also skips Exit, so cleanup that must happen cannot rely on
  // it.
  ErrorBoundary([this] {
    if (!InitInstance())
      return;
    Initialize();
    Start();
    Exit();
  });
}

void CApplication::Start() { Run(); }

void CApplication::RunExecute() { CExecutable::RunExecute(); }

// Documents ---------------------------------------------------------------------------

void CApplication::SetCurrentDocument(CDocument* doc) {
  if (doc == fCurrentDocument)
    return;
  CDocument* previous = fCurrentDocument;
  // Stored before the notification, so CurrentDocumentChanged already sees the new document
  // through GetCurrentDocument, and setting the same document again from there returns at once.
  fCurrentDocument = doc;
  CurrentDocumentChanged(doc, previous);
}

void CApplication::VoidDocument(CDocument* doc) {
  // Goes through SetCurrentDocument so that the change is announced. When ~CDocument calls this,
  // the previous document passed to CurrentDocumentChanged is already in its destructor and its
  // derived part is gone.
  if (doc != nullptr && doc == fCurrentDocument)
    SetCurrentDocument(nullptr);
}

CExecutable* CApplication::DefaultWindowOwner() {
  if (fCurrentDocument != nullptr)
    return fCurrentDocument;
  return this;
}

CExecutable* CApplication::DefaultDocModalOwner() {
  if (fCurrentDocument != nullptr)
    return fCurrentDocument;
  return DefaultAppModalOwner();
}

const char* CApplication::GetWindowClassName(int kind) const {
  // Kinds without a case, 0 and 1 among them, share the plain window class.
  switch (kind) {
  case 2: return "TarvoApp_ModalClass";
  case 3: return "TarvoApp_FloatingClass";
  case 4: return "TarvoApp_PopupClass";
  case 5: return "TarvoApp_LayeredClass";
  case 6: return "TarvoApp_MDIFrameClass";
  case 7: return "TarvoApp_MDIChildClass";
  default: return "TarvoApp_WindowClass";
  }
}

uint32_t CApplication::GetWindowSignature(int kind) const {
  switch (kind) {
  case 1: return plat::FourCharCode("TaVw");
  case 2: return plat::FourCharCode("TaCo");
  case 3: return plat::FourCharCode("TaRp");
  case 4: return plat::FourCharCode("TaCb");
  default: return plat::FourCharCode("TaWi");
  }
}

// Apple events ------------------------------------------------------------------------

bool CApplication::HandleApple(const CAppleEventMessage& msg) {
  // The script event has another class, so it skips the switch and goes straight to the process. A
  // core event without a case, or one whose handler answers false, ends up there too.
  if (msg.EventClass() == ae::kCoreEventClass) {
    bool handled = false;
    switch (msg.EventID()) {
    case ae::kAEOpenApplication: handled = HandleAEOpenApplication(msg); break;
    case ae::kAEOpenDocuments: handled = HandleAEOpenDocuments(msg); break;
    case ae::kAEPrintDocuments: handled = HandleAEPrintDocuments(msg); break;
    case ae::kAEQuitApplication: handled = HandleAEQuitApplication(msg); break;
    case ae::kAEReopenApplication: handled = HandleAEReopenApplication(msg); break;
    }
    if (handled)
      return true;
  }
  return CProcess::HandleApple(msg);
}

namespace {
bool ApplicationGotRequiredParams(const CAppleEventMessage& msg) { return msg.Event().GotRequiredParams(); }
} // namespace

// Answers true even when a required parameter was left unread: the event is then consumed without
// calling HandleOpenApplication. Reopen and quit follow the same rule.
bool CApplication::HandleAEOpenApplication(const CAppleEventMessage& msg) {
  if (ApplicationGotRequiredParams(msg))
    HandleOpenApplication();
  return true;
}

bool CApplication::HandleAEReopenApplication(const CAppleEventMessage& msg) {
  if (ApplicationGotRequiredParams(msg))
    HandleReopenApplication();
  return true;
}

bool CApplication::HandleAEQuitApplication(const CAppleEventMessage& msg) {
  if (ApplicationGotRequiredParams(msg))
    HandleQuitApplication();
  return true;
}

bool CApplication::HandleAEOpenDocuments(const CAppleEventMessage& msg) {
  return HandleFiles(msg, false);
}

bool CApplication::HandleAEPrintDocuments(const CAppleEventMessage& msg) {
  return HandleFiles(msg, true);
}

void CApplication::HandleQuitApplication() {
  // Quitting travels as an ordinary command up the messenger chain, so objects on the way can take
  // it first. Both the quit Apple event and HandleAppQuit come through here; with no bullseye
  // nothing happens.
  CCommandMessage quit(this, kCmnd_Quit.ID());
  if (CMessenger* bullseye = CMessenger::Bullseye())
    bullseye->ReceiveCommand(quit);
}

bool CApplication::UpdateHICommand(const plat::HICommand& command, bool& enabled) {
  if (command.commandID == plat::FourCharCode("pref") ||
      command.commandID == plat::FourCharCode("quit")) {
    // These two are enabled whatever the process would say, since it is not asked.
    enabled = true;
    return true;
  }
  return CProcess::UpdateHICommand(command, enabled);
}

OSStatus CApplication::HandleAppQuit(THandlerInfo&) {
  HandleQuitApplication();
  // Reports success whether or not anything took the quit command.
  return 0;
}

// Documents -----------------------------------------------------------------------------

CDocument::CDocument(CExecutable* owner, CObjID id, bool autoOpen)
    : CExecutable(owner, id, true, false, autoOpen, false) {}

CDocument::~CDocument() {
  // The derived document is already destroyed here, so its overrides are not reached from Close.
  // The document is still the application's current one until the call below.
  Close();
  // Null when the application was destroyed first.
  if (CApplication* app = CApplication::Get())
    app->VoidDocument(this);
}

bool CDocument::HandleCommand(const CCommandMessage& msg) {
  if (msg.ID() == kCmnd_Close.ID()) {
    // Only sets the mark; the document is not deleted inside its own command handler.
    SetClosing(true);
    return true;
  }
  return CExecutable::HandleCommand(msg);
}

bool CDocument::HandleMenu(const CMenuMessage& msg) {
  if (msg.ID() == kCmnd_Close.ID()) {
    msg.SetEnabled(true);
    return true;
  }
  return CExecutable::HandleMenu(msg);
}

void CDocument::Target_Activate() {
  // The base class finishes its activation first, so CurrentDocumentChanged runs on a document
  // that is already activated.
  CExecutable::Target_Activate();
  if (CApplication* app = CApplication::Get())
    app->SetCurrentDocument(this);
}

} // namespace Tarvo
