// PtTestPreferences.cpp - a preferences module for the loader tests: one counted object with the preferences face.
#include "fetchora/shell/IPtPreferences.h"

#include <atomic>
#include <cstring>

namespace {

// Supplies a loadable module whose exported entry hands out a reference-counted object. The object
// starts with one reference, which belongs to whoever called the entry, and QueryInterface adds
// another for the single id it accepts. The release that brings the count to zero deletes it.
class TestPreferences : public IPtPreferences {
public:
  bool QueryInterface(unsigned char* id, void** out) override
  {
    if (!out)
      return false;
    if (std::memcmp(id, kPreferencesID, 16) != 0) {
      *out = nullptr;
      return false;
    }
    *out = static_cast<IPtPreferences*>(this);
    IncrRefCount();
    return true;
  }
  int IncrRefCount() override { return ++mCount; }
  int DecrRefCount() override
  {
    // The result is kept in a local because the member is gone after the delete.
    const int now = --mCount;
    if (now == 0)
      delete this;
    return now;
  }
  void setDataFolder(const unsigned short*, unsigned int length) override { mFolderLength = length; }

  static constexpr unsigned char kPreferencesID[16] = {0xec, 0x59, 0x41, 0xfc, 0xbe, 0x12, 0x43, 0xca,
                                                       0x98, 0x8a, 0xf9, 0x05, 0x52, 0x71, 0xa1, 0xcb};
  std::atomic<int> mCount{1};
  unsigned int mFolderLength = 0;
};

} // namespace

// C linkage keeps the plain name, and default visibility exports it, so the entry can be looked up
// by name.
extern "C" __attribute__((visibility("default"))) bool PtModuleMain(IPtBase** out)
{
  if (!out)
    return false;
  *out = new TestPreferences;
  return true;
}
