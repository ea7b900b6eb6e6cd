//===- core/fileops/PendingMetadataWrites.h - Writes that wait ---===//
//
// PendingMetadataWrites keeps the metadata writes that could not land
// because their file stayed busy (another program kept saving it through
// every try) and lands them once the file settles. What is kept is the
// change a write makes, not its packet: the top-level properties it set
// (each with its whole subtree) and those it removed, against the packet
// it was made from. A later try applies that change to what the file holds
// then, so a save by another program meanwhile is never undone.
//
// A file has at most one pending change; a newer write's change is laid
// over it. A write that lands on a file with a pending change takes the
// pending properties it does not set itself along (MergeInto) and ends the
// pending change (NoteLanded).
//
// Each change is kept in the node store too (SqlStore::KeepPendingWrite),
// so it outlasts a restart: Start reads them back and lands them as their
// files settle. The watcher looks at each pending file twice a second; a
// file whose size, times and inode stayed the same for kSettleSeconds is
// settled and tried again, through the metadata write job like any write.
// A try that finds the file busy again waits for the next settling; a try
// that is refused while the file holds still (kRefusedTries in a row), or
// that finds the file locked or gone, ends the change, and the user is told
// with an alert naming the file.
//
// The cells draw a file's pending rating and label in place of the file's
// own, as pending (PendingRatingAndLabel).
//
// Threads: every call on any thread; one lock guards the table. The store
// is written outside it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_OPERATORS_FILES_PENDINGMETADATAWRITES_H
#define CORE_OPERATORS_FILES_PENDINGMETADATAWRITES_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraNode;
class Metadata;
class MutableMetadata;
using KelvraNodeRef = boost::shared_ptr<KelvraNode>;

/// Where the pending changes outlast the process.
class PendingWriteKeeper {
public:
  virtual ~PendingWriteKeeper() = default;
  virtual void Keep(const std::string& path, const std::string& changes) = 0;
  virtual void Drop(const std::string& path) = 0;
  virtual std::vector<std::pair<std::string, std::string>> Load() = 0;
};

class PendingMetadataWrites {
public:
  /// The time a file holds still before it is tried again.
  static constexpr double kSettleSeconds = 1.5;
  /// Tries refused while the file held still that end a change.
  static constexpr int kRefusedTries = 3;

  static PendingMetadataWrites& Get();

  // Start and end -------------------------------------------------------------------
  /// Reads the kept changes (through keeper, or the node store when it is
  /// null) and, with watch, starts the watcher thread. The keeper is not
  /// owned and stays in use until Stop.
  void Start(PendingWriteKeeper* keeper, bool watch);
  /// Ends the watcher; the table stays (the quit keeps the writes still
  /// queued into it, laid over those pending for the same files).
  void EndWatch();
  /// Ends the watcher and forgets the table (the kept changes stay kept).
  void Stop();

  // What the writers tell -----------------------------------------------------------
  /// The file of node stayed busy through every try of packet, made from
  /// base: its change is kept (laid over one kept before). False when
  /// there is nothing to keep it for (no node, no file).
  bool KeepWrite(const KelvraNodeRef& node, const boost::shared_ptr<Metadata>& base,
                 const boost::shared_ptr<MutableMetadata>& packet);
  /// Lays the pending change of node's file over packet, but for the
  /// properties packet changes against base itself.
  void MergeInto(const KelvraNodeRef& node, const boost::shared_ptr<Metadata>& base,
                 const boost::shared_ptr<MutableMetadata>& packet);
  /// Lays the pending change of node's file over target; false (target
  /// untouched) when there is none.
  bool ApplyPending(const KelvraNodeRef& node, MutableMetadata& target);
  /// A write landed on node's file: its pending change (merged into it)
  /// ends.
  void NoteLanded(const KelvraNodeRef& node);

  // What the cells ask --------------------------------------------------------------
  bool IsPending(const KelvraNodeRef& node);
  /// With a pending change for node's file: rating and label become what
  /// it gives them (unchanged where it sets neither); true then.
  bool PendingRatingAndLabel(const KelvraNodeRef& node, int32_t& rating, Tarvo::CString& label);

  // The watcher ---------------------------------------------------------------------
  /// One look at every pending file: the settled ones are queued to be
  /// tried again. The watcher calls it; tests call it on their clock.
  void CheckNow();
  size_t Count();

  // The change text -----------------------------------------------------------------
  /// The change from base to packet, as kept; empty when nothing changes.
  static std::string ChangeText(const Metadata* base, const Metadata& packet);
  /// The change of text laid over target; false when text is no change.
  static bool ApplyChangeText(const std::string& text, MutableMetadata& target);

  struct Impl;
  Impl& GetImpl() { return *fImpl; }

private:
  PendingMetadataWrites();
  std::unique_ptr<Impl> fImpl;
};

} // namespace KelvraCore

#endif
