//===- core/nodes/cache/ExtensionStandIn.cpp - Handlers and models --------===//

#include "core/nodes/cache/ExtensionStandIn.h"

#include <atomic>
#include <mutex>

#include "core/nodes/InfosetDescriptions.h"

namespace KelvraCore {

using Tarvo::CString;

ExtensionModel::~ExtensionModel() = default;

int32_t ExtensionModel::GetCacheStatus(int32_t, const CString&, const CString&, const CString&,
                                       int32_t) {
  return kStatusGood;
}
void ExtensionModel::RefreshInfoset(const CacheElementRef&, int32_t, const CString&,
                                    const CString&, int32_t, int32_t, int32_t, int32_t) {}
void ExtensionModel::CancelRefresh(const CacheElementRef&, int32_t, const CString&,
                                   const CString&) {}
void ExtensionModel::RegisterInterest(const CacheElementRef&) {}
void ExtensionModel::UnregisterInterest(const CacheElementRef&) {}
void ExtensionModel::RegisterStructuralInterest(const CacheElementRef&) {}
void ExtensionModel::UnregisterStructuralInterest(const CacheElementRef&) {}

ExtensionHandler::ExtensionHandler(const CString& name, const CString& prefix)
    : fName(name), fPrefix(prefix) {
  AppendInfosetDescriptions(fPrototypes);
}

ExtensionHandler::~ExtensionHandler() = default;

ExtensionModelRef ExtensionHandler::MakeModel(const CString&) { return ExtensionModelRef(); }

namespace {

std::mutex gHandlersMutex;
std::vector<ExtensionHandlerRef>& Handlers() {
  static std::vector<ExtensionHandlerRef> handlers;
  return handlers;
}

constexpr int32_t kDefaultNodeLimit = 4000;
std::atomic<int32_t> gNodeLimit{kDefaultNodeLimit};

} // namespace

void RegisterExtensionHandler(const ExtensionHandlerRef& handler) {
  std::lock_guard<std::mutex> hold(gHandlersMutex);
  Handlers().push_back(handler);
}

void UnregisterExtensionHandlers() {
  std::vector<ExtensionHandlerRef> released;
  std::lock_guard<std::mutex> hold(gHandlersMutex);
  released.swap(Handlers());
}

ExtensionHandlerRef FindExtensionHandler(const CString& text) {
  std::lock_guard<std::mutex> hold(gHandlersMutex);
  ExtensionHandlerRef best;
  for (const ExtensionHandlerRef& handler : Handlers()) {
    const CString& prefix = handler->GetPrefix();
    if (prefix.NotEmpty() && !text.StartsWithASCII(prefix, true))
      continue;
    if (!best || prefix.Bytes() > best->GetPrefix().Bytes())
      best = handler;
  }
  return best;
}

int32_t GetNodeLimit() { return gNodeLimit.load(); }
void SetNodeLimit(int32_t limit) { gNodeLimit.store(limit); }
void ResetNodeLimit() { gNodeLimit.store(kDefaultNodeLimit); }

} // namespace KelvraCore
