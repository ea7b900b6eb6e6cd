//===- application/webpanels/RemotePanelExecutors.h - What requests do ----===//
//
// The executors the handler's worker runs by request kind: listings
// (RemotePanelListings.cpp), item requests (RemotePanelItems.cpp) and
// application commands (RemotePanelCommands.cpp). Each takes the handler
// and the request; none touches the user interface.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_REMOTEPANELEXECUTORS_H
#define APPLICATION_WEBPANELS_REMOTEPANELEXECUTORS_H

#include "application/webpanels/AppRequest.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"

namespace KelvraUI {

class AppHandler;

// Listings
/// 0 no, 1 yes, 2 not known (the thumbnail is not good).
int32_t HighQualityThumbnail(KelvraCore::KelvraNode& node);
bool HighQualityPreview(KelvraCore::KelvraNode& node);
void ExecuteGetChildren(AppHandler& handler, const AppRequestRef& request);
void ExecuteGetMoreChildren(AppHandler& handler, const AppRequestRef& request);
void ExecuteVerifyExternalChanges(AppHandler& handler, const AppRequestRef& request);
/// Withdraws the pending thumbnail and preview work of a listing's children.
void AbandonListingMedia(const AppRequestRef& listing);
/// Removes the listing's callback from its container and children, with
/// their pending media work when asked to, and forgets the container.
void WithdrawListing(const AppRequestRef& listing, bool withMedia);

// Item requests
void ExecuteCacheUpdate(const KelvraCore::KelvraNodeRef& node,
                        const AppRequest::RequestInfoset& infoset);
void ExecuteBatchCacheUpdate(const AppRequestRef& request);
void ExecuteResolveLink(const AppRequestRef& request);
void ExecuteRenameNode(const AppRequestRef& request);
/// "" . .. and names holding "/" or NUL are refused.
bool IsAcceptableLeafName(const std::string& name);

// Application commands
void ExecuteApplicationCommand(AppHandler& handler, const AppRequestRef& request);
void ExecuteFavorites(const AppRequestRef& request);
void ExecuteManageRecent(const AppRequestRef& request);
void ExecuteCollection(const AppRequestRef& request);
void ExecutePublishLists(const AppRequestRef& request);
void ExecuteStartupScripts(const AppRequestRef& request);
void ApplyWindowPreference(bool useExistingWindow);

} // namespace KelvraUI

#endif
