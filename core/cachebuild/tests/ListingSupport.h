//===- core/cachebuild/tests/ListingSupport.h --------------------===//
//
// Folder nodes whose file-system models list at once into the node layer,
// some of them badly or never; the models' header cannot sit beside the
// operator's.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CACHEBUILD_TESTS_LISTINGSUPPORT_H
#define CORE_SERVICES_CACHEBUILD_TESTS_LISTINGSUPPORT_H

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace KelvraCore {
class KelvraNode;
}

namespace KelvraCore::test {

/// Which folders list badly or never finish listing, whose models throw
/// when asked whether they exist, and which listed.
struct Listings {
  std::mutex lock;
  std::set<std::string> bad;
  std::set<std::string> never;
  std::set<std::string> throwing;
  std::vector<std::string> listed;
};

/// The node of the folder at path, described, listing through listings.
boost::shared_ptr<KelvraNode> MakeListedFolder(const std::string& path, Listings& listings);

} // namespace KelvraCore::test

#endif
