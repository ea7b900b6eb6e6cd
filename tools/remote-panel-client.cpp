// remote-panel-client: speaks the remote panel's link for tests and for a
// person. Connects to the server's socket (given, or the default place),
// sends each request document with the next message number and prints
// every reply document it gets until none comes for a while.
//
//   remote-panel-client [-s SOCKET] [-n NAME] [-q SECONDS] [-m] FILE|-|'<XML>' ...
//
// -m sets "MKStart" on the first message; numbers start at 2.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "application/webpanels/RemotePanelRecord.h"
#include "platform/app/PlatSocketAddress.h"

using KelvraUI::RecordAssembler;
using KelvraUI::RemotePanelRecord;

namespace {

std::string DefaultSocket() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/')
    return std::string(runtime) + "/kelvra-talk/remote-panel";
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/')
    return std::string(cache) + "/kelvra-talk/remote-panel";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.cache/kelvra-talk/remote-panel";
}

std::string Document(const std::string& argument) {
  if (!argument.empty() && argument[0] == '<')
    return argument;
  std::stringstream text;
  if (argument == "-")
    text << std::cin.rdbuf();
  else
    text << std::ifstream(argument).rdbuf();
  return text.str();
}

} // namespace

int main(int argc, char** argv) {
  std::string socketPath = DefaultSocket(), name = "remote-panel-client";
  double quiet = 1.0;
  bool mkStart = false;
  std::vector<std::string> documents;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-s" && i + 1 < argc)
      socketPath = argv[++i];
    else if (a == "-n" && i + 1 < argc)
      name = argv[++i];
    else if (a == "-q" && i + 1 < argc)
      quiet = std::atof(argv[++i]);
    else if (a == "-m")
      mkStart = true;
    else
      documents.push_back(Document(a));
  }
  // A path too long for a socket address is reached through its folder.
  const plat::app::SocketAddress address(socketPath);
  const int fd = address.Ok() ? ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0) : -1;
  if (fd < 0) {
    std::fprintf(stderr, "remote-panel-client: no socket\n");
    return 2;
  }
  if (::connect(fd, address.Get(), address.Size()) != 0) {
    std::fprintf(stderr, "remote-panel-client: cannot connect to %s: %s\n", socketPath.c_str(),
                 std::strerror(errno));
    return 2;
  }
  int32_t number = 2;
  for (const std::string& body : documents) {
    RemotePanelRecord record;
    record.name = name;
    record.number = number++;
    record.flags = mkStart ? KelvraUI::kRecordMKStart : 0;
    mkStart = false;
    record.body = body;
    for (const std::string& packet : KelvraUI::EncodeRecord(record))
      if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size())) {
        std::fprintf(stderr, "remote-panel-client: send failed\n");
        return 1;
      }
  }
  RecordAssembler assembler;
  std::vector<char> buffer(KelvraUI::kMaxRecordPacket);
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(quiet * 1000)) <= 0)
      break;
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (got <= 0)
      break;
    const auto result = assembler.AddPacket(buffer.data(), static_cast<size_t>(got));
    if (result == RecordAssembler::Result::Error)
      return 1;
    if (result == RecordAssembler::Result::Complete) {
      const RemotePanelRecord record = assembler.Take();
      std::fwrite(record.body.data(), 1, record.body.size(), stdout);
      std::fputs("\n\x1e\n", stdout); // a record separator line between documents
      std::fflush(stdout);
    }
  }
  ::close(fd);
  return 0;
}
