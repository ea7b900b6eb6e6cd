//===- application/browser/ScriptMenuElement.cpp ------------------------===//
#include "application/browser/ScriptMenuElement.h"

#include <cstring>

namespace KelvraUI {

namespace {
// The list is created at the first call, so no initialization order matters.
std::vector<ScriptErrorReport>& Reports() {
  static std::vector<ScriptErrorReport> reports;
  return reports;
}
} // namespace

ScriptMenuElement::Invocation ScriptMenuElement::Invoke(const char* handler,
                                                        Tarvo::CString& error) {
  // Every name other than "onSelect" picks onDisplay. Without a handler, error keeps its old
  // value; a successful run empties it.
  const Handler& h = std::strcmp(handler, "onSelect") == 0 ? onSelect : onDisplay;
  if (!h)
    return Invocation::kNoHandler;
  error = h(*this);
  return error.IsEmpty() ? Invocation::kRan : Invocation::kError;
}

void ReportScriptError(const Tarvo::CString& context, const Tarvo::CString& message) {
  Reports().push_back({context, message});
}

std::vector<ScriptErrorReport> TakeScriptErrorReports() {
  std::vector<ScriptErrorReport> out;
  // The swap leaves the shared list empty, so each report is handed out once.
  out.swap(Reports());
  return out;
}

} // namespace KelvraUI
