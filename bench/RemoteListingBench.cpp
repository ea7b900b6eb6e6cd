// RemoteListingBench.cpp - a folder of 10,000 items listed over the
// remote panel's socket.
//
// The server listens on its local link; a client of the same process
// connects as the remote panel does, starts with "MiniKvStart" and lists
// a container of 10,000 items asking for the thumbnail infoset and the
// Immediate members name and size, with every throttle delay at 0. The
// container was listed once before (a warm cache); the timed pass is the
// second listing. Prints the time to the first document, the time to the
// last and the documents per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <boost/make_shared.hpp>

#include "application/webpanels/RemotePanelRecord.h"
#include "application/webpanels/RequestManager.h"
#include "application/webpanels/TbConnection.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/search/BaseExtension.h"
#include "core/services/KelvraController.h"

namespace {

using namespace KelvraCore;
using Tarvo::CString;

constexpr int kItems = 10000;
// The trailing slash matters: child URIs are made by appending a file name directly, and the root
// is recognised by an exact match with this string.
constexpr const char kRoot[] = "kelvra:rpbench:/";

// Answers each refresh at once from constants, without touching a disk, so the listing's time is
// not spent on reading files. One class serves both the container and its items, told apart by
// URI.
class ItemModel : public BaseExtensionModel {
public:
  ItemModel(const CString& uri, const ExtensionHandlerRef& handler) : BaseExtensionModel(uri), fHandler(handler) {}
  ExtensionHandlerRef GetHandler() override { return fHandler.lock(); }
  void RefreshImmediate(const CacheElementRef& element) override {
    const std::string uri = element->GetPath().UTF8String();
    const bool root = uri == kRoot;
    // An item's name is what follows the last slash: "kelvra:rpbench:/IMG_10000.jpg" gives
    // "IMG_10000.jpg". The root ends in a slash and would get an empty name, hence the fixed one.
    element->SetName(CString::FromUTF8(root ? "Bench" : uri.substr(uri.find_last_of('/') + 1)));
    element->SetSize(root ? 0 : 123456);
    if (root)
      element->AddDescriptors(kDescContainer);
    element->SetImmediateStatus(InfosetStatus(GetItemCookie(), kStatusGood, 0));
  }
  void RefreshThumbnail(const CacheElementRef& element, int32_t, int32_t) override {
    // The thumbnail is reported as good with no picture behind it.
    element->SetInfosetStatus(kThumbnailInfoset, CString(), CString(), InfosetStatus(GetItemCookie(), kStatusGood, 0));
  }
  void RefreshChildren(const CacheElementRef& element, int32_t) override {
    auto handler = fHandler.lock();
    for (int i = 0; i < kItems; ++i) {
      // Counting from 10000 keeps the number at five digits, from IMG_10000.jpg to IMG_19999.jpg.
      const CString uri = CString::FromUTF8(std::string(kRoot) + "IMG_" + std::to_string(10000 + i) + ".jpg");
      element->AddChild(uri, handler->MakeModel(uri), 2, 0);
    }
    // The cookie is bumped before it is read, so the status below carries the new value.
    BumpChildrenCookie();
    element->SetChildrenStatus(InfosetStatus(GetChildrenCookie(), kStatusGood, 0));
  }

private:
  // Weak, so that a model does not keep its handler alive; GetHandler returns null once the
  // handler is gone.
  boost::weak_ptr<ExtensionHandler> fHandler;
};

class BenchHandler : public BaseExtensionHandler {
public:
  BenchHandler() { SetName(CString("rpbench")); }
  ExtensionModelRef MakeModel(const CString& uri) override {
    // shared_from_this needs a handler already owned by a shared pointer, which is why main
    // creates it with make_shared.
    return ExtensionModelRef(new ItemModel(uri, shared_from_this()));
  }
};

class Client {
public:
  explicit Client(const std::string& path) {
    // SOCK_SEQPACKET keeps packet boundaries, so one recv yields one whole packet, as AddPacket in
    // Receive expects.
    fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminator; the zeroed address and the size less one leave a final zero. A
    // longer path would be cut short.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      std::perror("connect");
      std::exit(1);
    }
  }
  // One record may become several packets, sent in order. MSG_NOSIGNAL turns a closed peer into an
  // error return instead of a SIGPIPE that would end the process.
  void Send(int32_t number, const std::string& body, uint16_t flags = 0) {
    for (const std::string& packet : KelvraUI::EncodeRecord({flags, number, "bench", body}))
      ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
  }
  // Returns the body of the next completed record. An empty string means 30 seconds without a
  // packet, a failed poll or recv, or a closed connection; List takes it as the end.
  std::string Receive() {
    std::vector<char> buffer(KelvraUI::kMaxRecordPacket);
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 30000) <= 0)
        return std::string();
      const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (got <= 0)
        return std::string();
      if (assembler.AddPacket(buffer.data(), static_cast<size_t>(got)) == KelvraUI::RecordAssembler::Result::Complete)
        return assembler.Take().body;
    }
  }
  int fd = -1;
  // Holds the packets of a record that is still incomplete between reads.
  KelvraUI::RecordAssembler assembler;
};

