//===- application/shell/PPreferences.h - The program's preference store --===//
//
// PPreferences is the one place through which the program reads and writes
// its per-key settings, in the preference domain kPreferencesDomain of the
// platform's store (plat::app, one property list per domain). On top of the
// raw store it adds typed reads that accept values stored with another
// type, a cache of the most used keys with their built-in defaults, and
// writing to disk coalesced by a 10-second flush timer that every write
// restarts. Listeners (messengers, not owned) hear of changes through
// PrefMessage, synchronously, in the order they registered.
//
// Value encodings: a boolean also reads from a number (non-zero is true)
// and a string ("true" in any letter case); a 32-bit integer also reads
// from a decimal string; a rectangle is one string "top,right,bottom,left".
//
// One instance, made by the application before anything reads a
// preference and ended by Terminate, which writes pending changes. Main
// thread only. The values pushed into the core are the core's atomics.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_PPREFERENCES_H
#define APPLICATION_SHELL_PPREFERENCES_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/nodes/InfosetValue.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace plat::app {
class PrefValue;
} // namespace plat::app

namespace Tarvo {
class CWindow;
class CMessenger;
class CTimer;
class CSystemTime;
class CDirectory;
} // namespace Tarvo

namespace KelvraUI {

/// The program's preference domain.
inline constexpr const char kPreferencesDomain[] = "com.tovik.Kelvra";

/// A change notice; its identifier names what changed.
class PrefMessage : public Tarvo::CMessage {
public:
  explicit PrefMessage(Tarvo::CObjID id) : Tarvo::CMessage(id) {}
  Tarvo::CMessage* Clone() const override { return new PrefMessage(*this); }
};

/// The identifiers of PrefMessage, interned on first use.
namespace PrefIDs {
Tarvo::CObjID BackColorChanged();
Tarvo::CObjID LineCountChanged();
Tarvo::CObjID MetadataTypeChanged();
Tarvo::CObjID ShowLabelsChanged();
Tarvo::CObjID HighQualityThumbnailChanged();
Tarvo::CObjID GenerateFullSizeChanged();
Tarvo::CObjID PlacesFieldsChanged();
Tarvo::CObjID StandardPlacesChanged();
Tarvo::CObjID SoftwareRenderingChanged();
Tarvo::CObjID HighQualityPreviewsChanged();
Tarvo::CObjID PersistFullsizeChanged();
Tarvo::CObjID AutoExportCachesChanged();
} // namespace PrefIDs

/// The store; null before it is made and after Terminate.
class PPreferences;
PPreferences* GetPreferences();

class PPreferences {
public:
  /// Becomes the store GetPreferences answers. domain: another domain for
  /// tests.
  explicit PPreferences(const char* domain = kPreferencesDomain);
  ~PPreferences();
  PPreferences(const PPreferences&) = delete;
  PPreferences& operator=(const PPreferences&) = delete;
  /// Writes pending changes and deletes the store.
  static void Terminate();
  /// The preference domain the store reads and writes.
  const std::string& Domain() const { return fDomain; }

  // Raw access: reads never throw and leave the output alone on failure.
  bool GetString(const Tarvo::CString& key, Tarvo::CString& out) const;
  bool GetBool(const Tarvo::CString& key, bool& out) const;
  bool GetLong(const Tarvo::CString& key, int32_t& out) const;
  bool GetUnsigned(const Tarvo::CString& key, uint32_t& out) const;
  /// Clears out; true when the key exists; appends the strings of an array.
  bool GetStringArray(const Tarvo::CString& key, std::vector<Tarvo::CString>& out) const;
  bool GetRect(const Tarvo::CString& key, Tarvo::CRectL& out) const;
  /// kind 0 string (size in UTF-16 units), 1 number (4), 2 boolean (1),
  /// 3 anything else (0); false when the key is absent.
  bool GetValueInfo(const Tarvo::CString& key, int32_t& kind, int32_t& size) const;
  bool SetBool(const Tarvo::CString& key, bool value);
  bool SetLong(const Tarvo::CString& key, int32_t value);
  bool SetString(const Tarvo::CString& key, const Tarvo::CString& value);
  bool SetStringArray(const Tarvo::CString& key, const std::vector<Tarvo::CString>& value);
  bool SetRect(const Tarvo::CString& key, const Tarvo::CRectL& value);
  /// With resetCache, the key's cached value is read from the store again.
  bool RemoveValue(const Tarvo::CString& key, bool resetCache);
  /// Starts the flush countdown again (or starts it).
  void MarkDirty();
  /// Writes to disk now when there are changes.
  void Synchronize();
  bool IsDirty() const { return fDirty; }

