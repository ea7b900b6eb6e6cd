//===- tools/metadata-panel-demo.cpp - The Metadata panel, for a look -----===//
//
// Opens one browser window on a folder of two small JPEGs tagged by
// exiftool (the same Headline, different Descriptions), selects both,
// docks the Metadata panel in the left column and lets its value thread
// fill it. Runs the loop for the given number of seconds (default 4) so
// that tools/screenshot.sh can take a picture. Needs cjpeg and exiftool.
//
//===----------------------------------------------------------------------===//
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
#include "application/metadatapanel/PMetadataPane.h"
#include "framework/layout/CExpressView.h"
#include "application/panels/SidePanels.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "core/extensions/ExtensionModel.h"
#include "core/fs/FileSystemExtension.h"
#include "core/metadata/Metadata.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CTimer.h"
#include "platform/loop/PlatLoop.h"
#include "tools/DemoServices.h"

using namespace KelvraUI;
using Tarvo::CString;

namespace {

// Stands in for the window's own node adapter, so that the panel sees a selection nobody clicked.
// Each item counts as selected, and GetSelection hands out the member itself whatever its
// argument, so a caller works on the list that main fills.
class SelectionAdapter : public BrowserNodeAdapter {
public:
  int32_t GetItemCount() override { return static_cast<int32_t>(selection.size()); }
  int32_t GetSelectionCount() override { return static_cast<int32_t>(selection.size()); }
  KelvraCore::NodeList& GetSelection(bool) override { return selection; }
  BrowserNodeRef GetFirstSelectedNode() override {
    return selection.empty() ? BrowserNodeRef() : selection.front();
  }
  BrowserNodeRef GetFocusNode() override { return focus; }
  KelvraCore::NodeList selection;
  // Stays null except in the template dialog run, where main points it at the first file.
  BrowserNodeRef focus;
};

// Runs a shell command and collects its standard output byte for byte, zero bytes included, until
// fread returns 0. If the pipe cannot be opened the result is empty; the command's exit status is
// dropped.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Writes a raw picture, has cjpeg compress it and exiftool tag it. The tags reach the shell as
// they stand, so values with spaces must bring their own quotes, while the path is quoted here.
// The inner block closes the stream, so that the whole picture is on disk before cjpeg reads it.
void MakeJPEG(const std::string& path, const std::string& tags) {
  {
    std::ofstream out(path + ".ppm", std::ios::binary);
    out << "P6\n48 32\n255\n";
    // Three bytes a pixel make 4608 in all. The cast keeps the low byte, so i = 37 gives 259 and
    // stores 3.
    for (int i = 0; i < 48 * 32 * 3; ++i)
      out.put(static_cast<char>(i * 7));
  }
  std::system(("cjpeg -quality 85 '" + path + ".ppm' > '" + path + "'").c_str());
  std::filesystem::remove(path + ".ppm");
  // Without -overwrite_original exiftool would leave a backup copy beside each picture.
  std::system(("exiftool -q -overwrite_original " + tags + " '" + path + "' >/dev/null").c_str());
}

// Gets the node for a file, refreshes three kinds of its infoset and then puts the XMP into its
// cache element directly. The file must already be tagged, since the packet is read here once. A
// null node is returned as it is.
KelvraCore::KelvraNodeRef LoadedNode(const std::string& path) {
  using namespace KelvraCore;
  KelvraNodeRef node = KelvraNode::GetNode(MakeFileSystemUri(CString::FromUTF8(path)));
  if (!node)
    return node;
  for (int32_t kind : {1, 2, 3})
    node->GetModel()->RefreshInfoset(node->GetCacheElement(), kind, CString(), CString(), 2, 4, 0,
                                     0);
  // With -b the packet comes out raw; its size is passed along, so nothing depends on a closing
  // zero.
  const std::string packet = Output("exiftool -b -xmp '" + path + "'");
  node->GetCacheElement()->SetMetadata(boost::make_shared<Metadata>(packet.data(), packet.size()));
  node->GetCacheElement()->SetMetadataStatus(InfosetStatus(CString("demo"), kStatusGood, 2));
  return node;
}

} // namespace

