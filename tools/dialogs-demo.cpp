//===- tools/dialogs-demo.cpp - The operation dialogs, for a look ---------===//
//
// Shows one of the operation dialogs as a person meets it, for
// tools/screenshot.sh; the first argument says which:
//
//   copy [stop|hold]  a copy of a test folder of 2,000 files under its
//                progress window (it opens after 1 s); with "stop", Stop is
//                pressed half a second after the window opened and what was
//                copied is checked and printed; with "hold", the loop stops
//                a third of a second after the window opened, so that the
//                window stays on the screen as it was drawn last, for a
//                picture, until the seconds have passed (the copy ends
//                meanwhile and is taken in after); "copyitems" copies the
//                2,000 files
//                themselves, whose large-operation notice (more than 25
//                items) opens the window at once
//   progress     the operator progress window of a 30 s operation (it opens
//                after 3 s)
//   conflict     the replace question of a copy with more items to come
//   status       the build-cache status window after 7 files
//   options      the build-cache options dialog over a browser window
//   link         the alert with a link and its don't-show-again box
//   commands     the alert with four commands
//   input        the input dialog asking for a preset name
//   details      the show-details dialog with a rename preview
//   slideshow    the slideshow options dialog
//   write        the metadata write window of a 30 s write (it opens
//                after 5 s)
//   saveworkspace  the save-workspace dialog over a browser window, two
//                user workspaces saved before it
//   deleteworkspace  the delete-workspace dialog over those two
//   reset        the reset dialog of the start, the preferences box ticked
//   colour       the colour settings dialog over four settings files, the
//                suite synchronised (colourunsync: its file gone);
//                KELVRA_DEMO_EXPANDED=1 shows the expanded list
//   refresh      the diagnostics panel's refresh-period dialog
//   scripts      the preferences' start-up script list over three scripts,
//                one of them disabled
//   diagnostics  the diagnostics list with every page, the large-block
//                probe opened
//   preferences  the preferences dialog; KELVRA_DEMO_PANEL (1 and up)
//                says which panel it shows, with two inspector panels, a
//                favourite, three metadata groups, six associations and
//                two script panels made for it (none with
//                KELVRA_DEMO_NO_PANELS set)
//
// The second argument is the number of seconds the loop runs (default 5).
//
//===----------------------------------------------------------------------===//
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <boost/make_shared.hpp>

#include "application/browser/BrowserDocument.h"
#include "application/shell/MetadataFieldServices.h"
#include "application/shell/SortCriteria.h"
#include "application/shell/SynchronizedWindows.h"
#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/InfosetValue.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/XmlWorkspace.h"
#include "application/dialogs/BuildCacheOptionsDialog.h"
#include "application/dialogs/ConflictPrompts.h"
#include "application/dialogs/DebugList.h"
#include "application/dialogs/InputDialog.h"
#include "application/dialogs/LinkAndCommandAlerts.h"
#include "application/dialogs/OperatorRunners.h"
#include "application/dialogs/SetXMPTask.h"
#include "application/dialogs/ShowDetailsDialog.h"
#include "application/dialogs/SlideShowOptionsDialog.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/PBuildCacheStatusDialog.h"
#include "application/dialogs/PCopyProgressDialog.h"
#include "application/dialogs/OpenerAssociations.h"
#include "application/dialogs/PPreferencesDialog.h"
#include "application/dialogs/PreferencesScriptList.h"
#include "application/panels/PanelRegistry.h"
#include "application/panels/PlacesModel.h"
#include "application/dialogs/ProgressDialog.h"
#include "framework/controls/CListBox.h"
#include "framework/views/CSwitchPane.h"
#include "application/shell/DocumentHost.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "application/shell/Workspaces.h"
#include "application/shell/tests/DocumentHostFakes.h"
#include "application/shell/tests/MetadataFieldServicesFake.h"
#include "common/ZFileSpec.h"
#include "core/fs/FileSystemExtension.h"
#include "core/cache/KelvraNode.h"
#include "core/fileops/MoveCopyOperator.h"
#include "framework/controls/CSystemButton.h"
#include "framework/windows/CWindowState.h"
#include "framework/layout/CExpressView.h"
#include "framework/layout/YvoRegisterClasses.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CTask.h"
#include "framework/runtime/FrameworkIDs.h"
#include "formats/pixels/ColorProfile.h"
#include "platform/colour/PlatColour.h"
#include "platform/loop/PlatLoop.h"
#include "scripting/host/HostDialogScripts.h"
#include "scripting/host/StartupScripts.h"
#include "tools/DemoServices.h"

