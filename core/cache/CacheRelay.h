//===- core/cache/CacheRelay.h - The live cache elements by path ----===//
//
// The cache relay is the one process-wide table of live cache elements,
// one per node path, and the only place where an element comes into being
// for a node. Beside it it keeps the in-memory pixel list (decoded
// thumbnails, previews and full-size images in most-recently-used order
// under a budget of an eighth of physical memory, at most 1 GiB), trims
// the child lists of folders nobody watches when the node table grows past
// its limit (a one-second timer, slices of at most 0.5 s), gives the heap's
// free pages back once a listing is over and the heap holds still, remembers the
// cache volume's space state, runs foreground actions on the main thread
// through its messenger, and closes every element when the cache is purged.
//
// Locks: the table lock serialises each look-up, insertion and removal of
// the element table (an element leaving the table is released after it);
// the relay lock guards the pending list, the timers, the pixel list and its
// bytes, and the flags. Order: an element's lock before the relay lock;
// the table lock is never held while an element lock is taken or a model
// is called.
//
// Life: made once on first use (core start-up makes it on the main thread,
// so its messenger is registered there) and destroyed by DisposeCacheRelay.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_CACHERELAY_H
#define CORE_NODES_CACHE_CACHERELAY_H

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/cache/CacheRelayTable.h"
#include "core/cache/ForegroundAction.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CTimer;
class CSystemTime;
} // namespace Tarvo

namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraCore {

class CacheElement;
class ExtensionHandler;
class ExtensionModel;
class PersistentStore;
class KelvraNode;

/// One entry of the pixel list. The relay clears the pixels when it evicts
/// the entry, so every holder then sees none.
struct InMemThumb {
  uint32_t id = 0;
  boost::shared_ptr<Velmira::Pixels> pixels; // under the relay lock
};
using InMemThumbRef = boost::shared_ptr<InMemThumb>;

/// Free bytes below this (and above 0) are low.
constexpr uint64_t kLowSpaceBytes = 209715200;

class CacheRelay {
public:
  using ElementRef = boost::shared_ptr<CacheElement>;
  using NodeRef = boost::shared_ptr<KelvraNode>;

  /// Sets the pixel budget from physical memory and the limits of the
  /// full-size and preview pixel caches.
  CacheRelay();
  ~CacheRelay();
  CacheRelay(const CacheRelay&) = delete;
  CacheRelay& operator=(const CacheRelay&) = delete;

  // Elements --------------------------------------------------------------------
  int32_t GetElementCount();
  ElementRef FindElement(const Tarvo::CString& path);
  /// The path's element: from the table (registering interest when it has
  /// none), from the store's row of the path, or made fresh. Empty without
  /// a handler or when no live element can be made. A carrier's record
  /// identifier is the row's when known, -1 when the path has no row; no
  /// carrier counts as 0 (the store finds the row by path). A row whose
  /// element cannot become live, or whose model refuses interest, is
  /// deleted and a fresh element takes its place.
  ElementRef GetElement(const Tarvo::CString& path, const boost::shared_ptr<ExtensionModel>& model,
                        const ElementRef& carrier);
  /// The same with the path's HashCode32, which the caller worked out.
  ElementRef GetElement(const Tarvo::CString& path, uint32_t pathHash,
                        const boost::shared_ptr<ExtensionModel>& model, const ElementRef& carrier);
  /// Takes the entry out of the table and clears its relay-held flag.
  void RemoveElement(const Tarvo::CString& path);
  /// The same when the table holds that element for the path: an element
  /// let go of never takes a newer one of its path out.
  void RemoveElement(const Tarvo::CString& path, const ElementRef& only);
  /// Puts the element into the table (replacing) and sets its relay-held
  /// flag.
  void InsertElement(const ElementRef& element);
  /// A fresh element for the old one's path, with its listeners; empty when
  /// the old one has no model.
  ElementRef MakeFreshElement(const ElementRef& old);
  /// The cache purge: every node's element is closed, the store's rows and
  /// the cached image files go, the table and pixel list empty. Every node
  /// is appended to closed.
  void CloseAll(const std::vector<NodeRef>& nodes, std::vector<NodeRef>& closed);

  // Trimming ----------------------------------------------------------------------
  /// Appends the element's path to the pending list (dropping earlier
  /// copies when asked).
  void QueueTrim(const ElementRef& element, bool dropEarlier);
  /// Starts the trim timer when the node table is over its limit and paths
  /// are pending (main thread).
  void StartTrimTimer();
  /// One tick's work (main thread).
  void OnTrimTimer();
  std::list<Tarvo::CString> GetPendingTrims();
  /// Trims every pending path's children now, whatever the node count.
  void TrimAllPending();
  /// Trims the node's pending entry now.
  void TrimPendingNode(const NodeRef& node);
  bool IsTrimTimerTicking();

  // Memory at rest ------------------------------------------------------------------
  /// A listing ended: once the heap's use holds still from one second to
  /// the next (the nodes, cells and notices of the listing made), the free
  /// pages that its rows and passing objects left among the live blocks go
  /// back to the system. Each call starts the wait again; only a call
  /// that begins a wait reads the heap's use (a reading walks the heap's
  /// free blocks), a call during one keeps the wait's last reading.
  void GiveBackHeapAtRest();
  /// One tick of the wait (main thread), the heap read here.
  void OnHeapRestTick();
  /// One tick of the wait as its timer gives it (main thread): the heap is
  /// read on a thread of its own (a reading walks every arena of a heap
  /// that may be large), and the tick is done on the main thread once it
  /// is read, or at the next tick when no process runs the call.
  void OnHeapRestTimerTick();
  bool IsHeapReadingUnderWay();
  /// The thread of the last reading made on a thread of its own.
  std::thread::id GetLastHeapReader();
  bool IsHeapRestTimerTicking();
  /// How many times the wait has read the heap's use.
  uint64_t GetHeapReadingCount();

  // Pixel list ----------------------------------------------------------------------
  /// Charges row bytes x height + 40, evicting least recently used entries
  /// first; a buffer over the whole budget is kept alone.
  InMemThumbRef AddPixels(const boost::shared_ptr<Velmira::Pixels>& pixels);
  /// The entry's pixels, moving it to the front; empty once evicted.
  boost::shared_ptr<Velmira::Pixels> FindPixels(const InMemThumbRef& entry);
  void ReleasePixels(const InMemThumbRef& entry);
  uint64_t GetPixelBytes();
  uint64_t GetPixelBudget();
  void SetPixelBudget(uint64_t budget);
  size_t GetPixelCount();

  // Space ---------------------------------------------------------------------------
  /// True when the folder's volume is low on space; the first time, the
  /// application is warned.
  bool CheckExportCacheSpace(const Tarvo::CString& folderPath);
  /// Sets the cache-volume-full flag when the cache folder's volume is low.
  /// Sets the cache-volume-full flag (for the rest of the run) when the
  /// cache folder's volume has at least 1 and fewer than kLowSpaceBytes
  /// free; the thread that sets it drops the queued cache exports below
  /// priority 3 and raises the low-space alert once.
  void CheckCacheVolumeSpace();
  /// Answers the free bytes of a folder's volume in place of the file
  /// system (null: the file system again); for tests.
  using FreeSpaceProbe = bool (*)(const Tarvo::CString& folder, uint64_t& freeBytes);
  static void SetFreeSpaceProbe(FreeSpaceProbe probe);
  bool IsCacheVolumeFull() const { return fCacheVolumeFull.load(); }
  void SetCacheVolumeFull(bool full) { fCacheVolumeFull.store(full); }
  bool WasExportWarningShown() const { return fExportWarningShown.load(); }

  CacheRelayMessenger& GetMessenger() { return fMessenger; }

  /// Releases every element and pixel entry (disposal).
  void ReleaseAll();

private:
  /// FindElement with the path's HashCode32 known.
  ElementRef FindElement(const Tarvo::CString& path, uint32_t hash);
  /// InsertElement with the HashCode32 of a path known: used when it is the
  /// element's own.
  void InsertElement(const ElementRef& element, const Tarvo::CString& path, uint32_t hash);
  void TakeAllElements(std::vector<ElementRef>& out);
  /// The live element built from the row, interest registered; empty when
  /// there is no row or it was given up (and deleted).
  ElementRef ElementFromRow(PersistentStore& store, const boost::shared_ptr<ExtensionHandler>& handler,
                            const Tarvo::CString& path, const boost::shared_ptr<ExtensionModel>& model,
                            int32_t recordId);
  static void OnTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                      const Tarvo::CSystemTime& elapsed, void* data);
  static void OnHeapRestTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                              const Tarvo::CSystemTime& elapsed, void* data);

  CacheRelayTable fElements;
  Tarvo::CMutex fTableLock;
  std::vector<InMemThumbRef> fPixels; // most recently used first
  std::list<Tarvo::CString> fPending; // oldest first
  uint64_t fPixelBytes = 0;
  uint64_t fPixelBudget = 0;
  Tarvo::CMutex fLock;
  CacheRelayMessenger fMessenger;
  std::atomic<bool> fCacheVolumeFull{false};
  std::atomic<bool> fExportWarningShown{false};
  std::unique_ptr<Tarvo::CTimer> fTrimTimer;
  // The heap's bytes in use at the rest timer's last tick (main thread).
  std::unique_ptr<Tarvo::CTimer> fHeapRestTimer;
  size_t fHeapInUse = 0;
  uint64_t fHeapReadings = 0;
  /// The tick with the heap's use read (main thread).
  void TakeHeapReading(size_t inUse);
};

/// The relay, made on first use.
CacheRelay& GetCacheRelay();
/// The relay when it exists; never makes one.
CacheRelay* PeekCacheRelay();
/// Destroys the relay (core shut-down); the next use makes a new one.
void DisposeCacheRelay();

/// An eighth of the memory, at most 1 GiB.
uint64_t PixelBudgetFor(uint64_t physicalMemory);
/// At least 1 and below kLowSpaceBytes.
bool IsLowSpace(uint64_t freeBytes);
/// What the relay charges for a resident buffer.
uint64_t PixelCharge(const Velmira::Pixels& pixels);

} // namespace KelvraCore

#endif
