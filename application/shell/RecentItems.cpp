//===- application/shell/RecentItems.cpp ----------------------------------===//
#include "application/shell/RecentItems.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "application/shell/ApplicationServices.h"
#include "application/shell/BrowserServices.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/DisplayNameSet.h"
#include "application/shell/PApplication.h"
#include "application/shell/PPreferences.h"
#include "core/cache/KelvraNode.h"
#include "core/search/RecentFiles.h"
#include "core/services/CoreSettings.h"
#include "core/services/FileOpeners.h"
#include "framework/menus/CMenu.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/SystemProbes.h"
#include "platform/app/PlatPreferences.h"

namespace KelvraUI {

using plat::app::PrefValue;
using Tarvo::CString;

namespace {

constexpr size_t kCollectedItems = 1000;
constexpr size_t kDisplayNameLimit = 20;
const unsigned long kFileItemFlags = 16;

bool TextFits(const PrefValue& v) {
  return v.Is(PrefValue::Kind::String) && v.Text().size() <= kMaxRecentFileText;
}

CString Localised(const char* key) {
  CString text(key);
  text.ConvertZString();
  return text;
}

int32_t MRUCount() {
  PPreferences* prefs = GetPreferences();
  return prefs != nullptr ? prefs->GetMRUCount() : 10;
}

/// The newest items, at most keep.
std::vector<RecentFileEntry> Newest(size_t keep) {
  std::vector<RecentFileEntry> entries;
  ReadRecentFiles(entries);
  SortRecentFilesByTime(entries);
  if (entries.size() > keep)
    entries.resize(keep);
  return entries;
}

DisplayNameSet NamesOf(const std::vector<RecentFileEntry>& entries) {
  DisplayNameSet names(kDisplayNameLimit);
  for (const RecentFileEntry& e : entries)
    names.Add(DisplayNameEntry(GetLastPathSegment(e.path), e.path), e.index);
  return names;
}

Tarvo::CItemID DocumentCommand(const RecentFileEntry& e) {
  return MakeCommandID(Tarvo::CObjID("MRUDoc"),
                       {{CString("AppName"), e.application}, {CString("Path"), e.path}});
}

Tarvo::CItemID ApplicationCommand(const std::string& application) {
  return MakeCommandID(Tarvo::CObjID("MRUApp"),
                       {{CString("AppName"), CString::FromUTF8(application)}});
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

} // namespace

// The shared list ------------------------------------------------------------------------------

void ReadRecentFiles(std::vector<RecentFileEntry>& out) {
  plat::app::SynchronizePreferences(kRecentFilesDomain);
  const std::optional<PrefValue> mru = plat::app::CopyPreference(kRecentFilesDomain, "MRU");
  if (!mru || !mru->Is(PrefValue::Kind::Dictionary))
    return;
  int32_t index = 0;
  size_t taken = 0;
  for (const auto& [application, programs] : mru->Entries()) {
    if (application.size() > kMaxRecentFileText || !programs.Is(PrefValue::Kind::Dictionary))
      continue;
    const auto files = programs.Entries().find("files");
    if (files == programs.Entries().end() || !files->second.Is(PrefValue::Kind::Array))
      continue;
    for (const PrefValue& item : files->second.Items()) {
      if (taken >= kMaxRecentFileItems)
        return;
      if (!item.Is(PrefValue::Kind::Dictionary))
        continue;
      const auto path = item.Entries().find("file-path");
      const auto time = item.Entries().find("file-time");
      if (path == item.Entries().end() || time == item.Entries().end() || !TextFits(path->second) ||
          !time->second.Is(PrefValue::Kind::Data) || time->second.Text().size() != sizeof(double))
        continue;
      RecentFileEntry entry;
      entry.application = CString::FromUTF8(application);
      entry.path = CString::FromUTF8(path->second.Text());
      std::memcpy(&entry.time, time->second.Text().data(), sizeof(double));
      entry.index = index++;
      out.push_back(std::move(entry));
      ++taken;
    }
  }
}

void SortRecentFilesByTime(std::vector<RecentFileEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const RecentFileEntry& a, const RecentFileEntry& b) { return a.time > b.time; });
}

void SortRecentFilesByApplication(std::vector<RecentFileEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const RecentFileEntry& a, const RecentFileEntry& b) {
    const int order = strcasecmp(a.application.UTF8String().c_str(), b.application.UTF8String().c_str());
    return order != 0 ? order < 0 : a.time > b.time;
  });
}

void RecentFileApplications(std::vector<CString>& out) {
  std::vector<RecentFileEntry> entries = Newest(kCollectedItems);
  SortRecentFilesByApplication(entries);
  for (const RecentFileEntry& e : entries)
    if (out.empty() || out.back() != e.application)
      out.push_back(e.application);
}

