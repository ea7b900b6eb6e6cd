// CQuixSinkEnumMediaItem.h - the engine's enumerator of the downloaded items handed to the sink.
#ifndef FETCHORA_ENGINE_CQUIXSINKENUMMEDIAITEM_H
#define FETCHORA_ENGINE_CQUIXSINKENUMMEDIAITEM_H

#include "fetchora/engine/QuixInterfaces.h"

#include <atomic>
#include <vector>

// The items of one hand-off and the device they came from. Counted from 0
// (the creator adds its reference). It owns one reference of each item's
// mediaInfo, released when it is destroyed; Next hands the pointer out
// without a reference.
class CQuixSinkEnumMediaItem : public ISinkEnumMediaItem {
public:
  CQuixSinkEnumMediaItem(std::vector<CPropSinkMediaItem2> items, const CPropSource& device)
      : mItems(std::move(items)), mDevice(device)
  {
  }

  // Ids 0, 8 and 20.
  bool QueryInterface(int32_t id, void** out) override;
  int32_t AddRef() override { return mRefs.fetch_add(1) + 1; }
  int32_t Release() override;
  int32_t GetCount(int32_t* count) override;
  // Needs version 3 and size 2100 or 2112; only a 2112-byte record receives
  // the mediaInfo pointer.
  int32_t Next(CProp* record) override;
  int32_t Reset() override
  {
    mPos = 0;
    return kQuixOk;
  }
  int32_t GetEnumeratorDeleteStatus(bool& status) override
  {
    status = mDeleteStatus;
    return kQuixOk;
  }
  int32_t SetEnumeratorDeleteStatus(bool status) override
  {
    mDeleteStatus = status;
    return kQuixOk;
  }
  // Needs a (2, 3640) header.
  int32_t GetSourceInformation(CProp& record) override;

private:
  virtual ~CQuixSinkEnumMediaItem();

  std::vector<CPropSinkMediaItem2> mItems;
  CPropSource mDevice;
  bool mDeleteStatus = false;
  std::size_t mPos = 0;
  std::atomic<int32_t> mRefs{0};
};

#endif
