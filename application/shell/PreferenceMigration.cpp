//===- application/shell/PreferenceMigration.cpp - Earlier versions' settings ===//
//
// The store's two whole-store operations: carrying over the settings and
// whole-file data of the newest earlier version once per user, and
// throwing every setting away.
//
// Every copy is built under a temporary name and renamed into place (the
// platform's copy), and a marked workspace is written to a temporary file
// that then replaces it, so a failure never leaves a cut file behind.
//
//===----------------------------------------------------------------------===//
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "application/shell/CompanionLauncher.h"
#include "application/shell/PPreferences.h"
#include "application/shell/ShellHooks.h"
#include "common/FileSystemUtilities.h"
#include "common/ZFileSpec.h"
#include "core/extensions/CorePreferences.h"
#include "core/services/CoreSettings.h"
#include "framework/files/CVolEntry.h"
#include "platform/app/PlatBundle.h"
#include "platform/app/PlatPreferences.h"

namespace KelvraUI {

using KelvraCommon::FileSystemUtilities;
using Tarvo::CString;
namespace fs = std::filesystem;

namespace {

const char* const kEarlierPreferenceFiles[] = {"com.tovik.kelvra3.plist", "com.tovik.kelvra2.plist",
                                               "com.tovik.kelvra.plist"};
const char* const kEarlierSupportFolders[] = {"Kelvra ZS4", "Kelvra ZS3", "Kelvra ZS2"};

const char kMetadataPreferences[] = "Tovik Kelvra Metadata Preferences.tkdata";
const char kKeywordFile[] = "Tovik Kelvra Keywords.xml";
const char kWorkspaceEnd[] = "</workspace>";
const char kMigrationMarker[] = "\n\t<migration migrated='true' />\n</workspace>";

/// Keys whose stored values must not survive a migration.
const char* const kDroppedKeys[] = {"CacheDirectory",
                                    "ThumbnailQuality",
                                    "FileSize",
                                    "DisabledScripts",
                                    "PermittedStartupScripts",
                                    "StartupScriptsLoadedSuccessfully",
                                    "BadStartupScripts",
                                    "TK1CDA1"};

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

fs::path SupportFolder() {
  Tarvo::CDirectory folder;
  if (!GetAppSupportDirectory(folder))
    return {};
  return fs::path(folder.Path().UTF8String());
}

ZFileSpec Spec(const fs::path& p) { return ZFileSpec(CString::FromUTF8(p.string())); }

/// Copies a file over target (replaced, unlocked); true when it worked.
bool CopyReplacing(const fs::path& source, const fs::path& target) {
  ZFileSpec to = Spec(target);
  return FileSystemUtilities::CopyFile(Spec(source), to, KelvraCommon::kCopyReplaceAndUnlock, nullptr,
                                       nullptr, nullptr) == 0;
}

/// Copies a folder into the folder into.
bool CopyFolderInto(const fs::path& source, const fs::path& into) {
  return FileSystemUtilities::CopyDirectory(Spec(source), Spec(into)) == 0;
}

/// Rewrites one workspace file with the marker in place of its last end
/// tag; false when it could not be read or written.
bool MarkWorkspaceFile(const fs::path& file) {
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    if (!in)
      return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
      return false;
  }
  const size_t end = text.rfind(kWorkspaceEnd);
  if (end != std::string::npos)
    text.replace(end, sizeof kWorkspaceEnd - 1, kMigrationMarker);
  fs::path temporary = file;
  temporary += ".migrating";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(temporary, ec);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temporary, file, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

/// Runs step, dropping whatever it throws.
template <typename F> void Guarded(F step) {
  try {
    step();
  } catch (...) {
  }
}

} // namespace

bool MarkWorkspacesMigrated() {
  const fs::path support = SupportFolder();
  if (support.empty())
    return true;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(support / "Workspaces", ec)) {
    const fs::path& p = entry.path();
    std::error_code typeError;
    if (p.extension() == ".workspace" && entry.is_regular_file(typeError))
      MarkWorkspaceFile(p);
  }
  return true;
}

