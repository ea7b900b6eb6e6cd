//===- framework/runtime/CSymbolTable.h - Hashed name-to-value tables -----===//
//
// CSymbolTable<T> maps names (byte strings) to values of T in a fixed
// number of buckets chosen at construction; it is never rehashed. Each
// bucket is a chain of entries, newest first. The table owns its entries
// and their private copies of the names (kept on the small-object heap).
//
// Not synchronised.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CSYMBOLTABLE_H
#define FRAMEWORK_RUNTIME_CSYMBOLTABLE_H

#include <cstring>

#include "framework/runtime/CObjectHeap.h"
#include "framework/support/CArray.h"
#include "framework/support/Memory.h"

namespace Tarvo {

/// Byte length of a zero-terminated name; 0 for null.
unsigned long SymbolLength(const char* name);

/// Bucket index of a name: h = ((h << 8) | byte) mod buckets over the
/// bytes in 32-bit unsigned arithmetic; 0 for null or empty names.
unsigned long HashIndex(const void* bytes, unsigned long length, unsigned long buckets);

template <class T> struct CSymbolEntry {
  CSymbolEntry* next;
  char* name; // zero-terminated private copy
  unsigned long length;
  T value;
};

template <class T> class CSymbolTable {
public:
  using Entry = CSymbolEntry<T>;
  using EnumerateProc = bool (*)(const char* name, unsigned long length, const T& value,
                                 void* context);

  /// A bucket count of 0 is taken as 1.
  explicit CSymbolTable(unsigned long buckets) : fBucketCount(buckets == 0 ? 1 : buckets) {
    ObjectHeap(); // the heap must outlive the table's name buffers
    fBuckets.Allocate(fBucketCount, nullptr);
  }
  ~CSymbolTable() { RemoveAll(); }
  CSymbolTable(const CSymbolTable&) = delete;
  CSymbolTable& operator=(const CSymbolTable&) = delete;

  unsigned long BucketCount() const { return fBucketCount; }

  // Lookup
  /// The entry of the name, or null; reports the bucket and the entry just
  /// before the match in its chain (the chain's last entry when nothing
  /// matched, null when the match is the head).
  Entry* FindEntry(const char* name, unsigned long length, unsigned long& bucket,
                   Entry*& previous) const {
    unsigned long count = name != nullptr ? length : 0;
    bucket = HashIndex(name, count, fBucketCount);
    previous = nullptr;
    for (Entry* e = fBuckets[bucket]; e != nullptr; previous = e, e = e->next) {
      if (e->length == count && SameBytes(e->name, name, count))
        return e;
    }
    return nullptr;
  }
  bool Find(const char* name, T& out) const {
    unsigned long bucket;
    Entry* previous;
    Entry* e = FindEntry(name, SymbolLength(name), bucket, previous);
    if (e == nullptr)
      return false;
    out = e->value;
    return true;
  }
  /// The value, or a value-initialised T (null for pointers) when absent.
  T Find(const char* name) const {
    T value{};
    Find(name, value);
    return value;
  }

  // Editing
  /// Adds the name, or overwrites its value when it exists and replace is
  /// set. True when an entry was added or overwritten.
  bool Add(const char* name, const T& value, bool replace) {
    unsigned long length = SymbolLength(name);
    unsigned long bucket;
    Entry* previous;
    if (Entry* e = FindEntry(name, length, bucket, previous)) {
      if (!replace)
        return false;
      e->value = value;
      return true;
    }
    char* copy = static_cast<char*>(ObjAlloc(length + 1));
    if (length != 0)
      std::memcpy(copy, name, length);
    copy[length] = 0;
    Entry* e;
    try {
      e = new Entry{fBuckets[bucket], copy, length, value};
    } catch (...) {
      ObjFree(copy, length + 1);
      throw;
    }
    fBuckets[bucket] = e;
    return true;
  }
  void RemoveAll() {
    for (unsigned long b = 0; b < fBuckets.Count(); ++b) {
      Entry* e = fBuckets[b];
      fBuckets[b] = nullptr;
      while (e != nullptr) {
        Entry* next = e->next;
        ObjFree(e->name, e->length + 1);
        delete e;
        e = next;
      }
    }
  }

  // Enumeration
  /// Buckets in order, each chain head first; stops and answers false as
  /// soon as fn answers false.
  bool Enumerate(EnumerateProc fn, void* context) const {
    for (unsigned long b = 0; b < fBuckets.Count(); ++b)
      for (Entry* e = fBuckets[b]; e != nullptr; e = e->next)
        if (!fn(e->name, e->length, e->value, context))
          return false;
    return true;
  }

private:
  static bool SameBytes(const char* a, const char* b, unsigned long count) {
    for (unsigned long i = count; i > 0; --i)
      if (a[i - 1] != b[i - 1])
        return false;
    return true;
  }

  unsigned long fBucketCount;
  CArray<Entry*> fBuckets;
};

} // namespace Tarvo

#endif
