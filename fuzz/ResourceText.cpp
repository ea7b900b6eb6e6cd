// ResourceText.cpp - fuzzes resource text applied to a group: properties,
// nested buttons and groups made as children, plain objects and arrays.
// Every input either applies or fails with the toolkit's error 19, and every
// element it made goes with the group.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scriptruntime/nbcore/String.h"
#include "wendlin/tests/TestElements.h"

namespace {

struct Classes {
  Wendlin::ElementBase* button = new WendlinTest::TestElement("Button", Wendlin::kButtonElementID, "", 0, nullptr);
  Wendlin::ElementBase* group =
      new WendlinTest::TestElement("Group", Wendlin::kGroupElementID, "", Wendlin::kKindContainer, nullptr);
  WendlinTest::TestWindow* window = new WendlinTest::TestWindow("");
  Classes() {
    for (Wendlin::ElementBase* p : {button, group, static_cast<Wendlin::ElementBase*>(window)}) {
      p->registerElementClass(p->getClassName(), p);
    }
    button->registerType("button", nullptr);
    group->registerType("group", nullptr);
    window->registerType("dialog", nullptr);
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) {
    return 0;
  }
  static Classes classes;
  const int before = WendlinTest::ElementCount();
  const NbCore::String text(
      NbCore::Encoder::get("UTF-8")->decode(std::string_view(reinterpret_cast<const char*>(data), size)));
  WendlinTest::TestElement* group = WendlinTest::AddGroup(nullptr, "fuzz");
  try {
    group->parseResource(text, nullptr);
    NbCore::String source;
    group->toSource(source);
  } catch (const Wendlin::RuntimeError& e) {
    if (e.getCode() != 19) {
      std::abort();
    }
  }
  group->release();
  if (WendlinTest::ElementCount() != before) {
    std::abort();
  }
  return 0;
}
