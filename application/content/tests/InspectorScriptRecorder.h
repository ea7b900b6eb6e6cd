//===- application/content/tests/InspectorScriptRecorder.h ----------------===//
//
// Script services that record the inspector scripts run through them: each
// script with the prelude that ran before it (the one binding the node's
// Thumbnail objects), without running either.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_TESTS_INSPECTORSCRIPTRECORDER_H
#define APPLICATION_CONTENT_TESTS_INSPECTORSCRIPTRECORDER_H

#include <string>
#include <vector>

#include "application/shell/tests/ScriptServicesFake.h"
#include "framework/text/CString.h"

namespace KelvraUI::testing {

class InspectorScriptRecorder : public FakeScriptServices {
public:
  /// The scripts run, in order, and the prelude before each.
  std::vector<std::string> scripts;
  std::vector<std::string> preludes;

  void Clear() {
    scripts.clear();
    preludes.clear();
    fPrelude.clear();
  }
  bool ExecuteScript(const Tarvo::CString& script, Tarvo::CString* result) override {
    const std::string text = script.UTF8String();
    if (text.rfind("var inspectorThumbnail = ", 0) == 0) {
      fPrelude = text;
      return true;
    }
    scripts.push_back(text);
    preludes.push_back(fPrelude);
    fPrelude.clear();
    if (result != nullptr)
      result->Clear();
    return true;
  }

private:
  std::string fPrelude;
};

} // namespace KelvraUI::testing

#endif
