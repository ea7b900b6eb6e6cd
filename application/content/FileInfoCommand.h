//===- application/content/FileInfoCommand.h - File Info for the selection ===//
//
// The File Info command of the content pane: the metadata dialog over the
// XMP of one item, or over the merged XMP of several, read-only when an
// item cannot take XMP, is write-protected or is being edited outside.
// An accepted dialog's packet is queued as each item's new XMP (several
// items: distributed into each item's own packet first) and the window's
// metadata write is started.
//
// The dialog, the metadata write queue and the pending-writes test live
// above the pane: the program hands the application its FileInfoServices
// (ApplicationServices::SetFileInfo). Without them every dialog answers
// cancelled. The dialog's exceptions are swallowed and count as cancelled.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_FILEINFOCOMMAND_H
#define APPLICATION_CONTENT_FILEINFOCOMMAND_H

#include <string>

#include "application/content/BrowserNodeAdapter.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class BrowserPane;

/// The dictionary's load is the one operation an owner may leave out: its
/// body loads nothing.
class FileInfoServices {
public:
  virtual ~FileInfoServices() = default;

  /// Metadata writes are still pending (queued edits, a busy write job or
  /// a write operator).
  virtual bool WritesPending() = 0;
  /// Runs the dialog modally over the serialised packet; true when the
  /// user accepted, with the edited packet in edited.
  virtual bool RunDialog(const Tarvo::CString& packet, bool readOnly, Tarvo::CString& edited) = 0;
  /// Queues the serialised packet as the node's whole new XMP.
  virtual void QueueWrite(const BrowserNodeRef& node, const Tarvo::CString& packet) = 0;
  /// Starts the window's write of what was queued.
  virtual void StartWrite(BrowserWindow* window) = 0;
  /// Loads the file at path as the dialog's dictionary of translated
  /// texts.
  virtual void LoadDictionary(const std::string& path);
};

/// The dialog's dictionary for the interface language: "DadiZizu.dat"
/// among the resources of the language (its full code, then its first two
/// letters, then unlocalised); "" for English or when there is none.
std::string FileInfoDictionaryPath();

/// The "DadiZizu" command: while metadata writes are pending the user is
/// asked first (don't-show-again "DNSAMetadataWriteJobBusyForFileInfo");
/// on No nothing happens, else ShowFileInfoForSelection.
void RunFileInfoCommand(BrowserPane& pane);
/// ShowFileInfo for the selection inside the application's in-app-modal
/// scope.
bool ShowFileInfoForSelection(BrowserPane& pane);
/// Closes the inline editor and shows the dialog for nodes (empty: the
/// selection); true when edits were queued. Nothing is shown for items
/// without metadata.
bool ShowFileInfo(BrowserPane& pane, const KelvraCore::NodeList& nodes);

} // namespace KelvraUI

#endif
