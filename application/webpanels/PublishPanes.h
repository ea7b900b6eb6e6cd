//===- application/webpanels/PublishPanes.h - The publish movies' program side =//
//
// The Export panel and the publish progress window each show the publish
// movie in a movie pane. Their program side answers the movie's calls and
// calls it back:
//
//   Export panel     "onPublishInitApp" → "setApplicationInitValues";
//                    files added before "PublishPanelCreationComplete" are
//                    kept (a second addition replaces the first) and sent
//                    once after it; jobs go to the progress window; preset
//                    and template lists, reveal, the batch rename dialog,
//                    the delete-preset question and the pending-jobs flag.
//   Progress window  a job queued before "PublishWindowCreationComplete"
//                    is sent at once and once more after it; the files of
//                    a job are prepared by a publish operator, renamed by a
//                    preset when asked, and listed back ("filePrepComplete");
//                    job events go to every Export panel.
//
// Mended against the movie's texts: every text sent into a movie is
// written with the XML entities, so that a path holding "<" or "&" cannot
// end its argument early (the asset list is escaped inside as well); a
// job's temporary folder must be an existing folder of the user's that is
// not a link, else the job is not started (logged); revealing a job shows
// its path in a browser window and never opens the file.
//
// The movie is a web page, which cannot touch files: the progress movie
// asks the program for a private folder for a job's renditions
// ("PublishWindowMakeTempFolder", answered with its path) and has the
// program move the renditions it was handed into the folder the user chose
// ("PublishWindowCopyFiles": the folder, then a file list whose "url"
// arguments are renditions; answered with the asset list of the moved
// renditions and the paths they were moved to). Only renditions that this
// pane listed with "filePrepComplete" are moved; the private folder goes
// once its renditions were handed in. "PublishWindowPrepareFiles" answers
// "true" when it started an operator and "false" otherwise, so that the
// movie does not wait for a list that never comes.
//
// The Export movie keeps its presets and the modules turned off through
// the program as well (ExportPresetFiles.h): "PublishPanelGetPresets"
// answers "<presets>" with a "<preset>" of "<name>", "<service>" and
// "<settings>" for each; "PublishPanelSavePreset" (name, service,
// settings) and "PublishPanelRemovePreset" (name, service) answer "true"
// or "false"; "PublishPanelGetDisabledModules" answers "<modules>" with a
// "<module>" for each name, and "PublishPanelSetDisabledModules" (the
// names) answers "true" or "false".
//
// The movie pane (PublishMovieHost) and the services the panes reach
// (browser windows, dialogs, the operator and the renamer) come in from
// the caller: PublishViews.h gives them the application's, tests their
// own.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_WEBPANELS_PUBLISHPANES_H
#define APPLICATION_WEBPANELS_PUBLISHPANES_H

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "application/webpanels/MovieCalls.h"
#include "application/webpanels/PublishCallback.h"
#include "application/webpanels/PublishDelivery.h"

namespace KelvraUI {

/// The movie pane of a publish pane.
class PublishMovieHost {
public:
  virtual ~PublishMovieHost() = default;
  /// Null while no movie plays.
  virtual MoviePlayer* GetPlayer() = 0;
  /// Loads a movie file or a component folder; false when it cannot.
  virtual bool LoadMovie(const std::string& path) = 0;
  /// Places the stage over the pane again and redraws the pane.
  virtual void PlaceStageAndRedraw() = 0;
};

/// In the resources folder: "publishpanel.lnk", else a file "PublishPanel",
/// else a folder "PublishPanel"; empty when none exists.
std::string LocatePublishMovie(const std::string& resourcesFolder);

/// What the start-up values are made of.
struct PublishInitInputs {
  std::string languagePreference;
  std::string uiLanguageCode;
  std::string uiLocale = "en_US";
  std::string appSupportFolder;
  std::string suiteDefaultLanguage; // empty: "en_US"
  int32_t brightness = 214;         // the "UIBrightness" grey, 0..255
  uint32_t accentColor = 0;
  std::optional<std::string> onlineDefault;
  std::string uiFontName;
};

/// The nine values of "setApplicationInitValues"; first is "panel" or
/// "window".
std::vector<std::string> BuildApplicationInitValues(const std::string& first,
                                                    const PublishInitInputs& inputs);
/// The grey of a brightness as the movies take it (214 gives "14079702").
std::string PublishBackgroundGrey(int32_t brightness);
/// The inputs from the preferences, the theme and the shell.
PublishInitInputs GatherPublishInitInputs();

/// A folder a job may write its renditions into: absolute, existing, a
/// folder and not a link, and the user's own.
bool IsUsablePublishTempFolder(const std::string& path);

// The Export panel -------------------------------------------------------------------------------

struct PublishPanelServices {
  std::function<PublishInitInputs()> initInputs = GatherPublishInitInputs;
  std::function<std::string()> resourcesFolder;
  std::function<std::vector<std::string>()> batchRenamePresetNames;
  /// Null: the template library did not answer.
  std::function<std::optional<std::vector<std::string>>()> metadataTemplateNames;
  /// Reveals the file in the panel's browser window; false without a node.
  std::function<bool(const std::string& path)> revealFile;
  std::function<void()> runBatchRenameDialog;
  /// Yes (or a suppressed question) is true.
  std::function<bool(const std::string& question)> askDeletePreset;
  std::function<void(const std::string& job)> sendJobToProgressWindow;
  /// The "Export Presets" folder and the Export panel's preferences
  /// folder; empty when there is none.
  std::function<std::string()> presetsFolder;
  std::function<std::string()> modulesFolder;
};

class PublishVimblePane {
public:
  PublishVimblePane(PublishMovieHost& host, PublishPanelServices services);

