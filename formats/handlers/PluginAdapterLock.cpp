//===- formats/handlers/PluginAdapterLock.cpp - One message at a time -----===//
#include "formats/handlers/PluginAdapterLock.h"

namespace Velmira {

std::recursive_mutex& PluginAdapterMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

bool& PluginAdapterBusy() {
  static bool busy = false;
  return busy;
}

} // namespace Velmira
