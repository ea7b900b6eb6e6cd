//===- core/cache/FileSystemCalls.cpp - What nodes ask the file system =//

#include "core/cache/FileSystemCalls.h"

#include <atomic>

namespace KelvraCore {

namespace {
// Forwards the node layer's questions about files to a table of function pointers that
// SetFileSystemCalls installs. Each wrapper loads the shared pointer once, checks the table and
// the one entry it needs, and otherwise falls back to an empty string, 0, the unchanged cookie or
// no action. The table is shared by all threads through this atomic and must outlive any call made
// through it.
std::atomic<const FileSystemCalls*> gFileSystemCallsCalls{nullptr};
} // namespace

void SetFileSystemCalls(const FileSystemCalls* calls) { gFileSystemCallsCalls.store(calls); }

Tarvo::CString WellKnownLocationNodeUri(int32_t location) {
  // Keeping the loaded pointer in a local makes the test and the call use the same table, even
  // when another thread installs or removes one in between.
  const FileSystemCalls* calls = gFileSystemCallsCalls.load();
  return calls && calls->getWellKnownLocationUri ? calls->getWellKnownLocationUri(location)
                                                 : Tarvo::CString();
}

uint32_t DynamicMediaTypeOfFile(const ZFileSpec& spec, Velmira::FBFileFormat* format,
                                bool* candidate) {
  const FileSystemCalls* calls = gFileSystemCallsCalls.load();
  return calls && calls->getDynamicMediaType ? calls->getDynamicMediaType(spec, format, candidate)
                                             : 0;
}

Tarvo::CString FileSystemItemPath(ExtensionModel& model) {
  const FileSystemCalls* calls = gFileSystemCallsCalls.load();
  return calls && calls->getItemPath ? calls->getItemPath(model) : Tarvo::CString();
}

Tarvo::CString RebaseFileSystemCookie(ExtensionModel& model, const Tarvo::CString& cookie) {
  const FileSystemCalls* calls = gFileSystemCallsCalls.load();
  return calls && calls->rebaseCookie ? calls->rebaseCookie(model, cookie) : cookie;
}

void SetImportedRating(const Tarvo::CString& fileUrl, int32_t rating) {
  const FileSystemCalls* calls = gFileSystemCallsCalls.load();
  if (calls && calls->setImportedRating && !fileUrl.IsEmpty())
    calls->setImportedRating(fileUrl, rating);
}

void SetImportedLabel(const Tarvo::CString& fileUrl, const Tarvo::CString& label) {
  const FileSystemCalls* calls = gFileSystemCallsCalls.load();
  if (calls && calls->setImportedLabel && !fileUrl.IsEmpty())
    calls->setImportedLabel(fileUrl, label);
}

} // namespace KelvraCore
