// The local link end to end: a client of our user gets its replies over
// the socket; peers of another user, broken or oversized records and names
// that are not the connection's own close only that connection.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include "application/webpanels/RemotePanelRecord.h"
#include "application/webpanels/RequestManager.h"
#include "application/webpanels/RequestManagerTesting.h"
#include "application/webpanels/TbConnection.h"
#include "platform/app/PlatSocketAddress.h"

using namespace KelvraUI;

namespace {

// A blocking peer over a SOCK_SEQPACKET socket: one send makes one packet and one recv takes one
// packet, so records need no framing here. The constructor doesn't fail the test by itself; a test
// reads connected to learn whether the link took the client in.
class Client {
public:
  explicit Client(const std::string& path) {
    fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    const plat::app::SocketAddress address(path);
    // Ok is asked first, so connect isn't tried with an address that couldn't be made from the
    // path.
    connected = address.Ok() && ::connect(fd, address.Get(), address.Size()) == 0;
  }
  ~Client() { ::close(fd); }
  void Send(const std::string& name, int32_t number, const std::string& body, uint16_t flags = 0) {
    // The record takes its flags first, while Send takes them last so that most callers can leave
    // them out. One record may become several packets, each sent on its own. MSG_NOSIGNAL turns a
    // write to a closed connection into an error instead of a SIGPIPE that would end the test
    // program; the tests notice the close through Receive or Closed.
    RemotePanelRecord record{flags, number, name, body};
    for (const std::string& packet : EncodeRecord(record))
      ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
  }
  void SendRaw(const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  /// The next document; "" when the server closed the connection (or
  /// nothing came within the guard of a minute).
  std::string Receive() {
    // Has to hold the largest packet: recv on a packet socket drops whatever doesn't fit, and the
    // assembler would then see a cut record.
    std::vector<char> buffer(kMaxRecordPacket);
    for (;;) {
      // The minute starts anew for each packet, so a document in several packets may take longer
      // altogether.
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0)
        return std::string();
      const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (got <= 0)
        return std::string();
      // A result other than Complete reads on. The assembler is a member, so it outlives the
      // single call.
      if (assembler.AddPacket(buffer.data(), static_cast<size_t>(got)) == RecordAssembler::Result::Complete)
        return assembler.Take().body;
    }
  }
  /// True when the server has closed the connection.
  bool Closed() {
    // A closed peer makes the socket readable too, so this poll ends on a close as well as on
    // data.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 60000) <= 0)
      return false;
    char byte;
    // Reading one byte of a packet throws the rest of it away, and a waiting reply gives false.
    // Take the expected replies with Receive before asking this.
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    // Zero is an orderly close. An error such as ECONNRESET counts as closed as well: Linux
    // reports it when the other end closes with our packets still unread.
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

  int fd = -1;
  bool connected = false;
  RecordAssembler assembler;
};

// Gives each test its own runtime folder and a link started in it. The environment and the
// settings come before Initialize, and path is asked for after it.
class Link : public ::testing::Test {
protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char folder[] = "/tmp/remote-panel-XXXXXX";
    runtime = ::mkdtemp(folder);
    ::setenv("XDG_RUNTIME_DIR", RuntimeFolder().c_str(), 1);
    ResetRequestManagerForTesting();
    // Without a sink the replies go out over the socket, where Client reads them.
    RequestManager::SetReplySink(nullptr);
    RemotePanelSettings settings;
    settings.labelNames = {"Red", "Yellow", "Green", "Blue", "Purple"};
    RequestManager::SetSettings(settings);
    TbConnection::Initialize();
    path = TbConnection::SocketPath();
  }
  void TearDown() override {
    ResetRequestManagerForTesting();
    TbConnection::Terminate();
    // Takes back the source that a test may have put in, so the next test's peers are judged by
    // their real user again.
    TbConnection::SetPeerUidSource(nullptr);
    std::system(("rm -rf '" + runtime + "'").c_str());
  }
  /// The user's runtime folder, in the test's folder RUNTIME.
  virtual std::string RuntimeFolder() { return runtime; }
  std::string runtime, path;
};

/// A runtime folder of 150 characters: the socket's path is too long for a
/// socket address.
class DeepLink : public Link {
protected:
  // SetUp calls this once runtime is set. A runtime of 24 characters, as "/tmp/remote-panel-" plus
  // six, gets a slash and 125 times 'd': 24 + 1 + 125 = 150. When the folder can't be made the
  // result is "", which the test's first size check catches.
  std::string RuntimeFolder() override {
    const std::string deep = runtime + "/" + std::string(150 - runtime.size() - 1, 'd');
    return ::mkdir(deep.c_str(), 0700) == 0 ? deep : std::string();
  }
};

constexpr const char kStart[] = "<MiniKvStart hostKTid=\"h\"/>";

/// The test client of the link, built beside the tests.
std::string ClientTool() {
  char self[4096] = {};
  // readlink adds no terminating null, so the string is built from the returned length. On failure
  // tool is empty, find_last_of gives npos, npos + 1 wraps to 0, and the result is the bare name
  // "remote-panel-client".
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string tool = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
  return tool.substr(0, tool.find_last_of('/') + 1) + "remote-panel-client";
}

TEST_F(Link, ListensInThePrivateFolderAndAnswersOurUser) {
  ASSERT_TRUE(TbConnection::IsLinkUp());
  struct stat st;
  // lstat and not stat: a symbolic link at the path would otherwise pass for the socket it points
  // to.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  Client client(path);
  ASSERT_TRUE(client.connected);
  client.Send("panel-1", 2, kStart, kRecordMKStart);
  const std::string reply = client.Receive();
  // rfind with position 0 matches at the very start or not at all, so this is a prefix test.
  EXPECT_EQ(reply.rfind("<Preferences>\n\t<label key=\"Label1\" value=\"Red\"/>", 0), 0u) << reply;
  // "</Preferences>" has 14 characters.
  EXPECT_EQ(reply.substr(reply.size() - 14), "</Preferences>");
  client.Send("panel-1", 3, "<GetChildren requestId=\"4\" uri=\"kelvra:nothing:\"/>");
  EXPECT_EQ(client.Receive(), "<ChildrenList uri = \"kelvra:nothing:\" requestId = \"4\" start= \"true\" end = \"true\" "
                              "exists = \"false\">\n</ChildrenList>");
}

TEST_F(Link, APeerOfAnotherUserIsClosedUnread) {
  // Stands in for the system's answer about the peer: one above our own user id is another user,
  // and true says the id was found. It has to be in place before the client connects.
  TbConnection::SetPeerUidSource([](int, uid_t* uid) {
    *uid = ::geteuid() + 1;
    return true;
  });
  // Compared as a difference, so rejections counted by earlier tests in this process don't matter.
  const int before = TbConnection::RejectedPeerCount();
  Client client(path);
  ASSERT_TRUE(client.connected);
  client.Send("intruder", 2, kStart, kRecordMKStart);
  EXPECT_TRUE(client.Closed());
  EXPECT_EQ(TbConnection::RejectedPeerCount(), before + 1);
  EXPECT_FALSE(RequestManager::HasClient(Tarvo::CString("intruder")));
}

TEST_F(Link, AProcessOfAnotherUserGetsNothing) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv";
  const std::string tool = ClientTool();
  if (::access(tool.c_str(), X_OK) != 0)
    GTEST_SKIP() << "no test client beside the tests";
  // setpriv also clears the supplementary groups, so no access comes in through them. The shell
  // opens the output file before setpriv runs, still as our user; the other user needs no right to
  // the private folder for that.
  const std::string command = std::string("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ") + tool +
                              " -s '" + path + "' -q 0.5 -m '" + kStart + "' > '" + runtime + "/out' 2>/dev/null";
  const int status = std::system(command.c_str());
  EXPECT_NE(WEXITSTATUS(status), 0) << "the connection is refused";
  struct stat st;
  ASSERT_EQ(::stat((runtime + "/out").c_str(), &st), 0);
  // The shell makes the file even when the client fails, so its size tells whether a reply came.
  EXPECT_EQ(st.st_size, 0) << "no reply reached it";
}

