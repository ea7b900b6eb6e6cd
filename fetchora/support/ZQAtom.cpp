// Support layer: string hash tables and the process-wide atom table.
#include "fetchora/support/ZQAtom.h"

#include <cstring>

#include "fetchora/support/ZQDiagnostics.h"
#include "fetchora/support/ZQExceptions.h"
#include "fetchora/support/ZQMemory.h"
#include "fetchora/support/ZQRecLst.h"

// Maps strings to small integer atoms and back through chained hash tables, one of which serves
// the whole process. A table keeps its chains in one record list, whose first bucketCount records
// are the chain heads and whose later records are overflow entries linked by index. A second list
// turns an atom into a pointer to its text, which lies in string pools. Adding takes two steps:
// HashTabFind reports a miss together with the bucket, and HashTabAdd uses that bucket. These
// counters add up the lookups of all tables.
uint32_t gHashTabHeadHits = 0, gHashTabChainHits = 0, gHashTabMisses = 0;

namespace {

constexpr int32_t kDefaultNames = 64;
constexpr int32_t kDefaultPoolSize = 2176;
constexpr int32_t kPoolSlotsStep = 8;
constexpr int32_t kEntryGrowBy = 32;

constexpr int32_t kAtomBuckets = 523;
constexpr int32_t kAtomNames = 1024;
constexpr int32_t kAtomNamesGrowBy = 64;
constexpr int32_t kAtomFirstPool = 8192;
constexpr int32_t kAtomNextPool = 4096;

HashTab* atomTable = nullptr;

// The pointer holds only until the next RecLstAdd on entries, which may move the records; keep the
// index across an add.
HashTabEntry* EntryAt(HashTab* table, uint32_t index) {
  return reinterpret_cast<HashTabEntry*>(RecLstRecord(table->entries, static_cast<int32_t>(index)));
}

// Reads bytes as unsigned, so characters above 127 do not turn negative. With 523 buckets "ab"
// gives 97, then (97 * 32 + 98) % 523 = 64; an empty name gives 0.
uint16_t Hash(const char* name, uint16_t bucketCount) {
  uint32_t hash = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
    hash = static_cast<uint16_t>((hash * 32 + *p) % bucketCount);
  return static_cast<uint16_t>(hash);
}

// Gives the pool at `slot` `size` zeroed bytes.
void FillPool(HashTab* table, int32_t slot, int32_t size) {
  HashTabStringPool& pool = table->pools[slot];
  ZQAssert(pool.bytes == nullptr, "string pool slot is empty");
  pool.bytes = static_cast<char*>(os_sureCalloc(static_cast<size_t>(size), 1));
  pool.size = size;
  pool.used = 0;
}

// Copies the name with its final zero into the current pool and returns the copy's address. Filled
// pools are not resized or moved, which keeps earlier addresses good.
char* StoreName(HashTab* table, const char* name) {
  const size_t n = std::strlen(name) + 1;
  if (n > INT32_MAX) ZQRaise(kZQErrOutOfMemory);
  HashTabStringPool* pool = &table->pools[table->currentPool];
  // A name needs less than the free room, so an exact fit also opens a new pool: 6 bytes left do
  // not take a 6-byte name. The rest of the old pool stays unused.
  if (static_cast<int64_t>(pool->size) - pool->used <= static_cast<int64_t>(n)) {
    if (table->currentPool + 1 >= table->poolSlots) {
      int32_t slots = table->poolSlots + kPoolSlotsStep;
      table->pools = static_cast<HashTabStringPool*>(
          os_sureRealloc(table->pools, sizeof(HashTabStringPool) * static_cast<size_t>(slots)));
      // The new slots must be zero, because FillPool asserts an empty slot and HashTabDispose
      // walks all slots, used or not.
      std::memset(table->pools + table->poolSlots, 0, sizeof(HashTabStringPool) * kPoolSlotsStep);
      table->poolSlots = slots;
    }
    ++table->currentPool;
    // A name longer than the usual pool size gets a pool of just its own length.
    int32_t size = table->nextPoolSize > static_cast<int32_t>(n) ? table->nextPoolSize : static_cast<int32_t>(n);
    FillPool(table, table->currentPool, size);
    pool = &table->pools[table->currentPool];
  }
  char* stored = pool->bytes + pool->used;
  std::memcpy(stored, name, n);
  pool->used += static_cast<int32_t>(n);
  return stored;
}

}  // namespace

HashTab* HashTabNew(int32_t buckets, int32_t names, int32_t firstPool, int32_t nextPool) {
  if (buckets <= 0 || buckets > 0xFFFF) ZQRaise(kZQErrBadParameter);
  if (names <= 0) names = kDefaultNames;
  if (firstPool <= 0) firstPool = kDefaultPoolSize;
  if (nextPool <= 0) nextPool = kDefaultPoolSize;

  // Zeroed memory lets the failure handler below dispose of a half-built table, since parts not
  // yet made are null.
  auto* table = static_cast<HashTab*>(os_sureCalloc(1, sizeof(HashTab)));
  ZQGuard(
      [&] {
        table->bucketCount = static_cast<uint16_t>(buckets);
        table->nextPoolSize = nextPool;
        table->entries = NewSizedRecLst(sizeof(HashTabEntry), 0, 2 * buckets, kEntryGrowBy);
        const HashTabEntry empty = {kZQNoAtom, kHashTabEndOfChain};
        // One empty head per bucket, added before anything else, makes a bucket number also the
        // index of its head record.
        for (int32_t i = 0; i < buckets; ++i) RecLstAdd(table->entries, &empty);
        table->names = NewSizedRecLst(sizeof(char*), 0, names, kAtomNamesGrowBy);
        table->pools = static_cast<HashTabStringPool*>(os_sureCalloc(kPoolSlotsStep, sizeof(HashTabStringPool)));
        table->poolSlots = kPoolSlotsStep;
        FillPool(table, 0, firstPool);
      },
      [&](int32_t code, const char* message) {
        HashTabDispose(table);
        ZQRaiseException(code, message);
      });
  return table;
}

