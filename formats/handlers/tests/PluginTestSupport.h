//===- formats/handlers/tests/PluginTestSupport.h - A runtime for tests ---===//
//
// The plug-in runtime started without plug-in folders, with plug-ins built
// into the test (host plug-ins with 'HWKN' properties), and a message-info
// store and message sending of the test's own in place of the plug-in
// host's: a message goes straight to the plug-in's entry.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_HANDLERS_TESTS_PLUGINTESTSUPPORT_H
#define FORMATS_HANDLERS_TESTS_PLUGINTESTSUPPORT_H

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <mutex>

#include "formats/handlers/PluginFileFormat.h"
#include "formats/pluginruntime/RuntimeInternal.h"

namespace handlers_test {

class TestRuntime {
public:
  TestRuntime() {
    EXPECT_EQ(QZStartupRuntime(nullptr, nullptr, 0), 0);
    fPrevious = Velmira::GetPluginMessageProcs();
    Velmira::SetPluginMessageProcs({AddData, GetData, RemoveAllData, Send, MainThread});
  }
  ~TestRuntime() {
    Velmira::SetPluginMessageProcs(fPrevious);
    QZShutdownRuntime();
  }
  TestRuntime(const TestRuntime&) = delete;
  TestRuntime& operator=(const TestRuntime&) = delete;

  /// A plug-in built into the test, declaring the 'HWKN' properties keys.
  static QZPlugin* AddPlugin(const char* name, QZEntryProc entry,
                             std::initializer_list<const char*> keys) {
    QZPlugin* plugin = nullptr;
    EXPECT_EQ(QZAddHostPlugin(nullptr, entry, nullptr, "Ravelo 2 Adapter", nullptr, &plugin, name),
              0);
    for (const char* key : keys) {
      const uint32_t vendor = uint32_t(QZ_FOURCC('H', 'W', 'K', 'N'));
      const uint32_t code = uint32_t(QZ_FOURCC(key[0], key[1], key[2], key[3]));
      const uint32_t data[5] = {vendor, code, 0, 4, 1};
      EXPECT_EQ(Velmira::qz::AddProperty(plugin->chain, vendor, code, 0,
                                         reinterpret_cast<const PIProperty*>(data), nullptr, 0,
                                         nullptr),
                0);
    }
    return plugin;
  }

  /// Entries in the store (none outlive a message).
  static std::size_t Entries() {
    std::lock_guard<std::mutex> hold(Lock());
    std::size_t n = 0;
    for (const auto& [message, keys] : Store())
      n += keys.size();
    return n;
  }

private:
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::map<QZMessageData*, std::map<uint32_t, void*>>& Store() {
    static std::map<QZMessageData*, std::map<uint32_t, void*>> store;
    return store;
  }
  static int32_t AddData(QZMessageData* message, uint32_t key, void* value) {
    std::lock_guard<std::mutex> hold(Lock());
    Store()[message][key] = value;
    return 0;
  }
  static int32_t GetData(QZMessageData* message, uint32_t key, void** value) {
    std::lock_guard<std::mutex> hold(Lock());
    *value = nullptr;
    auto m = Store().find(message);
    if (m == Store().end() || !m->second.count(key))
      return -1;
    *value = m->second[key];
    return 0;
  }
  static int32_t RemoveAllData(QZMessageData* message) {
    std::lock_guard<std::mutex> hold(Lock());
    Store().erase(message);
    return 0;
  }
  static int32_t Send(QZPlugin* plugin, const char* caller, const char* selector,
                      QZMessageData* message) {
    return plugin->hostEntry ? plugin->hostEntry(caller, selector, message) : -1;
  }
  static bool MainThread() { return true; }

  Velmira::PluginMessageProcs fPrevious;
};

} // namespace handlers_test

#endif