TEST_F(Link, AnOversizedBodyClosesOnlyItsConnection) {
  Client good(path), bad(path);
  ASSERT_TRUE(good.connected && bad.connected);
  good.Send("good", 2, kStart, kRecordMKStart);
  ASSERT_NE(good.Receive(), "");
  // A header that announces a 2 MiB body.
  std::string header = EncodeRecord({0, 2, "bad", "x"})[0].substr(0, kRecordHeaderSize);
  // Bytes 16 to 19 hold the body's length, highest byte first: 0x00200000 is 2,097,152 bytes, or 2
  // MiB.
  header[16] = 0, header[17] = 0x20, header[18] = 0, header[19] = 0;
  // The name follows the header, but no body does: the announced length alone has to bring the
  // close.
  bad.SendRaw(header + "bad");
  EXPECT_TRUE(bad.Closed());
  good.Send("good", 3, "<GetChildren requestId=\"1\" uri=\"kelvra:nothing:\"/>");
  EXPECT_NE(good.Receive().find("requestId = \"1\""), std::string::npos) << "the other client goes on";
}

TEST_F(Link, NamesAreBoundToTheirConnection) {
  Client first(path), second(path);
  first.Send("owner", 2, kStart, kRecordMKStart);
  // Waiting for the reply shows that the server has bound "owner" to the first connection before
  // the second one asks for it.
  ASSERT_NE(first.Receive(), "");
  second.Send("owner", 2, kStart, kRecordMKStart);
  EXPECT_TRUE(second.Closed()) << "a name another connection holds";
  first.Send("someone-else", 3, kStart, kRecordMKStart);
  EXPECT_TRUE(first.Closed()) << "a record naming another name";
}