bool PPreferences::MigratePreferences() {
  const CString migratedKey("PreferencesMigrated");
  bool migrated = false;
  GetBool(migratedKey, migrated);
  if (migrated)
    return true;

  // The newest earlier preference file replaces the current one.
  bool copiedPreferences = false;
  Guarded([&] {
    const fs::path folder = plat::app::PreferencesFolder();
    for (const char* name : kEarlierPreferenceFiles) {
      if (!Exists(folder / name))
        continue;
      Synchronize(); // nothing pending may be written over the copy afterwards
      plat::app::SynchronizePreferences(fDomain);
      if (CopyReplacing(folder / name, plat::app::PreferenceDomainFile(fDomain))) {
        plat::app::SynchronizePreferences(fDomain); // reads the copied values
        ForgetCachedValues();
        copiedPreferences = true;
      }
      break;
    }
  });

  // The newest earlier support folder.
  fs::path earlier;
  bool withWorkspaces = false;
  Guarded([&] {
    const fs::path support = SupportFolder();
    if (support.empty())
      return;
    const fs::path maker = support.parent_path();
    for (const char* name : kEarlierSupportFolders) {
      if (IsFolder(maker / name)) {
        earlier = maker / name;
        withWorkspaces = name != kEarlierSupportFolders[2];
        break;
      }
    }
  });

  if (earlier.empty() && !copiedPreferences) {
    SetBool(migratedKey, true);
    return true;
  }

  if (!earlier.empty()) {
    Guarded([&] {
      const fs::path current = SupportFolder();
      if (current.empty())
        return;
      for (const char* name : {kMetadataPreferences, kKeywordFile})
        if (Exists(earlier / name) && !Exists(current / name) &&
            !CopyReplacing(earlier / name, current / name))
          return;
      for (const char* name : {"Batch Rename Settings", "UserSort"})
        if (IsFolder(earlier / name) && !Exists(current / name) &&
            !CopyFolderInto(earlier / name, current))
          return;
      if (withWorkspaces && IsFolder(earlier / "Workspaces") &&
          CopyFolderInto(earlier / "Workspaces", current)) {
        RemoveValue(CString("WorkspaceLastName"), true);
        MarkWorkspacesMigrated();
      }
    });
  }

  for (const char* key : kDroppedKeys)
    RemoveValue(CString(key), false);
  RemoveFavoritesKeys();
  SetBool(migratedKey, true);
  return true;
}

bool PPreferences::RestoreDefaults() {
  // The program is no longer the application a camera starts.
  SetHotPlugApplication(false);
  for (const std::string& key : plat::app::PreferenceKeys(fDomain))
    RemoveValue(CString::FromUTF8(key), false);
  fDirty = true;
  Synchronize();

  const fs::path support = SupportFolder();
  if (!support.empty()) {
    Guarded([&] {
      std::error_code ec;
      for (const fs::directory_entry& entry : fs::directory_iterator(support / "Favorite Alias", ec)) {
        std::error_code typeError;
        if (entry.is_regular_file(typeError))
          FileSystemUtilities::DeleteFile(Spec(entry.path()));
      }
    });
    Guarded([&] {
      for (const char* name :
           {kMetadataPreferences, "Tovik Kelvra Opener Preferences.xml", "QXFPreferences.xml"})
        if (Exists(support / name))
          FileSystemUtilities::DeleteFile(Spec(support / name));
    });
    Guarded([&] {
      if (Exists(support / "Tovik Kelvra Metadata Template Preferences.xml"))
        FileSystemUtilities::DeleteFile(Spec(support / "Tovik Kelvra Metadata Template Preferences.xml"));
    });
    Guarded([&] {
      if (Exists(support / "Tovik Kelvra Panel Preferences.xml"))
        FileSystemUtilities::DeleteFile(Spec(support / "Tovik Kelvra Panel Preferences.xml"));
    });
    Guarded([&] {
      if (IsFolder(support / "Export Defaults")) {
        CString trashed;
        FileSystemUtilities::TrashDirectory(Spec(support / "Export Defaults"), false, trashed);
      }
    });
  }

  ForgetCachedValues();

  KelvraCore::SetProcessingSizeLimit(static_cast<int64_t>(GetFileSize()) * 1048576);
  KelvraCore::SetUseLocalCaches(GetUseLocalCaches());
  KelvraCore::SetCacheFolderPath(GetCacheDirectory());
  KelvraCore::SetHighQualityThumbnails(true);
  KelvraCore::SetCacheSizeLimit(GetCacheSize());
  KelvraCore::SetPersistFullsizeFlag(GetPersistFullsize());
  KelvraCore::SetPreviewSize(1024);
  return true;
}

} // namespace KelvraUI
