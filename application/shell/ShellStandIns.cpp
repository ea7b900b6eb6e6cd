//===- application/shell/ShellStandIns.cpp --------------------------------===//
#include "application/shell/ShellStandIns.h"

#include <atomic>

namespace KelvraUI {
namespace {
// The two core settings use relaxed ordering in their accessors: each is a lone value, and no
// other data is published through it. Code that needs the two to change together gets no such
// guarantee here.
std::atomic<uint32_t> gCacheSizeLimit{100000};
std::atomic<bool> gUseLocalCaches{false};
// Null until an owner installs a function, so callers must test what the getter answers before
// calling it.
std::atomic<KeywordSetSaver> gKeywordSetSaver{nullptr};
std::atomic<MetadataPreferencesWriter> gMetadataPreferencesWriter{nullptr};
// From here on the hooks are plain objects without synchronisation; setting one while another
// thread reads it would be a data race.
FavoritesHooks gFavoritesHooks;
PanelRegistrySaver gPanelRegistrySaver = nullptr;
PendingEditsWriter gPendingEditsWriter = nullptr;
ScriptingHooks gScriptingHooks;
RemotePanelHooks gRemotePanelHooks;
} // namespace

void SetCoreCacheSizeLimit(uint32_t count) { gCacheSizeLimit.store(count, std::memory_order_relaxed); }
uint32_t GetCoreCacheSizeLimit() { return gCacheSizeLimit.load(std::memory_order_relaxed); }
void SetCoreUseLocalCaches(bool on) { gUseLocalCaches.store(on, std::memory_order_relaxed); }
bool GetCoreUseLocalCaches() { return gUseLocalCaches.load(std::memory_order_relaxed); }
void SetKeywordSetSaver(KeywordSetSaver saver) { gKeywordSetSaver.store(saver); }
KeywordSetSaver GetKeywordSetSaver() { return gKeywordSetSaver.load(); }
// Replaces both pointers together; passing a default-constructed FavoritesHooks uninstalls them.
void SetFavoritesHooks(const FavoritesHooks& hooks) { gFavoritesHooks = hooks; }
// Answers a copy, so hooks fetched earlier do not follow a later SetFavoritesHooks.
FavoritesHooks GetFavoritesHooks() { return gFavoritesHooks; }

void SetPanelRegistrySaver(PanelRegistrySaver saver) { gPanelRegistrySaver = saver; }
PanelRegistrySaver GetPanelRegistrySaver() { return gPanelRegistrySaver; }
void SetPendingEditsWriter(PendingEditsWriter writer) { gPendingEditsWriter = writer; }
PendingEditsWriter GetPendingEditsWriter() { return gPendingEditsWriter; }
void SetScriptingHooks(const ScriptingHooks& hooks) { gScriptingHooks = hooks; }
ScriptingHooks GetScriptingHooks() { return gScriptingHooks; }
void SetRemotePanelHooks(const RemotePanelHooks& hooks) { gRemotePanelHooks = hooks; }
RemotePanelHooks GetRemotePanelHooks() { return gRemotePanelHooks; }

void SetMetadataPreferencesWriter(MetadataPreferencesWriter writer) {
  gMetadataPreferencesWriter.store(writer);
}
MetadataPreferencesWriter GetMetadataPreferencesWriter() {
  return gMetadataPreferencesWriter.load();
}

} // namespace KelvraUI