using namespace KelvraUI;
using Tarvo::CString;
namespace fs = std::filesystem;

namespace {

CString C(const std::string& text) { return CString::FromUTF8(text); }

/// An operation that reports progress from a thread of its own for a while.
class TimedOperator : public KelvraCore::Operator {
public:
  TimedOperator(double seconds, int32_t type) : fSeconds(seconds) { SetType(type); }
  ~TimedOperator() override {
    fStop = true;
    if (fThread.joinable())
      fThread.join();
  }
  void Start() override {
    SetProcessingStatus(KelvraCore::kProcessingInProgress);
    fThread = std::thread([this] {
      const int steps = static_cast<int>(fSeconds * 20);
      for (int i = 1; i <= steps && !fStop; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SetPercentageComplete(double(i) / steps);
        SetProcessedNodeCount(std::min<uint32_t>(7, i));
        KelvraCore::SendOperatorMessage(fSelf.lock());
      }
      SetOperationStatus(fStop ? KelvraCore::kOperationCancelled : KelvraCore::kOperationSucceeded);
      SetProcessingStatus(KelvraCore::kProcessingCompleted);
      KelvraCore::SendOperatorMessage(fSelf.lock());
    });
  }
  void Stop() override { fStop = true; }
  boost::weak_ptr<KelvraCore::Operator> fSelf;

private:
  double fSeconds;
  std::atomic<bool> fStop{false};
  std::thread fThread;
};

void RunFor(PApplication& app, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
  while (std::chrono::steady_clock::now() < end)
    app.Execute(Tarvo::CFlags<unsigned long>(0));
}

} // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "copy";
  const bool stop = argc > 2 && std::string(argv[2]) == "stop";
  const bool hold = argc > 2 && std::string(argv[2]) == "hold";
  const double seconds =
      argc > 3 ? std::atof(argv[3]) : argc > 2 && !stop && !hold ? std::atof(argv[2]) : 5.0;
  plat::InitEventLoop(argc, argv, true);
  Tarvo::YvoRegisterClasses();
  PApplication app("com.tovik.Kelvra.DialogsDemo", {}, DemoServices());
  app.Initialize();
  app.Open();
  KelvraCore::RegisterFileSystemExtension();
  KelvraCore::InstallNodeGetters(true);
  InstallDialogs();
  app.Services().SetOperators(&GetOperatorRunners());

  const std::string folder = fs::temp_directory_path() / "kelvra-dialogs-demo";
  fs::remove_all(folder);
  fs::create_directories(folder + "/source");
  fs::create_directories(folder + "/target");
  const auto node = [](const std::string& path) {
    return KelvraCore::KelvraNode::GetNode(KelvraCore::MakeFileSystemUri(C(path)));
  };

  if (which == "copy" || which == "copyitems") {
    // 2,000 files of 1 MiB, long enough to watch.
    const std::string block(1024 * 1024, 'k');
    KelvraCore::NodeList sources;
    for (int i = 0; i < 2000; ++i) {
      const std::string path = folder + "/source/photo-" + std::to_string(i) + ".jpg";
      std::ofstream(path) << block;
      if (which == "copyitems")
        sources.push_back(node(path));
    }
    if (which == "copy")
      sources.push_back(node(folder + "/source"));
    const std::string copied = which == "copy" ? folder + "/target/source" : folder + "/target";
    const auto op = KelvraCore::MoveCopyOperator::Create(ZFileSpec(C(folder + "/target")), sources,
                                                         KelvraCore::CallbackRef(), 0, false,
                                                         C("Copying 2000 items"), {}, KelvraCore::kPurposeCopy);
    op->SetType(KelvraCore::kOperatorTypeProgressBackground);
    PCopyProgressDialog* dialog = MakeCopyProgressDialog(op->GetProgressMessage(), nullptr);
    op->SetCallback(dialog->GetCallback());
    op->Start();
    dialog->SetOperator(op);
    // When the window opens, measured from the start of the copy.
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    while (IsOperationDialog(dialog) && !dialog->IsOpen() && elapsed() < 10)
      app.Execute(Tarvo::CFlags<unsigned long>(Tarvo::CProcess::kExecuteNoWait));
    if (IsOperationDialog(dialog) && dialog->IsOpen())
      std::printf("the window opened after %.2f s\n", elapsed());
    else
      std::printf("the copy ended after %.2f s, before its window opened\n", elapsed());
    std::fflush(stdout);
    if (stop) {
      RunFor(app, 0.5);
      if (IsOperationDialog(dialog))
        dialog->HandleCommand(Tarvo::CCommandMessage(Tarvo::kID_DefaultCancel.ID()));
      while (CountOperationDialogs() > 0)
        app.Execute(Tarvo::CFlags<unsigned long>(0));
      size_t complete = 0, other = 0;
      for (const auto& entry : fs::directory_iterator(copied)) {
        const bool whole = entry.path().filename().string().rfind("photo-", 0) == 0 &&
                           entry.path().extension() == ".jpg" && fs::file_size(entry.path()) == block.size();
        ++(whole ? complete : other);
      }
      std::printf("stopped: %zu complete copies, %zu other items in the target\n", complete, other);
    } else if (hold) {
      RunFor(app, 1.0 / 3);
      std::printf("holding the window for %.1f s\n", seconds);
      std::fflush(stdout);
      std::this_thread::sleep_for(std::chrono::milliseconds(long(seconds * 1000)));
      while (CountOperationDialogs() > 0)
        app.Execute(Tarvo::CFlags<unsigned long>(0));
    } else {
      RunFor(app, seconds - 1.0);
    }
  } else if (which == "progress") {
    auto op = boost::make_shared<TimedOperator>(30.0, KelvraCore::kOperatorTypeProgressBackground);
    op->fSelf = op;
    op->SetProgressMessage(C("Rotating files..."));
    ProgressDialog* dialog = MakeProgressDialog(op->GetProgressMessage(), nullptr, KelvraCore::CallbackRef(), false);
    op->SetCallback(dialog->GetCallback());
    op->Start();
    dialog->SetOperator(op);
    RunFor(app, seconds);
  } else if (which == "conflict") {
    AskReplace(nullptr,
               WithItemAndFolder(CString("$$$/Kelvra/AlertText/ReplaceFileExistsConflict=An item with the name "
                                         "^U^0^U already exists in ^U^1^U."),
                                 C(folder + "/target/harbour.jpg")),
               true);
  } else if (which == "status") {
    auto op = boost::make_shared<TimedOperator>(60.0, KelvraCore::kOperatorTypeProgress);
    op->fSelf = op;
    op->SetProgressMessage(C(folder + "/source"));
    PBuildCacheStatusDialog* dialog = MakeBuildCacheStatusDialog();
    op->SetCallback(dialog->GetCallback());
    op->Start();
    dialog->SetOperator(op);
    RunFor(app, seconds);
  } else if (which == "options") {
    auto* document =
        new BrowserDocument(app.Services(), KelvraCore::NodeList{node(folder + "/source")}, 0);
    document->Open();
    static BrowserDocument* shown = document;
    static struct Shown : FakeBrowserDocumentHost {
      ShellDocument* CurrentDocument() override { return shown; }
    } current;
    app.Documents().SetBrowser(&current);
    document->GetWindow()->PositionFrame(Tarvo::CRectL(20, 40, 1020, 740));
    std::unique_ptr<Tarvo::CWindow> dialog(
        Tarvo::MakeWindowFromResourceName("BuildCacheOptionsDialog.yvo", document->GetWindow()));
    if (dialog)
      dialog->Open();
    RunFor(app, seconds);
  } else if (which == "link") {
    MessageAlertWithURL alert(
        nullptr,
        CString("$$$/Kelvra/AlertText/UnsupportedGloam=The Tessaline Gloam plug-in did not recognize the format of "
                "one or more files. If these files are from a camera, you may need to update your version of the "
                "Tessaline Gloam plug-in. For details, see:"),
        CString("https://www.tovik.com/go/gloam_support"), CString("Tovik Kelvra"), Tarvo::kAlert_OK.ID(), true,
        false);
    alert.SetWindowState(Tarvo::CWindowState(Tarvo::kMonitor_Main, alert.RunSize(), Tarvo::CPointL(-50, -33)));
    alert.BuildWindow();
    alert.Open();
    RunFor(app, seconds);
  } else if (which == "commands") {
    TripleCommandAlert alert(nullptr, CString("What should Ctrl+D do in this window?"),
                             CString("You can change this later in the preferences."), CString("Tovik Kelvra"),
                             Tarvo::kAlert_Yes.ID(), false);
    alert.SetButtonLabel(Tarvo::kAlert_Yes.ID(), CString("Duplicate"));
    alert.SetButtonLabel(Tarvo::kAlert_All.ID(), CString("Deselect"));
    alert.SetButtonLabel(Tarvo::kAlert_No.ID(), CString("Nothing"));
    alert.SetWindowState(Tarvo::CWindowState(Tarvo::kMonitor_Main, alert.RunSize(), Tarvo::CPointL(-50, -33)));
    alert.BuildWindow();
    alert.Open();
    RunFor(app, seconds);
  } else if (which == "input") {
    InputDialog::GetBuilder();
    std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("InputDialog.yvo", nullptr));
    if (auto* dialog = dynamic_cast<InputDialog*>(window.get())) {
      dialog->SetTitle(CString("Save Preset"));
      dialog->Open();
      dialog->SetText(CString("Holiday 2026"));
    }
    RunFor(app, seconds);
  } else if (which == "details") {
    InstallShowDetailsDialog();
    std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("ShowDetailsDialog.yvo", nullptr));
    if (auto* dialog = dynamic_cast<ShowDetailsDialog*>(window.get())) {
      dialog->SetTitle(CString("Preview"));
      dialog->Open();
      DetailsColumns columns(2);
      for (int i = 1; i <= 12; ++i) {
        columns[0].push_back(C("IMG_" + std::to_string(4000 + i) + ".jpg"));
        columns[1].push_back(C("Harbour, " + std::to_string(i) + ".jpg"));
      }
      dialog->SetLines(2, columns, {0, 0});
      dialog->SetStatusText(C("12 files will be renamed"));
    }
    RunFor(app, seconds);
  } else if (which == "slideshow") {
    InstallSlideShowOptionsDialog();
    std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("SlideShowOptionsDialog.yvo", nullptr));
    if (window)
      window->Open();
    RunFor(app, seconds);
  } else if (which == "saveworkspace" || which == "deleteworkspace") {
    app.Services().SetWorkspaces(&GetBrowserWorkspaces());
    auto* document =
        new BrowserDocument(app.Services(), KelvraCore::NodeList{node(folder + "/source")}, 0);
    document->Open();
    app.SetCurrentDocument(document);
    document->GetWindow()->PositionFrame(Tarvo::CRectL(20, 40, 1020, 740));
    for (const char* name : {"Workspace 2", "Harbour"}) {
      XmlWorkspace workspace(C(name));
      if (!workspace.Capture(document))
        std::printf("could not save %s\n", name);
    }
    app.Workspaces().ListUserWorkspaces(true);
    std::unique_ptr<Tarvo::CWindow> dialog(Tarvo::MakeWindowFromResourceName(
        which == "saveworkspace" ? "SaveWorkspaceDialog.yvo" : "DeleteWorkspaceDialog.yvo", document->GetWindow()));
    if (dialog)
      dialog->Open();
    RunFor(app, seconds);
    for (const char* name : {"Workspace 2", "Harbour"})
      XmlWorkspace(C(name)).RemoveFile(false);
  } else if (which == "reset") {
    std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("PResetDialog.yvo", nullptr));
    if (window) {
      window->Open();
      if (auto* box = dynamic_cast<Tarvo::CCheckButton*>(
              window->FindChildPane(Tarvo::CObjID("Kelvra/ResetDialog/ResetPreferencesCheck"), true))) {
        box->SetOn();
        window->HandleValue(Tarvo::CValueMessage(box, box->ID(), Tarvo::kValue_Changed));
      }
    }
    RunFor(app, seconds);
  } else if (which == "colour" || which == "colourunsync") {
    // Three settings files of the user's besides the one the program
    // ships, and a further one for the expanded list; the suite's current
    // file the shipped one, or a file that no longer reads.
    const std::string settings = folder + "/settings";
    const auto write = [](const std::string& path, const std::string& body) {
      fs::create_directories(fs::path(path).parent_path());
      std::ofstream(path) << "KelvraColorSettings 1\n" << body;
    };
    write(settings + "/Europe Prepress.csf",
          "Name: Europe Prepress 3\nDescription: Preparation of content for common printing conditions in "
          "Europe.\n");
    write(settings + "/Monitor Color.csf",
          "Name: Monitor Color\nDescription: Preparation of content for video presentation on the monitors "
          "of this computer.\n");
    write(settings + "/Studio.csf", "Name: Studio Proofing\n");
    write(settings + "/Other/Newsprint.csf", "Name: Newsprint\nDescription: For newspapers.\n");
    plat::colour::SetPresetFolders({settings});
    if (const char* expanded = std::getenv("KELVRA_DEMO_EXPANDED"))
      GetPreferences()->SetBool(CString("ShowCSFExpandedList"), std::string(expanded) == "1");
    Velmira::InitializeYCX();
    const plat::colour::YCX_FileSpec current{which == "colour" ? settings + "/Europe Prepress.csf"
                                                               : settings + "/Gone.csf"};
    plat::colour::YCX_SetColorWorkflowProc(Velmira::GetYCXApplication(), &current, 0, 0);
    std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("PColorSettingsDialog.yvo", nullptr));
    if (window)
      window->Open();
    RunFor(app, seconds);
  } else if (which == "refresh") {
    std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("DebugRefreshDialog.yvo", nullptr));
    if (window)
      window->Open();
    RunFor(app, seconds);
  } else if (which == "scripts" || which == "diagnostics") {
    // The list alone, over a window of the program's.
    InputDialog::GetBuilder();
    std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("InputDialog.yvo", nullptr));
    if (window) {
      window->PositionFrame(Tarvo::CRectL(340, 200, 740, 560));
      const Tarvo::CRectL frame(0, 0, 400, 360);
      Tarvo::CListSheet* list = nullptr;
      if (which == "scripts") {
        app.Services().SetDialogScripting(&KelvraScripting::GetHostDialogScripts());
        const std::string scripts = KelvraScripting::StartupScriptFolder(2).UTF8String();
        fs::create_directories(scripts);
        const char* block = "<ScriptInfo xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xml:lang=\"en_US\">";
        std::ofstream(scripts + "/demo-tagger.jsx")
            << "/*" << block << "<dc:title>Keyword Tagger</dc:title><dc:description>Adds the keywords of the "
            << "folder's name to every photo it holds.</dc:description></ScriptInfo>*/\n";
        std::ofstream(scripts + "/demo-export.jsx") << "1;\n";
        std::ofstream(scripts + "/demo-contact.jsx")
            << "/*" << block << "<dc:title>Contact Sheet</dc:title></ScriptInfo>*/\n";
        GetPreferences()->SetStringArray(CString("DisabledScripts"), {CString("demo-export")});
        list = new PreferencesScriptList(*window, frame, Tarvo::CObjID("Kelvra/Demo/ScriptList"));
      } else {
        GetPreferences()->SetBool(CString("FragmentationDisclosure"), true);
        list = new DebugList(*window, frame, Tarvo::CObjID("Kelvra/DebugPane/DebugList"));
      }
      list->InitializeView();
      window->Open();
      window->InvalidateView();
    }
    RunFor(app, seconds);
    if (which == "scripts")
      for (const char* name : {"demo-tagger.jsx", "demo-export.jsx", "demo-contact.jsx"})
        fs::remove(KelvraScripting::StartupScriptFolder(2).UTF8String() + "/" + name);
  } else if (which == "preferences") {
    static struct Fields final : FakeMetadataFieldServices {
      PreferenceFieldGroupList MetadataGroups() override {
        auto field = [](const char* label, int32_t row, bool visible) {
          return PreferenceField{CString::FromUTF8(label), row, visible};
        };
        PreferenceFieldGroupList groups(3);
        groups[0] = {CString("$$$/Kelvra/Metadata/Head/File=File Properties"), CString("fileRoot"), 0,
                     {field("Filename", 0, true), field("Document Kind", 1, true), field("Date Created", 2, false),
                      field("File Size", 3, true)}};
        groups[1] = {CString("IPTC Core"), CString("iptcRoot"), 0, {field("Creator", 0, true), field("Headline", 1, true)}};
        groups[2] = {CString("Camera Data (Exif)"), CString("exifRoot"), 0,
                     {field("Exposure", 0, false), field("Focal Length", 1, false)}};
        for (PreferenceFieldGroup& group : groups)
          group.state = FieldGroupState(group);
        return groups;
      }
    } fields;
    app.Services().SetMetadataFields(&fields);
    // A few associations in memory, as the program's file would give them.
    for (const auto& [description, extensions] : std::vector<std::pair<const char*, const char*>>{
             {"JPEG file", "jpg jpeg jpe"}, {"TIFF file", "tif tiff"}, {"PNG file", "png"},
             {"PDF document", "pdf"}, {"Text document", "txt"}, {"HTML page", "htm html"}}) {
      OpenerAssociation entry;
      entry.description = entry.displayDescription = CString(description);
      entry.extensions = CString(extensions);
      OpenerAssociations().push_back(entry);
    }
    PivotViewPanelRegistry::Instance()->AddPanel(PanelModel::Make(CString("Camera Data"), CString(), true, false, 1));
    PivotViewPanelRegistry::Instance()->AddPanel(PanelModel::Make(CString("Location"), CString(), true, false, 2));
    fs::create_directories(folder + "/Shoots");
    PlacesModel::Instance()->AddPlace(PlacesModel::kShown, node(folder + "/Shoots"));
    std::unique_ptr<Tarvo::CWindow> window(Tarvo::MakeWindowFromResourceName("PPreferencesDialog.yvo", nullptr));
    if (auto* dialog = dynamic_cast<PPreferencesDialog*>(window.get())) {
      if (std::getenv("KELVRA_DEMO_NO_PANELS") == nullptr) {
        dialog->AddPanel(CString("Uploads"));
        dialog->AddPanel(CString("Captions"));
      }
      const char* panel = std::getenv("KELVRA_DEMO_PANEL");
      if (panel != nullptr && std::atoi(panel) > 0) {
        dialog->PanelSwitcher()->SetCaseIndex(static_cast<unsigned long>(std::atoi(panel)));
        dialog->PanelList()->SetSelectedPosition(std::atoi(panel), false);
      }
      dialog->Open();
      dialog->InvalidateView();
    }
    RunFor(app, seconds);
  } else if (which == "write") {
    auto op = boost::make_shared<TimedOperator>(30.0, KelvraCore::kOperatorTypeBackground);
    op->fSelf = op;
    app.GetTaskStack()->Do(new SetXMPTask(nullptr, op, {}, false));
    RunFor(app, seconds);
  }
  fs::remove_all(folder);
  std::fflush(stdout);
  std::_Exit(0);
}
