// QuixTestControl.h - the switches and counters a test plug-in exports to the engine tests.
#ifndef FETCHORA_ENGINE_TESTS_PLUGINS_QUIXTESTCONTROL_H
#define FETCHORA_ENGINE_TESTS_PLUGINS_QUIXTESTCONTROL_H

#include <atomic>

struct QuixTestControl {
  std::atomic<int> blockCreate{0}; // CreateSource waits while set
  std::atomic<int> inCreate{0};    // a CreateSource is waiting
  std::atomic<int> createCalls{0};
  std::atomic<int> enumMediaCalls{0};
  std::atomic<int> missing{0}; // CreateSource fails: the device is gone
  std::atomic<int> mediaCount{3};
  std::atomic<int> initializeCalls{0};
  std::atomic<int> terminateCalls{0};
  std::atomic<int> liveObjects{0};
  std::atomic<int> foldersFail{0}; // folder enumerators end with kQuixErrFail
};

// Exported by every test plug-in under this name.
typedef QuixTestControl* (*QuixTestControlProc)();

#endif