ZQAtom HashTabFind(HashTab* table, const char* name, uint16_t* bucketOut) {
  const uint16_t bucket = Hash(name, table->bucketCount);
  if (bucketOut != nullptr) *bucketOut = bucket;
  uint32_t index = bucket;
  // An empty head carries kZQNoAtom, which stands for no name, so it is sorted out before the loop
  // compares text.
  if (EntryAt(table, index)->atom == kZQNoAtom) {
    ++gHashTabMisses;
    return kZQNoAtom;
  }
  for (bool head = true; index != kHashTabEndOfChain; head = false) {
    const HashTabEntry* entry = EntryAt(table, index);
    if (std::strcmp(HashTabName(table, entry->atom), name) == 0) {
      ++(head ? gHashTabHeadHits : gHashTabChainHits);
      return entry->atom;
    }
    index = entry->next;
  }
  ++gHashTabMisses;
  return kZQNoAtom;
}

// Expects a name that HashTabFind has just missed in this table, with the bucket it reported.
// Duplicates are not checked: a second copy would land behind the first in the chain and never be
// found.
ZQAtom HashTabAdd(HashTab* table, const char* name, uint16_t bucket) {
  ZQAssert(bucket < table->bucketCount, "bucket < bucketCount");
  // Checked before the text is stored, so a full table is left unchanged.
  if (table->names->count >= kZQMaxAtoms) ZQRaise(kZQErrOutOfMemory);
  char* stored = StoreName(table, name);
  const auto atom = static_cast<ZQAtom>(RecLstAdd(table->names, &stored));

  HashTabEntry* entry = EntryAt(table, bucket);
  if (entry->atom == kZQNoAtom) {
    entry->atom = atom;
    return atom;
  }
  uint32_t last = bucket;
  while (EntryAt(table, last)->next != kHashTabEndOfChain) last = EntryAt(table, last)->next;
  const HashTabEntry added = {atom, kHashTabEndOfChain};
  // In a table of 523 buckets the first overflow entry gets index 523, right after the heads.
  const auto index = static_cast<uint32_t>(RecLstAdd(table->entries, &added));
  EntryAt(table, last)->next = index;  // the add may have moved the records
  return atom;
}

// The text belongs to the table and stays valid until HashTabDispose. A null table or an atom not
// yet handed out gives null.
const char* HashTabName(const HashTab* table, ZQAtom atom) {
  if (table == nullptr || atom >= table->names->count) return nullptr;
  char* name;
  std::memcpy(&name, table->names->data + static_cast<size_t>(atom) * sizeof(char*), sizeof name);
  return name;
}

void HashTabDispose(HashTab* table) {
  if (table == nullptr) return;
  RecLstDispose(table->entries);
  RecLstDispose(table->names);
  if (table->pools != nullptr) {
    for (int32_t i = 0; i < table->poolSlots; ++i) _os_free(table->pools[i].bytes);
    _os_free(table->pools);
  }
  _os_free(table);
}

void ZQAtomInitialize() {
  ZQAssert(atomTable == nullptr, "atomTable == NULL");
  HashTab* table = HashTabNew(kAtomBuckets, kAtomNames, kAtomFirstPool, kAtomNextPool);
  ZQGuard(
      [&] {
        // Seeds get atoms in order of first appearance, counting from 0, so reordering the seed
        // names changes their atoms. A repeated name is skipped and uses up no atom.
        for (int32_t i = 0; i < kZQAtomSeedCount; ++i) {
          uint16_t bucket;
          const char* name = kZQAtomSeedNames[i];
          if (HashTabFind(table, name, &bucket) == kZQNoAtom) HashTabAdd(table, name, bucket);
        }
      },
      [&](int32_t code, const char* message) {
        HashTabDispose(table);
        ZQRaiseException(code, message);
      });
  // Published only once all seeds are in, so a failure above leaves atomTable null.
  atomTable = table;
}

// Equal strings give the same atom, so callers can compare atoms instead of text. The name is
// copied on first use, and the caller's buffer may go away afterwards.
ZQAtom ZQAtomFromString(const char* name) {
  ZQAssert(atomTable != nullptr, "atomTable != NULL");
  uint16_t bucket;
  ZQAtom atom = HashTabFind(atomTable, name, &bucket);
  if (atom == kZQNoAtom) atom = HashTabAdd(atomTable, name, bucket);
  return atom;
}

// Ends the life of all atoms and name pointers from this table. The null lets ZQAtomInitialize run
// again and makes a later ZQAtomFromString fail its assertion.
void ZQAtomShutdown() {
  HashTabDispose(atomTable);
  atomTable = nullptr;
}
