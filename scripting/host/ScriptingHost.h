//===- scripting/host/ScriptingHost.h - The scripting host's life ---------===//
//
// The program's one script engine, the main engine, started in three
// stages by the application shell and stopped at its exit:
//   stage 0  (Initialize) the script library, the engine library and the
//            messaging layer's scripting; nothing runs yet;
//   stage 1  (RunStart, before the first window) the engine, the script
//            classes, the globals (app, alert, confirm, prompt), the
//            default message handler, the modality callback, the start-up
//            scripts and the core's wait callback;
//   stage 2  (after the first window) the 0.1 s message timer; a stage 2
//            without a stage 1 does both.
// A stage before stage 0 answers false and changes nothing; a repeated
// stage changes nothing. A failure leaves scripting inactive (the next
// stage 1 or 2 tries again) and is not shown. StopScripting takes it all
// down in a fixed order; a failure ends the shutdown at that step with the
// log line "A scripting error occurred during shutdown.".
//
// Everything else in the host does nothing while scripting is inactive:
// the event dispatchers, script execution and the timer.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_SCRIPTINGHOST_H
#define SCRIPTING_HOST_SCRIPTINGHOST_H

#include <cstdint>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/shell/DocumentHost.h"
#include "framework/text/CString.h"
#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace KelvraUI {
class PApplication;
class BrowserDocument;
class ScriptServices;
} // namespace KelvraUI

namespace NbCore {
class LiveObject;
struct LivePropertyInfo;
} // namespace NbCore

namespace NbObjects {
class IDEBackend2;
class KelvraTalk;
} // namespace NbObjects

namespace RiReravi {
class Engine;
} // namespace RiReravi

namespace Tarvo {
class CTimer;
} // namespace Tarvo

namespace KelvraScripting {

class ScriptClass;

// Life cycle -------------------------------------------------------------------------------

bool StartScripting(KelvraUI::PApplication* application, unsigned long stage);
void StopScripting();
/// True while the main engine runs.
bool IsScriptingActive();
/// Registers the script classes with the library (the start's step).
void RegisterScriptClasses(RiReravi::Engine* engine);
/// The classes of the script object model, which lies above the host: the
/// program installs their registration, which the start runs after the
/// host's own classes (none installed: none).
using ScriptClassRegistrar = void (*)();
void SetScriptClassRegistrar(ScriptClassRegistrar registrar);
/// Registers prototype as its class's factory (taking the caller's
/// reference); its name joins the stop's list.
void RegisterScriptPrototype(ScriptClass* prototype);
/// Registers factory as its class's factory as it is: it keeps its own
/// member table and answers the class's methods itself (taking the
/// caller's reference); its name joins the stop's list.
void RegisterScriptFactory(NbCore::LiveObject* factory);
/// Adds a member table of a class the host cannot reach (the object
/// model's) to the class dictionary; a class may give more than one.
void AddScriptDictionaryTable(const char* className, const NbCore::LivePropertyInfo* table);
/// Makes the class dictionary of the registered classes' tables, in the
/// dictionary's order, the library's current one.
void RegisterScriptDictionary();
/// The script library's modality callback: true as a script dialog
/// begins, false as it ends. Nested dialogs halt the core's workers once.
void SetAppModality(bool modal);
/// The core's wait callback: the engine's idle work and the debugger's poll.
void PollScriptWork();
/// The names of the classes the start registered, in order.
const std::vector<NbCore::String>& GetRegisteredClassNames();
/// The messaging object, the debugger back end and the message timer;
/// null when not made.
NbObjects::KelvraTalk* GetMessagingObject();
NbObjects::IDEBackend2* GetDebuggerBackend();
Tarvo::CTimer* GetMessageTimer();
/// The scripts' part of the documents' host, on top of the one it is
/// given: running a script file (the scripting starts first) and the last
/// sender; the document and thumbnail events go to the one given. Does not
/// own it.
class ScriptingDocuments final : public KelvraUI::ScriptEventHost {
public:
  explicit ScriptingDocuments(KelvraUI::ScriptEventHost& inner) : fInner(inner) {}

