//===- application/metadatapanel/FileInfoLibrary.h - File Info library calls ===//
//
// The metadata dialog and template library gives the Metadata panel its
// custom field groups and keeps the metadata templates as presets. The
// program reaches it only through the calls below, each made after
// InitializeFileInfoLibrary() (application/shell/ShellLibraries.h)
// answered true; a call that answers other than 0, or a session of 0,
// ends that use of the library.
//
// On Linux there is no such library: the installed FileInfoLibrary is our
// own, which has no custom panels and keeps each template as an ".xmp"
// file named after it in the templates folder. Tests install a fake.
// Texts cross the boundary as plain strings.
//
// Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_METADATAPANEL_FILEINFOLIBRARY_H
#define APPLICATION_METADATAPANEL_FILEINFOLIBRARY_H

#include <cstdint>
#include <string>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

/// One item of a custom panel.
struct FileInfoPanelItem {
  Tarvo::CString panelName;
  Tarvo::CString label;
  Tarvo::CString namespaceURI;
  Tarvo::CString property;
  bool readOnly = false;
  Tarvo::CString itemType;
};

/// The settings a session is made for.
struct FileInfoSettings {
  Tarvo::CString locale;
};

/// The dialog record the library fills with its defaults.
struct FileInfoDialogRecord {
  Tarvo::CString locale;
  bool showCustomPanels = true;
};

using FileInfoSession = void*;

class FileInfoLibrary {
public:
  virtual ~FileInfoLibrary() = default;
  virtual int32_t DoDynamicPanesExist(bool& exist) = 0;
  /// A session, or null.
  virtual FileInfoSession Make(const FileInfoSettings& settings) = 0;
  virtual void Dispose(FileInfoSession session) = 0;
  virtual int32_t SimulateDialogInit(FileInfoSession session) = 0;
  virtual int32_t SimulateDialogTerm(FileInfoSession session) = 0;
  /// The next custom item; more is false after the last.
  virtual int32_t GetNextPanelItemRecord(FileInfoSession session, FileInfoPanelItem& item,
                                         bool& more) = 0;
  virtual int32_t GetPresetPath(Tarvo::CString& path) = 0;
  virtual int32_t GetPresetList(std::vector<Tarvo::CString>& names) = 0;
  virtual int32_t GetPresetXMP(const Tarvo::CString& name, Tarvo::CString& packet) = 0;
  virtual int32_t DeletePreset(const Tarvo::CString& name) = 0;
  /// Stores the template; one of the same name is replaced only once the
  /// new one is completely written (on failure it stays as it was).
  virtual int32_t AddPreset(const Tarvo::CString& name, const Tarvo::CString& packet) = 0;
  virtual void DefaultDialogInitRecord(FileInfoDialogRecord& record) = 0;
};

/// Has the shell's File Info start succeed, so the library in use answers
/// (the shell alone knows no such library). Called once at start.
void InstallOwnFileInfoLibrary();

/// Installs library (not owned; null: our own again); answers the previous.
FileInfoLibrary* SetFileInfoLibrary(FileInfoLibrary* library);

// The calls, by the names callers know them by --------------------------------------------------

int32_t FileInfoDoDynamicPanesExist(bool& exist);
FileInfoSession FileInfoMake_Internal(const FileInfoSettings& settings);
void FileInfoDispose(FileInfoSession session);
int32_t FileInfoDoSimulateDialogForCustomPanelDataRecInit(FileInfoSession session);
int32_t FileInfoDoSimulateDialogForCustomPanelDataRecTerm(FileInfoSession session);
int32_t FileInfoGetNextPanelItemRecord(FileInfoSession session, FileInfoPanelItem& item,
                                       bool& more);
int32_t FileInfoGetPresetPath_Internal(Tarvo::CString& path);
int32_t FileInfoGetPresetList(std::vector<Tarvo::CString>& names);
int32_t FileInfoGetPresetXMP_Internal(const Tarvo::CString& name, Tarvo::CString& packet);
int32_t FileInfoDeletePreset(const Tarvo::CString& name);
int32_t FileInfoAddPreset(const Tarvo::CString& name, const Tarvo::CString& packet);
void DefaultFileInfoDialogInitRecord_Internal(FileInfoDialogRecord& record);

/// The metadata templates folder the operators read
/// (KelvraCore::GetMetadataTemplatesFolder): "$XDG_DATA_HOME/Tovik/XMP/
/// Metadata Templates", made (0700) when missing; "" when it cannot be
/// made.
std::string MetadataTemplatesFolder();

} // namespace KelvraUI

#endif
