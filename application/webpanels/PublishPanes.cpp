//===- application/webpanels/PublishPanes.cpp - The publish movies' program side =//

#include "application/webpanels/PublishPanes.h"

#include <sys/stat.h>
#include <unistd.h>

#include "application/shell/InterfaceTheme.h"
#include "application/webpanels/ExportPresetFiles.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/text/NumberConversion.h"
#include "framework/text/TextEncodings.h"
#include "platform/app/PlatPreferences.h"

namespace KelvraUI {

namespace {

// Parses each request text from a publish movie, picks a branch by its name and answers with a
// string, or with nullopt where there is nothing to return. Both panes pass two stages,
// fMovieLoaded and then fMovieReady, and hold early work in pending members until the second. In
// the progress pane a job runs through PrepareFiles, OnOperatorFinished, perhaps OnRenameComplete,
// SendPreparedFiles and CopyFiles; fAssets carries the renditions up to the list and fPrepared
// remembers them after it. The application is reached through std::function services, which may be
// empty and are tested before use.
bool Exists(const std::string& path, bool folder) {
  struct stat info {};
  // stat follows links, so a link counts as what it points to; a failure of any kind, not just a
  // missing file, reads as "does not exist".
  if (::stat(path.c_str(), &info) != 0)
    return false;
  return folder ? S_ISDIR(info.st_mode) : !S_ISDIR(info.st_mode);
}

// Finds the movie afresh on each call and has the host load it. The path comes back only when the
// host took it; no service, no movie and a failed load all give an empty string, which is what the
// callers test.
std::string LoadPublishMovie(PublishMovieHost& host, const std::function<std::string()>& resources) {
  if (!resources)
    return std::string();
  const std::string path = LocatePublishMovie(resources());
  if (path.empty() || !host.LoadMovie(path))
    return std::string();
  return path;
}

// Texts go into the call as XML text, so that none can end its argument.
int32_t CallString(PublishMovieHost& host, const char* name, const std::string& text) {
  return InvokeMovieFunctionString(host.GetPlayer(), name, EscapeXmlText(text));
}

// Escapes each value here, once, so callers pass raw text; a value escaped beforehand would reach
// the movie with its entities spelled out.
int32_t CallList(PublishMovieHost& host, const char* name, const std::vector<std::string>& values) {
  std::vector<std::string> escaped;
  escaped.reserve(values.size());
  for (const std::string& value : values)
    escaped.push_back(EscapeXmlText(value));
  return InvokeMovieFunctionList(host.GetPlayer(), name, escaped);
}

// Only the text is escaped. The tag name is written as it stands, so it has to be a fixed name and
// never data.
std::string Element(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + EscapeXmlText(text) + "</" + name + ">";
}

std::string FolderIn(const std::function<std::string()>& folder) { return folder ? folder() : std::string(); }

// The part before the last slash: "/tmp/job/a.jpg" gives "/tmp/job", and a path without a slash
// gives an empty string.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string LocatePublishMovie(const std::string& resourcesFolder) {
  if (resourcesFolder.empty())
    return std::string();
  const std::string link = resourcesFolder + "/publishpanel.lnk";
  const std::string movie = resourcesFolder + "/PublishPanel";
  // The link has to be a file: a folder of that name is passed over and the search goes on to the
  // movie.
  if (Exists(link, false))
    return link;
  if (Exists(movie, false) || Exists(movie, true))
    return movie;
  return std::string();
}

std::string PublishBackgroundGrey(int32_t brightness) {
  // Keeps the low eight bits, so a value outside 0..255 wraps rather than clamps: 256 becomes 0
  // and -1 becomes 255. The product then repeats the byte in red, green and blue: 128 is 0x80,
  // which gives 0x808080, or "8421504".
  const uint32_t grey = static_cast<uint32_t>(brightness) & 0xFFu;
  return Tarvo::UInt32ToString(grey * 0x010101u).UTF8String();
}

std::vector<std::string> BuildApplicationInitValues(const std::string& first,
                                                    const PublishInitInputs& in) {
  // At most five characters are kept, so "de_DE.UTF-8" becomes "de_DE", while a shorter code such
  // as "fr" stays whole.
  std::string suite = in.suiteDefaultLanguage.substr(0, 5);
  if (suite.empty())
    suite = "en_US";
  // The movie tells these values apart by position alone, and SendPanelBackground picks the grey
  // and the accent colour out at indexes 5 and 6, so a change of order has to be made there too.
  // Without a language preference the interface's own code takes its place.
  return {first,
          in.languagePreference.empty() ? in.uiLanguageCode : in.languagePreference,
          in.uiLocale,
          in.appSupportFolder,
          suite,
          PublishBackgroundGrey(in.brightness),
          Tarvo::UInt32ToString(in.accentColor).UTF8String(),
          in.onlineDefault.value_or("1"),
          in.uiFontName};
}

// Reads every source anew on each call. A source that gives nothing leaves its member at the
// default from PublishInitInputs, so the result can be used even without preferences.
PublishInitInputs GatherPublishInitInputs() {
  PublishInitInputs in;
  if (PPreferences* prefs = GetPreferences()) {
    Tarvo::CString language;
    if (prefs->GetString(Tarvo::CString("Language"), language))
      in.languagePreference = language.UTF8String();
    int32_t brightness = 214;
    if (prefs->GetLong(Tarvo::CString("UIBrightness"), brightness))
      in.brightness = brightness;
  }
  in.uiLanguageCode = GetUILanguageCode().UTF8String();
  in.uiLocale = GetUILocale().UTF8String();
  Tarvo::CDirectory support;
  if (GetAppSupportDirectory(support))
    in.appSupportFolder = support.Path().UTF8String();
  in.suiteDefaultLanguage = GetSuiteLanguageCode().UTF8String();
  in.accentColor = GetAccentColorValue();
  constexpr std::string_view kOnlineDomain = "com.tovik.TovikOnlineHelp";
  plat::app::SynchronizePreferences(kOnlineDomain, plat::app::PrefHost::Current);
  // The domain is synchronised before this read. A value that is missing or not a string leaves
  // onlineDefault unset, which BuildApplicationInitValues turns into "1".
  if (const auto value =
          plat::app::CopyPreference(kOnlineDomain, "TovikOnlineDefault", plat::app::PrefHost::Current);
      value && value->Is(plat::app::PrefValue::Kind::String))
    in.onlineDefault = value->Text();
  in.uiFontName = Tarvo::DefaultUIFontName().UTF8String();
  return in;
}

bool IsUsablePublishTempFolder(const std::string& path) {
  // The empty test has to come first, because front() on an empty string is undefined.
  if (path.empty() || path.front() != '/')
    return false;
  struct stat info {};
  // lstat looks at the entry itself, where stat would follow a link and report the folder behind
  // it; a link therefore fails the S_ISDIR test below.
  if (::lstat(path.c_str(), &info) != 0)
    return false;
  // Compares with the effective user, the one whose rights the program's file access uses.
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

// The Export panel -------------------------------------------------------------------------------

PublishVimblePane::PublishVimblePane(PublishMovieHost& host, PublishPanelServices services)
    : fHost(host), fServices(std::move(services)) {}

// The member hides the free function of the same name, so the full qualification is needed;
// without it the call would not find the helper that takes a host.
int32_t PublishVimblePane::CallList(const char* name, const std::vector<std::string>& values) {
  return ::KelvraUI::CallList(fHost, name, values);
}

void PublishVimblePane::SendMetadataTemplateList() {
  if (!fServices.metadataTemplateNames)
    return;
  // No answer from the library means no call into the movie at all, while an empty list is sent as
  // an empty list. Empty names are dropped on the way.
  if (auto names = fServices.metadataTemplateNames()) {
    std::vector<std::string> listed;
    for (std::string& template_ : *names)
      if (!template_.empty())
        listed.push_back(std::move(template_));
    CallList("setMetadataTemplateList", listed);
  }
}

// Unlike the template list this one is always sent, as an empty list when the service is not set.
void PublishVimblePane::SendBatchRenamePresetList() {
  CallList("setBatchRenamePresetList", fServices.batchRenamePresetNames ? fServices.batchRenamePresetNames()
                                                                         : std::vector<std::string>());
}

// Only a success is remembered: after a failed load the next call tries again, and once loaded the
// movie is not loaded a second time.
bool PublishVimblePane::EnsureMovieLoaded() {
  if (!fMovieLoaded)
    fMovieLoaded = !LoadPublishMovie(fHost, fServices.resourcesFolder).empty();
  return fMovieLoaded;
}

void PublishVimblePane::AddFilesToPublish(const std::string& name, const std::string& service,
                                          const std::string& kind,
                                          const std::vector<std::string>& paths) {
  if (name.empty() || service.empty() || kind.empty() || paths.empty())
    return;
  // Set before the movie is known to be ready, so that HasPendingJobs already counts files that
  // are still waiting.
  fJobsPending = true;
  // The result does not matter here: a loaded movie cannot take the files until it has reported
  // itself ready, so fMovieReady decides below.
  EnsureMovieLoaded();
  if (fMovieReady) {
    // One flat list: the three names first, then the paths. Two files make five values, with the
    // first path at index 3.
    std::vector<std::string> values = {name, service, kind};
    values.insert(values.end(), paths.begin(), paths.end());
    CallList("addFilesToPublish", values);
    return;
  }
  // The four members are filled together and, thanks to the test at the top, none of them is ever
  // stored empty; the creation-complete branch relies on this to tell whether anything waits.
  fPendingName = name;
  fPendingService = service;
  fPendingKind = kind;
  fPendingPaths = paths;
}

void PublishVimblePane::SendJobEvent(const std::string& text) {
  CallString(fHost, "sendJobEvent", text);
}

// Builds the whole start-up list and takes two values from it, so the colours match what
// "setApplicationInitValues" sends. With default inputs they are "14079702" and "0".
void PublishVimblePane::SendPanelBackground() {
  const std::vector<std::string> values = fServices.initInputs
                                              ? BuildApplicationInitValues("panel", fServices.initInputs())
                                              : BuildApplicationInitValues("panel", {});
  CallList("setPanelBackground", {values[5], values[6]});
}

void PublishVimblePane::RunPreferences() { CallString(fHost, "runPreferences", std::string()); }

// Lists reach the movie by two routes: metadata templates and rename presets go out as a separate
// call into the movie, while export presets and disabled modules are the answer to the request
// itself.
std::optional<std::string> PublishVimblePane::HandleExternalCall(intptr_t,
                                                                 const std::string& request) {
  const PublishCallback call = ParsePublishCallback(request);
  const std::string& name = call.name;
  const std::string* first = call.strings.empty() ? nullptr : &call.strings.front();
  if (name == "onPublishInitApp") {
    CallList("setApplicationInitValues",
             BuildApplicationInitValues("panel", fServices.initInputs ? fServices.initInputs()
                                                                      : PublishInitInputs()));
  } else if (name == "PublishPanelCreationComplete") {
    // Has to be set before AddFilesToPublish runs, which would otherwise put the files back into
    // the pending members, to be cleared below without being sent.
    fMovieReady = true;
    if (!fPendingName.empty() && !fPendingService.empty() && !fPendingKind.empty() &&
        !fPendingPaths.empty())
      AddFilesToPublish(fPendingName, fPendingService, fPendingKind, fPendingPaths);
    fHost.PlaceStageAndRedraw();
    // Cleared after the sending, so that a movie that reports itself complete again does not get
    // the same files twice.
    fPendingName.clear();
    fPendingService.clear();
    fPendingKind.clear();
    fPendingPaths.clear();
  } else if (name == "PublishPanelRevealFile") {
    if (call.strings.size() == 1 && fServices.revealFile)
      fServices.revealFile(call.strings.front());
  } else if (name == "PublishDialogGetMetadataTemplateList") {
    SendMetadataTemplateList();
  } else if (name == "PublishDialogGetBatchRenamePresetList") {
    SendBatchRenamePresetList();
  } else if (name == "PublishDialogRunBatchRenameDialog") {
    if (fServices.runBatchRenameDialog)
      fServices.runBatchRenameDialog();
  } else if (name == "PublishPanelSendJobToPublishWindow") {
    if (first != nullptr && fServices.sendJobToProgressWindow)
      fServices.sendJobToProgressWindow(*first);
  } else if (name == "PublishPanelJobsPending") {
    fJobsPending = true;
  } else if (name == "PublishPanelNoJobsPending") {
    fJobsPending = false;
  } else if (name == "PublishPanelDeletePreset") {
    if (first != nullptr) {
      // Without a service to ask, the answer is no. Nothing is deleted here; the reply goes back
      // as a call into the movie, and the removal is a request of its own.
      const bool yes = fServices.askDeletePreset ? fServices.askDeletePreset(*first) : false;
      CallString(fHost, "handleDeletePreset", yes ? "true" : "false");
    }
  } else if (name == "PublishPanelGetPresets") {
    std::string list = "<presets>";
    for (const ExportPresetFile& preset : ReadExportPresetFiles(FolderIn(fServices.presetsFolder)))
      list += "<preset>" + Element("name", preset.name) + Element("service", preset.service) +
              Element("settings", preset.settings) + "</preset>";
    return list + "</presets>";
  } else if (name == "PublishPanelSavePreset") {
    // Here a wrong number of strings is answered with "false" rather than ignored, so the movie
    // always gets a result for a save or a removal.
    if (call.strings.size() != 3)
      return "false";
    return SaveExportPresetFile(FolderIn(fServices.presetsFolder),
                                {call.strings[0], call.strings[1], call.strings[2]})
               ? "true"
               : "false";
  } else if (name == "PublishPanelRemovePreset") {
    if (call.strings.size() != 2)
      return "false";
    return RemoveExportPresetFile(FolderIn(fServices.presetsFolder), call.strings[0], call.strings[1]) ? "true"
                                                                                                     : "false";
  } else if (name == "PublishPanelGetDisabledModules") {
    std::string list = "<modules>";
    for (const std::string& module : ReadDisabledExportModules(FolderIn(fServices.modulesFolder)))
      list += Element("module", module);
    return list + "</modules>";
  } else if (name == "PublishPanelSetDisabledModules") {
    // No count is checked: the strings are the whole list of names, and a request without any
    // passes on an empty list.
    return WriteDisabledExportModules(FolderIn(fServices.modulesFolder), call.strings) ? "true" : "false";
  }
  return std::nullopt;
}

// The progress window's pane ---------------------------------------------------------------------

PublishProgressVimblePane::PublishProgressVimblePane(PublishMovieHost& host,
                                                     PublishProgressServices services)
    : fHost(host), fServices(std::move(services)) {}

bool PublishProgressVimblePane::LoadMovie() {
  if (!fMovieLoaded)
    fMovieLoaded = !LoadPublishMovie(fHost, fServices.resourcesFolder).empty();
  return fMovieLoaded;
}

// The job is sent in each of the three cases, and kept as well while the movie is not ready.
// HasPendingJobs sees a kept job through fPendingJob and a job sent to a ready movie through
// fJobsPending.
void PublishProgressVimblePane::AddPublishJobToQueue(const std::string& job) {
  if (!fMovieLoaded) {
    LoadMovie();
    fPendingJob = job;
  } else if (fMovieReady) {
    fJobsPending = true;
  } else {
    fPendingJob = job;
  }
  CallString(fHost, "addPublishJobToQueue", job);
}

void PublishProgressVimblePane::StopAllOperators() {
  if (fServices.stopOperators)
    fServices.stopOperators();
}

bool PublishProgressVimblePane::PrepareFiles(const std::string& optionsText,
                                             const std::string& fileList) {
  const KelvraCore::PublishOptions options = ParsePublishOptions(optionsText);
  // Tested before any file is looked up or a preset chosen, so a refused folder leaves the pane's
  // state unchanged. A missing check counts as a refusal.
  if (!fServices.isUsableTempFolder || !fServices.isUsableTempFolder(options.tempPath)) {
    KelvraCommon::LogString("Export job not started: the folder \"%s\" is not a folder of ours",
                            options.tempPath.c_str());
    return false;
  }
  // The order of the tests matters: findRenamePreset is asked only when the job wants a preset and
  // none is held, since asking may also select it. The name then stays for further requests until
  // the job finishes.
  if (options.applyBatchRenamePreset && fRenamer.empty() && fServices.findRenamePreset &&
      fServices.findRenamePreset(options.batchRenamePresetName))
    fRenamer = options.batchRenamePresetName;
  const PublishCallback files = ParsePublishCallback(fileList);
  std::vector<std::string> live;
  if (fServices.lookupLiveFile)
    for (const std::string& url : files.urls) {
      // Files without a live node are skipped and the rest go on: of three urls with one gone, an
      // operator starts on two. Only when none is left does the request fail.
      std::string path = fServices.lookupLiveFile(RewriteServerFileUrl(url));
      if (!path.empty())
        live.push_back(std::move(path));
    }
  if (live.empty() || !fServices.startPublish || !fServices.startPublish(live, options))
    return false;
  ++fOperators;
  return true;
}

void PublishProgressVimblePane::SendPreparedFiles() {
  // Recorded before the movie hears of them, because CopyFiles accepts nothing outside fPrepared
  // and the movie may hand files in as soon as it has the list.
  for (const PublishAsset& asset : fAssets)
    fPrepared.insert(asset.second);
  // The list is XML already, yet it travels as one string argument, so CallString escapes it once
  // more as a whole.
  CallString(fHost, "filePrepComplete", BuildPublishAssetList(fAssets));
  fAssets.clear();
}

std::string PublishProgressVimblePane::CopyFiles(const std::string& folder,
                                                 const std::string& fileList) {
  const PublishCallback files = ParsePublishCallback(fileList);
  std::vector<std::string> handed;
  std::set<std::string> done;
  // erase returns 1 for a listed rendition and 0 otherwise, so one call both checks and uses up
  // the entry: a path given twice is moved once, and a path never listed is passed over.
  for (const std::string& rendition : files.urls)
    if (fPrepared.erase(rendition) != 0) {
      handed.push_back(rendition);
      // Only folders this pane had made are noted for removal; a rendition in some other folder is
      // delivered and its folder left alone.
      if (fTempFolders.count(FolderOf(rendition)) != 0)
        done.insert(FolderOf(rendition));
    }
  std::vector<PublishAsset> delivered;
  if (!handed.empty() && fServices.deliverRenditions)
    delivered = fServices.deliverRenditions(folder, handed);
  // Runs after the delivery, since the renditions lie in these folders until then. Handing in one
  // file finishes its folder: with a.jpg and b.jpg listed and only a.jpg handed in, b.jpg is
  // forgotten too, as its folder goes.
  for (const std::string& made : done) {
    std::erase_if(fPrepared, [&](const std::string& path) { return FolderOf(path) == made; });
    fTempFolders.erase(made);
    if (fServices.removeTempFolder)
      fServices.removeTempFolder(made);
  }
  return BuildPublishAssetList(delivered);
}

void PublishProgressVimblePane::OnOperatorFinished(int32_t status,
                                                   const std::vector<PublishAsset>& prepared) {
  if (status != kPublishOperatorCompleted)
    return;
  if (fOperators > 0)
    --fOperators;
  // Kept in the member because a rename finishes later, in OnRenameComplete, which changes these
  // paths before they are sent.
  fAssets = prepared;
  if (!fRenamer.empty() && fServices.runRenamePreset) {
    std::vector<std::string> renditions;
    renditions.reserve(fAssets.size());
    for (const PublishAsset& asset : fAssets)
      renditions.push_back(asset.second);
    // True means the completion will send the list, so this method must not send it as well. The
    // completion holds this pane's address, so the pane has to outlive the rename.
    if (fServices.runRenamePreset(
            fRenamer, renditions,
            [this](const std::vector<std::pair<std::string, std::string>>& renamed) {
              OnRenameComplete(renamed);
            }))
      return;
    // Nothing could be renamed: the movie gets the renditions as they are
    // rather than wait for a list that never comes.
  }
  SendPreparedFiles();
}

void PublishProgressVimblePane::OnRenameComplete(
    const std::vector<std::pair<std::string, std::string>>& renamed) {
  // Matches by the old path and changes the first asset that has it; assets the renamer does not
  // mention keep their path and are still listed.
  for (const auto& [from, to] : renamed)
    for (PublishAsset& asset : fAssets)
      if (asset.second == from) {
        asset.second = to;
        break;
      }
  SendPreparedFiles();
}

std::optional<std::string> PublishProgressVimblePane::HandleExternalCall(intptr_t,
                                                                         const std::string& request) {
  const PublishCallback call = ParsePublishCallback(request);
  const std::string& name = call.name;
  const std::string* first = call.strings.empty() ? nullptr : &call.strings.front();
  if (name == "onPublishInitApp") {
    CallList(fHost, "setApplicationInitValues",
             BuildApplicationInitValues("window", fServices.initInputs ? fServices.initInputs()
                                                                       : PublishInitInputs()));
  } else if (name == "PublishWindowCreationComplete") {
    // Set before the waiting job is sent, so that AddPublishJobToQueue takes its ready branch and
    // does not store the job again.
    fMovieReady = true;
    if (!fPendingJob.empty()) {
      // Moved into a local because the call takes a reference. The clear is needed as well: a
      // moved-from string has no guaranteed content, and HasPendingJobs tests it for emptiness.
      const std::string job = std::move(fPendingJob);
      fPendingJob.clear();
      AddPublishJobToQueue(job);
    }
    fHost.PlaceStageAndRedraw();
  } else if (name == "PublishWindowPrepareFiles") {
    if (call.strings.size() == 2)
      return PrepareFiles(call.strings[0], call.strings[1]) ? "true" : "false";
  } else if (name == "PublishWindowMakeTempFolder") {
    std::string folder = fServices.makeTempFolder ? fServices.makeTempFolder() : std::string();
    // Remembered so that CopyFiles may remove it later; an empty answer tells the movie that no
    // folder was made.
    if (!folder.empty())
      fTempFolders.insert(folder);
    return folder;
  } else if (name == "PublishWindowCopyFiles") {
    if (call.strings.size() == 2)
      return CopyFiles(call.strings[0], call.strings[1]);
  } else if (name == "PublishWindowJobUpdate" || name == "PublishWindowJobStart" ||
             name == "PublishWindowJobFinish") {
    if (first != nullptr && fServices.broadcastJobEvent)
      fServices.broadcastJobEvent(*first);
    // Lets the next job choose its own preset, since PrepareFiles asks for one only while this
    // name is empty.
    if (name == "PublishWindowJobFinish")
      fRenamer.clear();
  } else if (name == "PublishWindowAllJobsPublished") {
    fJobsPending = false;
  } else if (name == "PublishWindowRevealJob") {
    if (first != nullptr && fServices.revealPath)
      fServices.revealPath(*first);
  }
  return std::nullopt;
}

} // namespace KelvraUI