  // Listeners
  static void AddListener(Tarvo::CMessenger* listener);
  /// Removes the first occurrence.
  static void RemoveListener(Tarvo::CMessenger* listener);
  static void Broadcast(const Tarvo::CMessage& message);

  /// Once per user: carries over the preference file and the whole-file
  /// settings of the newest earlier version, drops the keys whose meaning
  /// changed and records "PreferencesMigrated". Always true.
  bool MigratePreferences();
  /// Removes every key of the domain, deletes the support files of the
  /// settings and pushes the defaults into the core. Always true.
  bool RestoreDefaults();

  /// Removes every do-not-show-again key; true when every removal worked.
  bool ResetWarningDialogs();
  void RemoveFavoritesKeys();

  // Cached keys
  bool GetShowName();
  void SetShowName(bool value, bool write);
  /// line 1..4: the second to fifth line under a thumbnail.
  bool GetShowExtraMetadataLine(int line);
  void SetShowExtraMetadataLine(bool value, int line, bool write);
  Tarvo::CString GetExtraMetadataLineType(int line);
  void SetExtraMetadataLineType(const Tarvo::CString& text, int line, bool write);
  bool GetShowLabels();
  void SetShowLabels(bool value, bool write);
  bool GetHideEmptyFields();
  void SetHideEmptyFields(bool value, bool write);
  bool GetShowPlacard();
  void SetShowPlacard(bool value, bool write);
  bool GetShowToolTips();
  void SetShowToolTips(bool value, bool write);
  bool GetLabelCtrlKey();
  void SetLabelCtrlKey(bool value, bool write);
  /// n 1..5.
  Tarvo::CString GetLabelName(int n);
  void SetLabelName(int n, const Tarvo::CString& text, bool write);
  /// 1..5 for the first label equal to text, 0 for none.
  int FindLabelIndex(const Tarvo::CString& text);
  bool HasStoredLabel(int n) const;
  void WriteAllLabels();
  Tarvo::CString GetThumbnailQuality();
  void SetThumbnailQuality(const Tarvo::CString& text, bool write);
  Tarvo::CString GetThumbnailQualityLast();
  void SetThumbnailQualityLast(const Tarvo::CString& text, bool write);
  bool GetGenerateFullSize();
  void SetGenerateFullSize(bool value, bool write);
  bool GetPersistFullsize();
  void SetPersistFullsize(bool value, bool write);
  bool GetUseHighQualityPreviews();
  void SetUseHighQualityPreviews(bool value, bool write);
  bool GetUseSoftwareRendering();
  void SetUseSoftwareRendering(bool value, bool write);
  bool GetShowGloamInterface();
  void SetShowGloamInterface(bool value, bool write);
  Tarvo::CString GetStackFrameRate();
  void SetStackFrameRate(const Tarvo::CString& text, bool write);
  /// Megabytes.
  int32_t GetFileSize();
  void SetFileSize(int32_t megabytes, bool write);
  uint32_t GetCacheSize();
  void SetCacheSize(uint32_t count, bool write);
  Tarvo::CString GetCacheDirectory();
  void SetCacheDirectory(const Tarvo::CString& path, bool write);
  bool GetUseLocalCaches();
  void SetUseLocalCaches(bool value, bool write);
  bool GetAutoExportCaches();
  void SetAutoExportCaches(bool value, bool write);
  bool GetExportCacheToFolder();
  void SetExportCacheToFolder(bool value, bool write);
  bool GetKeywordAutoParent();
  void SetKeywordAutoParent(bool value, bool write);
  bool GetKeywordWriteHierarchical();
  void SetKeywordWriteHierarchical(bool value, bool write);
  bool GetKeywordReadHierarchical();
  void SetKeywordReadHierarchical(bool value, bool write);
  Tarvo::CString GetKeywordOutputDelimiter();
  void SetKeywordOutputDelimiter(const Tarvo::CString& text, bool write);
  std::vector<Tarvo::CString> GetKeywordInputDelimiters();
  void SetKeywordInputDelimiters(const std::vector<Tarvo::CString>& value, bool write);
  /// 0 "contains", 1 "equal", 2 "startswith".
  int32_t GetKeywordLookupType();
  void SetKeywordLookupType(int32_t type, bool write);
  std::vector<Tarvo::CString> GetListViewFieldWidths();
  void SetListViewFieldWidths(const std::vector<Tarvo::CString>& value, bool write);
  std::vector<Tarvo::CString> GetListViewHeaderFields();
  void SetListViewHeaderFields(const std::vector<Tarvo::CString>& value, bool write);
  Tarvo::CString GetLastSearchSpec();
  void SetLastSearchSpec(const Tarvo::CString& text, bool write);
  Tarvo::CString GetWorkspaceLastName();
  void SetWorkspaceLastName(const Tarvo::CString& text, bool write);
  bool GetModClickToLoupe();
  void SetModClickToLoupe(bool value, bool write);
  bool GetShowFavoritesMessage();
  void SetShowFavoritesMessage(bool value, bool write);
  bool GetDNSAQXFAutoplayMsg();
  void SetDNSAQXFAutoplayMsg(bool value, bool write);
  bool GetAnimateWindowUI();
  bool GetCreateLog();
  int32_t GetJobStatusLevel();
  int32_t GetFontInflationRate();
  void SetFontInflationRate(int32_t value, bool write);
  int32_t GetDynamicMediaVolumeSlider();
  void SetDynamicMediaVolumeSlider(int32_t value, bool write);
  int32_t GetLastButtonUsed();
  void SetLastButtonUsed(int32_t value, bool write);
  int32_t GetThrottleLongDelayGoodChildren();
  void SetThrottleLongDelayGoodChildren(int32_t value, bool write);
  int32_t GetThrottleDelayGoodChildren();
  void SetThrottleDelayGoodChildren(int32_t value, bool write);
  int32_t GetThrottleDelayNewChildren();
  void SetThrottleDelayNewChildren(int32_t value, bool write);
  int32_t GetMRUCount();
  // Window bounds, target path, start at login
  /// Stores the window's desktop bounds under key.
  bool SaveWindowBounds(const Tarvo::CString& key, const Tarvo::CWindow& window);
  /// Puts the window where key says when that lies on the monitors (resize:
  /// its frame, else only its top-left corner), else confirms it on screen;
  /// without a stored rectangle it places itself (autoPosition) or false.
  bool RestoreWindowBounds(const Tarvo::CString& key, Tarvo::CWindow& window, bool autoPosition,
                           bool resize);
  /// "bounds" over (60, 80, 800, 600) and "maximized".
  Tarvo::CRectL GetBrowserBounds(bool& maximized);
  void SetBrowserBounds(const Tarvo::CRectL& bounds, bool maximized);
  Tarvo::CRectL GetCompactBounds();
  void SetCompactBounds(const Tarvo::CRectL& bounds);
  /// "target": one node URI per path element, the desktop as
  /// "kelvra:special:desktop".
  void SetTargetPath(const KelvraCore::NodeList& nodes);
  /// The stored path's nodes; the home folder alone when an element names
  /// no node (also after a retry as "kelvra:script:" + element).
  KelvraCore::NodeList GetTargetPath();
  /// Writes "StartAtLogin" when asked, then adds or removes the login item.
  void SetStartAtLogin(bool on, bool write);

