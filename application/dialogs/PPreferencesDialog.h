//===- application/dialogs/PPreferencesDialog.h - The preferences dialog ---===//
//
// PPreferencesDialog ("PPreferencesDialog.yvo") is the modal window in
// which the user edits the program's settings: a list of panels on the
// left and a switch pane of their cases beside it (General, Metadata,
// Labels, File Type Associations, Startup Scripts, Inspector, Advanced,
// then the panels scripts add). It works on copies: every setting is read
// into a working value when the dialog initialises, a few are applied at
// once so that their effect shows while it is open (brightness, backdrop,
// tool tips, labels, the thumbnail lines, rendering, previews, start at
// login, the cache size, the playback checks, the accent colour), OK
// writes them all in a fixed order and Cancel puts the applied ones back.
// "PreferencePanel" remembers the case shown last, whichever button
// closed the dialog; a stored value outside 1 .. the row count is ignored.
//
// Actions take effect at once and Cancel does not undo them: purging and
// compacting the cache, choosing the cache folder (written by OK),
// revealing the start-up scripts folder, resetting the don't-show-again
// warnings and resetting the file-type associations.
//
// The dialog's script events ("create", "ok", "cancel", "destroy", and
// the favourites' "enabled" and "disabled") carry the script object the
// object model makes of the open dialog (PreferencePanels.h).
//
// Compact Cache runs the core's compaction of the cache under an operator
// progress dialog, the preferences dialog hidden until that dialog goes.
//
// Purge Cache asks first, then purges the cache of every folder: every
// window reads its folder anew and the remote panels hear of it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_DIALOGS_PPREFERENCESDIALOG_H
#define APPLICATION_DIALOGS_PPREFERENCESDIALOG_H

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "application/shell/PreferenceFieldGroups.h"
#include "framework/windows/CDocumentWindow.h"

namespace NbCore {
class LiveObject;
} // namespace NbCore

namespace Tarvo {
class CCheckButton;
class CExpressView;
class CListBox;
class CSwitchPane;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class ApplicationServices;
class PPreferencePanel;
class PPreferencesOpenersList;

class PPreferencesDialog : public Tarvo::CDialog {
public:
  /// Settings written by OK, one working value each.
  struct Values {
    int32_t fileSize = 1000;
    int32_t brightness = 214;
    int32_t backdrop = 130;
    int32_t mruCount = 10;
    bool showToolTips = false;
    bool showLabels = true;
    std::array<bool, 4> showLine{};
    std::array<Tarvo::CString, 4> lineType;
    bool hideEmptyFields = true;
    bool showPlacard = true;
    std::array<Tarvo::CString, 5> labels;
    Tarvo::CString language;
    Tarvo::CString keyboard;
    bool hideUnknownOpeners = false;
    bool useLocalCaches = false;
    Tarvo::CString cacheDirectory;
    uint32_t cacheSize = 100000;
    bool labelCtrlKey = true;
    bool showGloamInterface = false;
    bool useSoftwareRendering = false;
    bool useHighQualityPreviews = false;
    bool persistFullsize = true;
    bool startAtLogin = false;
    bool autoExportCaches = false;
    Tarvo::CString stackFrameRate;
    bool keywordAutoParent = false;
    bool keywordReadHierarchical = true;
    bool keywordWriteHierarchical = false;
    Tarvo::CString keywordOutputDelimiter;
    std::vector<Tarvo::CString> keywordInputDelimiters;
    bool modClickToLoupe = false;
    /// AudioAutoPlay, AudioAutoLoop, VideoAutoPlay, VideoAutoLoop.
    std::array<bool, 4> playback{true, true, false, true};
    int32_t accentColor = 0;
    bool hotPlug = false;
  };

  /// Takes the services of its owner (ServicesOfOwner): a browser window's
  /// or the application's.
  PPreferencesDialog(Tarvo::CExecutable* owner, Tarvo::CExpressView& view);
  ~PPreferencesDialog() override;
  /// The builder registered under "PPreferencesDialog".
  static Tarvo::CViewBuilderBase* GetBuilder();
  /// The open dialog, or null.
  static PPreferencesDialog* GetCurrent();
  /// Its owner's services.
  const ApplicationServices& GetServices() const { return fServices; }

