//===- application/shell/UsageLogging.cpp - Usage events and their reporting -===//
#include "application/shell/UsageLogging.h"

#include "application/shell/ApplicationTexts.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "framework/runtime/CMessage.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CTimer.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/text/CString.h"
#include "platform/app/PlatBundle.h"
#include "platform/app/PlatPreferences.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace KelvraUI {

namespace {

using UTLogEventProc = int (*)(void* handle, const char* log, const char* category, const char* event, int, int);
using UTNewDataGroupProc = int (*)(void* handle, const char* log, const char* category, const char* name,
                                   void** group, int, int);
using UTAddToGroupProc = int (*)(void* handle, void* group, const char* key, const char* value);
using LNXInitializeProc = long (*)(const char* code, const char* name, const char* version, const char* build,
                                   const char* locale, long mode, void* owner, const char* folder, const char* key);
using LNXSetDisplayNameProc = long (*)(long product, const char* const* names);
using LNXTerminateProc = void (*)();
using LNXGetLogHandleProc = void* (*)();
using LNXDialogProc = long (*)(void* owner);
using LNXCrashDetectionProc = void (*)(bool on);

constexpr const char kUsageLogName[] = "KelvraLog";
constexpr size_t kMaxPendingUsageEvents = 20;

// Holds the arguments of a start that StartLanternix put off, until ShowLanternixDialog carries it
// out. The strings are copies because the caller's pointers, such as those to Start's local
// strings, are gone by then. build and locale are optional so that a null argument is still passed
// on as null and not as an empty text.
struct LanternixPendingStart {
  std::string code, name, version;
  std::optional<std::string> build, locale;
  long mode = 0;
};

} // namespace

// The function pointers are null until bound, and that state steers the rest: a deferred start
// leaves getLogHandle null, so OpenLogHandle yields null and no event call goes out. started is
// atomic because LogEvent reads it on any thread before it takes pendingMutex, which guards
// pending alone.
struct UsageLog::State {
  std::atomic<bool> started{false};
  UTLogEventProc logEvent = nullptr;
  UTNewDataGroupProc newGroup = nullptr;
  UTAddToGroupProc addToGroup = nullptr;
  LNXInitializeProc initialize = nullptr;
  LNXSetDisplayNameProc setDisplayName = nullptr;
  LNXTerminateProc terminate = nullptr;
  LNXGetLogHandleProc getLogHandle = nullptr;
  LNXDialogProc dialog = nullptr;
  LNXCrashDetectionProc crashDetection = nullptr;
  std::deque<std::pair<std::string, std::string>> pending;
  // The folder of the current start, set by StartLanternix from its argument or from
  // GetFrameworksFolder. It differs from folder below, which is the constructor's choice and stays
  // the same.
  std::string frameworksFolder;
  std::string productKey;
  long mode = 0;
  std::unique_ptr<LanternixPendingStart> pendingStart;
  std::vector<std::string> displayNames; // product 5's display names: none in this program
  bool crashDetectionOn = false; // passed before each start
  std::string folder; // empty: the program's
  std::unique_ptr<Tarvo::CTimer> timer;
  Tarvo::CMutex pendingMutex;
};