  /// The image backdrop's and the interface's grey (0..255): a change
  /// repaints the browser windows; write stores it as well.
  void SetImageBackdrop(int32_t grey, bool write);
  void SetUIBrightness(int32_t grey, bool write);
  void SetMRUCount(int32_t value, bool write);

  // Uncached keys: read on every call, written at once.
  int32_t GetMode() const;
  void SetMode(int32_t value);
  uint32_t GetCacheCreateDate() const;
  void SetCacheCreateDate(uint32_t value);
  int32_t GetCacheModDate() const;
  void SetCacheModDate(int32_t value);
  bool GetSlideShowBlankMonitor() const;
  void SetSlideShowBlankMonitor(bool value);
  bool GetSlideShowLoop() const;
  void SetSlideShowLoop(bool value);
  bool GetSlideShowKenBurnsEffect() const;
  void SetSlideShowKenBurnsEffect(bool value);
  /// "Window" for mode 1, "FullScreen" otherwise.
  void SetSlideShowDisplayMode(int32_t mode);
  void SetSlideShowDisplayMode(bool fullScreen);
  /// Stored in tenths.
  float GetSlideShowTransitionSpeed() const;
  void SetSlideShowTransitionSpeed(float speed);

private:
  template <class T> struct Cached {
    bool loaded = false;
    T value{};
  };

