//===- scripting/model/KelvraDomSearchSpecification.h - Search queries ---===//
//
// A search query of the core as scripts see it, in three classes:
// "SearchCondition" (field, operator word, operand, secondary operand),
// "SearchSpecification" (conditions, conjunction, scopes, result limit,
// rank, quick-search item) and "SearchDetails" (a specification object and
// the URI of the target it searches). Operator, conjunction and ordering
// words are matched exactly; a word outside its table changes nothing.
// The objects hold copies of the records: the core never shares one with
// a script. Plain script objects with members of the same names convert
// too (VariantToSearchSpecification, for makeSearch).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_KELVRADOMSEARCHSPECIFICATION_H
#define SCRIPTING_MODEL_KELVRADOMSEARCHSPECIFICATION_H

#include <cstdint>

#include "core/cachedb/SearchCondition.h"
#include "core/query/SearchSpecification.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

class KelvraDomSearchCondition : public ScriptClass {
public:
  KelvraDomSearchCondition();
  explicit KelvraDomSearchCondition(const KelvraCore::SearchCondition& condition);
  ~KelvraDomSearchCondition() override;

  const KelvraCore::SearchCondition& GetCondition() const { return fCondition; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchCondition>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  KelvraCore::SearchCondition fCondition;
};

class KelvraDomSearchSpecification : public ScriptClass {
public:
  KelvraDomSearchSpecification();
  explicit KelvraDomSearchSpecification(const KelvraCore::SearchSpecification& specification);
  ~KelvraDomSearchSpecification() override;

  const KelvraCore::SearchSpecification& GetSpecification() const { return fSpecification; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchSpecification>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  KelvraCore::SearchSpecification fSpecification;
};

class KelvraDomSearchDetails : public ScriptClass {
public:
  KelvraDomSearchDetails();
  ~KelvraDomSearchDetails() override;

  const NbCore::Variant& GetSpecificationObject() const { return fSpecification; }
  const Tarvo::CString& GetTargetUri() const { return fTargetUri; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<KelvraDomSearchDetails>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  NbCore::Variant fSpecification;
  Tarvo::CString fTargetUri;
};

/// A plain object's (or an instance's) members as a core record, read
/// through the running engine; the default record without one.
KelvraCore::SearchSpecification VariantToSearchSpecification(const NbCore::Variant& value);
KelvraCore::SearchCondition VariantToSearchCondition(const NbCore::Variant& value);

} // namespace KelvraScripting

#endif