namespace {

/// A library by absolute path; never through the loader's search path.
void* OpenUsageLibrary(const std::string& folder, const char* framework, const char* file) {
  // dlopen resolves a relative path containing a slash against the current directory, so anything
  // but an absolute folder is refused. An empty folder gives null too, which lets
  // LoadLanternixFunctions go on to its second choice.
  if (folder.empty() || folder[0] != '/')
    return nullptr;
  const std::string path = folder + "/" + framework + "/" + file;
  // RTLD_NOW resolves the library's undefined functions here, so a library that lacks one of its
  // own dependencies fails with null now and not at a later call. RTLD_LOCAL keeps its symbols out
  // of the lookups of libraries loaded afterwards. The handle is not closed, so pointers bound
  // from it stay valid.
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Gives null for a name the library does not export; the two loaders test for that before they
// report success. T must match the exported function's real signature, which nothing checks.
template <class T> T UsageSymbol(void* library, const char* name) {
  return reinterpret_cast<T>(::dlsym(library, name));
}

// Constructing a std::string from a null pointer is undefined, so texts that may be null pass
// through here.
std::string UsageText(const char* text) { return text ? text : ""; }

// Gives nothing for a missing value and for kinds other than integer, boolean and real. A real
// loses its fraction: 0.9 becomes 0, which the callers then read as "off".
std::optional<int64_t> UsageNumberOf(const std::optional<plat::app::PrefValue>& value) {
  if (!value)
    return std::nullopt;
  if (value->Is(plat::app::PrefValue::Kind::Integer) || value->Is(plat::app::PrefValue::Kind::Boolean))
    return value->IntegerValue();
  if (value->Is(plat::app::PrefValue::Kind::Real))
    return static_cast<int64_t>(value->RealValue());
  return std::nullopt;
}

/// "OptIn" of the product key's record: 0 out, 1 in, -1 missing.
int64_t OptInValue(const std::string& productKey) {
  const auto record = plat::app::CopyPreference("com.tovik.lanternix", productKey, plat::app::PrefHost::Current);
  if (!record || !record->Is(plat::app::PrefValue::Kind::Dictionary))
    return -1;
  const auto& entries = record->Entries();
  const auto it = entries.find("OptIn");
  if (it == entries.end())
    return -1;
  return UsageNumberOf(it->second).value_or(-1);
}

// Only a stored zero disables the library; a missing or non-numeric "Enabled" leaves it enabled.
bool IsLibraryDisabled() {
  const auto enabled = UsageNumberOf(plat::app::CopyPreference("com.tovik.lanternix.tlnx", "Enabled"));
  return enabled && *enabled == 0;
}

// Mode 0 takes a missing answer as consent, the other modes need a stored 1. With no record
// OptInValue is -1, so mode 0 gives true and mode 1 gives false.
bool IsLanternixOptedIn(long mode, const std::string& productKey) {
  const int64_t optIn = OptInValue(productKey);
  return mode == 0 ? optIn != 0 : optIn == 1;
}

// Call only after LoadLanternixFunctions has succeeded, since setDisplayName is not tested here.
// The array ends in a null pointer and borrows its texts from displayNames for the length of the
// call. With no names, a null array is passed in place of one holding just the terminator.
long SetLanternixDisplayNames(const UsageLog::State& s) {
  std::vector<const char*> names;
  for (const std::string& n : s.displayNames)
    names.push_back(n.c_str());
  names.push_back(nullptr);
  return s.setDisplayName(5, s.displayNames.empty() ? nullptr : names.data());
}

void UsageTimerFired(Tarvo::CTimer& timer, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* log) {
  // Stopping first makes the timer fire once. If Start fails, this timer does not try again until
  // StartTimer is called anew.
  timer.StopTicking();
  static_cast<UsageLog*>(log)->Start();
}

/// A parameterised command id: prefix, then name and value pairs, all
/// separated by "?".
struct UsageParsedID {
  std::string prefix;
  std::vector<std::pair<std::string, std::string>> pairs;
};

// "SortMenu?a?1?b?2" gives the prefix "SortMenu" and the pairs (a, 1) and (b, 2). A last name
// without a value is dropped: "X?a?1?b" keeps just (a, 1).
UsageParsedID ParseUsageID(std::string_view id) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t q = id.find('?', start);
    // Runs at least once, so parts[0] exists even for an empty id. A trailing "?" adds an empty
    // last part.
    parts.emplace_back(id.substr(start, q == std::string_view::npos ? std::string_view::npos : q - start));
    if (q == std::string_view::npos)
      break;
    start = q + 1;
  }
  UsageParsedID parsed;
  parsed.prefix = parts[0];
  for (size_t i = 1; i + 1 < parts.size(); i += 2)
    parsed.pairs.emplace_back(parts[i], parts[i + 1]);
  return parsed;
}

// Commands with these prefixes log the prefix alone; LogCommand makes no data group for them, so
// their parameter values are not passed on. The whole prefix must match: "CopyTo?..." is covered,
// "CopyToFolder?..." would not be.
constexpr const char* kPrefixOnlyCommands[] = {"URIDropDown",
                                       "MRUDoc",
                                       "MRUApp",
                                       "AppendMetadata",
                                       "ReplaceMetadata",
                                       "EditMetadata",
                                       "CopyTo",
                                       "MoveTo",
                                       "PublishTo",
                                       "QuickSearchRecent",
                                       "Kelvra/ContextMenu/Collection/ToggleAsFavorite",
                                       "Kelvra/ContextMenu/Collection/Rename",
                                       "Kelvra/ContextMenu/Collection/Delete",
                                       "Kelvra/ContextMenu/Collection/Edit"};

} // namespace

