//===- application/shell/ApplicationServices.h - What the application asks ===//
//
// The application object's calls into services above the shell, one
// interface per header of this folder, each implemented by one owner:
// ScriptServices, ExportServices, DialogServices, RemotePanelServices,
// FavoritesServices, BrowserServices, PreviewPanelServices,
// PreviewItemActions, PreviewViewChoice, MetadataFieldServices,
// KeywordEditServices and SystemServices (the shell's own), with
// WorkspaceServices (WorkspaceServices.h) and OperatorRunners
// (SynchronizedWindows.h). The content pane's parts are declared by the
// content pane's headers (DevelopSettingsServices, FileInfoServices,
// ThumbnailMenuServices, DisplayTemplateServices, FileTaskServices), the
// Folders panel's
// (FolderRenameServices, the dialogs' side of its renames), the browser's
// (WindowCommandServices) and the dialogs' (DialogScripts, the scripting
// host's side of the dialogs; RenameSettingsServices, the batch rename's
// side of the reset dialog; PreferencesDialogObjects, the script object
// model's side of the preferences' events) and the batch rename's
// (ModelRenameServices, the script object model's side of it): their
// getters answer null when unset, and the component that asks answers
// with an unset part of its own.
//
// The program's entry composes one of each into ApplicationServices::Parts,
// whose members are references, so that a part it leaves out does not
// compile, and hands the services to the application object at its
// construction, which hands them on to what it makes. The
// system's services and the window commands' paste and Cmd+D question
// have bodies of their own, which the program keeps.
//
// The parts are only declared here: a file that calls one includes that
// part's header.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_APPLICATIONSERVICES_H
#define APPLICATION_SHELL_APPLICATIONSERVICES_H

namespace KelvraUI {

class BrowserServices;
class DevelopSettingsServices;
class DocumentHost;
class DialogScripts;
class DialogServices;
class DisplayTemplateServices;
class ExportServices;
class FavoritesServices;
class FileInfoServices;
class FileTaskServices;
class FolderRenameServices;
class KeywordEditServices;
class MetadataFieldServices;
class ModelRenameServices;
class OperatorRunners;
class PApplication;
class PreferencesDialogObjects;
class PreviewItemActions;
class PreviewPanelServices;
class PreviewViewChoice;
class RemotePanelServices;
class RenameSettingsServices;
class ScriptServices;
class SystemServices;
class ThumbnailMenuServices;
class WindowCommandServices;
class WorkspaceServices;

/// One service of each kind. A part left unset (a test's application
/// object) does nothing and answers false, null, zero or empty (the link
/// URL itself, the framework's plain undo stack, no write check), but for
/// the system's, whose interface has bodies of its own. Does not own the
/// services.
class ApplicationServices {
public:
  /// Every part the program gives: each must be named.
  struct Parts {
    ScriptServices& scripts;
    ExportServices& exports;
    DialogServices& dialogs;
    BrowserServices& browser;
    RemotePanelServices& remotePanels;
    FavoritesServices& favorites;
    WorkspaceServices& workspaces;
    PreviewPanelServices& previewPanels;
    PreviewItemActions& previewItems;
    PreviewViewChoice& previewViews;
    OperatorRunners& operators;
    KeywordEditServices& keywordEdits;
    MetadataFieldServices& metadataFields;
    DevelopSettingsServices& developSettings;
    FileInfoServices& fileInfo;
    ThumbnailMenuServices& thumbnailMenus;
    DisplayTemplateServices& displayTemplates;
    FileTaskServices& fileTasks;
    FolderRenameServices& folderRenames;
    WindowCommandServices& windowCommands;
    DialogScripts& dialogScripts;
    RenameSettingsServices& renameSettings;
    ModelRenameServices& modelRenames;
    PreferencesDialogObjects& preferencesDialogs;
  };

  ApplicationServices() = default;
  /// Every part of the program; the system's are the shell's own.
  explicit ApplicationServices(const Parts& parts);
  ApplicationServices(ScriptServices* scripts, ExportServices* exports, DialogServices* dialogs,
                      BrowserServices* browser = nullptr, SystemServices* system = nullptr)
      : fScripts(scripts), fExports(exports), fDialogs(dialogs), fBrowser(browser), fSystem(system) {}

  ScriptServices& Scripts() const;
  ExportServices& Exports() const;
  DialogServices& Dialogs() const;
  BrowserServices& Browser() const;
  SystemServices& System() const;
  RemotePanelServices& RemotePanels() const;
  FavoritesServices& Favorites() const;
  WorkspaceServices& Workspaces() const;
  PreviewPanelServices& PreviewPanels() const;
  PreviewItemActions& PreviewItems() const;
  PreviewViewChoice& PreviewViews() const;
  OperatorRunners& Operators() const;
  KeywordEditServices& KeywordEdits() const;
  MetadataFieldServices& MetadataFields() const;
  DevelopSettingsServices* DevelopSettings() const { return fDevelopSettings; }
  FileInfoServices* FileInfo() const { return fFileInfo; }
  ThumbnailMenuServices* ThumbnailMenus() const { return fThumbnailMenus; }
  /// Null when none was set: the extra lines' templates give no text.
  DisplayTemplateServices* DisplayTemplates() const { return fDisplayTemplates; }
  /// Null when none was set: a file task's operator runs to its end in a
  /// nested loop (FileTasks.h).
  FileTaskServices* FileTasks() const { return fFileTasks; }
  /// Null when none was set: the Folders panel renames a folder as a file.
  FolderRenameServices* FolderRenames() const { return fFolderRenames; }
  /// Null when none was set: the browser answers with that interface's
  /// own bodies (WindowCommands() in WindowCommandServices.h).
  WindowCommandServices* WindowCommands() const { return fWindowCommands; }
  /// Null when none was set (DialogScripts.h).
  DialogScripts* DialogScripting() const { return fDialogScripts; }
  /// Null when none was set (ResetDialog.h).
  RenameSettingsServices* RenameSettings() const { return fRenameSettings; }
  /// Null when none was set: the core renames every model's files
  /// (BatchRenameDialog.h).
  ModelRenameServices* ModelRenames() const { return fModelRenames; }
  /// Null when none was set: the preferences' script events carry no
  /// object (PreferencePanels.h).
  PreferencesDialogObjects* PreferencesDialogs() const { return fPreferencesDialogs; }

