// Support layer: string hash tables and the process-wide atom table.
//
// An atom is a 16-bit number standing for a name: equal names give the same
// atom. Atoms are numbered from 0 in the order names are added; the atom
// table is seeded at start-up with the portable document format's names
// (963 of them, atom 0 being the empty name), and names are never removed.
// The table is built and disposed of during single-threaded start-up and
// shut-down; lookups are not locked and happen on the file layer's thread.
#pragma once

#include <cstdint>

struct RecLst;

typedef uint16_t ZQAtom;
constexpr ZQAtom kZQNoAtom = 0xFFFF;
constexpr int32_t kZQMaxAtoms = 65535;  // atoms 0 .. 65534

struct HashTabStringPool {
  int32_t used;
  int32_t size;
  char* bytes;
};

struct HashTab {
  RecLst* entries;   // HashTabEntry records; the first bucketCount are the bucket heads
  uint16_t bucketCount;
  RecLst* names;     // one char* per atom
  HashTabStringPool* pools;
  int32_t poolSlots;
  int32_t currentPool;
  int32_t nextPoolSize;
};

struct HashTabEntry {
  uint16_t atom;  // kZQNoAtom when empty
  uint32_t next;  // index of the next entry of the chain, kHashTabEndOfChain at the end
};

constexpr uint32_t kHashTabEndOfChain = 0xFFFFFFFF;

// Lookup statistics, process-wide.
extern uint32_t gHashTabHeadHits, gHashTabChainHits, gHashTabMisses;

// `buckets` must be 1 .. 65535 (else kZQErrBadParameter); other sizes not
// positive select 64 names and string pools of 2176 bytes.
HashTab* HashTabNew(int32_t buckets, int32_t names, int32_t firstPool, int32_t nextPool);
// Reports the name's bucket and returns its atom or kZQNoAtom.
ZQAtom HashTabFind(HashTab* table, const char* name, uint16_t* bucketOut);
// Stores a name not yet in the table under the bucket HashTabFind reported;
// raises kZQErrOutOfMemory past kZQMaxAtoms names.
ZQAtom HashTabAdd(HashTab* table, const char* name, uint16_t bucket);
const char* HashTabName(const HashTab* table, ZQAtom atom);
void HashTabDispose(HashTab* table);

void ZQAtomInitialize();
ZQAtom ZQAtomFromString(const char* name);
void ZQAtomShutdown();

// The names the atom table is seeded with, in atom order.
extern const char* const kZQAtomSeedNames[];
extern const int32_t kZQAtomSeedCount;
