//===- application/shell/ShellHooks.cpp ------------------------------------===//
#include "application/shell/ShellHooks.h"

#include <atomic>

namespace KelvraUI {
namespace {
std::atomic<KeywordSetSaver> gKeywordSetSaver{nullptr};
std::atomic<MetadataPreferencesWriter> gMetadataPreferencesWriter{nullptr};
FavoritesHooks gFavoritesHooks;
PanelRegistrySaver gPanelRegistrySaver = nullptr;
PendingEditsWriter gPendingEditsWriter = nullptr;
ScriptingHooks gScriptingHooks;
RemotePanelHooks gRemotePanelHooks;
ExportHooks gExportHooks;
} // namespace

void SetKeywordSetSaver(KeywordSetSaver saver) { gKeywordSetSaver.store(saver); }
KeywordSetSaver GetKeywordSetSaver() { return gKeywordSetSaver.load(); }
void SetFavoritesHooks(const FavoritesHooks& hooks) { gFavoritesHooks = hooks; }
FavoritesHooks GetFavoritesHooks() { return gFavoritesHooks; }

void SetPanelRegistrySaver(PanelRegistrySaver saver) { gPanelRegistrySaver = saver; }
PanelRegistrySaver GetPanelRegistrySaver() { return gPanelRegistrySaver; }
void SetPendingEditsWriter(PendingEditsWriter writer) { gPendingEditsWriter = writer; }
PendingEditsWriter GetPendingEditsWriter() { return gPendingEditsWriter; }
void SetScriptingHooks(const ScriptingHooks& hooks) { gScriptingHooks = hooks; }
ScriptingHooks GetScriptingHooks() { return gScriptingHooks; }
void SetRemotePanelHooks(const RemotePanelHooks& hooks) { gRemotePanelHooks = hooks; }
RemotePanelHooks GetRemotePanelHooks() { return gRemotePanelHooks; }
void SetExportHooks(const ExportHooks& hooks) { gExportHooks = hooks; }
ExportHooks GetExportHooks() { return gExportHooks; }

void SetMetadataPreferencesWriter(MetadataPreferencesWriter writer) {
  gMetadataPreferencesWriter.store(writer);
}
MetadataPreferencesWriter GetMetadataPreferencesWriter() {
  return gMetadataPreferencesWriter.load();
}

} // namespace KelvraUI
