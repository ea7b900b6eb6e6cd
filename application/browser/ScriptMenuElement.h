//===- application/browser/ScriptMenuElement.h - Script menu elements ---===//
//
// What the menu code knows of a script's menu element, and the scripting
// host's error report. An element is a plain C++ object with the fields
// the menus read (type, text, location, id, separators, the "enabled",
// "checked" and "text" properties) and two optional handlers, "onSelect"
// and "onDisplay"; the script class MenuElement owns one and fills it. An
// element without a handler answers "no handler", which is no error. The
// error report keeps the reports in order until they are taken.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_BROWSER_SCRIPTMENUELEMENT_H
#define APPLICATION_BROWSER_SCRIPTMENUELEMENT_H

#include <functional>
#include <optional>
#include <vector>

#include "framework/text/CString.h"

namespace Tarvo {
class CSeparatorItem;
}

namespace KelvraUI {

class ScriptMenuElement {
public:
  /// A handler answers the script error it left, empty when none.
  using Handler = std::function<Tarvo::CString(ScriptMenuElement&)>;
  enum class Invocation { kRan, kNoHandler, kError };

  ScriptMenuElement(const Tarvo::CString& type, const Tarvo::CString& text,
                    const Tarvo::CString& location, const Tarvo::CString& id)
      : type(type), text(text), location(location), id(id) {}

  Tarvo::CString type; ///< "menu" or "command"
  Tarvo::CString text; ///< also the "text" property
  Tarvo::CString location;
  Tarvo::CString id;
  bool separatorBefore = false;
  bool separatorAfter = false;
  /// The separators last made directly above and below the element.
  Tarvo::CSeparatorItem* separatorBeforeItem = nullptr;
  Tarvo::CSeparatorItem* separatorAfterItem = nullptr;
  /// The properties as a script set them; empty: not readable.
  std::optional<bool> enabled = true;
  std::optional<bool> checked = false;
  Handler onSelect;
  Handler onDisplay;

  /// Runs "onSelect" or "onDisplay" with the element; error gets the
  /// script error of kError.
  Invocation Invoke(const char* handler, Tarvo::CString& error);

  /// The script engine's reference count (starts at 1, the script's own).
  void AddRef() { ++fReferences; }
  void Release() { --fReferences; }
  int References() const { return fReferences; }

private:
  int fReferences = 1;
};

/// The scripting host's error report: a script error with its context.
void ReportScriptError(const Tarvo::CString& context, const Tarvo::CString& message);
struct ScriptErrorReport {
  Tarvo::CString context;
  Tarvo::CString message;
};
/// The reports made since the last call.
std::vector<ScriptErrorReport> TakeScriptErrorReports();

} // namespace KelvraUI

#endif
