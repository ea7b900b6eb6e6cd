// LayoutViewDefinition.cpp - evaluates any bytes as a layout description
// with a generator that makes no views, only records. A first byte below
// 0x08 selects options (bit 0: a parse observer that leaves references
// unresolved, bit 1: a client function, bit 2: no built-in constants) and is
// not part of the text. Every error must be one of the evaluator's logic
// errors, every definition created must have been measured, parents must be
// created before their children, and nothing may leak on any path.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/layout/CExpressViewScope.h"

namespace {

using namespace Tarvo;

struct Record {
  const Record* parent;
  int32_t width, height;
};

class RecordingGenerator : public CGenerator {
public:
  std::size_t calculated = 0;
  std::vector<std::unique_ptr<Record>> created;

  void Calculate(const char*, const CExpressionScope* params, CExpressionScope* own) override {
    ++calculated;
    // Measure the way the view-building engine does: copy the parameters.
    CYvoVariablePropertyList list = params->MakeVariableList();
    for (const CYvoVariableProperty* item = list.GetFirstItem(); item != nullptr;
         item = list.GetNextItem(item)) {
      if (*item->GetDataType() == Yvo::kInteger)
        own->SetVariable(item->GetName()->c_str(), *item->GetValueAsLong());
      else if (*item->GetDataType() == Yvo::kString)
        own->SetVariable(item->GetName()->c_str(), item->GetValueAsString()->c_str());
    }
  }

  private_token* Create(const char*, const CExpressionScope* own, private_token* parent) override {
    const Record* up = reinterpret_cast<const Record*>(parent);
    bool known = up == nullptr;
    for (const auto& r : created)
      known = known || r.get() == up;
    if (!known || (up == nullptr && !created.empty()))
      __builtin_trap();
    auto record = std::make_unique<Record>(Record{up, 0, 0});
    own->GetVariable("width", &record->width);
    own->GetVariable("height", &record->height);
    created.push_back(std::move(record));
    return reinterpret_cast<private_token*>(created.back().get());
  }
};

class Observer : public CParseObserver {
public:
  void Unit(YvoExpressionUnitType kind, const char* start, const char* end) override {
    if (kind < kUnitProcedureCall || kind > kUnitBracedList || end < start)
      __builtin_trap();
  }
  bool ResolveReferences() override { return false; }
};

class Functions : public CClientFunctions {
public:
  int32_t Call(const char*, CExpressionScope& arguments) override {
    int32_t value = 0;
    arguments.GetVariable("value", &value);
    return value;
  }
};

bool IsEvaluatorError(const std::string& what) {
  return what == "Warning! (*definition == 0)" ||
         what == "Warning! (viewProxyList->size() == 1)" ||
         what == "Warning! (variable != NULL)";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unsigned options = 0;
  if (size > 0 && data[0] < 0x08) {
    options = data[0];
    ++data;
    --size;
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  Observer observer;
  Functions functions;
  RecordingGenerator generator;
  private_token* root = nullptr;
  {
    std::unique_ptr<CExpressViewScope> global(CExpressViewScope::Make(
        nullptr, &generator, (options & 2) != 0 ? &functions : nullptr,
        (options & 1) != 0 ? &observer : nullptr, (options & 4) != 0 ? 0 : kUndefinedLong));
    try {
      root = global->EvaluateViewDefinition(text.c_str());
    } catch (const std::logic_error& e) {
      if (!IsEvaluatorError(e.what()))
        __builtin_trap();
      root = nullptr;
    }
  }
  if (CExpressionScope::sCurrentNamedParameterFunctionScope != nullptr)
    __builtin_trap();
  if (generator.created.size() > generator.calculated)
    __builtin_trap();
  if (root != nullptr && (generator.created.empty() ||
                          root != reinterpret_cast<private_token*>(generator.created.front().get())))
    __builtin_trap();
  return 0;
}
