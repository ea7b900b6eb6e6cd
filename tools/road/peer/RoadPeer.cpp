//===- tools/road/peer/RoadPeer.cpp - Another program of the suite --------===//
//
// A small program that stands for another application of the suite in the
// road tests. Installed, road_peer --register SPECIFIER "DISPLAY NAME"
// enters it in the user's target registry (its own executable as the
// target's path). Run, road_peer SPECIFIER "DISPLAY NAME" RECORD shows a
// small window of its own named DISPLAY NAME, all of one colour (kColour),
// listens as the endpoint SPECIFIER, and, once told (SIGUSR1: a person asks
// it to call Kelvra), opens the remote panel link of the Kelvra running for
// the same user as the host SPECIFIER and sends Kelvra one message. It
// writes to RECORD what happens, one entry a line (a document's line breaks
// as spaces):
//   window <id>          its window, once mapped
//   sent <yes|no>        whether the message to Kelvra went
//   answer <type> <body> Kelvra's answer to it (Result or Error)
//   message <body>       a message another program sent it
//   panel <body>         a document the remote panel link brought
//   key <keycode>        a key pressed while its window had the keys
// It ends, status 0, on SIGTERM. Unlike the road tests, it is a program
// that speaks the suite's messaging, and so it links it.
//
//===----------------------------------------------------------------------===//
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "messaging/core/KelvraTalkContext.h"
#include "messaging/core/Message.h"
#include "messaging/core/MsgHandler.h"
#include "messaging/transport/InterAppStream.h"
#include "platform/app/PlatSocketAddress.h"

using namespace NbObjects;

namespace {

std::atomic<bool> gQuit{false}, gCall{false};
std::string gRecord;

void OnTerm(int) { gQuit = true; }
void OnCall(int) { gCall = true; }

void Note(const std::string& kind, std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::ofstream out(gRecord, std::ios::app);
  out << kind << ' ' << text << '\n';
}

std::string Text(const SoString& s) { return s.data ? std::string(s.data, size_t(s.length)) : std::string(); }

class Handler : public KelvraTalk::MsgHandler {
public:
  int handleMessage(int reason, KelvraTalk::Message& message, SoString& result) override {
    if (reason == kRequest) {
      Note("message", Text(message.body));
      result.assign("done");
    }
    return 0;
  }
};

// Kelvra's answer to the message: its result or its error.
class Answer : public KelvraTalk::MsgHandler {
public:
  explicit Answer(const char* type) : type_(type) {}
  int handleMessage(int, KelvraTalk::Message& message, SoString&) override {
    Note(std::string("answer ") + type_, Text(message.body));
    return 0;
  }
  SoString getMessageType() override { return SoString(type_); }

private:
  const char* type_;
};

std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

bool MakeFolders(const std::string& path) {
  for (size_t at = 1; at != std::string::npos;) {
    at = path.find('/', at + 1);
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The registry entry of SPECIFIER, whose target is this executable.
bool Register(const std::string& specifier, const std::string& name) {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const char* data = std::getenv("XDG_DATA_HOME");
  if (n <= 0 || data == nullptr || *data != '/') return false;
  self[n] = 0;
  const std::string folder = std::string(data) + "/kelvra/kelvratalk";
  if (!MakeFolders(folder)) return false;
  std::ofstream out(folder + "/" + specifier + ".xml");
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n\t<Other tovikCode=\"/tovik/kelvratalk/"
      << Escaped(specifier) << "\">\n\t\t<Data key=\"Specifier\">" << Escaped(specifier)
      << "</Data>\n\t\t<Data key=\"Path\">" << Escaped(self) << "</Data>\n\t\t<Data key=\"DisplayName\">"
      << Escaped(name) << "</Data>\n\t</Other>\n</Configuration>\n";
  return bool(out.flush());
}

// The window's colour on a true-colour screen: a pink that no picture of
// Kelvra's window shows over its area.
constexpr uint32_t kColour = 0xd02090;

// The window: small, of kColour, named NAME, with this process's id.
xcb_window_t ShowWindow(xcb_connection_t* c, const std::string& name) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t values[] = {kColour,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 60, 60, 320, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  auto atom = [&](const char* atomName) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(atomName)), atomName), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  };
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(name.size()),
                      name.data());
  const uint32_t pid = uint32_t(::getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  static const char kClass[] = "road_peer\0RoadPeer";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
  xcb_map_window(c, w);
  xcb_flush(c);
  return w;
}