  /// The application object whose services these are, while it runs:
  /// from its Initialize to its destructor. Null before and after, and for
  /// services that no application holds (a test's, UnsetServices()).
  PApplication* Application() const { return fApplication; }
  /// The document hosts of the application object whose services these
  /// are, from its construction to its destruction; every part unset
  /// without one.
  const DocumentHost& Documents() const;

  /// Each answers the part it replaces.
  ScriptServices* SetScripts(ScriptServices* services);
  ExportServices* SetExports(ExportServices* services);
  DialogServices* SetDialogs(DialogServices* services);
  BrowserServices* SetBrowser(BrowserServices* services);
  SystemServices* SetSystem(SystemServices* services);
  RemotePanelServices* SetRemotePanels(RemotePanelServices* services);
  FavoritesServices* SetFavorites(FavoritesServices* services);
  WorkspaceServices* SetWorkspaces(WorkspaceServices* services);
  PreviewPanelServices* SetPreviewPanels(PreviewPanelServices* services);
  PreviewItemActions* SetPreviewItems(PreviewItemActions* actions);
  PreviewViewChoice* SetPreviewViews(PreviewViewChoice* choice);
  OperatorRunners* SetOperators(OperatorRunners* runners);
  KeywordEditServices* SetKeywordEdits(KeywordEditServices* services);
  MetadataFieldServices* SetMetadataFields(MetadataFieldServices* services);
  DevelopSettingsServices* SetDevelopSettings(DevelopSettingsServices* services);
  FileInfoServices* SetFileInfo(FileInfoServices* services);
  ThumbnailMenuServices* SetThumbnailMenus(ThumbnailMenuServices* services);
  DisplayTemplateServices* SetDisplayTemplates(DisplayTemplateServices* services);
  FileTaskServices* SetFileTasks(FileTaskServices* services);
  FolderRenameServices* SetFolderRenames(FolderRenameServices* services);
  WindowCommandServices* SetWindowCommands(WindowCommandServices* commands);
  DialogScripts* SetDialogScripting(DialogScripts* scripts);
  RenameSettingsServices* SetRenameSettings(RenameSettingsServices* services);
  ModelRenameServices* SetModelRenames(ModelRenameServices* services);
  PreferencesDialogObjects* SetPreferencesDialogs(PreferencesDialogObjects* objects);

private:
  ScriptServices* fScripts = nullptr;
  ExportServices* fExports = nullptr;
  DialogServices* fDialogs = nullptr;
  BrowserServices* fBrowser = nullptr;
  SystemServices* fSystem = nullptr;
  RemotePanelServices* fRemotePanels = nullptr;
  FavoritesServices* fFavorites = nullptr;
  WorkspaceServices* fWorkspaces = nullptr;
  PreviewPanelServices* fPreviewPanels = nullptr;
  PreviewItemActions* fPreviewItems = nullptr;
  PreviewViewChoice* fPreviewViews = nullptr;
  OperatorRunners* fOperators = nullptr;
  KeywordEditServices* fKeywordEdits = nullptr;
  MetadataFieldServices* fMetadataFields = nullptr;
  DevelopSettingsServices* fDevelopSettings = nullptr;
  FileInfoServices* fFileInfo = nullptr;
  ThumbnailMenuServices* fThumbnailMenus = nullptr;
  DisplayTemplateServices* fDisplayTemplates = nullptr;
  FileTaskServices* fFileTasks = nullptr;
  FolderRenameServices* fFolderRenames = nullptr;
  WindowCommandServices* fWindowCommands = nullptr;
  DialogScripts* fDialogScripts = nullptr;
  RenameSettingsServices* fRenameSettings = nullptr;
  ModelRenameServices* fModelRenames = nullptr;
  PreferencesDialogObjects* fPreferencesDialogs = nullptr;

  // Set by the application object on its own copy only.
  friend class PApplication;
  PApplication* fApplication = nullptr;
  const DocumentHost* fDocuments = nullptr;
};

/// The part, or one of its interface's own when it is null (an interface
/// whose operations all have bodies).
template <typename Part> Part& OrOwn(Part* part) {
  static Part own;
  return part != nullptr ? *part : own;
}

/// Every part unset: what a window without a document, or a tool that
/// builds a document with no application, is handed.
const ApplicationServices& UnsetServices();

} // namespace KelvraUI

#endif
