//===- framework/layout/CYvoGenerator.cpp - Builders behind the evaluator -===//
#include "framework/layout/CYvoGenerator.h"

#include <cstring>
#include <vector>

#include "framework/layout/CExpressView.h"

namespace Tarvo {

namespace {

/// Language alignment (1 fill, 2 centre, 3 proportional, 4 start, 5 end)
/// to the request's (1 start, 2 end, 3 centre, 4 fill, 5 proportional);
/// anything else is unset.
int32_t AlignmentFromLanguage(int32_t value) {
  // The two numberings differ in order, so values must pass through here and, on the way back,
  // through AlignmentToLanguage. Language 4 (start) becomes 1, and 1 becomes 4 again.
  switch (value) {
  case 4: return 1;
  case 5: return 2;
  case 2: return 3;
  case 1: return 4;
  case 3: return 5;
  default: return 0;
  }
}

int32_t AlignmentToLanguage(int32_t field) {
  // Indexed by the request's value; entry 0 is a filler, and the range check keeps other values
  // out of the table.
  static const int32_t kLanguage[] = {0, 4, 5, 2, 1, 3};
  return field >= 1 && field <= 5 ? kLanguage[field] : 0;
}

/// Language placement (0 column, 1 row, 2 stacked) plus one.
int32_t PlacementFromLanguage(int32_t value) { return value >= 0 && value <= 2 ? value + 1 : 0; }

// Pairs a variable name with a pointer to its metrics member, so GetMetrics and SetMetrics can run
// over the same table. A new row is thus both read and written.
struct IntegerField {
  const char* name;
  int32_t CYvoMetrics::*field;
};

// The integer fields read and written under their own names, in writing
// order; the outsets are handled apart.
constexpr IntegerField kLeading[] = {
    {"width", &CYvoMetrics::width},
    {"height", &CYvoMetrics::height},
    {"left", &CYvoMetrics::left},
    {"top", &CYvoMetrics::top},
    {"right", &CYvoMetrics::right},
    {"bottom", &CYvoMetrics::bottom},
    {"left_offset", &CYvoMetrics::left_offset},
    {"top_offset", &CYvoMetrics::top_offset},
    {"margin", &CYvoMetrics::margin},
    {"margin_width", &CYvoMetrics::margin_width},
    {"margin_height", &CYvoMetrics::margin_height},
    {"margin_left", &CYvoMetrics::margin_left},
    {"margin_top", &CYvoMetrics::margin_top},
    {"margin_right", &CYvoMetrics::margin_right},
    {"margin_bottom", &CYvoMetrics::margin_bottom},
};
constexpr IntegerField kTrailing[] = {
    {"cushion", &CYvoMetrics::cushion},
    {"cushion_x", &CYvoMetrics::cushion_x},
    {"cushion_y", &CYvoMetrics::cushion_y},
    {"cushion_left", &CYvoMetrics::cushion_left},
    {"cushion_top", &CYvoMetrics::cushion_top},
    {"cushion_right", &CYvoMetrics::cushion_right},
    {"cushion_bottom", &CYvoMetrics::cushion_bottom},
    {"spacing", &CYvoMetrics::spacing},
    {"inset", &CYvoMetrics::inset},
    {"top_inset", &CYvoMetrics::top_inset},
};

struct EnumField {
  const char* name;
  int32_t CYvoMetrics::*field;
};
constexpr EnumField kAlignments[] = {
    {"horizontal", &CYvoMetrics::horizontal},
    {"vertical", &CYvoMetrics::vertical},
    {"child_horizontal", &CYvoMetrics::child_horizontal},
    {"child_vertical", &CYvoMetrics::child_vertical},
};

/// Each outset field with its two names, the first winning when read.
struct OutsetField {
  const char* first;
  const char* second;
  int32_t CYvoMetrics::*field;
};
constexpr OutsetField kOutsets[] = {
    {"outset_width", "width_outset", &CYvoMetrics::outset_width},
    {"outset_height", "height_outset", &CYvoMetrics::outset_height},
    {"outset_left", "left_outset", &CYvoMetrics::left_outset},
    {"outset_top", "top_outset", &CYvoMetrics::top_outset},
    {"outset_right", "right_outset", &CYvoMetrics::right_outset},
    {"outset_bottom", "bottom_outset", &CYvoMetrics::bottom_outset},
};

bool Read(const CExpressionScope& scope, const char* name, int32_t& out) {
  return scope.GetVariable(name, &out);
}

/// Copies the integer and text variables of one scope into another.
void CopyVariables(CExpressionScope& to, const CExpressionScope& from) {
  // The list is held in a local for the whole loop, since the items are reached through it.
  const CYvoVariablePropertyList list = from.MakeVariableList();
  for (const CYvoVariableProperty* p = list.GetFirstItem(); p != nullptr; p = list.GetNextItem(p)) {
    const std::string* name = p->GetName();
    const Yvo::DataType* type = p->GetDataType();
    if (name == nullptr || type == nullptr)
      continue;
    // Both integer type tags are copied alike. Variables of types other than integer and text are
    // passed over, as are items without a name or type.
    if (*type == Yvo::kInteger || *type == Yvo::kInteger2) {
      if (const int32_t* value = p->GetValueAsLong())
        to.SetVariable(name->c_str(), *value);
    } else if (*type == Yvo::kString) {
      if (const std::string* text = p->GetValueAsString())
        to.SetVariable(name->c_str(), text->c_str());
    }
  }
}

} // namespace

void CYvoGenerator::Calculate(const char* className, const CExpressionScope* paramScope,
                              CExpressionScope* ownScope) {
  // Both scope pointers are borrowed for this call only. The guard's destructor clears them on
  // every way out, including an exception from the view, so no pointer to a finished scope stays
  // behind.
  fCurrent = paramScope;
  fOwn = ownScope;
  struct Clear {
    CYvoGenerator& g;
    ~Clear() {
      g.fCurrent = nullptr;
      g.fOwn = nullptr;
    }
  } clear{*this};
  if (paramScope != nullptr && ownScope != nullptr) {
    // Outermost first, so that inner values override outer ones; the
    // global scope's constants stay where they are.
    std::vector<const CExpressionScope*> chain;
    // The chain is gathered from the inside out and then copied in reverse. If an outer scope sets
    // spacing to 5 and an inner one to 8, the 5 is written first and the 8 replaces it.
    for (const CExpressionScope* s = paramScope; s != nullptr && s != fGlobal; s = s->Enclosing())
      chain.push_back(s);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      CopyVariables(*ownScope, **it);
  }
  // The metrics are loaded from the parameter scope before fCurrent moves to the own scope for the
  // measuring. SetMetrics must follow DoCalculate, as it writes the measured values back for the
  // proxy to read.
  GetMetrics();
  if (ownScope != nullptr)
    fCurrent = ownScope;
  fView.DoCalculate(className);
  SetMetrics();
}

private_token* CYvoGenerator::Create(const char* className, const CExpressionScope* ownScope,
                                     private_token* parent) {
  // Creation only reads the scope: fOwn is not set and the metrics are not written back.
  fCurrent = ownScope;
  struct Clear {
    CYvoGenerator& g;
    ~Clear() { g.fCurrent = nullptr; }
  } clear{*this};
  GetMetrics();
  return Token(fView.DoCreate(className, ViewOf(parent)));
}

void CYvoGenerator::GetMetrics() {
  // fView is reused from one definition to the next, so the reset keeps values of the previous one
  // from showing through where this scope defines nothing.
  fView.SetDefaultMetrics();
  if (fCurrent == nullptr)
    return;
  CYvoMetrics& m = fView.Metrics();
  int32_t value;
  if (Read(*fCurrent, "placement", value))
    m.placement = PlacementFromLanguage(value);
  for (const EnumField& f : kAlignments)
    if (Read(*fCurrent, f.name, value))
      m.*f.field = AlignmentFromLanguage(value);
  for (const IntegerField& f : kLeading)
    Read(*fCurrent, f.name, m.*f.field);
  Read(*fCurrent, "outset", m.outset);
  // The second name is tried only if the first is undefined, so outset_left beats left_outset when
  // both are given.
  for (const OutsetField& f : kOutsets)
    if (!Read(*fCurrent, f.first, m.*f.field))
      Read(*fCurrent, f.second, m.*f.field);
  for (const IntegerField& f : kTrailing)
    Read(*fCurrent, f.name, m.*f.field);
}

void CYvoGenerator::SetMetrics() {
  if (fOwn == nullptr)
    return;
  const CYvoMetrics& m = fView.Metrics();
  // Undefined metrics are skipped, so a variable already in the own scope survives when the view
  // has no value for it.
  auto put = [&](const char* name, int32_t value) {
    if (value != kUndefinedLong)
      fOwn->SetVariable(name, value);
  };
  // Undoes the plus one of PlacementFromLanguage: 1 to 3 become 0 to 2, and an unset placement
  // writes nothing.
  if (m.placement >= 1 && m.placement <= 3)
    fOwn->SetVariable("placement", m.placement - 1);
  // A result of 0 means unset and is not written, so an alignment already in the scope is kept.
  for (const EnumField& f : kAlignments)
    if (int32_t language = AlignmentToLanguage(m.*f.field))
      fOwn->SetVariable(f.name, language);
  for (const IntegerField& f : kLeading)
    put(f.name, m.*f.field);
  // The shorthands first, then the sides that override them.
  if (m.outset != kUndefinedLong) {
    put("outset", m.outset);
    for (const char* side : {"left_outset", "top_outset", "right_outset", "bottom_outset"})
      put(side, m.outset);
  }
  // Later writes win, so the order runs from general to specific. With outset 4, outset_width 6
  // and left_outset 9, the scope ends with left 9, right 6, and top and bottom 4.
  put("left_outset", m.outset_width);
  put("right_outset", m.outset_width);
  put("top_outset", m.outset_height);
  put("bottom_outset", m.outset_height);
  put("left_outset", m.left_outset);
  put("top_outset", m.top_outset);
  put("right_outset", m.right_outset);
  put("bottom_outset", m.bottom_outset);
  for (const IntegerField& f : kTrailing)
    put(f.name, m.*f.field);
}

} // namespace Tarvo
