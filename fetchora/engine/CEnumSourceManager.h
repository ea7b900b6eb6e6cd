// CEnumSourceManager.h - the engine's enumerator of the loaded plug-ins' source-manager records.
#ifndef FETCHORA_ENGINE_CENUMSOURCEMANAGER_H
#define FETCHORA_ENGINE_CENUMSOURCEMANAGER_H

#include "fetchora/engine/QuixInterfaces.h"

#include <atomic>
#include <vector>

// A snapshot of CPropSourceManager records handed to a caller. Counted from
// 0: the creator adds the caller's reference; the last Release frees it.
// One thread reads it at a time.
class CEnumSourceManager : public IEnumSourceManager {
public:
  explicit CEnumSourceManager(std::vector<CPropSourceManager> records) : mRecords(std::move(records)) {}

  // Ids 0, 8 and 9.
  bool QueryInterface(int32_t id, void** out) override;
  int32_t AddRef() override { return mRefs.fetch_add(1) + 1; }
  int32_t Release() override;
  int32_t GetCount(int32_t* count) override;
  // Needs a (1, 548) header; copies name, type and id.
  int32_t Next(CProp* record) override;
  int32_t Reset() override
  {
    mPos = 0;
    return kQuixOk;
  }

private:
  virtual ~CEnumSourceManager() = default;

  std::vector<CPropSourceManager> mRecords;
  std::size_t mPos = 0;
  std::atomic<int32_t> mRefs{0};
};

#endif
