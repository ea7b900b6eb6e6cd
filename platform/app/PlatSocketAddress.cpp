//===- platform/app/PlatSocketAddress.cpp ---------------------------------===//

#include "platform/app/PlatSocketAddress.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat::app {

SocketAddress::SocketAddress(const std::string& path) {
  // The zeroes also end the name, which is copied without its terminator.
  std::memset(&address_, 0, sizeof address_);
  address_.sun_family = AF_UNIX;
  std::string name = path;
  if (path.size() >= sizeof address_.sun_path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
      return;
    // O_PATH is enough to name the folder and needs no read permission on it.
    folder_ = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
      return;
    // The slash stays with the leaf: with descriptor 7, a long path ending in "/app" becomes
    // "/proc/self/fd/7/app".
    name = "/proc/self/fd/" + std::to_string(folder_) + path.substr(slash);
  }
  if (name.empty() || name.size() >= sizeof address_.sun_path)
    return;
  std::memcpy(address_.sun_path, name.data(), name.size());
  ok_ = true;
}

SocketAddress::~SocketAddress() {
  if (folder_ >= 0)
    ::close(folder_);
}

} // namespace plat::app