void RecentFilesOfApplication(const CString& application, std::vector<CString>& out) {
  for (const RecentFileEntry& e : Newest(kCollectedItems))
    if (application.IsEmpty() || e.application == application)
      out.push_back(e.path);
}

CString GetApplicationDisplayName(const CString& application) {
  if (application.IsEmpty())
    return CString();
  // The messaging layer's registry of targets would know more programs;
  // the core's table of the suite is all there is here.
  return KelvraCore::SuiteApplicationDisplayName(application);
}

// Menus ----------------------------------------------------------------------------------------

void BuildOpenRecentMenu(Tarvo::CGroupItem& group) {
  std::vector<RecentFileEntry> entries = Newest(static_cast<size_t>(std::max(MRUCount(), 0)));
  SortRecentFilesByApplication(entries);
  const DisplayNameSet names = NamesOf(entries);
  group.DisposeAll();
  const CString fileText = Localised("$$$/Kelvra/Menu/OpenRecent/FilePath=   ^1");
  for (size_t i = 0; i < entries.size(); ++i) {
    const RecentFileEntry& e = entries[i];
    if (i == 0 || e.application != entries[i - 1].application) {
      const CString header = GetApplicationDisplayName(e.application);
      if (header.NotEmpty()) {
        if (group.ItemCount() != 0)
          group.Append(new Tarvo::CSeparatorItem());
        group.Append(new Tarvo::CTextItem(header, Tarvo::CItemID("DummyOperation"), 0));
      }
    }
    CString text = fileText;
    text.ReplaceHatParam(1, names.FindEntryById(e.index).GetDisplayName());
    group.Append(new Tarvo::CCommandItem(text, DocumentCommand(e), kFileItemFlags));
  }
  group.Append(new Tarvo::CSeparatorItem());
  group.Append(new Tarvo::CCommandItem(
      Localised("$$$/Kelvra/Menu/File/OpenRecent/ClearRecentList=Clear Menu"),
      Tarvo::CItemID("ClearOpenRecentList"), entries.empty() ? 0ul : 7ul));
}

int32_t BuildRevealRecentMenu(Tarvo::CGroupItem& group, std::vector<Tarvo::CMenu*>& submenus) {
  group.DisposeAll();
  std::vector<RecentFileEntry> entries;
  ReadRecentFiles(entries);
  SortRecentFilesByApplication(entries);
  if (!entries.empty()) {
    group.Append(new Tarvo::CCommandItem(
        Localised("$$$/Kelvra/Menu/File/RevealRecent/All=Reveal All Recent Files"),
        ApplicationCommand("/"), kFileItemFlags));
    group.Append(new Tarvo::CSeparatorItem());
  }
  const DisplayNameSet names = NamesOf(entries);
  const int32_t count = MRUCount();
  Tarvo::CMenu* current = nullptr;
  int32_t shown = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const RecentFileEntry& e = entries[i];
    if (i == 0 || e.application != entries[i - 1].application) {
      current = nullptr;
      const CString name = GetApplicationDisplayName(e.application);
      if (name.NotEmpty()) {
        current = new Tarvo::CMenu(name, Tarvo::CMenuID("submenu/Recent"), 20);
        group.Append(new Tarvo::CSubMenuItem(name, current, Tarvo::CItemID("cmnditem/Recent"), 0));
        submenus.push_back(current);
        CString all = Localised("$$$/Kelvra/RecentExtension/RecentAppFiles=Recent ^0 Files");
        all.ReplaceHatParam(0, name);
        current->Append(new Tarvo::CCommandItem(all, ApplicationCommand(e.application.UTF8String()),
                                                kFileItemFlags));
      }
      shown = 0;
    }
    if (current == nullptr || shown >= count)
      continue;
    if (shown == 0)
      current->Append(new Tarvo::CSeparatorItem());
    current->Append(new Tarvo::CCommandItem(names.FindEntryById(e.index).GetDisplayName(), DocumentCommand(e), kFileItemFlags));
    ++shown;
  }
  return static_cast<int32_t>(entries.size());
}

void InstallRecentItemSource() {
  KelvraCore::RecentItemSource source;
  source.applications = [](std::vector<CString>& out) {
    if (Tarvo::IsMainThread())
      RecentFileApplications(out);
  };
  source.filesOf = [](const CString& application, std::vector<CString>& out) {
    if (Tarvo::IsMainThread())
      RecentFilesOfApplication(application, out);
  };
  source.displayName = [](const CString& application) {
    return Tarvo::IsMainThread() ? GetApplicationDisplayName(application) : application;
  };
  source.folders = [](std::vector<CString>& out) {
    PApplication* application = PApplication::Get();
    if (!application || !Tarvo::IsMainThread())
      return;
    for (const RecentFolderEntry& entry : application->GetRecentFolders())
      out.push_back(entry.uri);
  };
  KelvraCore::SetRecentItemSource(source);
  KelvraCore::SetRecentItemLimit(MRUCount());
}

