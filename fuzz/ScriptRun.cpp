// ScriptRun.cpp - fuzzes the script engine: the input is script text, run
// through the preprocessor in an engine where every script class
// registered so far is a global, under an interrupt budget so that no run
// lasts long. Afterwards the engine is released: every live object that a
// script made must have been given back. A crash, a sanitizer report, a
// leak or a hang is a finding. Seeds are in fuzz/seeds/fuzz-script-run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scripting/host/Color.h"
#include "scripting/host/KelvraDomDocument.h"
#include "scripting/host/ScriptClass.h"
#include "scripting/model/Thumbnail.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/nbcore/LiveObject.h"

namespace {

struct Classes {
  Classes() {
    KelvraScripting::ScriptClass::Register<KelvraScripting::Color>();
    KelvraScripting::ScriptClass::Register<KelvraScripting::KelvraDomDocument>();
    KelvraScripting::InstallThumbnailClass();
    KelvraScripting::ScriptClass::Register<KelvraScripting::Thumbnail>();
  }
  // The factories live as long as the process; give them back at its end
  // so that what the leak check reports is a script's, not the set-up's.
  ~Classes() {
    for (const NbCore::String& name : KelvraScripting::ScriptClass::GetRegisteredClasses())
      NbCore::LiveObject::removeFactory(name);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Classes classes;
  const std::size_t before = NbCore::Heap::liveBlocks();
  RiReravi::Engine* engine = RiReravi::Engine::createEngine(0x10000);
  engine->setTimeout(60000);
  engine->setInterruptBudget(4);
  const NbCore::String text =
      NbCore::Encoder::get("UTF-8")->decode(std::string(reinterpret_cast<const char*>(data), size));
  const NbCore::String name("/fuzz/script.jsx");
  NbCore::Variant result;
  engine->evaluate(text, &result, 0, 0x51, 0, &name, 0);
  (void)result.toString();
  result.doErase();
  engine->release();
  if (NbCore::Heap::liveBlocks() != before) {
    std::abort();
  }
  return 0;
}
