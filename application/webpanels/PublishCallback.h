//===- application/webpanels/PublishCallback.h - Calls of the publish movie ===//
//
// The publish movies call the program with the player's external-call
// text: an "invoke" element whose "name" attribute names the function,
// "string" and "url" elements whose character data (gathered across
// pieces and nested tags) become the string and url arguments in order.
// Other elements are ignored; names are compared exactly. A text that is
// not well-formed XML throws PublishCallbackError.
//
// The options text of a job is read into the core's publish options; a
// malformed one throws too. The asset list handed back to the movie is
// "<publish>", one "<asset><source>…</source><rendition>…</rendition>
// </asset>" per pair, "</publish>", both paths in composed form (NFC) and
// written with the five XML entities, so that a path holding "<" or "&"
// keeps the document whole.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_PUBLISHCALLBACK_H
#define APPLICATION_WEBPANELS_PUBLISHCALLBACK_H

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/fileops/PublishOperator.h"

namespace KelvraUI {

class PublishCallbackError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct PublishCallback {
  std::string name;
  std::vector<std::string> strings;
  std::vector<std::string> urls;
};

PublishCallback ParsePublishCallback(const std::string& request);
KelvraCore::PublishOptions ParsePublishOptions(const std::string& text);

using PublishAsset = std::pair<std::string, std::string>; // source, rendition
std::string BuildPublishAssetList(const std::vector<PublishAsset>& assets);

/// Every "file:////" (a server name after four slashes) becomes
/// "file://///", as the node lookup expects.
std::string RewriteServerFileUrl(std::string url);

/// The text with &, <, >, " and ' written as entities.
std::string EscapeXmlText(const std::string& text);

} // namespace KelvraUI

#endif