/// Lists the root once; the time to the first document and to the last,
/// and the documents received.
void List(Client& client, int32_t number, uint64_t id, double& first, double& all, int& documents) {
  // The clock starts before the request is encoded and sent, so both are part of the times.
  const auto start = std::chrono::steady_clock::now();
  client.Send(number, "<GetChildren requestId=\"" + std::to_string(id) + "\" uri=\"" + kRoot +
                          "\"><infoset name=\"thumbnail\"/><infoset name=\"immediate\"/><member name=\"name\"/>"
                          "<member name=\"size\"/></GetChildren>");
  // Only the count is reset here; first and all keep the caller's earlier values if no list
  // document arrives.
  documents = 0;
  for (;;) {
    const std::string document = client.Receive();
    if (document.empty())
      break;
    // rfind at position 0 is a prefix test. Other documents are neither counted nor timed.
    if (document.rfind("<ChildrenList", 0) != 0)
      continue;
    const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (documents++ == 0)
      first = at;
    all = at;
    // The uneven spacing is part of the text searched for and must match what the server writes.
    // Both marks are needed to stop: an end mark alone does not finish the loop.
    if (document.find("end = \"true\"") != std::string::npos && document.find("start= \"false\"") != std::string::npos)
      break;
  }
}

} // namespace

int main() {
  std::string folderPath = std::string(KELVRA_BENCH_DIR) + "/remote-listing-XXXXXX";
  char* folder = folderPath.data();
  // mkdtemp replaces the six X characters in place, so it needs folderPath's writable buffer and
  // not a literal.
  const std::string runtime = ::mkdtemp(folder);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  MakeInfosetDescriptions();
  SetStoreUse(kStoreUseNever);
  KelvraController controller{1};
  SetKelvraController(&controller);
  auto handler = boost::make_shared<BenchHandler>();
  RegisterExtensionHandler(handler);
  // The prefix is the start of kRoot and leads its URIs to this handler, so it is registered
  // before the root node is asked for.
  RegisterExtensionPrefix(CString("kelvra:rpbench:"), handler);
  KelvraNodeRef root = KelvraNode::GetNode(CString(kRoot));
  NodeList children;
  bool complete = false;
  // Fills the container before a client connects. The children fetched next supply the item count
  // printed at the end.
  root->RequestInfoset(kChildrenInfoset, kPriorityNormal, kLevelUnlimited);
  root->GetChildren(&children, &complete, CallbackRef(), kPriorityNormal, kLevelUnlimited);

  KelvraUI::RemotePanelSettings settings;
  settings.throttleDelayGoodChildren = settings.throttleLongDelayGoodChildren = settings.throttleDelayNewChildren = 0;
  KelvraUI::RequestManager::SetSettings(settings);
  KelvraUI::TbConnection::Initialize();
  Client client(KelvraUI::TbConnection::SocketPath());
  // Record numbers go up through the session: 2 here, then 3 and 4 for the two listings.
  client.Send(2, "<MiniKvStart hostKTid=\"bench\"/>", KelvraUI::kRecordMKStart);
  // The reply's content is not used; waiting for it keeps the handshake out of the first listing.
  client.Receive();
  double first = 0, all = 0;
  int documents = 0;
  List(client, 3, 1, first, all, documents); // warms the items' infosets
  // Overwrites the first pass's figures, so only this listing is printed. With 500 documents in
  // 0.25 s, the rate would read 2000 documents/s.
  List(client, 4, 2, first, all, documents);
  std::printf("remote-listing: %d items in %d documents; first document %.1f ms, all %.1f ms, %.0f documents/s\n",
              static_cast<int>(children.size()), documents, first * 1000, all * 1000,
              all > 0 ? documents / all : 0.0);
  KelvraUI::RequestManager::Terminate();
  KelvraUI::TbConnection::Terminate();
  // Removed only after the connection has been terminated, so the folder is there while the server
  // runs.
  std::system(("rm -rf '" + runtime + "'").c_str());
  return 0;
}
