//===- scripting/model/CacheData.h - The script class "CacheData" --------===//
//
// The cache state of one script-defined infoset as scripts see it: cookie,
// status ("invalid", "unknown", "bad", "inProgress", "good") and storage
// hint ("persistent" or "volatile"). Every script Infoset owns one under
// its member cacheData; a status write hands the object back to its owner,
// which passes the new state on to the core. Scripts also make their own
// with new CacheData(status, cookie, storageHint).
//
// The owner link is weak: an Infoset that ends clears the link of the
// objects it owns, and a status write without an owner changes only the
// record.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_CACHEDATA_H
#define SCRIPTING_MODEL_CACHEDATA_H

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/cache/InfosetStatus.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

using CacheRecordRef = boost::shared_ptr<KelvraCore::InfosetStatus>;

class CacheData : public ScriptClass {
public:
  CacheData();
  explicit CacheData(const CacheRecordRef& record);
  ~CacheData() override;

  const CacheRecordRef& GetRecord() const { return fRecord; }
  NbCore::LiveObject* GetOwner() const { return fOwner; }
  void SetOwner(NbCore::LiveObject* owner) { fOwner = owner; }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<CacheData>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

  /// The status text of a value 0 to 4; "invalid" out of range.
  static const char* StatusText(int32_t status);
  /// The value of the first status text equal to text; 0 for none.
  static int32_t StatusOfText(const std::string& text);

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  CacheRecordRef fRecord;
  NbCore::LiveObject* fOwner = nullptr; // not owned; cleared by the owner's end
};

} // namespace KelvraScripting

#endif
