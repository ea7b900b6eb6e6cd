//===- application/metadatapanel/FileInfoLibrary.cpp ----------------------===//
#include "application/metadatapanel/FileInfoLibrary.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "application/shell/ShellLibraries.h"
#include "core/fileops/PublishOperator.h"
#include "platform/fs/PlatFS.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// 16 shifted left by 20 is 16777216 bytes, the size limit passed to ReadSmallFile for one
// template.
constexpr uint64_t kMaxTemplateBytes = 16u << 20;
constexpr int32_t kParamErr = -50;
constexpr int32_t kFileNotFound = -43;

/// A template's name as one leaf: none for a name a path could escape by.
bool TemplateLeaf(const CString& name, std::string& leaf) {
  // "Portrait" becomes "Portrait.xmp", while "a/b" is refused. An embedded null character is
  // refused too, since a C path would end there. On failure leaf is left as it was.
  const std::string text = name.UTF8String();
  if (text.empty() || text == "." || text == ".." || text.find('/') != std::string::npos ||
      text.find('\0') != std::string::npos)
    return false;
  leaf = text + ".xmp";
  return true;
}

/// Our own library: no custom panels; templates are ".xmp" files.
class OwnFileInfoLibrary final : public FileInfoLibrary {
public:
  // Reports success with "none exist", so a caller can tell this from a failed query.
  int32_t DoDynamicPanesExist(bool& exist) override {
    exist = false;
    return 0;
  }
  // There are no sessions here, so the result is always null, Dispose has nothing to free and the
  // calls that need a session return kParamErr.
  FileInfoSession Make(const FileInfoSettings&) override { return nullptr; }
  void Dispose(FileInfoSession) override {}
  int32_t SimulateDialogInit(FileInfoSession) override { return kParamErr; }
  int32_t SimulateDialogTerm(FileInfoSession) override { return kParamErr; }
  int32_t GetNextPanelItemRecord(FileInfoSession, FileInfoPanelItem&, bool& more) override {
    // Cleared despite the error, so a loop that watches only more ends as well.
    more = false;
    return kParamErr;
  }
  int32_t GetPresetPath(CString& path) override {
    // The folder is asked for on each call and not kept. An empty answer means there is none, and
    // path then stays unchanged.
    const std::string folder = MetadataTemplatesFolder();
    if (folder.empty())
      return kFileNotFound;
    path = CString::FromUTF8(folder);
    return 0;
  }
  int32_t GetPresetList(std::vector<CString>& names) override {
    // Cleared before the first return, so a failed call never leaves names from an earlier one.
    names.clear();
    const std::string folder = MetadataTemplatesFolder();
    if (folder.empty())
      return kFileNotFound;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop and sets error,
    // which decides the result below.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      // Each entry has its own error code, so one that cannot be examined is skipped and does not
      // make the listing fail.
      std::error_code kind;
      // The extension must match exactly, so "A.XMP" is not listed.
      if (!entry.is_regular_file(kind) || entry.path().extension() != ".xmp")
        continue;
      // Only the last extension is removed: "a.b.xmp" is listed as "a.b", which TemplateLeaf turns
      // back into the same file name.
      names.push_back(CString::FromUTF8(entry.path().stem().string()));
    }
    // Directory order is unspecified, so the names are sorted. The order goes by bytes, which puts
    // "Zoo" before "apple".
    std::sort(names.begin(), names.end(),
              [](const CString& a, const CString& b) { return a.UTF8String() < b.UTF8String(); });
    return error ? kFileNotFound : 0;
  }
  int32_t GetPresetXMP(const CString& name, CString& packet) override {
    std::string leaf, bytes;
    const std::string folder = MetadataTemplatesFolder();
    // A missing folder and a refused name both give kParamErr here, whereas the two calls above
    // return kFileNotFound for a missing folder.
    if (folder.empty() || !TemplateLeaf(name, leaf))
      return kParamErr;
    // Any failed read is reported as kFileNotFound, and packet is then left as it was.
    if (!plat::fs::ReadSmallFile(folder + "/" + leaf, bytes, kMaxTemplateBytes))
      return kFileNotFound;
    packet = CString::FromUTF8(bytes);
    return 0;
  }
  int32_t DeletePreset(const CString& name) override {
    std::string leaf;
    const std::string folder = MetadataTemplatesFolder();
    if (folder.empty() || !TemplateLeaf(name, leaf))
      return kParamErr;
    std::error_code error;
    // remove returns false both when the file is missing and when deleting fails, so both give
    // kFileNotFound.
    return std::filesystem::remove(folder + "/" + leaf, error) ? 0 : kFileNotFound;
  }
  int32_t AddPreset(const CString& name, const CString& packet) override {
    std::string leaf;
    const std::string folder = MetadataTemplatesFolder();
    if (folder.empty() || !TemplateLeaf(name, leaf))
      return kParamErr;
    const std::string bytes = packet.UTF8String();
    // The result of the write goes to the caller as it is. Mode 0644 lets the owner write and
    // everyone read.
    return plat::fs::ReplaceFileContents(folder, leaf, bytes.data(), bytes.size(), 0644);
  }
  void DefaultDialogInitRecord(FileInfoDialogRecord& record) override {
    record = FileInfoDialogRecord();
  }
};