// Binds nothing yet; the libraries are opened when a start or an event first needs them.
UsageLog::UsageLog(std::string frameworksFolder) : fState(std::make_unique<State>()) {
  fState->folder = std::move(frameworksFolder);
}

UsageLog::~UsageLog() {
  // The timer's callback holds a bare pointer to this log, so it must not fire once the log is
  // gone.
  if (fState->timer)
    fState->timer->StopTicking();
  End();
}

// Made on first use and never deleted, so its destructor does not run; the exit handler registered
// here ends the reporting instead.
UsageLog& ProgramUsageLog() {
  static UsageLog* log = [] {
    std::atexit(&EndUsageReporting);
    return new UsageLog; // used from the exit handler
  }();
  return *log;
}

// Call only once started is true, or LogEvent would put each event back into the list. The list is
// swapped out under the lock and sent without it, so other threads need not wait for the reporting
// library.
void UsageLog::FlushPending() {
  std::deque<std::pair<std::string, std::string>> pending;
  {
    Tarvo::CMutexLocker hold(fState->pendingMutex);
    pending.swap(fState->pending);
  }
  for (const auto& [event, source] : pending)
    LogEvent(event.c_str(), source.c_str());
}

// The order matters: Eventreel is opened only after TovikLNX has given a handle. After a deferred
// start there is no handle, so Eventreel is not even loaded.
void* UsageLog::OpenLogHandle() {
  if (!fState->started.load())
    return nullptr;
  void* handle = GetUsageLogHandle();
  return handle && LoadEventLogFunctions() ? handle : nullptr;
}

void UsageLog::SendEvent(const char* category, const std::string& event) {
  if (void* handle = OpenLogHandle())
    fState->logEvent(handle, kUsageLogName, category, event.c_str(), 0, 0);
}

// Binding ---------------------------------------------------------------------------------------

bool UsageLog::GetFrameworksFolder(std::string& folder) const {
  // Trailing slashes are cut so that joined paths have single separators: "/a/b//" becomes "/a/b".
  // The size test keeps "/" itself. folder is written even when the result is false.
  folder = fState->folder.empty() ? plat::app::MainBundle().frameworks : fState->folder;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return !folder.empty() && folder[0] == '/';
}

bool UsageLog::LoadEventLogFunctions() {
  State& s = *fState;
  // Once all three are bound, later calls cost only this test. After a failure the next call tries
  // the library again, and End clears the pointers so that a new start binds them afresh.
  if (s.logEvent && s.newGroup && s.addToGroup)
    return true;
  std::string folder;
  if (!GetFrameworksFolder(folder))
    return false;
  void* library = OpenUsageLibrary(folder, "Eventreel.framework", "Eventreel");
  if (!library)
    return false;
  s.logEvent = UsageSymbol<UTLogEventProc>(library, "UTLogEvent");
  s.newGroup = UsageSymbol<UTNewDataGroupProc>(library, "UTNewDataGroup");
  s.addToGroup = UsageSymbol<UTAddToGroupProc>(library, "UTAddToGroup");
  return s.logEvent && s.newGroup && s.addToGroup;
}

bool UsageLog::LoadLanternixFunctions() {
  State& s = *fState;
  // Tries the folder of the current start first, then the log's own. That covers a folder argument
  // which is relative or does not hold the library.
  void* library = OpenUsageLibrary(s.frameworksFolder, "TovikLNX.framework", "TovikLNX");
  if (!library) {
    std::string folder;
    if (GetFrameworksFolder(folder))
      library = OpenUsageLibrary(folder, "TovikLNX.framework", "TovikLNX");
  }
  if (!library)
    return false;
  s.initialize = UsageSymbol<LNXInitializeProc>(library, "TovikLNXInitialize");
  s.setDisplayName = UsageSymbol<LNXSetDisplayNameProc>(library, "TovikLNXSetProductDisplayName");
  s.terminate = UsageSymbol<LNXTerminateProc>(library, "TovikLNXTerminate");
  s.getLogHandle = UsageSymbol<LNXGetLogHandleProc>(library, "TovikLNXGetLogHandle");
  s.dialog = UsageSymbol<LNXDialogProc>(library, "TovikLNXDisplayOptInOutDialog");
  s.crashDetection = UsageSymbol<LNXCrashDetectionProc>(library, "TovikLNXEnableCrashDetection");
  // All six must be there: callers use these pointers without testing each one after a true
  // result.
  return s.initialize && s.setDisplayName && s.terminate && s.getLogHandle && s.dialog && s.crashDetection;
}

