//===- application/webpanels/AppRequest.h - One remote-panel request ------===//
//
// What the intake makes of one request document of the remote panel: the
// kind, the attributes the parser read and the child elements' infosets
// and nodes. Requests are always held by boost::shared_ptr: the queue, the
// worker, the handler's open listings and the core's callbacks share them.
//
// Threads: the intake fills a request before it is queued; afterwards the
// worker and the change callbacks read it. A listing's counts and results
// are guarded by its own mutex, cancelled is an atomic flag.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_APPREQUEST_H
#define APPLICATION_WEBPANELS_APPREQUEST_H

#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/nodes/Callback.h"
#include "core/nodes/InfosetValue.h"
#include "core/nodes/MessageData.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CMessenger;
}

namespace KelvraCore {
class KelvraNode;
}

namespace KelvraUI {

/// Request kinds, as the intake sets them from the element names.
enum AppRequestKind : int32_t {
  kGetChildren = 1,
  kGetMoreChildren = 2,
  kVerifyExternalChanges = 3,
  kRequestPurgeChildren = 4,
  kRequestCacheUpdate = 5,
  kFavoriteAppend = 6,
  kFavoriteRemove = 7,
  kFavoriteInsertBefore = 8,
  kFavoriteInsertAfter = 9,
  kManageRecent = 10,
  kCollectionAdd = 11,
  kCollectionRemove = 12,
  kAbandonChildren = 13,
  kMiniKvStart = 15,
  kCancelRequest = 16,
  kCancelAllRequests = 17,
  kFullscreenPreview = 18,
  kFullscreenPreviewNodes = 19,
  kSlideshow = 20,
  kReviewMode = 21,
  kRevealInKelvra = 22,
  kResolveLink = 23,
  kOpenNode = 24,
  kOpenNodeList = 25,
  kJumpToMetadata = 26,
  kJumpToKeywords = 27,
  kAdvancedSearch = 28,
  kFileInfo = 29,
  kJumpToPublish = 30,
  kPublish = 31,
  kRequestPublishServices = 32,
  kRequestPublishPresets = 33,
  kRequestPublishServicesAndPresets = 34,
  kExecuteMenuCommand = 35,
  kBatchRequestCacheUpdate = 36,
  kRenameNode = 37,
  kMiniKelvraWindowPref = 38,
  kRequestStartupScripts = 39,
};

class AppRequest {
public:
  /// One infoset a request names, with the members wanted of it.
  struct RequestInfoset {
    Tarvo::CString name;
    int32_t kind = 0; // 1 to 13; 0 for a name that is no standard infoset
    std::list<Tarvo::CString> members;
    int32_t quality = 0;
  };
  using RequestInfosetRef = boost::shared_ptr<RequestInfoset>;

  AppRequest(const Tarvo::CString& client, int32_t requestKind)
      : clientName(client), kind(requestKind) {}
  virtual ~AppRequest() = default;
  AppRequest(const AppRequest&) = delete;
  AppRequest& operator=(const AppRequest&) = delete;

  uint64_t requestId = 0;
  Tarvo::CMessenger* handler = nullptr;
  uint64_t targetId = 0;
  Tarvo::CString clientName;
  int32_t kind;
  std::atomic<bool> cancelled{false};
  std::vector<RequestInfosetRef> infosets;
  Tarvo::CString uri;
  Tarvo::CString requestedUri;
  boost::shared_ptr<KelvraCore::KelvraNode> node;
  uint32_t limit = 0;
  std::list<Tarvo::CString> nodeUris;
  std::list<int32_t> nodeCosts;
  Tarvo::CString argument;
  bool options = false;
  bool showHiddenFiles = false;
  bool canChangeSlide = false; // also the preload flag of a verify request
  bool syncSelectionOnExit = false;
};

using AppRequestRef = boost::shared_ptr<AppRequest>;

/// An open listing ("GetChildren").
class GetChildrenRequest : public AppRequest {
public:
  explicit GetChildrenRequest(const Tarvo::CString& client) : AppRequest(client, kGetChildren) {}

  /// One change of a search listing held back beyond its limit.
  struct Result {
    int32_t change; // 1 add, 2 remove
    boost::shared_ptr<KelvraCore::KelvraNode> node;
  };

  KelvraCore::CallbackRef callback;
  int32_t runState = 0;
  int32_t searchMode = 0;
  bool complete = false;
  uint32_t resultCount = 0;
  uint32_t sentCount = 0;
  std::list<Result> results;
  uint32_t changeRuns = 0; // change runs sent; tells a complete first listing from a reported one
  Tarvo::CMutex mutex; // guards runState, the counts, complete and results
};

class ResolveLinkRequest : public AppRequest {
public:
  explicit ResolveLinkRequest(const Tarvo::CString& client) : AppRequest(client, kResolveLink) {}

  boost::shared_ptr<KelvraCore::KelvraNode> linkNode;
  KelvraCore::CallbackRef callback;
};

class ExecuteMenuCommandRequest : public AppRequest {
public:
  explicit ExecuteMenuCommandRequest(const Tarvo::CString& client)
      : AppRequest(client, kExecuteMenuCommand) {}

  Tarvo::CString commandId;
  bool exitStealthMode = false;
  bool bringKelvraToFront = false;
};

} // namespace KelvraUI

#endif