OwnFileInfoLibrary gOwnLibrary;
// Starts at the built-in library and is never null, so the forwarding functions below call through
// it without a check.
FileInfoLibrary* gLibrary = &gOwnLibrary;

} // namespace

void InstallOwnFileInfoLibrary() {
  // The built-in library needs no loading, so start reports success at once and stop does nothing.
  // gLibrary is not assigned here.
  FileInfoLibraryEntries entries;
  entries.start = [](void*) -> int32_t { return 0; };
  entries.stop = [] {};
  SetFileInfoLibraryEntries(entries);
  TerminateFileInfoLibrary(); // a start that failed before is tried again
}

// Passing null brings back the built-in library. The previous one is returned so that a caller can
// restore it later. Ownership is not taken: the library must live as long as it is set.
FileInfoLibrary* SetFileInfoLibrary(FileInfoLibrary* library) {
  FileInfoLibrary* previous = gLibrary;
  gLibrary = library != nullptr ? library : &gOwnLibrary;
  return previous;
}

// This and the functions below forward to whichever library is set at the time of the call. A
// session must go back to the library that made it, so the library must not be changed while a
// session is open.
int32_t FileInfoDoDynamicPanesExist(bool& exist) { return gLibrary->DoDynamicPanesExist(exist); }
FileInfoSession FileInfoMake_Internal(const FileInfoSettings& settings) {
  return gLibrary->Make(settings);
}
void FileInfoDispose(FileInfoSession session) { gLibrary->Dispose(session); }
int32_t FileInfoDoSimulateDialogForCustomPanelDataRecInit(FileInfoSession session) {
  return gLibrary->SimulateDialogInit(session);
}
int32_t FileInfoDoSimulateDialogForCustomPanelDataRecTerm(FileInfoSession session) {
  return gLibrary->SimulateDialogTerm(session);
}
int32_t FileInfoGetNextPanelItemRecord(FileInfoSession session, FileInfoPanelItem& item,
                                       bool& more) {
  return gLibrary->GetNextPanelItemRecord(session, item, more);
}
int32_t FileInfoGetPresetPath_Internal(CString& path) { return gLibrary->GetPresetPath(path); }
int32_t FileInfoGetPresetList(std::vector<CString>& names) {
  return gLibrary->GetPresetList(names);
}
int32_t FileInfoGetPresetXMP_Internal(const CString& name, CString& packet) {
  return gLibrary->GetPresetXMP(name, packet);
}
int32_t FileInfoDeletePreset(const CString& name) { return gLibrary->DeletePreset(name); }
int32_t FileInfoAddPreset(const CString& name, const CString& packet) {
  return gLibrary->AddPreset(name, packet);
}
void DefaultFileInfoDialogInitRecord_Internal(FileInfoDialogRecord& record) {
  gLibrary->DefaultDialogInitRecord(record);
}

std::string MetadataTemplatesFolder() { return KelvraCore::GetMetadataTemplatesFolder(); }

} // namespace KelvraUI
