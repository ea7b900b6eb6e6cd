//===- framework/tests/LayoutRecordingGenerator.h -------------------------===//
//
// A generator for tests of the layout language that makes no views: it
// records each definition it is asked to measure and, for each one it is
// asked to create, the frame and the variables the own scope then holds.
// Like the view-building engine, it measures a definition by copying its
// named parameters into the own scope (so "label_width" reaches the layout).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_TESTS_LAYOUTRECORDINGGENERATOR_H
#define FRAMEWORK_TESTS_LAYOUTRECORDINGGENERATOR_H

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/layout/CExpressViewScope.h"

namespace Tarvo {

struct RecordedView {
  std::string className;
  const RecordedView* parent = nullptr;
  int32_t left = 0, top = 0, width = 0, height = 0, labelWidth = 0;
  /// The integer variables of the own scope at creation.
  std::map<std::string, int32_t> vars;

  /// An integer variable of the own scope at creation, or kUndefinedLong.
  int32_t Var(const char* name) const {
    auto it = vars.find(name);
    return it != vars.end() ? it->second : kUndefinedLong;
  }
};

class RecordingGenerator : public CGenerator {
public:
  /// Runs in Calculate, e.g. to write measured metrics into the own scope.
  std::function<void(const char*, const CExpressionScope*, CExpressionScope*)> onCalculate;
  std::vector<std::string> calculated;
  std::vector<std::unique_ptr<RecordedView>> created;

  void Calculate(const char* className, const CExpressionScope* paramScope,
                 CExpressionScope* ownScope) override {
    calculated.emplace_back(className);
    CYvoVariablePropertyList list = paramScope->MakeVariableList();
    for (const CYvoVariableProperty* item = list.GetFirstItem(); item != nullptr;
         item = list.GetNextItem(item)) {
      if (*item->GetDataType() == Yvo::kInteger)
        ownScope->SetVariable(item->GetName()->c_str(), *item->GetValueAsLong());
      else if (*item->GetDataType() == Yvo::kString)
        ownScope->SetVariable(item->GetName()->c_str(), item->GetValueAsString()->c_str());
    }
    if (onCalculate)
      onCalculate(className, paramScope, ownScope);
  }

  private_token* Create(const char* className, const CExpressionScope* ownScope,
                        private_token* parent) override {
    auto view = std::make_unique<RecordedView>();
    view->className = className;
    view->parent = reinterpret_cast<const RecordedView*>(parent);
    CYvoVariablePropertyList list = ownScope->MakeVariableList();
    for (const CYvoVariableProperty* item = list.GetFirstItem(); item != nullptr;
         item = list.GetNextItem(item))
      if (*item->GetDataType() == Yvo::kInteger)
        view->vars[*item->GetName()] = *item->GetValueAsLong();
    ownScope->GetVariable("left", &view->left);
    ownScope->GetVariable("top", &view->top);
    ownScope->GetVariable("width", &view->width);
    ownScope->GetVariable("height", &view->height);
    ownScope->GetVariable("label_width", &view->labelWidth);
    created.push_back(std::move(view));
    return reinterpret_cast<private_token*>(created.back().get());
  }

  /// The views created, in order of creation.
  const RecordedView& View(std::size_t i) const { return *created.at(i); }
};

/// Evaluates `text` in a fresh global scope with the built-in constants and
/// returns the root's record.
inline const RecordedView* Evaluate(RecordingGenerator& generator, const char* text) {
  linear_ptr<CExpressViewScope> global(
      CExpressViewScope::Make(nullptr, &generator, nullptr, nullptr, kUndefinedLong));
  return reinterpret_cast<const RecordedView*>(global->EvaluateViewDefinition(text));
}

} // namespace Tarvo

#endif
