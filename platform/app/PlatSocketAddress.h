//===- platform/app/PlatSocketAddress.h - A local socket's address, any depth =//
//
// The address of a local (AF_UNIX) socket at a path. A path too long for
// sun_path (a deep runtime folder) is reached through a descriptor of its
// folder, as "/proc/self/fd/N/name", which the address holds open until it
// goes. Nothing throws.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_APP_PLATSOCKETADDRESS_H
#define PLATFORM_APP_PLATSOCKETADDRESS_H

#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace plat::app {

class SocketAddress {
public:
  explicit SocketAddress(const std::string& path);
  ~SocketAddress();
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;

  /// False when no address reaches path (empty, its folder cannot be opened,
  /// or its name alone is too long).
  bool Ok() const { return ok_; }
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
  socklen_t Size() const { return sizeof address_; }

private:
  sockaddr_un address_;
  int folder_ = -1;
  bool ok_ = false;
};

} // namespace plat::app

#endif