  static void FlushTimerProc(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                             const Tarvo::CSystemTime& elapsed, void* data);
  void Flush();
  /// Every cached value is read from the store again on its next use.
  void ForgetCachedValues();
  bool Store(const Tarvo::CString& key, const plat::app::PrefValue* value);

  bool ReadCached(Cached<bool>& c, const char* key, bool fallback);
  int32_t ReadCached(Cached<int32_t>& c, const char* key, int32_t fallback);
  uint32_t ReadCached(Cached<uint32_t>& c, const char* key, uint32_t fallback);
  Tarvo::CString ReadCached(Cached<Tarvo::CString>& c, const char* key, const char* fallback);
  std::vector<Tarvo::CString> ReadCached(Cached<std::vector<Tarvo::CString>>& c, const char* key);
  /// Caches value when it differs from the getter's; answers whether it did.
  bool Change(Cached<bool>& c, const char* key, bool fallback, bool value);
  void SetCachedBool(Cached<bool>& c, const char* key, bool fallback, bool value, bool write);

  std::string fDomain;
  bool fDirty = false;
  std::unique_ptr<Tarvo::CTimer> fFlushTimer;
  std::map<std::string, bool*> fResetKeys;

  Cached<bool> fShowName, fShowLabels, fHideEmptyFields, fShowPlacard, fShowToolTips, fLabelCtrlKey,
      fGenerateFullSize, fPersistFullsize, fUseHighQualityPreviews, fUseSoftwareRendering,
      fShowGloamInterface, fUseLocalCaches, fAutoExportCaches, fExportCacheToFolder,
      fKeywordAutoParent, fKeywordWriteHierarchical, fKeywordReadHierarchical, fModClickToLoupe,
      fShowFavoritesMessage, fDNSAQXFAutoplayMsg, fAnimateWindowUI, fCreateLog;
  Cached<bool> fShowExtraLine[4];
  Cached<Tarvo::CString> fExtraLineType[4];
  Cached<Tarvo::CString> fLabels[5];
  Cached<Tarvo::CString> fThumbnailQuality, fThumbnailQualityLast, fStackFrameRate, fCacheDirectory,
      fKeywordOutputDelimiter, fLastSearchSpec, fJobStatusLevel;
  Cached<std::vector<Tarvo::CString>> fKeywordInputDelimiters, fListViewFieldWidths,
      fListViewHeaderFields;
  Cached<int32_t> fKeywordLookupType, fFileSize, fFontInflationRate, fDynamicMediaVolumeSlider,
      fLastButtonUsed, fThrottleLongDelayGoodChildren, fThrottleDelayGoodChildren,
      fThrottleDelayNewChildren, fMRUCount;
  Cached<uint32_t> fCacheSize;
};

/// Whether one of the user's login items starts this program.
bool IsLoginItem();
/// Adds this program's login item, or removes every item that starts it.
void SetLoginItem(bool on);

/// Puts the migration marker in place of the last "</workspace>" of every
/// workspace file of the user's workspace folder. Always true.
bool MarkWorkspacesMigrated();

/// The program's per-user support folder (Application Support, "Tovik",
/// "Kelvra ZS5"), each made when missing; false when it cannot be made.
bool GetAppSupportDirectory(Tarvo::CDirectory& out);
/// The path of the file leaf in that folder; empty when the folder cannot
/// be had.
std::string AppSupportFilePath(const std::string& leaf);

} // namespace KelvraUI

#endif
