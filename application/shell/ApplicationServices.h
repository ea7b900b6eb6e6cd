//===- application/shell/ApplicationServices.h - What the application asks ===//
//
// The application object's calls into services above the shell, as
// interfaces owned by the shell, each implemented by one owner:
//
//   ScriptServices   the scripting host (scripting/host/ScriptingHost.h):
//                    the application's script events, script texts run,
//                    and the commands and values offered to the menus and
//                    controls that scripts made;
//   ExportServices   the web panels (application/webpanels/PublishViews.h):
//                    whether export jobs run, and that the program quits;
//   DialogServices   the dialogs (application/dialogs/OperationDialogs.h):
//                    loading the file-type associations.
//
// Each interface's own bodies do nothing and answer false. The program's
// entry composes one of each into ApplicationServices and hands it to the
// application object at its construction; Services() answers the running
// application's. The application's other calls are in
// ApplicationStandIns.h.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_APPLICATIONSERVICES_H
#define APPLICATION_SHELL_APPLICATIONSERVICES_H

namespace Tarvo {
class CCommandMessage;
class CString;
class CValueMessage;
} // namespace Tarvo

namespace KelvraUI {

class ScriptServices {
public:
  virtual ~ScriptServices() = default;

  /// Sends the application's script event; true when a handler asks to
  /// stop (the close).
  virtual bool SendScriptAppEvent(const char* name);
  /// Runs a script text; true when it ran, with its value as text in
  /// result (when given).
  virtual bool ExecuteScript(const Tarvo::CString& script, Tarvo::CString* result);
  /// Offers a command or a value message to the menus and controls that
  /// scripts made; true when one took it. The application offers what it
  /// does not serve itself, and the windows their dispose-pane command
  /// when they go.
  virtual bool ScriptUICommand(const Tarvo::CCommandMessage& msg);
  virtual bool ScriptUIValue(const Tarvo::CValueMessage& msg);
};

class ExportServices {
public:
  virtual ~ExportServices() = default;

  /// Whether export jobs are queued or running.
  virtual bool ExportJobsRunning();
  /// Tells the export progress window that the program quits.
  virtual void ExportQuitting();
};

class DialogServices {
public:
  virtual ~DialogServices() = default;

  /// Loads and applies the file-type associations.
  virtual void LoadFileAssociations();
};

/// One service of each kind; a part left unset answers as its
/// interface's own bodies do. Does not own the services.
class ApplicationServices {
public:
  ApplicationServices() = default;
  ApplicationServices(ScriptServices* scripts, ExportServices* exports, DialogServices* dialogs)
      : fScripts(scripts), fExports(exports), fDialogs(dialogs) {}

  ScriptServices& Scripts() const;
  ExportServices& Exports() const;
  DialogServices& Dialogs() const;

  /// Each answers the part it replaces.
  ScriptServices* SetScripts(ScriptServices* services);
  ExportServices* SetExports(ExportServices* services);
  DialogServices* SetDialogs(DialogServices* services);

private:
  ScriptServices* fScripts = nullptr;
  ExportServices* fExports = nullptr;
  DialogServices* fDialogs = nullptr;
};

/// The services of the application object that lives; without one, the
/// interfaces' own bodies.
const ApplicationServices& Services();

} // namespace KelvraUI

#endif
