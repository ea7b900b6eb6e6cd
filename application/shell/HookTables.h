//===- application/shell/HookTables.h - The process's hook tables ---------===//
//
// The list of the process-wide tables of calls, of the registries by name
// and of the single calls that one component installs for another below
// it. Each line gives the table, its header and its writer outside tests.
// The application object itself reaches the floors above it through the
// interfaces it is made with (ApplicationServices.h, DocumentHost.h).
//
// Tables of calls (tools/count-hook-tables.sh counts them):
//
//   table                   header                                  writer
//   FileInfoLibraryEntries  application/shell/ShellLibraries.h
//                           metadatapanel/FileInfoLibrary.cpp
//   FileOperatorMakers      core/fs/FileOperatorMakers.h
//                           core/fileops/FileOperators.cpp
//   NodeAccess              core/fs/NodeAccess.h         none: its default, or a test's
//   ExtractionHooks         core/extraction/NewExtractor.h          none: its default, or a test's
//   BuildCacheCalls         core/cache/BuildCacheOperator.h
//                           core/cachebuild/FSCacheBuilder.cpp
//   Sources                 core/fileops/PublishOperator.h none: its default, or a test's
//   RecentItemSource        core/search/RecentFiles.h
//                           application/shell/RecentItems.cpp
//   CacheExportCalls        core/services/CacheJobAccess.h
//                           core/cacheexport/CacheExportRegistration.cpp
//   CoreLifecycleCalls      core/services/CoreLifecycle.h           core/startup/CoreStartup.cpp
//   CoreServiceHooks        core/services/CoreServiceHooks.h
//                           core/startup/CoreStartup.cpp; its search slots
//                           core/search/SearchExtensions.cpp, its lifecycle slots
//                           core/services/CoreLifecycle.cpp
//   CoreInitParams          core/services/CoreSettings.h            core/services/CoreLifecycle.cpp
//   FormatLibraryCalls      core/services/FormatLibraryCalls.h      core/startup/CoreStartup.cpp
//   ImageStoreElementCalls  core/services/ImageStore.h              core/startup/CoreStartup.cpp
//   LoadToMemoryCalls       core/services/LoadToMemory.h
//                           core/cache/CachedImages.cpp
//   StoreUpdateCalls        core/services/StoreUpdater.h
//                           core/cache/CachedImages.cpp
//   PluginHostProcs         formats/handlers/FormatEngines.h
//                           formats/pluginhost/PluginHost.cpp
//   FormatEngineProcs       formats/handlers/FormatEngines.h        none: its default, or a test's
//   PluginMessageProcs      formats/handlers/PluginFileFormat.h
//                           formats/pluginhost/PluginHost.cpp
//   JPEGStreamProcs         formats/pixels/PixelStreams.h
//                           formats/handlers/FBJPEGStream.cpp
//   MenuBarHost             platform/win/PlatWinInternal.h          platform/menu/PlatMenu.cpp
//
// Registries by name, one writer for each name (the headers list them):
//
//   the standard panels' makers   application/browser/StandardPanelKinds.h
//   the window's dialogs          application/browser/WindowDialogs.h
//   what the shell has saved      application/shell/ShellHooks.h
//
// What the window's Folders list does after the content pane renamed an
// item is the Folders panel's own operation (PBrowserTabPanel::
// ContentsRenamed), reached through the window's panel hub.
//
// The places that Move To and Copy To offer, the Tools menu's metadata
// template submenus, the content pane's display templates and the runs of
// its file tasks with their progress dialogs, the Folders
// panel's folder-rename task, what the reset dialog deletes of the batch
// rename, a scripted model's own batch rename, the preferences dialog's
// script object, the workspace switcher's rebuild, the documents'
// navigation bars, the web panels' panes, the Keywords and Metadata
// panels' Find and review mode's new collection are operations of the
// services the program hands the application (FavoritesServices,
// ThumbnailMenuServices, DisplayTemplateServices, FileTaskServices,
// FolderRenameServices,
// RenameSettingsServices, ModelRenameServices, PreferencesDialogObjects,
// WorkspaceServices, ScriptServices, RemotePanelServices and the window
// commands).
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_HOOKTABLES_H
#define APPLICATION_SHELL_HOOKTABLES_H
#endif