  void RecordSender(const Tarvo::CString& sender) override;
  void RunScriptFile(const Tarvo::CString& path) override;
  bool DocumentEvent(KelvraUI::ShellDocument* document, const char* event) override {
    return fInner.DocumentEvent(document, event);
  }
  bool ThumbnailEvent(const boost::shared_ptr<KelvraCore::KelvraNode>& node, KelvraUI::ShellDocument* document,
                      const char* event, const Tarvo::CString& appPath) override {
    return fInner.ThumbnailEvent(node, document, event, appPath);
  }

private:
  KelvraUI::ScriptEventHost& fInner;
};

/// The browser's document and thumbnail events reach the scripts' event
/// handlers, at location "document"; an event name that is no event kind
/// (EventKindOf) reaches none.
class BrowserScriptEvents final : public KelvraUI::ScriptEventHost {
public:
  bool DocumentEvent(KelvraUI::ShellDocument* document, const char* event) override;
  bool ThumbnailEvent(const boost::shared_ptr<KelvraCore::KelvraNode>& node, KelvraUI::ShellDocument* document,
                      const char* event, const Tarvo::CString& appPath) override;
};

/// The program's one; its entry hands it to the application object.
KelvraUI::ScriptServices& GetScriptingServices();

// Events and script execution ---------------------------------------------------------------

/// The one script object every dispatch fills (made at the start).
const NbCore::Variant& GetEventObject();
/// Event kinds and locations by index (their names in the tables).
const char* EventKindName(int32_t kind);
const char* EventLocationName(int32_t location);
/// The kind (from 1) of that name; 0 for a name that is none.
int32_t EventKindOf(const char* name);
using EventProperties = std::map<Tarvo::CString, Tarvo::CString>;

/// Offers the shared event object to every handler of app.eventHandlers in
/// order until one answers {handled: true}; its result's properties go to
/// result as text. A failing handler is reported and skipped.
bool DispatchEvent(NbCore::LiveObject* object, const std::pair<Tarvo::CString, NbCore::LiveObject*>* named,
                   int32_t kind, int32_t location, const EventProperties& extra, EventProperties* result);
bool DispatchDocumentEvent(KelvraUI::BrowserDocument* document, int32_t kind, int32_t location,
                           const EventProperties& extra, EventProperties* result);
bool DispatchThumbnailEvent(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                            KelvraUI::BrowserDocument* document, int32_t kind, int32_t location,
                            const EventProperties& extra, EventProperties* result);
bool DispatchAppEvent(KelvraUI::PApplication* application, int32_t kind, int32_t location,
                      const EventProperties& extra, EventProperties* result);

/// Runs script text; true when it ran (caption "JavaScript result:" and the
/// value as text when it has one); false on an error (caption ending
/// "JavaScript error (line N):", text the error's full text).
bool ExecuteScript(const Tarvo::CString& source, Tarvo::CString* caption, Tarvo::CString* text);
/// Runs a script file the user opened: here when its target line names
/// this program, otherwise through messaging. Regular files only.
void RunScriptFile(const Tarvo::CString& path);
/// The target a script text names in its first "#target" or "//@target"
/// line, lower case; "cxtoolkit" without one.
Tarvo::CString ReadScriptTarget(const NbCore::String& text);

// Message timer and last sender ---------------------------------------------------------------

/// One tick of the message timer (its DoFire).
void MessageTimerTick();
/// Any thread: the message timer, resting while scripting had nothing to
/// do, ticks again from the main thread (messages arrived, a task was
/// scheduled, a callback was queued).
void WakeMessageTimer();
Tarvo::CString GetLastSender();
void SetLastSender(const Tarvo::CString& sender);

} // namespace KelvraScripting

#endif
