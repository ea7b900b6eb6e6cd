//===- tools/inspector-panels-demo.cpp - Inspector panels, for a look -----===//
//
// Opens one browser window on a folder of three small JPEGs and shows its
// Inspector panel inspecting the folder: a panel with a Text
// panelette about the folder (its name, a template link and a script
// link), one with a Thumbnail panelette of the three files (text below the
// pictures, one of them turned by its orientation) and one with an Icon
// panelette that lists them as a table. Then runs the loop for the given
// number of seconds (default 4) so that tools/screenshot.sh can take a
// picture. Nothing is saved. Needs cjpeg.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "application/browser/BrowserDocument.h"
#include "application/browser/BrowserWindow.h"
#include "application/panels/PivotPane.h"
#include "application/panels/PanelRegistry.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "tools/PanelDemoSupport.h"
#include "application/browser/WindowSidePanels.h"

using namespace KelvraUI;
using Tarvo::CString;

namespace {

CString C(const char* text) { return CString::FromUTF8(text); }

/// A JPEG on disk whose node carries a thumbnail of stripes in the colour.
KelvraCore::KelvraNodeRef Picture(const std::string& path, uint32_t rgb, int32_t width,
                                  int32_t height, int32_t orientation) {
  using namespace KelvraCore;
  KelvraNodeRef node = demo::SmallJPEG(path);
  if (!node)
    return node;
  auto pixels = Velmira::Pixels::Make(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                      false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3, true);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = pixels->Base() + static_cast<size_t>(y) * pixels->rowBytes;
    const bool band = (y / 12) % 2 == 0;
    for (int32_t x = 0; x < width; ++x) {
      const bool top = y < height / 5; // marks which way is up
      row[x * 3 + 0] = top ? 250 : band ? (rgb >> 16) & 0xFF : ((rgb >> 16) & 0xFF) / 2;
      row[x * 3 + 1] = top ? 210 : band ? (rgb >> 8) & 0xFF : ((rgb >> 8) & 0xFF) / 2;
      row[x * 3 + 2] = top ? 40 : band ? rgb & 0xFF : (rgb & 0xFF) / 2;
    }
  }
  node->SetInfosetProperty(*node->GetInfoset(kThumbnailInfoset), C("thumbnail"),
                           InfosetValue(pixels));
  node->GetCacheElement()->SetInfosetStatus(kThumbnailInfoset, CString(), CString(),
                                            InfosetStatus(C("demo"), kStatusGood, 0));
  node->SetInfosetProperty(*node->GetInfoset(kQuickMetadataInfoset), C("rotation"),
                           InfosetValue(int64_t{orientation}));
  node->GetCacheElement()->SetInfosetStatus(kQuickMetadataInfoset, CString(), CString(),
                                            InfosetStatus(C("demo"), kStatusGood, 0));
  return node;
}

} // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  const auto app = demo::StartPanelDemo(argc, argv, "com.tovik.Kelvra.InspectorPanelsDemo");

  const std::string folder = std::filesystem::temp_directory_path() / "kelvra-inspector-demo";
  std::filesystem::create_directories(folder);
  const KelvraCore::KelvraNodeRef here = demo::LoadedNode(folder);
  const std::list<KelvraCore::KelvraNodeRef> pictures = {
      Picture(folder + "/harbour.jpg", 0x3070C0, 160, 120, 1),
      Picture(folder + "/tower.jpg", 0xC06030, 160, 120, 6),
      Picture(folder + "/garden.jpg", 0x40A040, 120, 90, 1)};

  auto* document = new BrowserDocument(app->Services(), KelvraCore::NodeList{here}, 0);
  document->Open();
  BrowserWindow* window = document->GetWindow();

  PanelModelRef about = PanelModel::Make(C("About"), C("Folder [[core.immediate.name]]"), true,
                                         false, 1);
  about->AddPanelette(PaneletteModel::ForTarget(
      PaneletteModel::kText, C("General"), CString(), C("[[this]]"),
      {{C("Name: "), C("[[core.immediate.name]]")},
       {C("Path: "), C("[[core.immediate.displayPath]]")},
       {C("Contents: "), C("Three pictures of a demonstration folder, laid out by the inspector")},
       {C("Open: "), C("[[link:{core.immediate.fileUrl}|the folder]]")},
       {C("Script: "), C("[[link:javascript://app.beep()|Beep]]")}}));
  PanelModelRef gallery = PanelModel::Make(C("Gallery"), CString(), true, false, 2);
  gallery->AddPanelette(PaneletteModel::ThumbnailForNodes(
      PaneletteModel::kThumbnail, C("Pictures"), C("Pictures in [[core.immediate.name]]"),
      pictures, C("bottom"), {{CString(), C("[[core.immediate.name]]")}}));
  PanelModelRef table = PanelModel::Make(C("Table"), C("Files"), true, false, 3);
  table->AddPanelette(PaneletteModel::ForNodes(
      PaneletteModel::kIcon, C("Files"), CString(), pictures,
      {{CString(), C("[[core.immediate.name]]")}, {CString(), C("[[core.immediate.size]]")}}));
  for (const PanelModelRef& panel : {about, gallery, table})
    PivotViewPanelRegistry::Instance()->AddPanel(panel);

  // The window's own Inspector panel, inspecting the folder, which the
  // window takes for its selection.
  demo::SelectionAdapter adapter;
  adapter.selection = {here};
  window->UnregisterNodeAdapter(1);
  window->RegisterNodeAdapter(1, &adapter);
  window->SidePanels().ShowPanel(C("inspectorTab"), true);
  if (PivotPane* pivot = FindPivotPane(*window))
    pivot->Refresh();

  demo::RunWindowFor(*window, seconds);
  window->UnregisterNodeAdapter(1);
  std::filesystem::remove_all(folder);
  std::_Exit(0);
}
