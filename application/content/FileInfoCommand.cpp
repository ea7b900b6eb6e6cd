//===- application/content/FileInfoCommand.cpp - File Info for the selection ===//
#include "application/content/FileInfoCommand.h"

#include <string>
#include <vector>

#include "application/content/BrowserPane.h"
#include "application/content/BrowserPaneHost.h"
#include "application/content/PaneInlineRename.h"
#include "application/shell/ApplicationServices.h"
#include "application/shell/PApplication.h"
#include "application/shell/ShellAlerts.h"
#include "application/shell/ShellLibraries.h"
#include "application/shell/UILanguage.h"
#include "core/metadata/Metadata.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CAlertPresenter.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraUI {

using Tarvo::CString;

namespace {

// The File Info of an application given none: no write is pending, every
// dialog answers cancelled, nothing is queued or written.
class UnsetFileInfo final : public FileInfoServices {
public:
  bool WritesPending() override { return false; }
  bool RunDialog(const CString&, bool, CString&) override { return false; }
  void QueueWrite(const BrowserNodeRef&, const CString&) override {}
  void StartWrite(BrowserWindow*) override {}
};

// The File Info services of the services the pane's host hands it.
FileInfoServices& Calls(BrowserPane& pane) {
  static UnsetFileInfo unset;
  // Asked anew on each call, so services handed over later take effect at once. The object stays
  // with its owner; only a reference is passed on.
  FileInfoServices* given = pane.GetHost().GetServices().FileInfo();
  return given != nullptr ? *given : unset;
}

// Only an answer of exactly 1 counts, on both sides: a capability answered otherwise makes the
// item read-only, while a descriptor answered otherwise does not.
bool ReadOnly(const BrowserNodeRef& node) {
  const KelvraCore::CallbackRef none;
  if (node->TestCapability(KelvraCore::kContentCanSetXmp, none) != 1)
    return true;
  for (const int32_t bit : {KelvraCore::kItemLockedByUser, KelvraCore::kItemNeverWritable, KelvraCore::kItemNoWritePermission, KelvraCore::kItemExternalEditInProgress})
    if (node->TestDescriptor(bit, none) == 1)
      return true;
  return false;
}

std::string Serialise(const SXMPMeta& meta) {
  std::string packet;
  meta.SerializeToBuffer(&packet, kXMP_UseCompactFormat, 0);
  return packet;
}

} // namespace

void FileInfoServices::LoadDictionary(const std::string&) {}

void RunFileInfoCommand(BrowserPane& pane) {
  if (Calls(pane).WritesPending()) {
    AlertRequest ask;
    ask.message = "$$$/Kelvra/Alert/Metadata/MetadataWriteJobBusy/DadiZizu=Metadata write "
                  "operations are pending. If you continue and modify metadata in File Info "
                  "panel, they may overwrite the pending metadata write operations. Would you "
                  "like to continue?";
    ask.message.ConvertZString();
    ask.style = Tarvo::kAlertStyle_YesNo;
    ask.key = "DNSAMetadataWriteJobBusyForFileInfo";
    if (!ShowDontShowAgainAlert(ask))
      return;
  }
  ShowFileInfoForSelection(pane);
}

std::string FileInfoDictionaryPath() {
  // For English the empty path makes ShowFileInfo skip the load.
  if (GetUILanguageName().UTF8String() == "English")
    return std::string();
  Tarvo::CFile file;
  if (!FindLocalizedResource(CString("DadiZizu.dat"), file, 0))
    return std::string();
  return file.Path().UTF8String();
}

bool ShowFileInfoForSelection(BrowserPane& pane) {
  // Lives until ShowFileInfo has returned, so it spans the whole dialog. A direct call of
  // ShowFileInfo runs without this scope.
  AppModalUIScope modal;
  return ShowFileInfo(pane, KelvraCore::NodeList());
}

bool ShowFileInfo(BrowserPane& pane, const KelvraCore::NodeList& given) {
  // Any name being typed is dropped before the selection is read.
  pane.Renaming().CloseEditFieldWithoutCommit();
  const KelvraCore::NodeList nodes = given.empty() ? pane.GetSelectedNodes(true) : given;
  // items and metadata run in parallel: an item is added to both or to neither, because the loop
  // that queues the edits pairs them by index.
  std::vector<BrowserNodeRef> items;
  std::vector<boost::shared_ptr<KelvraCore::Metadata>> metadata;
  bool readOnly = false;
  for (const BrowserNodeRef& node : nodes) {
    if (!node)
      continue;
    boost::shared_ptr<KelvraCore::Metadata> md;
    if (!node->GetMetadata(&md, true, KelvraCore::CallbackRef(), 2, 4) || !md)
      continue;
    items.push_back(node);
    metadata.push_back(md);
    // One protected item makes the dialog read-only for the whole selection, since a single edited
    // packet serves all of them.
    readOnly = readOnly || ReadOnly(node);
  }
  if (items.empty())
    return false;

  bool queued = false;
  try {
    std::string packet;
    if (items.size() == 1) {
      packet = Serialise(metadata.front()->GetXMP());
    } else {
      // Several items are shown as one merged packet, which is never written as it stands: the
      // edited result is distributed into each item's own XMP below.
      SXMPMeta merged;
      for (const auto& md : metadata)
        SXMPUtils::CollectMultiFileXMP(md->GetXMP(), &merged);
      packet = Serialise(merged);
    }
    if (InitializeFileInfoLibrary()) {
      static bool dictionaryLoaded = false;
      if (!dictionaryLoaded) {
        // Set before the path is known, so an empty path is not looked up again in this process.
        // When the library fails to initialise, the flag stays false and a later dialog tries
        // again.
        dictionaryLoaded = true;
        if (const std::string path = FileInfoDictionaryPath(); !path.empty())
          Calls(pane).LoadDictionary(path);
      }
    }
    CString edited;
    bool accepted = false;
    try {
      accepted = Calls(pane).RunDialog(CString::FromUTF8(packet), readOnly, edited);
    } catch (...) {
      accepted = false; // a failing dialog counts as cancelled
    }
    // readOnly is tested again here, so a dialog that reports acceptance on a read-only selection
    // still queues nothing.
    if (accepted && !readOnly) {
      if (items.size() == 1) {
        Calls(pane).QueueWrite(items.front(), edited);
      } else {
        const std::string text = edited.UTF8String();
        const SXMPMeta changes(text.data(), static_cast<unsigned>(text.size()));
        for (size_t i = 0; i < items.size(); ++i) {
          // Copying an SXMPMeta object only shares its tree. Clone makes a separate one, so
          // distributing the changes leaves the XMP held by the node's metadata as it was.
          SXMPMeta copy = metadata[i]->GetXMP().Clone();
          SXMPUtils::DistributeMultiFileXMP(changes, &copy);
          Calls(pane).QueueWrite(items[i], CString::FromUTF8(Serialise(copy)));
        }
      }
      // Started once, after the loop, so one write serves all the queued packets.
      Calls(pane).StartWrite(pane.GetBrowserWindow());
      queued = true;
    }
  } catch (const XMP_Error&) {
    queued = false; // a packet the XMP library refuses writes nothing
  }
  // Reached after a cancelled dialog and after an XMP error too, not only when edits were queued.
  pane.MarkMenusDirty();
  return queued;
}

} // namespace KelvraUI