void* UsageLog::GetUsageLogHandle() { return fState->getLogHandle ? fState->getLogHandle() : nullptr; }

// True means that the call went out; group then holds what the library stored, or null if it
// stored nothing.
bool UsageLog::NewUsageDataGroup(const char* category, const char* name, void*& group) {
  group = nullptr;
  void* handle = OpenLogHandle();
  if (!handle)
    return false;
  fState->newGroup(handle, kUsageLogName, category, name, &group, 0, 0);
  return true;
}

void UsageLog::AddToUsageDataGroup(void* group, const char* key, const char* value) {
  if (void* handle = OpenLogHandle())
    fState->addToGroup(handle, group, key, value);
}

// Starting and ending ---------------------------------------------------------------------------

void UsageLog::StartTimer() {
  State& s = *fState;
  if (s.started.load())
    return;
  // A repeated call reuses the one timer and sets its period and callback again, so there are
  // never two pending starts.
  if (!s.timer)
    s.timer = std::make_unique<Tarvo::CTimer>();
  s.timer->SetPeriod(Tarvo::CSystemTime(7.0));
  s.timer->SetCallback(&UsageTimerFired, this);
  s.timer->StartTicking();
}

Tarvo::CTimer* UsageLog::Timer() const { return fState->timer.get(); }

// Returns 0 when started or deferred, -4 without a code, -5 without a name, -2 without an absolute
// folder, -1 when the library cannot be bound and -6 when the display names are not accepted.
// Start treats any result but 0 as not started.
long UsageLog::StartLanternix(const char* code, const char* name, const char* version, const char* build,
                              const char* locale, long mode, void* owner, const char* folder, const char* key) {
  State& s = *fState;
  if (!code)
    return -4;
  if (!name)
    return -5;
  if (folder)
    s.frameworksFolder = folder;
  else if (!GetFrameworksFolder(s.frameworksFolder))
    return -2;
  while (s.frameworksFolder.size() > 1 && s.frameworksFolder.back() == '/')
    s.frameworksFolder.pop_back();
  s.productKey = key ? key : code;
  s.mode = mode;
  const int64_t optIn = OptInValue(s.productKey);
  // A stored refusal or a disabled library defers in every mode; a missing answer defers in mode 1
  // only. With no "OptIn" stored, optIn is -1: mode 3, which Start uses, goes ahead, while mode 1
  // waits.
  const bool defer = optIn == 0 || IsLibraryDisabled() || (mode == 1 && !IsLanternixOptedIn(mode, s.productKey));
  if (!defer) {
    if (!LoadLanternixFunctions())
      return -1;
    if (SetLanternixDisplayNames(s) != 0)
      return -6;
    s.crashDetection(s.crashDetectionOn);
    s.initialize(code, name, UsageText(version).c_str(), build, locale, mode, owner, s.frameworksFolder.c_str(),
                 s.productKey.c_str());
    return 0;
  }
  auto pending = std::make_unique<LanternixPendingStart>();
  pending->code = code;
  pending->name = name;
  pending->version = UsageText(version);
  if (build)
    pending->build = build;
  if (locale)
    pending->locale = locale;
  pending->mode = mode;
  s.pendingStart = std::move(pending);
  return 0;
}

// On failure the waiting events stay in the list and a later call may try again. Off the main
// thread it can only report a start that has already happened.
bool UsageLog::Start() {
  State& s = *fState;
  if (s.started.load())
    return true;
  if (!Tarvo::IsMainThread())
    return false;
  const std::string version = GetVersionString(false).UTF8String();
  const std::string build = GetBuildIdentifier().UTF8String();
  const std::string locale = GetUILocale().UTF8String();
  if (StartLanternix("ZS5", "Tovik Kelvra", version.c_str(), build.c_str(), locale.c_str(), 3, nullptr, nullptr,
                     nullptr) == 0) {
    // Must come before FlushPending. LogEvent queues under the mutex only while it still sees
    // false there, so an event queued at the last moment is already in the list when the flush
    // takes the mutex. After a deferred start the flush empties the list and the events are
    // dropped.
    s.started.store(true);
    FlushPending();
  }
  return s.started.load();
}

