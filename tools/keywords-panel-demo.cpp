//===- tools/keywords-panel-demo.cpp - The Keywords panel, for a look -----===//
//
// Opens one browser window on a folder of three small JPEGs, two of which
// carry the keyword Paris (one of them also the path Places|Paris) and one
// a keyword the tree lacks, selects all three, docks the Keywords panel in
// the left column, types "ari" into its find field and lets the keyword
// thread fill the check marks. Runs the loop for the given number of
// seconds (default 4) so that tools/screenshot.sh can take a picture. The
// keyword tree is the default one with two more places; nothing is saved.
// Needs cjpeg.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserDocument.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/PBrowserTabHub.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/panels/KeywordFiles.h"
#include "application/panels/PKeywordsList.h"
#include "application/panels/PKeywordsPane.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PApplication.h"
#include "core/extensions/ExtensionModel.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "framework/controls/CEditString.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/CValueMessage.h"
#include "platform/loop/PlatLoop.h"
#include "tools/PanelDemoSupport.h"

using namespace KelvraUI;
using Tarvo::CString;

namespace {

KelvraCore::KelvraNodeRef TaggedJPEG(const std::string& path, const std::vector<std::string>& flat,
                                     const std::vector<std::string>& paths) {
  using namespace KelvraCore;
  KelvraNodeRef node = demo::SmallJPEG(path);
  if (!node)
    return node;
  std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/"
                       "1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' xmlns:photoshop="
                       "'http://ns.adobe.com/photoshop/1.0/' xmlns:lr='http://ns.adobe.com/"
                       "lightroom/1.0/'><photoshop:Keywords><rdf:Bag>";
  for (const std::string& keyword : flat)
    packet += "<rdf:li>" + keyword + "</rdf:li>";
  packet += "</rdf:Bag></photoshop:Keywords><lr:hierarchicalSubject><rdf:Bag>";
  for (const std::string& path : paths)
    packet += "<rdf:li>" + path + "</rdf:li>";
  packet += "</rdf:Bag></lr:hierarchicalSubject></rdf:Description></rdf:RDF></x:xmpmeta>";
  node->GetCacheElement()->SetMetadata(boost::make_shared<Metadata>(packet.data(), packet.size()));
  node->GetCacheElement()->SetMetadataStatus(InfosetStatus(CString("demo"), kStatusGood, 2));
  return node;
}

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  const auto app = demo::StartPanelDemo(argc, argv, "com.tovik.Kelvra.KeywordsPanelDemo");

  KeywordNodeRef root = MakeDefaultKeywordTree();
  KeywordNodeRef places = root->FindChild(CString("Places"));
  for (const char* name : {"Marina", "Rome"})
    places->AddChild(CreateKeywordNode(CString(name), true, places, false, false));
  root->SortChildren();
  SetKeywordRoot(root);

  const std::string folder = std::filesystem::temp_directory_path() / "kelvra-keywords-demo";
  std::filesystem::create_directories(folder);
  auto* document =
      new BrowserDocument(app->Services(),
                          KelvraCore::NodeList{KelvraCore::KelvraNode::GetNode(
                              KelvraCore::MakeFileSystemUri(CString::FromUTF8(folder)))},
                          0);
  document->Open();
  demo::SelectionAdapter adapter;
  adapter.selection = {TaggedJPEG(folder + "/quay-1.jpg", {"Places", "Paris"}, {"Places|Paris"}),
                       TaggedJPEG(folder + "/quay-2.jpg", {"Places", "Paris", "Dusk"},
                                  {"Places|Paris"}),
                       TaggedJPEG(folder + "/quay-3.jpg", {"Places"}, {})};
  BrowserWindow* window = document->GetWindow();
  window->UnregisterNodeAdapter(1);
  window->RegisterNodeAdapter(1, &adapter);
  PBrowserTabHub* hub = GetOrCreateTabHub(document);
  if (hub->GetKeywordsPane() == nullptr)
    hub->InsertPanelIntoDock(hub->GetKeywordsPanel(), 0, true, false);
  // The default workspace docks Keywords behind Metadata.
  if (PBrowserTabPanel* panel = hub->GetKeywordsPanel(); panel != nullptr && panel->Pane() != nullptr)
    panel->Pane()->Select();
  if (PKeywordsPane* pane = FindKeywordsPane(*window)) {
    if (PKeywordsList* list = pane->GetKeywordsList())
      list->Recalculate();
    if (Tarvo::CEditString* field = pane->GetFindField()) {
      field->SetString(CString("ari"), false, false);
      pane->FindTextChanged(Tarvo::CValueMessage(field, field->ID(), Tarvo::kValue_Changed));
    }
  }

  demo::RunWindowFor(*window, seconds);
  window->UnregisterNodeAdapter(1);
  std::filesystem::remove_all(folder);
  std::_Exit(0);
}
