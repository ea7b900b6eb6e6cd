// A usage-reporting library and event log for tests: every call is
// recorded as one line, read back through UsageTestCalls.
#include <mutex>
#include <string>

namespace {
std::mutex gLock;
std::string gCalls;
int gHandle;
long gDisplayNameResult = 0;

void Record(const std::string& line) {
  std::lock_guard hold(gLock);
  gCalls += line + "\n";
}
std::string T(const char* text) { return text ? text : "(null)"; }
} // namespace

extern "C" {
__attribute__((visibility("default"))) const char* UsageTestCalls() {
  static std::string copy;
  std::lock_guard hold(gLock);
  copy = gCalls;
  return copy.c_str();
}
__attribute__((visibility("default"))) void UsageTestReset() {
  std::lock_guard hold(gLock);
  gCalls.clear();
  gDisplayNameResult = 0;
}
__attribute__((visibility("default"))) void UsageTestRefuseDisplayNames() { gDisplayNameResult = 1; }

__attribute__((visibility("default"))) int UTLogEvent(void*, const char* log, const char* category,
                                                      const char* event, int, int) {
  Record("event " + T(log) + " " + T(category) + " " + T(event));
  return 0;
}
__attribute__((visibility("default"))) int UTNewDataGroup(void*, const char*, const char* category,
                                                          const char* name, void** group, int, int) {
  static int groups;
  *group = &groups;
  Record("group " + T(category) + " " + T(name));
  return 0;
}
__attribute__((visibility("default"))) int UTAddToGroup(void*, void*, const char* key, const char* value) {
  Record("pair " + T(key) + "=" + T(value));
  return 0;
}
__attribute__((visibility("default"))) long TovikLNXInitialize(const char* code, const char* name, const char*,
                                                               const char*, const char*, long mode, void*,
                                                               const char*, const char* key) {
  Record("initialize " + T(code) + " " + T(name) + " mode " + std::to_string(mode) + " key " + T(key));
  return 0;
}
__attribute__((visibility("default"))) long TovikLNXSetProductDisplayName(long product, const char* const* names) {
  Record("display names " + std::to_string(product) + (names ? " list" : " none"));
  return gDisplayNameResult;
}
__attribute__((visibility("default"))) void TovikLNXTerminate() { Record("terminate"); }
__attribute__((visibility("default"))) void* TovikLNXGetLogHandle() { return &gHandle; }
__attribute__((visibility("default"))) long TovikLNXDisplayOptInOutDialog(void*) {
  Record("dialog");
  return 0;
}
__attribute__((visibility("default"))) void TovikLNXEnableCrashDetection(bool on) {
  Record(std::string("crash detection ") + (on ? "on" : "off"));
}
}
