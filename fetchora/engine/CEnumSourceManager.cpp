// CEnumSourceManager.cpp - enumerating source-manager records.
#include "fetchora/engine/CEnumSourceManager.h"

#include <algorithm>

// Hands out copied source-manager records one at a time through a cursor, under a reference count
// that begins at 0. Next moves the cursor only after a full copy, while GetCount ignores it. A
// successful QueryInterface adds a reference for the caller, and the Release that brings the count
// to 0 deletes the object.
bool CEnumSourceManager::QueryInterface(int32_t id, void** out)
{
  if (!out)
    return false;
  if (id == kIdFxBase || id == kIdEnum || id == kIdEnumSourceManager) {
    *out = static_cast<IEnumSourceManager*>(this);
    AddRef();
    return true;
  }
  *out = nullptr;
  return false;
}

int32_t CEnumSourceManager::Release()
{
  const int32_t now = mRefs.fetch_sub(1) - 1;
  if (now == 0)
    delete this;
  return now;
}

int32_t CEnumSourceManager::GetCount(int32_t* count)
{
  if (!count)
    return kQuixErrFail;
  *count = static_cast<int32_t>(mRecords.size());
  return kQuixOk;
}

int32_t CEnumSourceManager::Next(CProp* record)
{
  // The end is tested before the header, so a finished enumeration answers kQuixEnumEnd whatever
  // record is passed.
  if (mPos >= mRecords.size())
    return kQuixEnumEnd;
  if (!QuixHeaderIs<CPropSourceManager>(record))
    return kQuixErrInvalidArg;
  auto* out = reinterpret_cast<CPropSourceManager*>(record);
  const CPropSourceManager& in = mRecords[mPos];
  QuixCopyText(out->name, kQuixNameUnits, in.name);
  out->type = in.type;
  std::copy(in.id, in.id + 16, out->id);
  ++mPos;
  return kQuixOk;
}
