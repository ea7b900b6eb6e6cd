//===- application/webpanels/FavoritesExtension.h - Favourites as a node --===//
//
// The favourites of the Favorites panel offered as one browsable node,
// "kelvra:favorites:/", so the remote panel lists them like any folder and
// learns their order. The handler owns the prefix "kelvra:favorites:" and
// makes a model for the root only; the root's children are the
// favourites' own nodes, served by their own extensions. A listener on
// the favourites model has the root's children read again when favourites
// are added, removed, enabled, disabled or reordered.
//
// Threads: the refreshes run on the core's threads; the listener on the
// main thread. The model's mutex guards the child order.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_FAVORITESEXTENSION_H
#define APPLICATION_WEBPANELS_FAVORITESEXTENSION_H

#include <vector>

#include <boost/weak_ptr.hpp>

#include "core/search/BaseExtension.h"
#include "framework/runtime/CMessenger.h"

namespace KelvraUI {

inline constexpr const char kFavoritesPrefix[] = "kelvra:favorites:";
inline constexpr const char kFavoritesRootUri[] = "kelvra:favorites:/";

class FavoritesRootModel;

class FavoritePlacesListener : public Tarvo::CMessenger {
public:
  bool HandleOther(const Tarvo::CMessage& message) override;

  boost::weak_ptr<FavoritesRootModel> model;
};

class FavoritesExtension : public KelvraCore::BaseExtensionHandler {
public:
  FavoritesExtension();

  Tarvo::CString GetKelvraUriForPath(const Tarvo::CString& path) override;
  KelvraCore::ExtensionModelRef MakeModel(const Tarvo::CString& uri) override;
  Tarvo::CString GetKelvraUriForSearch(const KelvraCore::KelvraNodeRef& container,
                                       const KelvraCore::SearchSpecification& search) override;

  Tarvo::CString prefix;
};

class FavoritesRootModel : public KelvraCore::BaseExtensionModel {
public:
  explicit FavoritesRootModel(const Tarvo::CString& uri) : BaseExtensionModel(uri) {}
  ~FavoritesRootModel() override;

  void VerifyExternalChanges() override { InvalidateChildren(); }
  KelvraCore::ExtensionHandlerRef GetHandler() override;
  bool SupportsFlatView() override { return false; }
  void RefreshImmediate(const KelvraCore::CacheElementRef& element) override;
  void RefreshItemContent(const KelvraCore::CacheElementRef& element, int32_t priority,
                          int32_t level) override;
  void RefreshChildren(const KelvraCore::CacheElementRef& element, int32_t priority) override;
  virtual std::vector<Tarvo::CString> GetChildOrder();

  FavoritePlacesListener* listener = nullptr;

private:
  std::vector<Tarvo::CString> fChildOrder; // under fMutex
};

/// Once, after the core has started: makes and registers the handler.
void RegisterFavoritesExtension();
/// The registered handler; empty before RegisterFavoritesExtension.
boost::shared_ptr<FavoritesExtension> GetFavoritesExtension();
/// Forgets the handler (the process's exit; tests).
void ReleaseFavoritesExtension();

} // namespace KelvraUI

#endif