// After a deferred start no dialog is bound, so the saved start is carried out first; a user who
// had opted out can thus reach the dialog. Returns -1 if the library cannot be bound, -2 if the
// display names are refused, and 0 otherwise, even when there was nothing to show.
long UsageLog::ShowLanternixDialog(void* owner) {
  State& s = *fState;
  if (s.dialog) {
    s.dialog(owner);
    return 0;
  }
  if (s.pendingStart) {
    if (!LoadLanternixFunctions())
      return -1;
    if (SetLanternixDisplayNames(s) != 0)
      return -2;
    s.crashDetection(s.crashDetectionOn);
    // p refers into pendingStart, so the reset has to wait until initialize has returned.
    const LanternixPendingStart& p = *s.pendingStart;
    s.initialize(p.code.c_str(), p.name.c_str(), p.version.c_str(), p.build ? p.build->c_str() : nullptr,
                 p.locale ? p.locale->c_str() : nullptr, p.mode, owner, s.frameworksFolder.c_str(),
                 s.productKey.c_str());
    s.pendingStart.reset();
    if (s.dialog)
      s.dialog(owner);
  }
  return 0;
}

void UsageLog::ShowDialog(void* ownerWindow) {
  if (Start())
    ShowLanternixDialog(ownerWindow);
}

void UsageLog::End() {
  State& s = *fState;
  // The exchange lets one End per start reach terminate, so a second End, as from the destructor,
  // does not call it again. terminate is null if only deferred starts took place.
  if (s.started.exchange(false)) {
    if (s.terminate)
      s.terminate();
    s.pendingStart.reset();
  }
  s.logEvent = nullptr;
  s.newGroup = nullptr;
  s.addToGroup = nullptr;
}

// Events ----------------------------------------------------------------------------------------

void UsageLog::LogEvent(const char* event, const char* source) {
  State& s = *fState;
  if (!s.started.load()) {
    Tarvo::CMutexLocker hold(s.pendingMutex);
    // Tested again under the mutex because the start may have happened since the first test;
    // without this an event could enter the list after the flush and stay there.
    if (!s.started.load()) {
      s.pending.emplace_back(UsageText(event), UsageText(source));
      // Tested after adding: the 21st event makes the size 21, the first one leaves and 20 remain.
      if (s.pending.size() > kMaxPendingUsageEvents)
        s.pending.pop_front();
      return;
    }
  }
  SendEvent(UsageText(source).c_str(), UsageText(event));
}

void UsageLog::LogCommand(const Tarvo::CCommandMessage& message, const Tarvo::CObjID* base, const char* source) {
  if (!fState->started.load())
    return;
  const std::string category = UsageText(source);
  std::string event;
  if (base) {
    // The event is the base's name and the distance from it: with a base "Tool" of value 1000, the
    // command 1003 logs "Tool3". An id one below the base would wrap to 4294967295.
    event = base->GetNameString().UTF8String() +
            std::to_string(static_cast<uint32_t>(message.ID().Value() - base->Value()));
  } else {
    const std::string name = message.ID().GetNameString().UTF8String();
    if (name.find('?') != std::string::npos) {
      const UsageParsedID parsed = ParseUsageID(name);
      event = parsed.prefix;
      bool prefixOnly = false;
      for (const char* p : kPrefixOnlyCommands)
        prefixOnly = prefixOnly || parsed.prefix == p;
      if (!prefixOnly) {
        std::optional<std::pair<std::string, std::string>> pair;
        // The sort commands report their second pair, but only when there are exactly two; with
        // any other number the first pair is taken, as for other commands.
        if ((parsed.prefix == "SortMenu" || parsed.prefix == "SortPopup") && parsed.pairs.size() == 2)
          pair = parsed.pairs[1];
        else if (parsed.prefix == "Workspace" && !parsed.pairs.empty())
          pair = {parsed.pairs[0].first,
                  parsed.pairs[0].second.rfind("$$$/", 0) == 0 ? parsed.pairs[0].second : "UserDefined"};
        else if (!parsed.pairs.empty())
          pair = parsed.pairs[0];
        void* group = nullptr;
        // The group adds detail to the event and does not replace it: the prefix is still sent
        // below, also when no group could be made.
        if (pair && NewUsageDataGroup(category.c_str(), parsed.prefix.c_str(), group))
          AddToUsageDataGroup(group, pair->first.c_str(), pair->second.c_str());
      }
    } else if (name.rfind("GLPreset", 0) == 0) {
      // The rest of the name is cut, so all such presets count as one event.
      event = "GLPreset";
    } else {
      event = name;
    }
  }
  SendEvent(category.c_str(), event);
}

