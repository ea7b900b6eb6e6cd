//===- application/rename/tests/RenameTestSupport.h -----------------------===//
//
// File-system nodes over files in the test's private home, with their item
// infosets computed and, when asked, a metadata infoset holding an XMP
// packet (no extraction runs in these tests), and the node notice that
// tells a waiting tool that the data arrived.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_RENAME_TESTS_RENAMETESTSUPPORT_H
#define APPLICATION_RENAME_TESTS_RENAMETESTSUPPORT_H

#include <string>

#include <boost/make_shared.hpp>

#include "application/browser/tests/BrowserTestSupport.h"
#include "application/shell/KelvraNodeMessage.h"
#include "core/extensions/ExtensionModel.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"

namespace KelvraUI::testing {

class RenameTest : public BrowserTest {
protected:
  /// The node of a file (made with contents when missing), item infosets
  /// computed.
  KelvraNodeRef FileNode(const std::string& name, const std::string& contents = "x") {
    const std::string path = root + "/" + name;
    if (!std::filesystem::exists(path))
      std::ofstream(path) << contents;
    KelvraNodeRef node = Node(path);
    if (!node)
      return node;
    for (int32_t kind : {1, 2, 3})
      node->GetModel()->RefreshInfoset(node->GetCacheElement(), kind, Tarvo::CString(),
                                       Tarvo::CString(), 2, 4, 0, 0);
    return node;
  }
  /// Gives the node a loaded metadata infoset over the packet ("" for an
  /// empty one).
  static void LoadMetadata(const KelvraNodeRef& node, const std::string& packet = "") {
    using namespace KelvraCore;
    CacheElementRef element = node->GetCacheElement();
    element->SetMetadata(packet.empty() ? boost::make_shared<Metadata>()
                                        : boost::make_shared<Metadata>(packet.data(), packet.size()));
    element->SetMetadataStatus(InfosetStatus(Tarvo::CString("test"), kStatusGood, 2));
  }
  /// The notice a node's relay delivers when its data changed.
  static KelvraNodeMessage Notice(const KelvraNodeRef& node) {
    auto data = KelvraCore::MessageData::Create(Tarvo::CString("changed"), node);
    data->SetSourceNode(node);
    return KelvraNodeMessage(KelvraNodeMessage::kInfosetNotice, 0, data);
  }
};

} // namespace KelvraUI::testing

#endif
