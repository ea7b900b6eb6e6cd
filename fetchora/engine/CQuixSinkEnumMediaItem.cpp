// CQuixSinkEnumMediaItem.cpp - enumerating the items of a hand-off.
#include "fetchora/engine/CQuixSinkEnumMediaItem.h"

#include <cstring>

// Hands out a fixed list of items one at a time, with mPos marking the next one. Next copies an
// item into the caller's record and Reset starts over. The last Release destroys the object, which
// gives back the mediaInfo references, so a pointer obtained from Next needs its own reference to
// outlive the enumerator.
CQuixSinkEnumMediaItem::~CQuixSinkEnumMediaItem()
{
  for (CPropSinkMediaItem2& item : mItems)
    if (item.mediaInfo) {
      try {
        item.mediaInfo->Release();
      } catch (...) {
      }
    }
}

bool CQuixSinkEnumMediaItem::QueryInterface(int32_t id, void** out)
{
  if (!out)
    return false;
  if (id == kIdFxBase || id == kIdEnum || id == kIdSinkEnumMediaItem) {
    *out = static_cast<ISinkEnumMediaItem*>(this);
    AddRef();
    return true;
  }
  *out = nullptr;
  return false;
}

int32_t CQuixSinkEnumMediaItem::Release()
{
  // fetch_sub returns the count before the subtraction: 1 gives 0 and deletes. The local copy is
  // needed because the member is gone after that.
  const int32_t now = mRefs.fetch_sub(1) - 1;
  if (now == 0)
    delete this;
  return now;
}

int32_t CQuixSinkEnumMediaItem::GetCount(int32_t* count)
{
  if (!count)
    return kQuixErrFail;
  *count = static_cast<int32_t>(mItems.size());
  return kQuixOk;
}

int32_t CQuixSinkEnumMediaItem::Next(CProp* record)
{
  // Tested before the record, so at the end even a null record gets kQuixEnumEnd.
  if (mPos >= mItems.size())
    return kQuixEnumEnd;
  if (!record || record->version != CPropSinkMediaItem::kVersion ||
      (record->size != CPropSinkMediaItem::kSize && record->size != CPropSinkMediaItem2::kSize))
    return kQuixErrInvalidArg;
  try {
    // The two records share every field up to the pointer.
    auto* out = reinterpret_cast<CPropSinkMediaItem*>(record);
    const CPropSinkMediaItem2& in = mItems[mPos];
    QuixCopyText(out->folder, kQuixNameUnits, in.folder);
    QuixCopyText(out->fifthText, kQuixNameUnits, in.fifthText);
    QuixCopyText(out->nameOnDevice, kQuixNameUnits, in.nameOnDevice);
    QuixCopyText(out->fileName, kQuixNameUnits, in.fileName);
    out->mediaId = in.mediaId;
    out->reserved = in.reserved;
    out->orientation = in.orientation;
    // The 2100-byte record has no room for the pointer; storing it there would write past its end.
    if (record->size == CPropSinkMediaItem2::kSize)
      reinterpret_cast<CPropSinkMediaItem2*>(record)->mediaInfo = in.mediaInfo;
  } catch (...) {
    return kQuixErrException;
  }
  // Moves on only after a complete copy, so a rejected call can be repeated for the same item.
  ++mPos;
  return kQuixOk;
}

int32_t CQuixSinkEnumMediaItem::GetSourceInformation(CProp& record)
{
  if (!QuixHeaderIs<CPropSource>(&record))
    return kQuixErrInvalidArg;
  std::memcpy(&record, &mDevice, sizeof mDevice);
  return kQuixOk;
}