// Preferences -----------------------------------------------------------------------------------

namespace {

const char* UsageFlag(bool on) { return on ? "T" : "F"; }

// Writes key and value pairs into the group opened last. A failed Open is final: later Opens fail
// without calling the library, and Adds do nothing. source is kept as a pointer and must outlive
// the snapshot.
class UsageSnapshot {
public:
  UsageSnapshot(UsageLog& log, const char* source) : fLog(log), fSource(source) {}
  /// Opens a group; false ends the snapshot.
  bool Open(const char* name) {
    fOpen = fOpen && fLog.NewUsageDataGroup(fSource, name, fGroup);
    return fOpen;
  }
  void Add(const char* key, const std::string& value) {
    if (fOpen)
      fLog.AddToUsageDataGroup(fGroup, key, value.c_str());
  }
  // The explicit std::string is needed: a plain const char* converts to bool in preference to a
  // class type, so Add would call itself without end. For the same reason, never pass a string
  // literal as a value.
  void Add(const char* key, bool on) { Add(key, std::string(UsageFlag(on))); }
  void Add(const char* key, const Tarvo::CString& text) { Add(key, text.UTF8String()); }
  // Has its own name because an integer given to Add would turn into a bool and be logged as "T"
  // or "F".
  void AddNumber(const char* key, long long n) { Add(key, std::to_string(n)); }
  void* Group() const { return fGroup; }
  bool IsOpen() const { return fOpen; }

private:
  UsageLog& fLog;
  const char* fSource;
  void* fGroup = nullptr;
  bool fOpen = true;
};

} // namespace

