//===- application/dialogs/tests/DialogScriptEvents.h ---------------------===//
//
// Dialog scripts that record the events dispatched to them and hand every
// other question to the dialog scripts given (none: no script runs, no
// start-up folder, no script information).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_TESTS_DIALOGSCRIPTEVENTS_H
#define APPLICATION_DIALOGS_TESTS_DIALOGSCRIPTEVENTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "application/dialogs/DialogScripts.h"

namespace KelvraUI::testing {

class DialogScriptEvents final : public DialogScripts {
public:
  struct Event {
    int32_t kind;
    int32_t location;
    EventProperties extra;
    /// The extra property's text, empty when it has none.
    std::string Extra(const char* name) const {
      const auto it = extra.find(Tarvo::CString(name));
      return it != extra.end() ? it->second.UTF8String() : std::string();
    }
  };

  explicit DialogScriptEvents(DialogScripts* other = nullptr) : fOther(other) {}

  std::vector<Event> events;

  void dispatchEvent(NbCore::LiveObject*, int32_t kind, int32_t location, const EventProperties& extra) override {
    events.push_back({kind, location, extra});
  }
  bool executeScript(const Tarvo::CString& source, Tarvo::CString* caption, Tarvo::CString* text) override {
    return fOther != nullptr && fOther->executeScript(source, caption, text);
  }
  Tarvo::CString startupScriptFolder(int32_t index) override {
    return fOther != nullptr ? fOther->startupScriptFolder(index) : Tarvo::CString();
  }
  bool isStartupScriptFile(const NbCore::FileSpec& entry) override {
    return fOther != nullptr && fOther->isStartupScriptFile(entry);
  }
  ScriptInfo scriptInfo(const ZFileSpec& file) override {
    return fOther != nullptr ? fOther->scriptInfo(file) : ScriptInfo{};
  }

private:
  DialogScripts* fOther;
};

} // namespace KelvraUI::testing

#endif
