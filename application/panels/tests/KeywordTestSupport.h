//===- application/panels/tests/KeywordTestSupport.h ----------------------===//
//
// Browser documents (BrowserTestSupport.h) over real JPEGs made by cjpeg,
// whose nodes have their item infosets computed and their metadata
// infoset set from a packet with the given flat keywords and hierarchical
// subjects, or left unloaded. The keyword tree starts from the default
// sets and is never written to disk.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_TESTS_KEYWORDTESTSUPPORT_H
#define APPLICATION_PANELS_TESTS_KEYWORDTESTSUPPORT_H

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "application/browser/tests/BrowserTestSupport.h"
#include "application/panels/KeywordFiles.h"
#include "application/panels/KeywordModel.h"
#include "core/extensions/ExtensionModel.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"

namespace KelvraUI::testing {

inline bool HaveCJPEG() { return std::system("command -v cjpeg >/dev/null") == 0; }

/// An XMP packet with the keywords and hierarchical subjects as bags.
inline std::string KeywordPacket(const std::vector<std::string>& flat,
                                 const std::vector<std::string>& hierarchical) {
  auto bag = [](const char* name, const std::vector<std::string>& items) {
    if (items.empty())
      return std::string();
    std::string s = std::string("<") + name + "><rdf:Bag>";
    for (const std::string& item : items)
      s += "<rdf:li>" + item + "</rdf:li>";
    return s + "</rdf:Bag></" + name + ">";
  };
  return "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
         "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
         "rdf:about='' xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
         "xmlns:lr='http://ns.adobe.com/lightroom/1.0/'>" +
         bag("photoshop:Keywords", flat) + bag("lr:hierarchicalSubject", hierarchical) +
         "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

class KeywordNodeTest : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped())
      return;
    if (!HaveCJPEG())
      GTEST_SKIP() << "cjpeg is needed";
    KelvraCore::InstallNodeGetters(true);
    ForgetKeywordRoot();
    SetKeywordRoot(MakeDefaultKeywordTree());
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ForgetKeywordRoot();
      KelvraCore::InstallNodeGetters(false);
    }
    BrowserTest::TearDown();
  }

  std::string Jpeg(const std::string& name) {
    const std::string path = root + "/" + name;
    const std::string ppm = path + ".ppm";
    {
      std::ofstream out(ppm, std::ios::binary);
      out << "P6\n8 8\n255\n" << std::string(8 * 8 * 3, '\x40');
    }
    EXPECT_EQ(std::system(("cjpeg '" + ppm + "' > '" + path + "'").c_str()), 0);
    std::filesystem::remove(ppm);
    return path;
  }

  /// The node of a new JPEG with its item infosets computed.
  KelvraNodeRef UnloadedFile(const std::string& name) {
    KelvraNodeRef node = Node(Jpeg(name));
    if (!node)
      return node;
    for (int32_t kind : {1, 2, 3})
      node->GetModel()->RefreshInfoset(node->GetCacheElement(), kind, CString(), CString(), 2, 4,
                                       0, 0);
    return node;
  }

  /// The node of a new JPEG whose metadata holds the keywords.
  KelvraNodeRef KeywordFile(const std::string& name, const std::vector<std::string>& flat,
                            const std::vector<std::string>& hierarchical = {}) {
    KelvraNodeRef node = UnloadedFile(name);
    if (node)
      SetKeywords(node, flat, hierarchical);
    return node;
  }

  static void SetKeywords(const KelvraNodeRef& node, const std::vector<std::string>& flat,
                          const std::vector<std::string>& hierarchical = {}) {
    const std::string packet = KeywordPacket(flat, hierarchical);
    auto element = node->GetCacheElement();
    element->SetMetadata(boost::make_shared<KelvraCore::Metadata>(packet.data(), packet.size()));
    element->SetMetadataStatus(
        KelvraCore::InfosetStatus(CString("test"), KelvraCore::kStatusGood, 2));
  }

  static KelvraNodeRef KeywordNodeRefNone() { return KelvraNodeRef(); }

  /// Delivers the posted messages.
  void Drain() {
    for (int i = 0; i < 100 && process->Pending(); ++i)
      process->Execute(Tarvo::CProcess::kExecuteNoWait | Tarvo::CProcess::kExecuteNoIdlers);
  }
};

} // namespace KelvraUI::testing

#endif
