//===- core/cache/BuildCacheOperator.h - Building a folder's cache --===//
//
// BuildCacheOperator is the operator a folder node hands out for building
// the cache of its whole tree (KelvraNode::BuildCache): thumbnails and
// previews, optionally full-size images, optionally exported into each
// folder's hidden cache pair. It has no thread of its own: Start queues
// one cache builder with the controller, which runs it in time slices and
// reports back through ReportProgress and ReportFailure; Stop cancels the
// builder and takes it out of the queue.
//
// The builder lives in a layer above this one; Start makes it through
// BuildCacheCalls, which that layer installs (RegisterCacheBuilder).
//
// Statuses: Start leaves the operator incomplete (1) and in progress (2),
// or cancelled (6) and completed (4) at once when the cache volume is low
// on space. A finished build is succeeded (5) and completed (4); a build
// ended by an error or a low disk is failed (7) and completed (4); Stop
// makes it cancelled (6). Only a build of a file-system folder (progress
// type 2) queues a builder; any other stays incomplete and in progress.
//
// While a build runs the node-cache threshold is 1; it is 4000 again when
// the build ends, is stopped, or its builder goes.
//
// Threads: Create, Start and Stop on the caller's thread; the reports on
// the controller thread that runs the builder, where the callback is
// invoked too. The builder reference is guarded by the operator's lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_BUILDCACHEOPERATOR_H
#define CORE_NODES_CACHE_BUILDCACHEOPERATOR_H

#include <cstdint>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "core/services/ManagedJob.h"
#include "core/services/Operator.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

class KelvraNode;
class BuildCacheOperator;

/// Progress (2) for a file-system folder, modal (1) otherwise.
enum BuildCacheOperatorType : int32_t { kBuildCacheModal = 1, kBuildCacheProgress = 2 };

struct BuildCacheCalls {
  /// The builder job of a build, not yet queued.
  ManagedJobRef (*makeBuilder)(const boost::shared_ptr<KelvraNode>& root,
                               const boost::shared_ptr<BuildCacheOperator>& op, bool exportCache,
                               bool fullsize, int32_t quality, int32_t priority) = nullptr;
};
const BuildCacheCalls& GetBuildCacheCalls();
void SetBuildCacheCalls(const BuildCacheCalls& calls);

class BuildCacheOperator : public Operator,
                           public boost::enable_shared_from_this<BuildCacheOperator> {
public:
  /// quality: 1 draft, 2 high quality. message: the first progress text
  /// (callers pass the empty string).
  static boost::shared_ptr<BuildCacheOperator> Create(const boost::shared_ptr<KelvraNode>& folder,
                                                      bool exportCache, bool fullsize,
                                                      int32_t quality, const CallbackRef& callback,
                                                      int32_t base, bool suppressUi,
                                                      const Tarvo::CString& message);

  void Start() override;
  void Stop() override;
  bool Resume() override { return false; }
  bool Restart() override { return false; }
  ~BuildCacheOperator() override;

  /// Sets the progress text and the processed count; finished makes the
  /// operator succeeded and completed and lets the builder go. Then the
  /// callback hears of it (kind 2, value 0, no notice).
  void ReportProgress(const Tarvo::CString& text, uint32_t count, bool finished);
  /// The build ended by an error or a low disk: failed and completed, the
  /// builder let go, the callback told as by ReportProgress.
  void ReportFailure(uint32_t count);

  const boost::shared_ptr<KelvraNode>& GetFolder() const { return fFolder; }
  bool IsExport() const { return fExport; }
  bool IsFullsize() const { return fFullsize; }
  int32_t GetQuality() const { return fQuality; }
  /// The queued or running builder; empty before Start and after the end.
  ManagedJobRef GetBuilder() const;

private:
  BuildCacheOperator(const boost::shared_ptr<KelvraNode>& folder, bool exportCache, bool fullsize,
                     int32_t quality, const CallbackRef& callback, int32_t base, bool suppressUi,
                     const Tarvo::CString& message);
  ManagedJobRef TakeBuilder();

  boost::shared_ptr<KelvraNode> fFolder;
  mutable Tarvo::CMutex fLock; // guards fBuilder
  ManagedJobRef fBuilder;
  bool fExport;
  int32_t fQuality;
  bool fFullsize;
};

} // namespace KelvraCore

#endif
