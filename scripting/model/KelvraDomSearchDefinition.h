//===- scripting/model/KelvraDomSearchDefinition.h - What can be searched -===//
//
// The search definition a script-defined node model gives the find dialog:
// "SearchDefinition" (searchable fields, default result limit, ranks,
// scopes, quick-search items) and "SearchCriteria" (one field: its name
// and display text, operand type, sorting, operand choices, operators to
// disable), with the pairs "Operand", "Rank", "Scope" and
// "QuickSearchItem" (value name, display name). The objects hold copies:
// a criterion appended to a definition is copied, and the getters hand out
// new objects each time. Every array member adds to what is there; an
// entry of another class is skipped. Operand-type and operator words are
// matched exactly; a word outside its table changes nothing.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_KELVRADOMSEARCHDEFINITION_H
#define SCRIPTING_MODEL_KELVRADOMSEARCHDEFINITION_H

#include <cstdint>

#include "core/fs/SearchDefinition.h"
#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

/// A value name and a display name: the base of the four pair classes.
class KelvraDomSearchPair : public ScriptClass {
public:
  KelvraDomSearchPair(const char* className, const NbCore::LivePropertyInfo* table, const Tarvo::CString& value,
                      const Tarvo::CString& display);

  const Tarvo::CString& GetValueName() const { return fValue; }
  const Tarvo::CString& GetDisplayName() const { return fDisplay; }

  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  Tarvo::CString fValue;
  Tarvo::CString fDisplay;
};

class KelvraDomSearchOperand : public KelvraDomSearchPair {
public:
  KelvraDomSearchOperand(const Tarvo::CString& value = {}, const Tarvo::CString& display = {});
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchOperand>(out); }
};

class KelvraDomSearchRank : public KelvraDomSearchPair {
public:
  KelvraDomSearchRank(const Tarvo::CString& value = {}, const Tarvo::CString& display = {});
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchRank>(out); }
};

class KelvraDomSearchScope : public KelvraDomSearchPair {
public:
  KelvraDomSearchScope(const Tarvo::CString& value = {}, const Tarvo::CString& display = {});
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchScope>(out); }
};

class KelvraDomSearchQuickSearchItem : public KelvraDomSearchPair {
public:
  KelvraDomSearchQuickSearchItem(const Tarvo::CString& value = {}, const Tarvo::CString& display = {});
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchQuickSearchItem>(out); }
};

class KelvraDomSearchCriteria : public ScriptClass {
public:
  KelvraDomSearchCriteria();
  explicit KelvraDomSearchCriteria(const KelvraCore::SearchCriteria& criteria);

  const KelvraCore::SearchCriteria& GetCriteria() const { return fCriteria; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchCriteria>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  KelvraCore::SearchCriteria fCriteria;
};

class KelvraDomSearchDefinition : public ScriptClass {
public:
  KelvraDomSearchDefinition();

  const KelvraCore::SearchDefinition& GetDefinition() const { return fDefinition; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchDefinition>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  KelvraCore::SearchDefinition fDefinition;
};

} // namespace KelvraScripting

#endif
