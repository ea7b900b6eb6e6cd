//===- application/shell/FavoritesServices.h - The favourites model -------===//
//
// The favourites model of the side panels
// (application/panels/SidePanels.h implements it): its load and deletion,
// its listeners (every browser window) and the places that Move To and
// Copy To offer.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_FAVORITESSERVICES_H
#define APPLICATION_SHELL_FAVORITESSERVICES_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace Tarvo {
class CMessage;
class CMessenger;
} // namespace Tarvo

namespace KelvraUI {

/// The favourites model: loaded at start, deleted at exit. Every browser
/// window listens to it from its set-up to its end and takes its notices,
/// which change nothing of the window. Without a model nothing listens and
/// no message is one of its notices.
class FavoritesServices {
public:
  virtual ~FavoritesServices() = default;

  virtual void LoadFavorites() = 0;
  virtual void DeleteFavorites() = 0;
  /// The listener hears the model's notices until it is removed.
  virtual void AddListener(Tarvo::CMessenger* listener) = 0;
  virtual void RemoveListener(Tarvo::CMessenger* listener) = 0;
  /// Whether the message is one of the model's notices.
  virtual bool IsNotice(const Tarvo::CMessage& message) = 0;
  /// The URIs of the model's list (0 the standard places shown, 2 the
  /// user's favourites), in order.
  virtual std::vector<Tarvo::CString> PlaceURIs(int32_t list) = 0;
};

} // namespace KelvraUI

#endif
