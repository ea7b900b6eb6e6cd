//===- application/kelvra/main.cpp - The Kelvra program -------------------===//
#include <string>

#include "application/browser/BrowserDocuments.h"
#include "application/browser/BrowserWindow.h"
#include "application/browser/WindowCommandServices.h"
#include "application/dialogs/BuildCacheOptionsDialog.h"
#include "application/dialogs/InputDialog.h"
#include "application/dialogs/OperationDialogs.h"
#include "application/dialogs/PendingMetadataEdits.h"
#include "application/dialogs/ResetDialog.h"
#include "application/metadatapanel/PCreateTemplateDialog.h"
#include "application/metadatapanel/PMetadataPane.h"
#include "application/panels/KeywordEdits.h"
#include "application/panels/SidePanels.h"
#include "application/preview/CinemaPreviewTab.h"
#include "application/preview/PresentationDocuments.h"
#include "application/rename/BatchRenameDialog.h"
#include "application/rename/BatchRenamePresets.h"
#include "application/rename/BatchRenamePreview.h"
#include "application/shell/PApplication.h"
#include "application/webpanels/RequestManager.h"
#include "framework/runtime/TarvoMain.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/model/ObjectModel.h"

namespace {

/// The Keywords panel's keyword lists go to the files through the queued
/// metadata writes, as the Metadata panel's edits do.
void InstallKeywordWriter() {
  // The hooks are filled in a local and handed over once at the end, when both members are set.
  KelvraUI::KeywordWriteHooks hooks;
  hooks.write = [](KelvraUI::BrowserWindow* window,
                   const std::vector<KelvraUI::KeywordWrite>& writes) {
    // Joins a list into one text with "; " between items, so "sea" and "sky" give "sea; sky" and
    // an empty list gives an empty text. The separator depends on the text gathered so far, so an
    // empty first item adds none.
    auto joined = [](const std::vector<Tarvo::CString>& items) {
      std::string text;
      for (const Tarvo::CString& item : items)
        text += (text.empty() ? "" : "; ") + item.UTF8String();
      return Tarvo::CString::FromUTF8(text);
    };
    KelvraUI::PendingMetadataEdits& edits = KelvraUI::PendingMetadataEdits::GetInstance();
    for (const KelvraUI::KeywordWrite& write : writes) {
      // Each write becomes two edits on the same node: the flat list under one namespace and the
      // hierarchical list under the other. Both are set on each pass, so the two properties stay
      // in step.
      edits.SetProperty(write.node, Tarvo::CString("http://ns.adobe.com/photoshop/1.0/"),
                        Tarvo::CString("Keywords"), joined(write.keywords));
      edits.SetProperty(write.node, Tarvo::CString("http://ns.adobe.com/lightroom/1.0/"),
                        Tarvo::CString("hierarchicalSubject"), joined(write.hierarchical));
    }
    // One commit is scheduled after the loop, so all files of the call are queued before it.
    edits.ScheduleCommit(window);
  };
  // Asks the same instance that the write hook fills, so keyword edits still queued there are part
  // of what this looks at.
  hooks.otherEditsPending = [] { return KelvraUI::PendingMetadataEdits::GetInstance().HasQueuedEdits(); };
  KelvraUI::SetKeywordWriteHooks(hooks);
}

/// The dialogs the browser window's commands run, where they exist.
void InstallWindowCommands() {
  // Starts from the calls already set and replaces only runDialog. Starting from an empty table
  // would drop the other calls.
  KelvraUI::WindowCommandCalls calls = KelvraUI::GetWindowCommandCalls();
  // True means that the resource name was recognised and its dialog run, not that the user
  // accepted it, since the dialogs' results are not passed on. The name is compared by content and
  // must not be null, because a std::string is built from it.
  calls.runDialog = [](KelvraUI::BrowserWindow& window, const char* resource, bool) {
    if (std::string(resource) == "BuildCacheOptionsDialog.yvo") {
      KelvraUI::RunBuildCacheOptionsDialog(&window);
      return true;
    }
    if (std::string(resource) == "PBatchRenameDialog.yvo") {
      KelvraUI::RunBatchRenameDialog(&window);
      return true;
    }
    if (std::string(resource) != "PCreateTemplateDialog.yvo")
      return false;
    KelvraUI::RunMetadataTemplateDialog(&window, nullptr);
    return true;
  };
  KelvraUI::SetWindowCommandCalls(calls);
}

} // namespace

// Every hook is installed before TarvoMain is entered. TarvoMain gets NewApplication as a
// function, not a finished application, so the application it creates finds the hooks in place.
int main(int argc, char** argv) {
  KelvraUI::InstallBrowserDocuments();
  KelvraUI::InstallDialogs();
  // Batch rename asks for a preset's name in the text input dialog.
  KelvraUI::SetBatchRenameNamePrompt(
      [](Tarvo::CWindow* owner, const Tarvo::CString& title, Tarvo::CString& name) {
        // The dialog's result goes back unchanged, and name is passed by reference so the typed
        // text can reach the rename dialog.
        return KelvraUI::RunInputDialog(owner, title, name);
      });
  // The reset dialog deletes the batch rename's last used settings.
  KelvraUI::SetLastRenameSettingsRemover([] { KelvraUI::DeleteLastUsedBatchRenamePreset(false); });
  KelvraUI::InstallSidePanels();
  KelvraUI::InstallMetadataPanel();
  KelvraUI::InstallPreviewPanels();
  KelvraUI::InstallPresentationDocuments();
  InstallKeywordWriter();
  // This builds on the command calls set at this moment, so a later install that set a whole new
  // table would lose its runDialog.
  InstallWindowCommands();
  KelvraUI::InstallRemotePanelServer();
  KelvraScripting::InstallScriptingHost();
  KelvraScripting::InstallScriptObjectModel();
  return Tarvo::TarvoMain(argc, argv, KelvraUI::NewApplication);
}