  /// The movie's calls; unknown names and calls without their arguments
  /// are ignored. Throws PublishCallbackError on a malformed text.
  std::optional<std::string> HandleExternalCall(intptr_t context, const std::string& request);

  /// paths: the files chosen, in order.
  void AddFilesToPublish(const std::string& name, const std::string& service,
                         const std::string& kind, const std::vector<std::string>& paths);
  bool EnsureMovieLoaded();
  bool HasPendingJobs() const { return fJobsPending; }
  void SendJobEvent(const std::string& text);
  /// The background preference changed.
  void SendPanelBackground();
  /// Manage Modules...
  void RunPreferences();

  bool IsMovieReady() const { return fMovieReady; }

private:
  int32_t CallList(const char* name, const std::vector<std::string>& values);
  void SendMetadataTemplateList();
  void SendBatchRenamePresetList();

  PublishMovieHost& fHost;
  PublishPanelServices fServices;
  bool fMovieLoaded = false;
  bool fMovieReady = false;
  bool fJobsPending = false;
  std::vector<std::string> fPendingPaths;
  std::string fPendingName;
  std::string fPendingService;
  std::string fPendingKind;
};

// The progress window's pane ---------------------------------------------------------------------

struct PublishProgressServices {
  std::function<PublishInitInputs()> initInputs = GatherPublishInitInputs;
  std::function<std::string()> resourcesFolder;
  /// The file of a url when it names a live node; empty otherwise.
  std::function<std::string(const std::string& url)> lookupLiveFile;
  /// Starts a publish operator on the files; its completion comes back
  /// through OnOperatorFinished. False when none started.
  std::function<bool(const std::vector<std::string>& files,
                     const KelvraCore::PublishOptions& options)>
      startPublish;
  std::function<bool(const std::string& path)> isUsableTempFolder = IsUsablePublishTempFolder;
  /// Whether a saved preset of that exact name exists.
  std::function<bool(const std::string& preset)> findRenamePreset;
  /// Renames the live renditions among files with the preset, then calls
  /// completion with the old and new paths; false when nothing ran.
  std::function<bool(const std::string& preset, const std::vector<std::string>& files,
                     std::function<void(const std::vector<std::pair<std::string, std::string>>&)>
                         completion)>
      runRenamePreset;
  /// Sends a job event to every Export panel.
  std::function<void(const std::string& event)> broadcastJobEvent;
  /// Shows the path in a browser window.
  std::function<void(const std::string& path)> revealPath;
  std::function<void()> stopOperators;
  /// A new private folder for a job's renditions; empty when none was made.
  std::function<std::string()> makeTempFolder = MakePublishTempFolder;
  /// Moves the renditions into the folder: (rendition, delivered) of each
  /// moved.
  std::function<std::vector<PublishAsset>(const std::string& folder,
                                          const std::vector<std::string>& renditions)>
      deliverRenditions = DeliverPublishRenditions;
  std::function<void(const std::string& folder)> removeTempFolder = RemovePublishTempFolder;
};

inline constexpr int32_t kPublishOperatorCompleted = 4;

class PublishProgressVimblePane {
public:
  PublishProgressVimblePane(PublishMovieHost& host, PublishProgressServices services);

  std::optional<std::string> HandleExternalCall(intptr_t context, const std::string& request);
  void AddPublishJobToQueue(const std::string& job);
  bool HasPendingJobs() const { return !fPendingJob.empty() || fJobsPending; }
  void StopAllOperators();

  /// A publish operator ended with status and its (source, rendition)
  /// pairs.
  void OnOperatorFinished(int32_t status, const std::vector<PublishAsset>& prepared);
  /// The renamer ended: old and new paths of each renamed rendition.
  void OnRenameComplete(const std::vector<std::pair<std::string, std::string>>& renamed);

  bool IsMovieReady() const { return fMovieReady; }
  const std::vector<PublishAsset>& GetAssets() const { return fAssets; }

private:
  bool LoadMovie();
  /// Whether an operator started.
  bool PrepareFiles(const std::string& optionsText, const std::string& fileList);
  /// "filePrepComplete" with the assets, which are then cleared.
  void SendPreparedFiles();
  /// The asset list of the renditions moved.
  std::string CopyFiles(const std::string& folder, const std::string& fileList);

  PublishMovieHost& fHost;
  PublishProgressServices fServices;
  std::vector<PublishAsset> fAssets;
  bool fMovieLoaded = false;
  bool fMovieReady = false;
  bool fJobsPending = false;
  std::string fPendingJob;
  std::string fRenamer; // the preset of the job being prepared
  int32_t fOperators = 0;
  /// Renditions listed to the movie and not yet handed in, and the
  /// private folders made for them.
  std::set<std::string> fPrepared;
  std::set<std::string> fTempFolders;
};

} // namespace KelvraUI

#endif