// The remote panel link: records of a 20-byte big-endian header (magic
// "KVRP", version 1, flags, number, name length, body length), the name
// and the body, in packets of at most 64 KiB.
constexpr uint16_t kMKStart = 1;

void Put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}

bool SendRecord(int fd, uint16_t flags, int32_t number, const std::string& name, const std::string& body) {
  std::string record = "KVRP";
  record += char(0);
  record += char(1);
  record += char(flags >> 8);
  record += char(flags & 0xff);
  Put32(record, uint32_t(number));
  Put32(record, uint32_t(name.size()));
  Put32(record, uint32_t(body.size()));
  record += name + body;
  for (size_t at = 0; at < record.size(); at += 65536) {
    const std::string packet = record.substr(at, 65536);
    if (::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != ssize_t(packet.size())) return false;
  }
  return true;
}

uint32_t Get32(const std::string& in, size_t at) {
  return uint32_t(uint8_t(in[at])) << 24 | uint32_t(uint8_t(in[at + 1])) << 16 | uint32_t(uint8_t(in[at + 2])) << 8 |
         uint32_t(uint8_t(in[at + 3]));
}

int OpenLink(const std::string& specifier) {
  const plat::app::SocketAddress address(transport::PortFolder() + "/remote-panel");
  const int fd = address.Ok() ? ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0) : -1;
  if (fd < 0) return -1;
  if (::connect(fd, address.Get(), address.Size()) != 0 ||
      !SendRecord(fd, kMKStart, 1, specifier, "<MiniKvStart hostKTid=\"" + Escaped(specifier) + "\"/>")) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads what the link has; false once it is closed.
bool ReadLink(int fd, std::string& pending) {
  std::vector<char> buffer(65536);
  for (;;) {
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0) return false;
    pending.append(buffer.data(), size_t(got));
    while (pending.size() >= 20) {
      const size_t total = 20 + size_t(Get32(pending, 12)) + size_t(Get32(pending, 16));
      if (pending.compare(0, 4, "KVRP") != 0) return false;
      if (pending.size() < total) break;
      Note("panel", pending.substr(20 + Get32(pending, 12), Get32(pending, 16)));
      pending.erase(0, total);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--register") == 0) {
    if (Register(argv[2], argv[3])) return 0;
    std::fprintf(stderr, "road_peer: cannot write the registry entry\n");
    return 2;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: road_peer --register SPECIFIER \"DISPLAY NAME\"\n"
                         "       road_peer SPECIFIER \"DISPLAY NAME\" RECORD\n");
    return 2;
  }
  const std::string specifier = argv[1], name = argv[2];
  gRecord = argv[3];
  std::signal(SIGTERM, OnTerm);
  std::signal(SIGINT, OnTerm);
  std::signal(SIGUSR1, OnCall);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "road_peer: no display\n");
    return 2;
  }
  const xcb_window_t window = ShowWindow(x, name);
  KelvraTalk endpoint(specifier.c_str(), new Handler, true, nullptr);
  if (Text(endpoint.getName()) != specifier) {
    std::fprintf(stderr, "road_peer: no port\n");
    return 2;
  }
  int link = -1;
  bool mapped = false, sent = false;
  std::string pending;
  bool linkOpen = false;
  while (!gQuit) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && !mapped) {
        mapped = true;
        Note("window", std::to_string(window));
      }
      if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
        Note("key", std::to_string(reinterpret_cast<xcb_key_press_event_t*>(event)->detail));
      std::free(event);
    }
    // Once shown and told, the link and one message to Kelvra: it answers
    // and keeps who sent it.
    if (mapped && gCall && !sent) {
      link = OpenLink(specifier);
      linkOpen = link >= 0;
      if (link < 0)
        std::fprintf(stderr, "road_peer: no remote panel link in %s\n", transport::PortFolder().c_str());
      KelvraTalk::Message message;
      message.target.assign("kelvra-4.0");
      message.body.assign("app.displayDialogs;");
      message.responseRequest.assign("Result Error");
      sent = true;
      delete endpoint.addHandler(new Answer("Result"));
      delete endpoint.addHandler(new Answer("Error"));
      Note("sent", endpoint.send(message, false, 0, nullptr) ? "yes" : "no");
    }
    if (linkOpen) linkOpen = ReadLink(link, pending);
    if (!KelvraTalk::pump(3, nullptr)) ::usleep(2000);
  }
  if (link >= 0) ::close(link);
  xcb_disconnect(x);
  return 0;
}