  void InitializeView() override;
  void DoOpen() override;
  void Show() override;
  void Hide() override;
  Tarvo::CPushButton* GetOKButton() const override;
  Tarvo::CPushButton* GetCancelButton() const override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;

  /// Switches to the Metadata case and selects its row.
  void ShowMetadataPanel();
  /// Adds a script panel as the last case; its index (the count before).
  int32_t AddPanel(const Tarvo::CString& title);
  /// The script-UI pane of script panel index, or null.
  Tarvo::CView* GetPanelWendlinPane(int32_t index) const;
  /// The script-UI window element that stands for the dialog, made on
  /// first request and held until the dialog goes; null while no script UI
  /// runs (no reference for the caller).
  NbCore::LiveObject* GetWendlinWindow();
  PPreferencesOpenersList* GetOpenersList() const;
  Tarvo::CListBox* PanelList() const;
  Tarvo::CSwitchPane* PanelSwitcher() const;

  void HandleOKButton();
  void HandleCancelButton();
  void HandleResetAllWarningDialogsButton();
  void HandleResetOpenersButton();
  void HandlePurgeCacheButton();
  void HandleCompactCacheButton();
  void HandleRevealScriptsButton();
  void HandleChooseCacheButton();
  /// The checks of a chosen cache folder: writable (a test folder can be
  /// made in it) becomes the working folder, else the alert with its path.
  bool TakeCacheFolder(const Tarvo::CString& chosen);
  void SetCompacting(bool on);
  bool IsCompacting() const { return fCompacting; }

  /// Sets every control from the working values.
  void RefreshControls(bool redraw);

  const Values& Working() const { return fValues; }
  Values& MutableWorking() { return fValues; }
  PreferenceFieldGroupList& MetadataGroups() { return fGroups; }

  /// The 20 field keys the thumbnail lines offer.
  static const std::vector<const char*>& LineFieldKeys();
  /// The language list: (code, display name) pairs, sorted.
  static const std::vector<std::pair<Tarvo::CString, Tarvo::CString>>& Languages();
  /// Empties the process's language list (tests).
  static void ForgetLanguages();

private:
  void RebuildPanelList();
  void SyncPanelList(bool redraw);
  void ShowLogoForCase();
  void ReadSettings();
  void RecordOpening();
  void WriteSettings();
  void RestoreSettings();
  void SetUpPopups();
  void SetUpLinePopups();
  void FillLanguagePopups(bool longForm);
  void SelectLanguage(const char* popup, const Tarvo::CString& code);
  bool HandleSettingValue(const Tarvo::CValueMessage& msg, bool& consumed);
  void ReadInputDelimiters();
  void RefreshKeywordChecks(bool redraw);
  void ApplyLineType(int line, const Tarvo::CString& key);
  Tarvo::CView* Find(const char* name) const;
  Tarvo::CCheckButton* Check(const char* name) const;
  void SetCheck(const char* name, bool on, bool redraw);
  void Dispatch(int32_t kind);
  int32_t CurrentCaseIndex() const;

  const ApplicationServices& fServices;
  Values fValues;
  Values fOpening;
  std::vector<Tarvo::CString> fDisabledAtOpening;
  std::vector<Tarvo::CString> fPermittedAtOpening;
  PreferenceFieldGroupList fGroups;
  int32_t fScriptPanelCount = 0;
  NbCore::LiveObject* fWendlinWindow = nullptr;
  bool fCompacting = false;
  bool fInitialised = false;
};

/// Registers the builders of the dialog and its lists.
void InstallPreferencesDialog();

/// The browser window's Preferences command: the rotate commands of the
/// window are disabled while the dialog runs application-modal.
void RunPreferencesDialog(Tarvo::CWindow* window);
/// The same, opened on the Metadata panel whichever panel was shown last
/// (the Metadata panel's Preferences command).
void RunPreferencesDialogOnMetadata(Tarvo::CWindow* window);

} // namespace KelvraUI

#endif
