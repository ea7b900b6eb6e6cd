// PtEngineQueues.h - the process-wide request lists and maps of the engine's work pools and picture requests.
//
// The typed half of the engine's static objects (the locks and counts live
// with the shell's PtEngineStatics). The records they hold belong to the
// pools and the image front end that fill them; each is guarded by the lock
// named beside it. All exist before main, empty.
#ifndef FETCHORA_ENGINE_PTENGINEQUEUES_H
#define FETCHORA_ENGINE_PTENGINEQUEUES_H

#include <bitset>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <utility>

struct PtPoolRequest;         // a request queued on a work pool
struct PtImagePending;        // a picture request waiting for its result
struct PtThumbnailGeneration; // a thumbnail being made for a cache key

// A 32-byte key of the object cache, ordered bytewise.
struct XqvCacheKey {
  uint8_t bytes[32] = {};
  bool operator<(const XqvCacheKey& other) const { return std::memcmp(bytes, other.bytes, sizeof bytes) < 0; }
};

// The queues of one work pool: a list per priority bucket, the buckets in
// use, and each request id's place and priority.
struct PtPoolQueues {
  enum { kBuckets = 3 };
  typedef std::list<PtPoolRequest*> RequestList;
  RequestList Requests_[kBuckets];
  std::bitset<kBuckets> BucketInUse_;
  std::map<uint32_t, std::pair<RequestList::iterator, int>> RequestLookup_;
};

// Guarded by PtBackgroundPool::Mutex_.
extern PtPoolQueues gBackgroundPoolQueues;
// Guarded by XqvWorkPool::Mutex_.
extern PtPoolQueues gXqvWorkPoolQueues;

struct PtImageStatics {
  // Guarded by g_ImageLock.
  static std::map<int, PtImagePending*> g_pending;
};

struct PtImageThumbnailGeneratorMaps {
  // Guarded by PtImageThumbnailGeneratorStatics::g_genLock_.
  static std::map<XqvCacheKey, PtThumbnailGeneration*> g_mapKeyInfo_;
};

#endif
