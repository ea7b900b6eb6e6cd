//===- framework/runtime/CBroadcaster.h - Broadcasters and listeners ------===//
//
// The main-thread observer pattern between documents, windows, panes and
// the application. A broadcaster keeps its listeners and sends them
// broadcast records; each listener keeps the broadcasters it listens to,
// so either side may be destroyed first. Neither owns the other.
//
// Delivery walks a copy of the listener list taken when it starts and
// skips a listener that left the list meanwhile, so a listener may remove
// itself or another (or be deleted) during a delivery; one added during a
// delivery does not receive it.
//
// Main thread only; no lock.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CBROADCASTER_H
#define FRAMEWORK_RUNTIME_CBROADCASTER_H

#include "framework/runtime/CFlags.h"
#include "framework/runtime/CObjID.h"
#include "framework/support/CArray.h"

namespace Tarvo {

class CListener;
class CBroadcaster;

/// What a broadcaster announces.
class CBroadcast {
public:
  enum : unsigned long {
    /// Deliver to every listener even when one throws.
    kDeliverToAll = 1,
  };

  explicit CBroadcast(CObjID id) : fID(id) {}
  CBroadcast(CObjID id, CObjID detail, CFlags<unsigned long> flags, void* data)
      : fID(id), fDetail(detail), fFlags(flags), fData(data) {}
  virtual ~CBroadcast() = default;

  CObjID ID() const { return fID; }
  CObjID Detail() const { return fDetail; }
  CFlags<unsigned long> Flags() const { return fFlags; }
  void* Data() const { return fData; }

private:
  CObjID fID;
  CObjID fDetail;
  CFlags<unsigned long> fFlags;
  void* fData = nullptr; // not owned
};

class CBroadcaster {
public:
  CBroadcaster();
  /// Tells the listeners (kID_BroadcasterDisposed, delivered to all) and
  /// unlinks them; nothing thrown here leaves.
  virtual ~CBroadcaster();
  CBroadcaster(const CBroadcaster&) = delete;
  CBroadcaster& operator=(const CBroadcaster&) = delete;

  /// Nothing for null or a listener already present. When the listener's
  /// AddBroadcaster throws, it is removed again and the exception goes on.
  void AddListener(CListener* l);
  void RemoveListener(CListener* l);
  /// Removes l without telling it; swallows any exception.
  void VoidListener(CListener* l);

  /// Delivers b to every listener in order. Without kDeliverToAll an
  /// exception ends the walk and goes on to the caller; with it the walk
  /// goes on and the answer is false. True otherwise, and when there is
  /// nobody to tell or broadcasting is disabled.
  virtual bool SendBroadcast(const CBroadcast& b);

  bool BroadcastingEnabled() const { return fFlags.Has(kEnabled); }
  void EnableBroadcasting(bool on) { fFlags.Set(kEnabled, on); }
  unsigned long ListenerCount() const { return fListeners.Count(); }
  CListener* ListenerAt(unsigned long i) const { return fListeners[i]; }
  bool HasListener(const CListener* l) const;

private:
  static constexpr unsigned long kEnabled = 1;

  CList<CListener, CObjectBlock> fListeners;
  CFlags<unsigned long> fFlags;
};

class CListener {
public:
  CListener();
  /// Leaves every broadcaster it listens to.
  virtual ~CListener();
  CListener(const CListener&) = delete;
  CListener& operator=(const CListener&) = delete;

  /// Appends b (no duplicate test); nothing for null.
  void AddBroadcaster(CBroadcaster* b);
  /// Removes the first occurrence; nothing for null.
  void RemoveBroadcaster(CBroadcaster* b);
  /// Removes b, swallowing any exception.
  void VoidBroadcaster(CBroadcaster* b);

  /// HandleBroadcast when receiving is enabled.
  virtual void ReceiveBroadcast(const CBroadcast& b, CBroadcaster* sender);
  /// Empty here.
  virtual void HandleBroadcast(const CBroadcast& b, CBroadcaster* sender);

  bool ReceivingEnabled() const { return fFlags.Has(kEnabled); }
  void EnableReceiving(bool on) { fFlags.Set(kEnabled, on); }
  unsigned long BroadcasterCount() const { return fBroadcasters.Count(); }
  bool ListensTo(const CBroadcaster* b) const;

private:
  static constexpr unsigned long kEnabled = 1;

  CList<CBroadcaster, CObjectBlock> fBroadcasters;
  CFlags<unsigned long> fFlags;
};

} // namespace Tarvo

#endif
