//===- platform/loop/PlatEvent.cpp - Event records and the live keyboard --===//
#include "platform/loop/PlatEvent.h"

#include <atomic>
#include <cmath>

#include "platform/loop/PlatLoop.h"
#include "platform/loop/PlatLoopInternal.h"

#include <time.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <mutex>

namespace plat {

namespace {

struct LiveKeyboard {
  // Guards both fields. Each query locks separately, so two queries in a row may see the keyboard
  // before and after an update.
  std::mutex lock;
  uint32_t modifiers = 0;
  std::vector<uint32_t> keysDown;
};

LiveKeyboard& Keyboard() {
  static LiveKeyboard keyboard;
  return keyboard;
}

} // namespace

// Keeps names unique by replacing in place, so a second set may also change the parameter's type.
void Event::SetParameter(uint32_t name, Value value) {
  for (auto& entry : fParameters) {
    if (entry.first == name) {
      entry.second = std::move(value);
      return;
    }
  }
  fParameters.emplace_back(name, std::move(value));
}

// The pointer goes into fParameters, so a later SetParameter may invalidate it or change what it
// points to.
const Event::Value* Event::Find(uint32_t name) const {
  for (const auto& entry : fParameters)
    if (entry.first == name)
      return &entry.second;
  return nullptr;
}

// The stored type must match exactly, with no conversion: a Float32 read as uint32_t fails. On
// failure out keeps its value, so callers can preset a default, as ConvertEventRefToEventRecord
// does.
template <class T> static bool Take(const Event::Value* v, T& out) {
  if (v == nullptr || !std::holds_alternative<T>(*v))
    return false;
  out = std::get<T>(*v);
  return true;
}

bool Event::GetParameter(uint32_t name, uint32_t& out) const { return Take(Find(name), out); }
bool Event::GetParameter(uint32_t name, std::string& out) const { return Take(Find(name), out); }
bool Event::GetParameter(uint32_t name, std::u16string& out) const { return Take(Find(name), out); }
bool Event::GetParameter(uint32_t name, std::shared_ptr<const Event>& out) const {
  return Take(Find(name), out);
}
bool Event::GetParameter(uint32_t name, Float32& out) const { return Take(Find(name), out); }
bool Event::GetParameter(uint32_t name, HIPoint& out) const { return Take(Find(name), out); }
bool Event::GetParameter(uint32_t name, HICommand& out) const { return Take(Find(name), out); }

namespace {
// The manual clock, in whole nanoseconds so that sums of steps and periods
// meet exactly.
std::atomic<bool> gManualClock{false};
std::atomic<int64_t> gManualNanos{0};
} // namespace

namespace loopinternal {
// Rounds to the nearest nanosecond: 1/60 s becomes 16666667.
int64_t ManualNanos(double seconds) { return std::llround(seconds * 1e9); }
void SetManualNow(int64_t now) {
  // The time goes in before the flag, so a thread that sees the manual clock on never reads a time
  // from before this call.
  gManualNanos.store(now);
  gManualClock.store(true);
}
int64_t ManualNow() { return gManualNanos.load(); }
} // namespace loopinternal

void SetManualClock(double now) { loopinternal::SetManualNow(loopinternal::ManualNanos(now)); }

// Timers already listed on the manual clock stay there, and do not fire, until they are
// rescheduled.
void ClearManualClock() { gManualClock.store(false); }

bool HasManualClock() { return gManualClock.load(); }

double GetCurrentEventTime() {
  if (gManualClock.load())
    return static_cast<double>(gManualNanos.load()) / 1e9;
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

uint32_t GetDblTime() {
  // The desktop's setting where a GUI application is running, else 0.5 s.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    int ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Milliseconds to sixtieths of a second, rounded to nearest: 400 ms gives (24000 + 500) / 1000
    // = 24 ticks. The product is 64-bit so that a large setting cannot overflow.
    if (ms > 0)
      return static_cast<uint32_t>((static_cast<int64_t>(ms) * 60 + 500) / 1000);
  }
  return 30;
}

uint32_t GetCurrentKeyModifiers() {
  LiveKeyboard& k = Keyboard();
  std::lock_guard<std::mutex> guard(k.lock);
  return k.modifiers;
}

bool IsKeyDown(uint32_t keyCode) {
  LiveKeyboard& k = Keyboard();
  std::lock_guard<std::mutex> guard(k.lock);
  return std::find(k.keysDown.begin(), k.keysDown.end(), keyCode) != k.keysDown.end();
}

// Replaces the whole state: a key missing from keysDown counts as released.
void SetLiveKeyboard(uint32_t modifiers, std::vector<uint32_t> keysDown) {
  LiveKeyboard& k = Keyboard();
  std::lock_guard<std::mutex> guard(k.lock);
  k.modifiers = modifiers;
  k.keysDown = std::move(keysDown);
}

} // namespace plat