// Under a runtime folder too deep for a socket address the link still
// listens where the messaging layer keeps its ports and answers a client;
// it leaves another program's listening socket be, and takes a stale one.
TEST_F(DeepLink, ListensAndAnswersUnderARuntimeFolderTooDeepForASocketAddress) {
  ASSERT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")).size(), 150u);
  ASSERT_EQ(path, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/kelvra-talk/remote-panel");
  // The socket file sits at the long path although that path doesn't fit a socket address.
  ASSERT_TRUE(TbConnection::IsLinkUp());
  struct stat st;
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    Client client(path);
    ASSERT_TRUE(client.connected);
    client.Send("panel-1", 2, kStart, kRecordMKStart);
    EXPECT_EQ(client.Receive().rfind("<Preferences>", 0), 0u);
  }
  {
    SCOPED_TRACE("the test client, as a person runs it");
    const std::string out = runtime + "/out";
    const int status = std::system((ClientTool() + " -s '" + path + "' -q 0.5 -m '" + kStart + "' > '" + out + "'").c_str());
    // WIFEXITED first: a client ended by a signal has no exit status to read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(out);
    const std::string reply((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(reply.rfind("<Preferences>", 0), 0u) << reply;
  }
  // Takes the link's own socket away; the bind below would fail with the path still occupied.
  TbConnection::Terminate();
  const plat::app::SocketAddress address(path);
  {
    SCOPED_TRACE("another program listens at the socket: it is left be");
    const int other = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(other, address.Get(), address.Size()), 0);
    ASSERT_EQ(::listen(other, 1), 0);
    TbConnection::Initialize();
    // The link stays down and the file stays in place: Initialize may not unlink a socket that
    // somebody still answers on.
    EXPECT_FALSE(TbConnection::IsLinkUp());
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    ::close(other);
  }
  // Its socket, left behind as by an end without Terminate, is stale at
  // the next start.
  TbConnection::Initialize();
  // Closing a bound socket leaves its file behind, so the path was still occupied when Initialize
  // ran; with nobody listening there, it had to be replaced.
  ASSERT_TRUE(TbConnection::IsLinkUp()) << "a stale socket kept the link from listening";
  Client again(path);
  ASSERT_TRUE(again.connected);
  again.Send("panel-2", 2, kStart, kRecordMKStart);
  EXPECT_EQ(again.Receive().rfind("<Preferences>", 0), 0u);
}

} // namespace
