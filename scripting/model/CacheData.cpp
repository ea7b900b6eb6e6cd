//===- scripting/model/CacheData.cpp - The script class "CacheData" ------===//

#include "scripting/model/CacheData.h"

#include <string>

#include "scripting/host/ScriptConversions.h"

namespace KelvraScripting {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Variant;

namespace {

// Shows one shared InfosetStatus record to scripts as three texts. The record comes from the
// constructor or is made by initialize; until then reads and writes fail with kScriptFailed.
// Writes go straight into the record, so its other holders see them, and a status write also tells
// the owner.
const NbCore::LivePropertyInfo kCacheDataMembers[] = {
    {"cookie", MemberID("ckie"), 0x10062, "String"},
    {"status", MemberID("stts"), 0x10062, "String"},
    {"storageHint", MemberID("hint"), 0x10062, "String"},
    {nullptr, 0, 0, nullptr},
};

// The position in this list is the stored status number, and both conversions below stop at index
// 4, so order and length must change together with them.
const char* const kStatusTexts[] = {"invalid", "unknown", "bad", "inProgress", "good"};

std::string TextOf(const Variant& value) { return VariantToCString(value).UTF8String(); }

} // namespace

CacheData::CacheData() : ScriptClass("CacheData", kCacheDataMembers) {}

CacheData::CacheData(const CacheRecordRef& record) : ScriptClass("CacheData", kCacheDataMembers), fRecord(record) {}

CacheData::~CacheData() = default;

const char* CacheData::StatusText(int32_t status) {
  return status >= 0 && status <= 4 ? kStatusTexts[status] : kStatusTexts[0];
}

int32_t CacheData::StatusOfText(const std::string& text) {
  for (int32_t i = 0; i <= 4; ++i) {
    if (text == kStatusTexts[i]) {
      return i;
    }
  }
  return 0;
}

int32_t CacheData::initialize(const Array& args, NbCore::Error*) {
  // A record given at construction wins: the arguments are then ignored.
  if (fRecord) {
    return 0;
  }
  // A missing status means kStatusUnknown, but a text that matches none gives 0, "invalid".
  const int32_t status = args.length() ? StatusOfText(TextOf(args[0])) : KelvraCore::kStatusUnknown;
  const Tarvo::CString cookie = args.length() >= 2 ? VariantToCString(args[1]) : Tarvo::CString();
  fRecord.reset(new KelvraCore::InfosetStatus(cookie, static_cast<KelvraCore::InfosetStatusValue>(status), 0));
  if (args.length() >= 3) {
    // Any text other than "persistent" means volatile.
    fRecord->statusFlag = TextOf(args[2]) == "persistent";
  }
  return 0;
}

int32_t CacheData::GetMember(uint32_t id, Variant& result) {
  if (!fRecord) {
    return kScriptFailed;
  }
  switch (id) {
  case MemberID("ckie"): result.setString(ToNbString(fRecord->cookie)); return 0;
  case MemberID("stts"): result.setString(NbCore::String(StatusText(fRecord->status))); return 0;
  case MemberID("hint"): result.setString(NbCore::String(fRecord->statusFlag ? "persistent" : "volatile")); return 0;
  default: return kNotServed;
  }
}

int32_t CacheData::PutMember(uint32_t id, const Variant& value) {
  if (!fRecord) {
    return kScriptFailed;
  }
  switch (id) {
  case MemberID("ckie"): fRecord->cookie = VariantToCString(value); return 0;
  case MemberID("stts"): {
    fRecord->status = static_cast<KelvraCore::InfosetStatusValue>(StatusOfText(TextOf(value)));
    // The record is changed before the owner is called, so the owner already finds the new status
    // when it receives this object.
    if (fOwner) {
      uint32_t member = 0;
      int32_t kind = 0;
      if (fOwner->getIDForName(NbCore::String("cacheData"), member, kind, 0) == 0) {
        Variant self;
        self.setLiveObject(this);
        fOwner->put(member, self, nullptr);
      }
    }
    return 0;
  }
  case MemberID("hint"): fRecord->statusFlag = TextOf(value) == "persistent"; return 0;
  default: return kNotServed;
  }
}

} // namespace KelvraScripting
