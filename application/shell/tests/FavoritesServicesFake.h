//===- application/shell/tests/FavoritesServicesFake.h --------------------===//
//
// A base for the tests' fakes of the FavoritesServices
// (application/shell/FavoritesServices.h): every operation has a body that
// does nothing and answers false, null, zero or empty, so that a fake
// overrides only what its test watches.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_TESTS_FAVORITESSERVICESFAKE_H
#define APPLICATION_SHELL_TESTS_FAVORITESSERVICESFAKE_H

#include <vector>

#include "application/shell/FavoritesServices.h"
#include "framework/text/CString.h"

namespace KelvraUI {

/// Does nothing and answers false, null, zero or empty.
class FakeFavoritesServices : public FavoritesServices {
public:
  void LoadFavorites() override {}
  void DeleteFavorites() override {}
  void AddListener(Tarvo::CMessenger*) override {}
  void RemoveListener(Tarvo::CMessenger*) override {}
  bool IsNotice(const Tarvo::CMessage&) override { return false; }
  std::vector<Tarvo::CString> PlaceURIs(int32_t) override { return {}; }
};

} // namespace KelvraUI

#endif
