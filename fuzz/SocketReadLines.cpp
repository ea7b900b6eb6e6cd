//===- fuzz/SocketReadLines.cpp -------------------------------------------===//
//
// Fuzzes the line reading of script sockets over bytes from a peer: the
// bytes arrive through a connected socket pair, the first one choosing the
// text encoding, and readln is called until the text is used up. No line
// may hold a line feed or a carriage return, and the lines never hold more
// characters than bytes arrived.
//
//===----------------------------------------------------------------------===//
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "messaging/scripting/SocketDispatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 65536) {
    return 0;
  }
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
    return 0;
  }
  static const char* const kEncodings[] = {"ASCII", "UTF-8", "BINARY"};
  const char* encoding = kEncodings[data[0] % 3];
  std::size_t written = 0;
  while (written < size - 1) {
    const ssize_t n = ::write(pair[1], data + 1 + written, size - 1 - written);
    if (n <= 0) {
      break;
    }
    written += std::size_t(n);
  }
  ::close(pair[1]);
  NbObjects::Socket socket(pair[0], NbCore::String(encoding));
  socket.setTimeout(0);
  std::size_t characters = 0;
  for (int round = 0; round < 200000; ++round) {
    NbCore::String line;
    const int32_t result = socket.receive(-1, line);
    if (line.find(u'\n') != NbCore::String::npos || line.find(u'\r') != NbCore::String::npos) {
      std::abort();
    }
    characters += line.length();
    if (result == NbObjects::kSocketNotConnected) {
      break;
    }
  }
  if (characters > written) {
    std::abort();
  }
  return 0;
}