void ClearRecentFiles() {
  plat::app::SetPreference(kRecentFilesDomain, "MRU", nullptr);
  plat::app::SynchronizePreferences(kRecentFilesDomain);
  KelvraCore::RefreshRecentFiles();
}

bool HandleOpenRecentCommand(const Tarvo::CCommandMessage& msg) {
  CommandIDPairs pairs;
  if (!ParseCommandID(msg.ID(), CString("MRUDoc"), pairs) || pairs.size() < 2)
    return false;
  const CString application = pairs[0].second;
  const CString path = CString::FromUTF8(Trimmed(pairs[1].second.UTF8String()));
  KelvraCore::Opener* opener = KelvraCore::FindKnownOpener(application);
  if (opener == nullptr)
    opener = KelvraCore::GetDefaultOpenerForFile(path);
  if (opener != nullptr)
    opener->OpenDocument(path);
  return true;
}

// Recent folders ---------------------------------------------------------------------------------

std::vector<RecentFolderEntry> ParseRecentFolders(const std::vector<CString>& strings) {
  std::vector<RecentFolderEntry> list;
  const size_t n = strings.size();
  size_t stride = 0;
  if (n == 0)
    return list;
  if (n % 3 != 0)
    stride = n % 4 == 0 ? 4 : 0;
  else if (n % 4 != 0)
    stride = 3;
  else
    stride = strings[3] == CString("true") || strings[3] == CString("false") ? 4 : 3;
  if (stride == 0)
    return list;
  for (size_t i = 0; i + stride <= n; i += stride) {
    RecentFolderEntry e;
    e.uri = strings[i];
    e.name = strings[i + 1];
    e.path = strings[i + 2];
    e.readOnly = stride == 4 && strings[i + 3] == CString("true");
    e.stored = true;
    list.push_back(std::move(e));
  }
  return list;
}

bool AddRecentFolderEntry(std::vector<RecentFolderEntry>& list, const CString& uri,
                          const CString& name, const CString& path, bool readOnly) {
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const RecentFolderEntry& e) { return e.uri == uri; });
  const bool foundStored = found != list.end() && found->stored;
  const CString display = foundStored && found->name.NotEmpty() ? found->name : name;
  if (display.IsEmpty())
    return false;
  const std::string u = uri.UTF8String();
  static const std::string kWebPrefix = "kelvra:html:http://";
  if (foundStored && u.compare(0, kWebPrefix.size(), kWebPrefix) == 0 &&
      CString::FromUTF8(u.substr(kWebPrefix.size())) == display)
    return false;
  if (found != list.end())
    list.erase(found);
  else if (list.size() > kMaxRecentFolders - 1)
    list.pop_back();
  RecentFolderEntry entry;
  entry.uri = uri;
  entry.name = display;
  entry.path = path;
  entry.readOnly = readOnly;
  entry.stored = foundStored;
  list.insert(list.begin(), std::move(entry));
  return true;
}

// The application's list ----------------------------------------------------------------------

const std::vector<RecentFolderEntry>& PApplication::GetRecentFolders() {
  if (fRecentFolders.empty())
    if (PPreferences* prefs = GetPreferences()) {
      std::vector<CString> strings;
      if (prefs->GetStringArray(CString("MRUFolders-2.0"), strings))
        fRecentFolders = ParseRecentFolders(strings);
    }
  return fRecentFolders;
}

void PApplication::AddRecentFolder(KelvraCore::KelvraNode& folder) {
  AddRecentFolder(folder.GetURI(), folder.GetName(), folder.GetDisplayPath(), folder.IsAssortment());
}

void PApplication::AddRecentFolder(const CString& uri, const CString& name, const CString& path,
                                   bool readOnly) {
  std::vector<RecentFolderEntry> list = GetRecentFolders();
  if (AddRecentFolderEntry(list, uri, name, path, readOnly))
    SetRecentFolders(std::move(list));
}

void PApplication::SetRecentFolders(std::vector<RecentFolderEntry> list) {
  fRecentFolders = std::move(list);
  Services().Browser().RecentFoldersChanged(MRUCount());
}

void PApplication::SaveRecentFolders() {
  PPreferences* prefs = GetPreferences();
  if (prefs == nullptr)
    return;
  std::vector<CString> strings;
  for (const RecentFolderEntry& e : fRecentFolders) {
    strings.push_back(e.uri);
    strings.push_back(e.name);
    strings.push_back(e.path);
    strings.push_back(CString(e.readOnly ? "true" : "false"));
  }
  prefs->SetStringArray(CString("MRUFolders-2.0"), strings);
}

} // namespace KelvraUI