// After a deferred start the first Open fails and nothing is read further. Each Open also closes
// off the group before it, so an Add belongs under the Open of its own group.
void UsageLog::LogPreferences(const char* source) {
  if (!fState->started.load())
    return;
  PPreferences* prefs = GetPreferences();
  if (!prefs)
    return;
  using Tarvo::CString;
  UsageSnapshot snap(*this, source);
  // Leaves the key out when GetBool finds no value, unlike storedText, which adds the key in any
  // case, with an empty text if none was filled in.
  auto storedBool = [&](const char* key) {
    bool on = false;
    if (prefs->GetBool(CString(key), on))
      snap.Add(key, on);
  };
  auto storedText = [&](const char* key) {
    CString text;
    prefs->GetString(CString(key), text);
    snap.Add(key, text);
  };

  if (!snap.Open("PrefGeneral"))
    return;
  storedText("UIBrightness");
  storedText("ImageBackdrop");
  uint32_t accent = 0;
  prefs->GetUnsigned(CString("AccentColor"), accent);
  snap.AddNumber("AccentColor", accent);
  snap.Add("ShowGloamInterface", prefs->GetShowGloamInterface());
  snap.Add("ModClickToLoupe", prefs->GetModClickToLoupe());
  snap.AddNumber("MRUCount", prefs->GetMRUCount());

  if (!snap.Open("PrefThumbnails"))
    return;
  snap.AddNumber("FileSize", prefs->GetFileSize());
  snap.Add("ShowToolTips", prefs->GetShowToolTips());
  static const char* const kLines[4][2] = {{"ShowSecondLineMetadata", "SecondLineMetadataType"},
                                           {"ShowThirdLineMetadata", "ThirdLineMetadataType"},
                                           {"ShowFourthLineMetadata", "FourthLineMetadataType"},
                                           {"ShowFifthLineMetadata", "FifthLineMetadataType"}};
  for (int line = 0; line < 4; ++line) {
    // Row 0 of the table is the second metadata line, so the accessors get 2 to 5.
    snap.Add(kLines[line][0], prefs->GetShowExtraMetadataLine(line + 2));
    snap.Add(kLines[line][1], prefs->GetExtraMetadataLineType(line + 2));
  }

  if (!snap.Open("PrefPlayback"))
    return;
  snap.Add("StackFrameRate", prefs->GetStackFrameRate());
  for (const char* key : {"AudioAutoPlay", "AudioAutoLoop", "VideoAutoPlay", "VideoAutoLoop"})
    storedBool(key);

  if (!snap.Open("PrefMetadata"))
    return;
  snap.Add("HideEmptyFields", prefs->GetHideEmptyFields());
  snap.Add("ShowPlacard", prefs->GetShowPlacard());

  if (!snap.Open("PrefKeywords"))
    return;
  snap.Add("KeywordAutoParent", prefs->GetKeywordAutoParent());
  snap.Add("KeywordWriteHierarchical", prefs->GetKeywordWriteHierarchical());
  snap.Add("KeywordReadHierarchical", prefs->GetKeywordReadHierarchical());
  snap.Add("KeywordOutputDelimiter", prefs->GetKeywordOutputDelimiter());
  std::string delimiters;
  // Joined with commas: ";" and "|" give ";,|".
  for (const CString& d : prefs->GetKeywordInputDelimiters())
    delimiters += (delimiters.empty() ? "" : ",") + d.UTF8String();
  snap.Add("KeywordInputDelimiters", delimiters);

  if (!snap.Open("PrefLabels"))
    return;
  snap.Add("LabelCtrlKey", prefs->GetLabelCtrlKey());

  if (!snap.Open("PrefFileTypeAssociations"))
    return;
  storedBool("HideUnknownOpeners");

  if (!snap.Open("PrefCache"))
    return;
  snap.Add("UseLocalCaches", prefs->GetUseLocalCaches());
  snap.Add("PersistFullsize", prefs->GetPersistFullsize());
  snap.Add("AutoExportCaches", prefs->GetAutoExportCaches());
  snap.AddNumber("CacheSize", prefs->GetCacheSize());
  snap.Add("ExportCacheToFolder", prefs->GetExportCacheToFolder());
  for (const char* key : {"DisabledScripts", "PermittedStartupScripts"}) {
    std::vector<CString> entries;
    if (!prefs->GetStringArray(CString(key), entries))
      continue;
    for (const CString& entry : entries) {
      // Each entry gets its own group named after the list, so three entries make three groups
      // with one "Name" each, and an empty list makes none.
      if (!snap.Open(key))
        return;
      snap.Add("Name", entry);
    }
  }

  if (!snap.Open("PrefAdvanced"))
    return;
  snap.Add("UseSoftwareRendering", prefs->GetUseSoftwareRendering());
  snap.Add("UseHighQualityPreviews", prefs->GetUseHighQualityPreviews());
  storedBool("StartAtLogin");
  storedText("Language");
  storedText("Keyboard");
}

size_t UsageLog::PendingEventCount() const {
  Tarvo::CMutexLocker hold(fState->pendingMutex);
  return fState->pending.size();
}

// The program's log -----------------------------------------------------------------------------

void LogUsageEvent(const char* event, const char* source) { ProgramUsageLog().LogEvent(event, source); }

void LogUsageEvent(const Tarvo::CString& event, const char* source) {
  // The temporary UTF-8 string lives until the call returns, and LogEvent copies what it keeps.
  ProgramUsageLog().LogEvent(event.UTF8String().c_str(), source);
}

void LogCommandEvent(const Tarvo::CCommandMessage& message, const char* source) {
  ProgramUsageLog().LogCommand(message, nullptr, source);
}

// With a base, the event is the base's name plus the command's offset, and the command's own name
// is not looked at.
void LogCommandEventWithID(const Tarvo::CCommandMessage& message, const Tarvo::CObjID& base, const char* source) {
  ProgramUsageLog().LogCommand(message, &base, source);
}

void LogCommandUsage(const Tarvo::CCommandMessage& message, const Tarvo::CObjID* base, const char* source) {
  ProgramUsageLog().LogCommand(message, base, source);
}

void LogPreferenceUsage(const char* source) { ProgramUsageLog().LogPreferences(source); }
void StartUsageLogTimer() { ProgramUsageLog().StartTimer(); }
bool StartUsageReporting() { return ProgramUsageLog().Start(); }
void ShowUsageReportingDialog(void* ownerWindow) { ProgramUsageLog().ShowDialog(ownerWindow); }
// Also the exit handler that ProgramUsageLog registers; running it after an explicit end is
// harmless because End then finds started false.
void EndUsageReporting() { ProgramUsageLog().End(); }

} // namespace KelvraUI