int main(int argc, char** argv) {
  // The seconds come first even when a mode is wanted, as in "6 one"; atof turns a word in this
  // place into 0.
  const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
  plat::InitEventLoop(argc, argv, true);
  Tarvo::YvoRegisterClasses();
  PApplication app("com.tovik.Kelvra.MetadataPanelDemo", {}, DemoServices());
  app.Initialize();
  KelvraCore::RegisterFileSystemExtension();
  KelvraCore::InstallNodeGetters(true);
  InstallSidePanels();
  InstallMetadataPanel();

  // The folder name is fixed and the folder is removed at the end, so two runs at the same time
  // would share it.
  const std::string folder = std::filesystem::temp_directory_path() / "kelvra-metadata-demo";
  std::filesystem::create_directories(folder);
  // Only this file gets camera tags, which is why the "one" mode picks it. A # after a tag name
  // makes exiftool take the value as the raw number instead of its printed text.
  MakeJPEG(folder + "/harbour-1.jpg",
           "-XMP-photoshop:Headline='Harbour at dusk' -XMP-dc:Description='Boats by the quay' "
           "-XMP-dc:Creator='Ada Quill' -XMP-photoshop:City=Porto -XMP-xmpRights:Marked=True "
           "-XMP-tiff:Make=OLYMPUS -XMP-exif:MeteringMode#=5 -XMP-exif:FNumber=2.8 "
           "-XMP-exif:ExposureTime=1/250 -XMP-exif:ISO=200 -XMP-exif:LightSource#=9");
  MakeJPEG(folder + "/harbour-2.jpg",
           "-XMP-photoshop:Headline='Harbour at dusk' -XMP-dc:Description='Gulls on the wall' "
           "-XMP-dc:Creator='Ada Quill' -XMP-photoshop:City=Porto -XMP-xmpRights:Marked=True");

  auto* document =
      new BrowserDocument(app.Services(),
                          KelvraCore::NodeList{KelvraCore::KelvraNode::GetNode(
                              KelvraCore::MakeFileSystemUri(CString::FromUTF8(folder)))},
                          0);
  document->Open();
  SelectionAdapter adapter;
  // "one" as the second argument selects the first file alone, so that the
  // camera placard shows its settings.
  const bool one = argc > 2 && std::string(argv[2]) == "one";
  adapter.selection = {LoadedNode(folder + "/harbour-1.jpg")};
  if (!one)
    adapter.selection.push_back(LoadedNode(folder + "/harbour-2.jpg"));
  BrowserWindow* window = document->GetWindow();
  window->UnregisterNodeAdapter(1);
  window->RegisterNodeAdapter(1, &adapter);
  // A narrow label column, and IPTC Core open in place of File Properties,
  // so that the small panel shows the edited fields.
  GetPreferences()->SetLong(CString("MetadataPaneLabelWidth"), 70);
  // The list comes by reference, so the two flags below change the shared groups, not a copy.
  MetadataGroupList& groups = GetMetadataGroups(true);
  groups[0].expanded = false;
  groups[2].expanded = true;
  PBrowserTabHub* hub = GetOrCreateTabHub(document);
  // A workspace that already shows the pane is left as it is; docking happens only when there is
  // none.
  if (hub->GetMetadataPane() == nullptr)
    hub->InsertPanelIntoDock(hub->GetMetadataPanel(), 0, true, false);
  if (PMetadataList* list = FindMetadataList(*window))
    list->ResetSelection();

  // "dialog" as the second argument opens the template dialog over the
  // window, filled from the first file.
  if (argc > 2 && std::string(argv[2]) == "dialog") {
    // The selection cannot be empty here, as the first file is put in whatever the mode.
    adapter.focus = adapter.selection.front();
    std::unique_ptr<Tarvo::CWindow> dialog(
        Tarvo::MakeWindowFromResourceName("PCreateTemplateDialog.yvo", window));
    // If the description builds no window, the run goes straight to the cleanup.
    if (dialog) {
      // The callback captures nothing, so the dialog travels through the data pointer. It stops
      // its own timer first and then asks the dialog to close, which ends Run.
      Tarvo::CTimer close(
          Tarvo::CSystemTime(seconds),
          [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
            timer.StopTicking();
            static_cast<Tarvo::CWindow*>(data)->SetClosing(true);
          },
          dialog.get());
      close.StartTicking();
      dialog->Run();
      // The dialog may have been closed by hand before the time was up; the timer must not tick on
      // with its pointer.
      close.StopTicking();
    }
    window->UnregisterNodeAdapter(1);
    std::filesystem::remove_all(folder);
    // Ends the process without running destructors, so the adapter and the folder have to be dealt
    // with before this call.
    std::_Exit(0);
  }

  Tarvo::CTimer deadline(
      Tarvo::CSystemTime(seconds),
      [](Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
        timer.StopTicking();
        static_cast<Tarvo::CWindow*>(data)->SetClosing(true);
      },
      window);
  deadline.StartTicking();
  // Returns once the window is closing, through the deadline or by hand.
  window->RunExecute();
  deadline.StopTicking();
  window->UnregisterNodeAdapter(1);
  std::filesystem::remove_all(folder);
  std::_Exit(0);
}
