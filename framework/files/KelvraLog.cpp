//===- framework/files/KelvraLog.cpp - The program's log file -------------===//
#include "framework/runtime/KelvraLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "framework/files/CVolEntry.h"
#include "framework/text/NumberConversion.h"
#include "platform/text/PlatEncoding.h"

namespace KelvraCommon {

using Tarvo::CString;

namespace {

const char* const kDefaultName = "KelvraLog.txt";

// The one log behind the free functions; null until CreateLog succeeds and again after CloseLog.
// No lock guards the pointer, so create and close the log while no other thread is logging.
KelvraLog* gLog = nullptr;

const std::chrono::steady_clock::time_point gLaunch = std::chrono::steady_clock::now();

// Keeps the log inside its own folder: a name with a slash, or one of the dot names, could lead
// elsewhere. An empty name passes, so CreateLog tests for that itself.
bool IsPlainLeaf(const char* name) {
  return std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
         std::strcmp(name, "..") != 0;
}

std::string KelvraLogFormat(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf only measures but uses up its list, so it gets a copy and args stays fresh
  // for the second. For "%d" with 42, n is 2 and the buffer 3 bytes, the last for the terminating
  // zero.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0)
    return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string NumberEntry(const CString& key, const CString& value) {
  return "<TestData key='" + key.UTF8String() + "' type='float' value='" + value.UTF8String() +
         "'/>\n";
}

} // namespace

// The log --------------------------------------------------------------------------------

KelvraLog::KelvraLog(std::FILE* file) : fFile(file) {}

KelvraLog::~KelvraLog() {
  if (fFile != nullptr)
    std::fclose(fFile);
}

void KelvraLog::LogString(const char* text) const {
  if (fLevel == 0 || text == nullptr)
    return;
  if (fFile == nullptr) {
    std::fputs(text, stdout);
    return;
  }
  // Held over both calls so that entries from several threads stay whole. The flush hands the
  // entry to the system at once, so it outlives a crash of the program.
  Tarvo::CMutexLocker lock(fLock);
  std::fputs(text, fFile);
  std::fflush(fFile);
}

void KelvraLog::LogString(const CString& text) const {
  if (fLevel == 0)
    return;
  try {
    LogString(text.GetCString(plat::text::kTextEncodingUTF8).c_str());
  } catch (...) {
    // A failed conversion costs one entry, never the caller.
  }
}

void KelvraLog::LogFloat(const CString& key, float value) const {
  if (fLevel == 0)
    return;
  try {
    LogString(NumberEntry(key, Tarvo::FloatToString(value)).c_str());
  } catch (...) {
  }
}

void KelvraLog::LogEvent(const CString& key) const {
  if (fLevel == 0)
    return;
  try {
    LogString(NumberEntry(key, EventValue(StLogEvent::TimeElapsedSinceLaunch())).c_str());
  } catch (...) {
  }
}

// Free functions ------------------------------------------------------------------------------

KelvraLog* CreateLog(const char* name) {
  if (gLog != nullptr)
    return gLog;
  // These run before the stdout test, so even a stdout log needs both folders. They can throw
  // CSystemError, whereas a failure to open the file answers null.
  Tarvo::CDirectory support(Tarvo::kDirectoryUserApplicationSupport);
  Tarvo::CDirectory maker(support, CString("Tovik"), true);
  Tarvo::CDirectory folder(maker, CString("Kelvra ZS5"), true);
  if (name != nullptr && std::strcmp(name, "stdout") == 0) {
    gLog = new KelvraLog(nullptr);
    return gLog;
  }
  const char* leaf = (name == nullptr || *name == 0 || !IsPlainLeaf(name)) ? kDefaultName : name;
  std::string path = folder.Path().UTF8String();
  if (path.empty())
    return nullptr;
  if (path.back() != '/')
    path += '/';
  path += leaf;
  // Empties a log left under the same name. O_NOFOLLOW makes the open fail when the leaf is a
  // symbolic link, so the link's target is not truncated; O_CLOEXEC keeps the descriptor from
  // programs started later.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0)
    return nullptr;
  std::FILE* file = ::fdopen(fd, "w");
  // fdopen takes over the descriptor only on success, so here it must be closed by hand.
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  gLog = new KelvraLog(file);
  return gLog;
}

// The destructor closes the file. Pointers handed out by CreateLog dangle afterwards; the null
// lets the next CreateLog open a new log.
void CloseLog() {
  delete gLog;
  gLog = nullptr;
}

int GetLogLevel() { return gLog != nullptr ? gLog->Level() : 0; }

void SetLogLevel(int level) {
  if (gLog != nullptr)
    gLog->SetLevel(level);
}

void LogString(const char* format, ...) {
  if (gLog == nullptr || format == nullptr)
    return;
  va_list args;
  va_start(args, format);
  const std::string text = KelvraLogFormat(format, args);
  va_end(args);
  // The text is already formatted and is written as it stands, so a percent sign in it is not read
  // again. The CString overload adds no paragraph tags.
  gLog->LogString(("<p>" + text + "</p>\n").c_str());
}

void LogString(const CString& text) {
  if (gLog != nullptr)
    gLog->LogString(text);
}

void LogFloat(const CString& key, float value) {
  if (gLog != nullptr)
    gLog->LogFloat(key, value);
}

void LogEvent(const CString& key) {
  if (gLog != nullptr)
    gLog->LogEvent(key);
}

void LogStdout(const char*, ...) {}

// Step timing ---------------------------------------------------------------------------------

bool LogStringCompare::operator()(const CString& a, const CString& b) const {
  const std::string x = a.UTF8String(), y = b.UTF8String();
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes compare unsigned and only ASCII capitals are folded: "Open" and "open" are one key,
    // while accented letters keep their case.
    unsigned char c = static_cast<unsigned char>(x[i]), d = static_cast<unsigned char>(y[i]);
    if (c >= 'A' && c <= 'Z')
      c = static_cast<unsigned char>(c + 32);
    if (d >= 'A' && d <= 'Z')
      d = static_cast<unsigned char>(d + 32);
    if (c != d)
      return c < d;
  }
  return x.size() < y.size();
}

std::map<CString, double, LogStringCompare> StLogEvent::sComponentLaunchTimes;

Tarvo::CMutex& StLogEvent::ComponentLaunchTimesLock() {
  static Tarvo::CMutex lock;
  return lock;
}

double StLogEvent::TimeElapsedSinceLaunch() {
  const auto elapsed = std::chrono::steady_clock::now() - gLaunch;
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

StLogEvent::~StLogEvent() {
  if (fName == nullptr)
    return;
  try {
    const double seconds = (Tarvo::CSystemTime::Now() - fStart).Seconds();
    LogString("    %s: %.0f ms", fName, seconds * 1000.0);
    Tarvo::CMutexLocker lock(ComponentLaunchTimesLock());
    // emplace keeps the first time stored for a name, and the map ignores ASCII case: after
    // "Open", a later "open" is not recorded.
    sComponentLaunchTimes.emplace(CString(fName), seconds);
  } catch (...) {
  }
}

CString EventValue(double milliseconds) {
  // Milliseconds become seconds, with three decimals only when needed: 1500 gives "1.500", 2000
  // gives "2", 42 gives "0.042". Negative times count as 0.
  const uint64_t m = milliseconds <= 0 ? 0 : static_cast<uint64_t>(milliseconds);
  std::string value = (Tarvo::UInt32ToString(static_cast<uint32_t>(m / 1000))).UTF8String();
  if (m % 1000 != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(m % 1000));
    value += fraction;
  }
  return CString(value.c_str());
}

} // namespace KelvraCommon
