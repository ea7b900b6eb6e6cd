// ScriptInfoRead.cpp - fuzzes what the scripting host reads of script files
// it did not write: the ScriptInfo block of a start-up script (title,
// description, source) and the target line of a script file that the user
// opens. The input is the file's text. An element read back must be a
// piece of the text and at most 589 characters long, and a target must be
// a lower-case word; a crash, a sanitizer report or a hang is a finding.
// Seeds are in fuzz/seeds/fuzz-script-info.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scripting/host/ScriptConversions.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/host/StartupScripts.h"
#include "scriptruntime/nbcore/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const NbCore::String text = NbCore::Encoder::get("UTF-8")->decode(bytes);
  const Tarvo::CString script = KelvraScripting::ToCString(text);
  const std::u16string units = text.units();
  for (const char* element : {"dc:title", "dc:description", "dc:source"}) {
    const NbCore::String found =
        KelvraScripting::ToNbString(KelvraScripting::ReadScriptInfoElement(Tarvo::CString(element), script));
    if (found.units().size() > 589 || (!found.empty() && units.find(found.units()) == std::u16string::npos)) {
      std::abort();
    }
  }
  const std::string target = KelvraScripting::ReadScriptTarget(text).UTF8String();
  if (target.empty()) {
    std::abort();
  }
  for (char c : target) {
    if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_')) {
      std::abort();
    }
  }
  return 0;
}
