//===- core/nodes/cache/BuildCacheOperatorStandIn.h - Cache building -------===//
//
// STAND-IN until the cache builder's operator lands: the operator a node
// hands out for building (or exporting) a folder's cache, holding the
// folder node and the choices the build-cache dialog made. Starting it does
// nothing yet; the real operator replaces this file and keeps its
// constructor.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_BUILDCACHEOPERATORSTANDIN_H
#define CORE_NODES_CACHE_BUILDCACHEOPERATORSTANDIN_H

#include <boost/shared_ptr.hpp>

#include "core/services/foldercache/OperatorStandIn.h"

namespace KelvraCore {

class KelvraNode;

class BuildCacheOperator : public Operator {
public:
  BuildCacheOperator(const boost::shared_ptr<KelvraNode>& folder, bool exportCache, bool fullsize,
                     int32_t quality, const CallbackRef& callback, int32_t base, bool suppressUi,
                     const Tarvo::CString& message)
      : Operator(base), fFolder(folder), fExport(exportCache), fFullsize(fullsize),
        fQuality(quality) {
    SetCallback(callback);
    SetUISuppressed(suppressUi);
    SetProgressMessage(message);
  }
  void Start() override {}
  void Stop() override {}
  int32_t Resume() override { return 0; }
  int32_t Restart() override { return 0; }

  const boost::shared_ptr<KelvraNode>& GetFolder() const { return fFolder; }
  bool IsExport() const { return fExport; }
  bool IsFullsize() const { return fFullsize; }
  int32_t GetQuality() const { return fQuality; }

private:
  boost::shared_ptr<KelvraNode> fFolder;
  bool fExport;
  bool fFullsize;
  int32_t fQuality;
};

} // namespace KelvraCore

#endif
