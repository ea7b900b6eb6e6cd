//===- application/dialogs/DialogScripts.h - The dialogs' way to scripts --===//
//
// What the dialogs ask of the scripting host, which lies above them: an
// event for the scripts' handlers, a script text to run, and the start-up
// scripts that the preferences dialog lists. The host implements it and the
// program hands it to the application object with its other services
// (ApplicationServices::Parts), whose DialogScripting() answers it to the
// dialogs of a window or of the application. Without it, as in most of the
// dialogs' own tests and demos, events reach no script, no script runs and
// no start-up script is found.
//
// Main thread only; the object is its owner's and outlives the dialogs.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_DIALOGSCRIPTS_H
#define APPLICATION_DIALOGS_DIALOGSCRIPTS_H

#include <cstdint>
#include <map>

#include "framework/text/CString.h"

class ZFileSpec;

namespace NbCore {
class FileSpec;
class LiveObject;
} // namespace NbCore

namespace KelvraUI {

class DialogScripts {
public:
  /// A script's title and description from its ScriptInfo block.
  struct ScriptInfo {
    Tarvo::CString title;
    Tarvo::CString description;
  };
  using EventProperties = std::map<Tarvo::CString, Tarvo::CString>;

  virtual ~DialogScripts() = default;

  /// Offers an event of kind at location, with object (may be null) and
  /// the extra properties, to the scripts' event handlers.
  virtual void dispatchEvent(NbCore::LiveObject* object, int32_t kind, int32_t location,
                             const EventProperties& extra) = 0;
  /// Runs script text; its caption and text are the result's or error's.
  virtual bool executeScript(const Tarvo::CString& source, Tarvo::CString* caption, Tarvo::CString* text) = 0;
  /// The three folders of start-up scripts by index, in run order.
  virtual Tarvo::CString startupScriptFolder(int32_t index) = 0;
  virtual bool isStartupScriptFile(const NbCore::FileSpec& entry) = 0;
  virtual ScriptInfo scriptInfo(const ZFileSpec& file) = 0;
};

} // namespace KelvraUI

#endif
