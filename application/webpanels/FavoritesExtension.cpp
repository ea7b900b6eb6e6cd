//===- application/webpanels/FavoritesExtension.cpp -----------------------===//
#include "application/webpanels/FavoritesExtension.h"

#include <mutex>

#include "application/panels/PlacesModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"

namespace KelvraUI {

using KelvraCore::CacheElementRef;
using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

namespace {

// Presents the places lists as the children of a single root node. One handler, kept in a slot
// under gSlotMutex, makes a model for the root URI, and each model gets its own listener on
// PlacesModel. A change note travels from the listener through a weak pointer to the model, which
// only invalidates its children; RefreshChildren later rebuilds them from the lists as they are
// then.
std::mutex gSlotMutex;
boost::shared_ptr<FavoritesExtension> gExtension;

} // namespace

void RegisterFavoritesExtension() {
  boost::shared_ptr<FavoritesExtension> handler;
  {
    std::lock_guard<std::mutex> hold(gSlotMutex);
    // A second call finds the slot filled and registers nothing, so repeated calls are harmless
    // until ReleaseFavoritesExtension empties it.
    if (gExtension)
      return;
    gExtension = handler = boost::shared_ptr<FavoritesExtension>(new FavoritesExtension());
  }
  // Registration runs after the lock is released. The mutex is not recursive, so a call back into
  // GetFavoritesExtension from here would deadlock if it were still held.
  KelvraCore::RegisterExtensionHandler(handler);
  KelvraCore::RegisterExtensionPrefix(CString(kFavoritesPrefix), handler);
}

// Returns a shared copy, so a caller's handler stays alive even if the slot is emptied meanwhile.
boost::shared_ptr<FavoritesExtension> GetFavoritesExtension() {
  std::lock_guard<std::mutex> hold(gSlotMutex);
  return gExtension;
}

void ReleaseFavoritesExtension() {
  std::lock_guard<std::mutex> hold(gSlotMutex);
  // Drops this slot's reference only; the handler lives on while others hold it.
  gExtension.reset();
}

// Handler -------------------------------------------------------------------------------

FavoritesExtension::FavoritesExtension() : prefix(kFavoritesPrefix) { SetName(CString("favorites")); }

CString FavoritesExtension::GetKelvraUriForPath(const CString& path) {
  // Only the exact root URI is answered; "kelvra:favorites:/x" gets an empty string.
  return path.UTF8String() == kFavoritesRootUri ? path : CString();
}

KelvraCore::ExtensionModelRef FavoritesExtension::MakeModel(const CString& uri) {
  if (uri.UTF8String() != kFavoritesRootUri)
    return KelvraCore::ExtensionModelRef();
  boost::shared_ptr<FavoritesRootModel> model(new FavoritesRootModel(uri));
  // The model owns the listener through a raw pointer and deletes it in its destructor, while the
  // listener points back weakly, so the two do not keep each other alive.
  auto* listener = new FavoritePlacesListener();
  listener->model = model;
  model->listener = listener;
  // Without a PlacesModel the listener is attached to nothing, but the model still owns it.
  if (PlacesModel* places = PlacesModel::Existing())
    places->AddListener(listener);
  return model;
}

CString FavoritesExtension::GetKelvraUriForSearch(const KelvraNodeRef&, const KelvraCore::SearchSpecification&) {
  return CString();
}

// Root model -------------------------------------------------------------------------------

FavoritesRootModel::~FavoritesRootModel() {
  // The listener must leave PlacesModel before it is deleted, or the messenger list would keep a
  // dangling pointer. When PlacesModel is already gone, only the delete remains.
  if (listener != nullptr) {
    if (PlacesModel* places = PlacesModel::Existing())
      places->RemoveListener(listener);
    delete listener;
  }
}

// Looked up in the slot on each call, so the result is empty once the handler has been released.
KelvraCore::ExtensionHandlerRef FavoritesRootModel::GetHandler() { return GetFavoritesExtension(); }

void FavoritesRootModel::RefreshImmediate(const CacheElementRef& element) {
  if (!element)
    return;
  CString name("$$$/Kelvra/FavoritesExtension/Favorites=Favorites");
  name.ConvertZString();
  element->SetName(name);
  element->SetSortName(name);
  // Old descriptors are cleared first, so that container is the only one left. The status follows
  // last, when the element's data is in place.
  element->RemoveDescriptors(KelvraCore::kAllBits);
  element->AddDescriptors(KelvraCore::kDescContainer);
  element->SetImmediateStatus(KelvraCore::InfosetStatus(GetItemCookie(), KelvraCore::kStatusGood, 0));
}

void FavoritesRootModel::RefreshItemContent(const CacheElementRef& element, int32_t, int32_t) {
  if (!element)
    return;
  element->RemoveContentCapabilities(KelvraCore::kAllBits);
  element->RemoveContentFlags(KelvraCore::kAllBits);
  // Claimed without looking at the children, which RefreshChildren reads separately.
  element->SetHasSubContainers(true);
  element->SetItemContentStatus(KelvraCore::InfosetStatus(GetItemCookie(), KelvraCore::kStatusGood, 0));
}

void FavoritesRootModel::RefreshChildren(const CacheElementRef& element, int32_t) {
  if (!element)
    return;
  // Both lists stay empty when there is no PlacesModel; the element then gets a good status with
  // no children added.
  PlaceList standard, user;
  if (PlacesModel* places = PlacesModel::Existing()) {
    standard = places->GetList(PlacesModel::kShown);
    user = places->GetList(PlacesModel::kUser);
  }
  std::vector<CString> order;
  for (const PlaceEntry& entry : standard) {
    if (entry.uri.IsEmpty())
      continue;
    // A standard entry is listed only if its node is a container; the user entries below need just
    // a node, so they may be single items.
    KelvraNodeRef node = KelvraNode::GetNode(entry.uri);
    if (!node || !node->IsContainer())
      continue;
    element->AddChild(entry.uri, node->GetModel(), 1, 0);
    order.push_back(CString("kelvra:special:computer"));
  }
  for (const PlaceEntry& entry : user) {
    if (entry.uri.IsEmpty())
      continue;
    KelvraNodeRef node = KelvraNode::GetNode(entry.uri);
    if (!node)
      continue;
    element->AddChild(entry.uri, node->GetModel(), 1, 0);
    order.push_back(entry.uri);
  }
  {
    // The order is built in a local vector and stored in one step under the lock, so GetChildOrder
    // never sees it half filled and the lock is not held during node lookups.
    Tarvo::CMutexLocker hold(fMutex);
    fChildOrder = order;
  }
  // The cookie is raised before the status is built, so that the status carries the new value.
  BumpChildrenCookie();
  element->SetChildrenStatus(KelvraCore::InfosetStatus(GetChildrenCookie(), KelvraCore::kStatusGood, 0));
}

std::vector<CString> FavoritesRootModel::GetChildOrder() {
  Tarvo::CMutexLocker hold(fMutex);
  // The copy is made before the locker goes out of scope, so the caller gets a list that later
  // refreshes cannot change.
  return fChildOrder;
}

// Listener --------------------------------------------------------------------------------

bool FavoritePlacesListener::HandleOther(const Tarvo::CMessage& message) {
  // Messages of other types are reported as not handled. Every PlacesModelNote is answered with
  // true, even when its ID asks for nothing or the model is gone.
  if (dynamic_cast<const PlacesModelNote*>(&message) == nullptr)
    return false;
  const Tarvo::CObjID id = message.ID();
  // Locking the weak pointer keeps the model alive during the call and yields nothing once its
  // last owner has let go.
  if (id == PlacesModelIDs::ItemAdded() || id == PlacesModelIDs::ItemRemoved() ||
      id == PlacesModelIDs::ItemEnabled() || id == PlacesModelIDs::ItemDisabled() ||
      id == PlacesModelIDs::Reordered())
    if (boost::shared_ptr<FavoritesRootModel> root = model.lock())
      root->VerifyExternalChanges();
  return true;
}

} // namespace KelvraUI
