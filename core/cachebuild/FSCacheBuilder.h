//===- core/cachebuild/FSCacheBuilder.h - Building a folder tree --===//
//
// FSCacheBuilder is the job that fills the cache of a whole folder tree
// for a BuildCacheOperator: item data, thumbnail, preview and optionally
// the full-size image of every item below the folder, and optionally each
// folder's hidden cache pair. A controller thread runs it in steps of
// about two seconds; after each step it queues itself again (at most once
// in the queue), so other background work interleaves with a long build.
//
// The tree is walked depth-first with an explicit stack of folders (the
// last listed subfolder first, each subtree completely before the next
// sibling). Renditions are made on the builder's thread by extraction jobs
// of its own; before every step and after every item the pending store
// updates are written first, for up to two seconds.
//
// What the walk leaves out: a subfolder that is the root of another mount
// (/proc, /sys, /dev, /run, media and network volumes), a folder reached a
// second time (by device and inode: link cycles, bind mounts), on the
// desktop anything that is not a file-system folder, a folder whose
// children listing turns bad, and a folder whose children have not come
// within 30 seconds of waiting over its steps. A folder outside the file
// system ends the build.
//
// Ends: the build is over when the stack is empty (succeeded), when it is
// cancelled, or when a low disk (the cache volume, or the volume of a
// folder being exported) or an error ends it (failed). A core halt
// unwinds the step; the children handled so far are not handled again.
//
// Threads: Run on one controller thread at a time; Cancel from any thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CACHEBUILD_FSCACHEBUILDER_H
#define CORE_SERVICES_CACHEBUILD_FSCACHEBUILDER_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/nodes/Callback.h"
#include "core/services/CacheBuildPaths.h"
#include "core/services/ManagedJob.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class BuildCacheOperator;
class KelvraNode;

/// How long a step works, and how long a folder's children are waited for
/// over all its steps, in seconds.
constexpr double kBuildStepSeconds = 2.0;
constexpr double kBuildChildrenWaitSeconds = 30.0;

/// Installs the builder for BuildCacheOperator::Start; the core's start-up
/// calls it once.
void RegisterCacheBuilder();
/// The children wait of later builds, in seconds (tests shorten it).
void SetBuildChildrenWaitLimit(double seconds);

class FSCacheBuilder : public ManagedJob {
public:
  using NodeRef = boost::shared_ptr<KelvraNode>;
  using NodeList = std::list<NodeRef>;

  /// quality: 1 draft, 2 high quality. op may be empty.
  FSCacheBuilder(const NodeRef& root, const boost::shared_ptr<BuildCacheOperator>& op,
                 bool exportCache, bool fullsize, int32_t quality, int32_t priority);
  /// Resets the node-cache threshold.
  ~FSCacheBuilder() override;

  /// One step: the pending store updates, then the current folder for
  /// about two seconds; then queued again, or the end reported.
  void Run() override;
  /// Sets the cancelled flag; a running step stops at its next check.
  void Cancel() override { fCancelled.store(true); }

  /// The current folder's work for one step; the number of items handled.
  int BuildStep();
  /// Writes pending store updates for up to two seconds; true when none
  /// is left. Throws Tarvo::CAbort when the core halts.
  bool FlushStoreUpdates();

  bool IsCancelled() const { return fCancelled.load(); }
  /// Nothing left to build.
  bool IsDone() const { return !fCurrent; }
  const NodeRef& GetCurrentFolder() const { return fCurrent; }
  uint32_t GetProcessedCount() const { return fProcessed.load(); }
  /// The progress label of the current folder.
  Tarvo::CString GetFolderLabel();

private:
  enum class Listing { kListed, kWaiting, kSkipped, kEnd };
  Listing ListCurrentFolder(double stepStart);
  void AddListeners();
  void RemoveListeners();
  /// Pushes a subfolder unless the walk leaves it out.
  void ConsiderSubfolder(const NodeRef& child);
  void HandleItem(const NodeRef& child);
  /// The next folder from the stack; none ends the build.
  void NextFolder();
  std::string RootPath();

  boost::shared_ptr<BuildCacheOperator> fOperator;
  NodeRef fRoot;
  NodeRef fCurrent;
  std::atomic<uint32_t> fProcessed{0};
  std::deque<NodeRef> fPending; // a stack: the back is next
  std::atomic<bool> fCancelled{false};
  bool fExport;
  bool fFullsize;
  int32_t fQuality;
  std::unique_ptr<NodeList> fChildren; // null until the current folder is listed
  NodeList fExportList;

  CallbackRef fEmptyCallback;
  bool fListening = false;
  double fWaited = 0;      // seconds spent waiting for the current folder's children
  bool fSawNotBad = false; // its listing was seen going since it was asked for
  int fBadChecks = 0;
  MountRoots fMounts;
  VisitedFolders fVisited;
  std::string fRootPath;
  bool fRootPathKnown = false;
  NodeRef fDesktop;
  bool fDesktopKnown = false;
};

} // namespace KelvraCore

#endif
