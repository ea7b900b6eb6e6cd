//===- application/shell/ShellHooks.cpp ------------------------------------===//
#include "application/shell/ShellHooks.h"

#include <atomic>

namespace KelvraUI {
namespace {
std::atomic<KeywordSetSaver> gKeywordSetSaver{nullptr};
std::atomic<MetadataPreferencesWriter> gMetadataPreferencesWriter{nullptr};
PanelRegistrySaver gPanelRegistrySaver = nullptr;
PendingEditsWriter gPendingEditsWriter = nullptr;
} // namespace

void SetKeywordSetSaver(KeywordSetSaver saver) { gKeywordSetSaver.store(saver); }
KeywordSetSaver GetKeywordSetSaver() { return gKeywordSetSaver.load(); }

void SetPanelRegistrySaver(PanelRegistrySaver saver) { gPanelRegistrySaver = saver; }
PanelRegistrySaver GetPanelRegistrySaver() { return gPanelRegistrySaver; }
void SetPendingEditsWriter(PendingEditsWriter writer) { gPendingEditsWriter = writer; }
PendingEditsWriter GetPendingEditsWriter() { return gPendingEditsWriter; }

void SetMetadataPreferencesWriter(MetadataPreferencesWriter writer) {
  gMetadataPreferencesWriter.store(writer);
}
MetadataPreferencesWriter GetMetadataPreferencesWriter() {
  return gMetadataPreferencesWriter.load();
}

} // namespace KelvraUI
