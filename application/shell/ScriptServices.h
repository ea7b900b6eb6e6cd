//===- application/shell/ScriptServices.h - The scripting host ------------===//
//
// The scripting host's calls the application and its windows make
// (scripting/host/ScriptingHost.h implements them): its start in stages and
// its stop, the application's script events, script texts run, the scripts'
// link URLs, and the commands and values offered to the menus and controls
// that scripts made.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_SCRIPTSERVICES_H
#define APPLICATION_SHELL_SCRIPTSERVICES_H

#include <cstdint>
#include <map>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace Tarvo {
class CCommandMessage;
class CValueMessage;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore

namespace NbCore {
class LiveObject;
} // namespace NbCore

namespace KelvraUI {

class BrowserDocument;
class BrowserWindow;

class ScriptServices {
public:
  virtual ~ScriptServices() = default;

  /// The scripting host's start in stages (0 in Initialize, 1 in RunStart
  /// before the first window, 2 after it), and its stop at exit.
  virtual void StartScripting(unsigned long stage) = 0;
  virtual void StopScripting() = 0;
  /// A "tovikkelvra:" or "kelvra:" URL given to the program, through the
  /// scripts' link handlers: the node URI to open (empty: open nothing).
  virtual Tarvo::CString ResolveLinkUrl(const Tarvo::CString& url) = 0;

  /// Sends the application's script event; true when a handler asks to
  /// stop (the close).
  virtual bool SendScriptAppEvent(const char* name) = 0;
  /// Runs a script text; true when it ran, with its value as text in
  /// result (when given).
  virtual bool ExecuteScript(const Tarvo::CString& script, Tarvo::CString* result) = 0;
  /// The content pane's events at the location "document" of the
  /// window's document: the document event with one parameter (none when
  /// key is null), and the thumbnail event for the node with none, the
  /// properties of its answer in result. True when a handler handled it.
  virtual bool SendPaneDocumentEvent(BrowserWindow* window, const char* event, const char* key,
                                     const char* value) = 0;
  virtual bool SendPaneThumbnailEvent(BrowserWindow* window,
                                      const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                      const char* event,
                                      std::map<Tarvo::CString, Tarvo::CString>& result) = 0;
  /// Offers a command or a value message to the menus and controls that
  /// scripts made; true when one took it. The application offers what it
  /// does not serve itself, and the windows their dispose-pane command
  /// when they go.
  virtual bool ScriptUICommand(const Tarvo::CCommandMessage& msg) = 0;
  virtual bool ScriptUIValue(const Tarvo::CValueMessage& msg) = 0;
  /// Installs the script file at PATH as a start-up script of the user's,
  /// after asking; true when it was copied there.
  virtual bool InstallStartupScript(const Tarvo::CString& path) = 0;
  /// The script object of the document's navigation bar at position 1
  /// (top) or 2 (bottom), with one reference for the document; null while
  /// the scripting host is not running.
  virtual NbCore::LiveObject* MakeNavbar(BrowserDocument& document, int32_t position) = 0;
};

} // namespace KelvraUI

#endif
