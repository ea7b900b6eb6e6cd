// Script sockets over the loopback addresses: connecting, reading lines
// and counts under time-outs, polling listeners, and the failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include "messaging/scripting/SocketDispatcher.h"
#include "scriptruntime/engine/Engine.h"
#include "scriptruntime/engine/tests/ScriptEval.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace NbObjects {
namespace {

using NbCore::String;
using NbCore::Variant;

class ScriptSockets : public ::testing::Test {
protected:
  void SetUp() override {
    // The checks own the ports they listen on: another run of these tests
    // on the machine (a second checkout's suite) takes its turn, since a
    // port it frees and takes up again would answer this run's checks.
    const char* tmp = std::getenv("TMPDIR");
    const std::string lock = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelvra-script-socket-tests.lock";
    fLock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fLock, 0) << "cannot open " << lock;
    bool mine = false;
    for (int i = 0; i < 12000 && !(mine = ::flock(fLock, LOCK_EX | LOCK_NB) == 0); ++i)
      ::usleep(10000);
    ASSERT_TRUE(mine) << "another run of the socket tests held " << lock << " for two minutes";
    NbCore::InitTerm::init();
    RiReravi::InitTerm::init();
    fEngine = RiReravi::Engine::createEngine(0x10000);
    fEngine->addDispatcher(&fDispatcher, 0);
  }
  void TearDown() override {
    if (fEngine)
      fEngine->release();
    if (fLock >= 0)
      ::close(fLock);
  }
  std::string Eval(const std::string& text) { return testing::EvalIn(fEngine, text); }
  /// A listening socket "server" on a free port of every interface, a
  /// client "client" connected to it at host and "peer", the accepted end.
  void Connect(const std::string& host) {
    ASSERT_EQ(Eval("var server = new Socket; var port = 0;"
                   "for (var p = 41000; p < 41400 && !port; p++) if (server.listen(p)) port = p; port > 0"),
              "true");
    ASSERT_EQ(Eval("var client = new Socket; client.open('" + host + ":' + port)"), "true") << Eval("client.error");
    ASSERT_EQ(Eval("var peer = null; for (var i = 0; i < 1000 && !peer; i++) peer = server.poll(); peer != null"),
              "true");
  }

  SocketDispatcher fDispatcher;
  RiReravi::Engine* fEngine = nullptr;
  int fLock = -1;
};

TEST_F(ScriptSockets, LinesAndCountsOverIPv4) {
  Connect("127.0.0.1");
  EXPECT_EQ(Eval("client.connected + ' ' + peer.connected"), "true true");
  // Raw bytes keep their CR on the wire; reading drops it.
  EXPECT_EQ(Eval("peer.encoding = 'BINARY'; peer.write('a\\r\\nb\\n')"), "5");
  EXPECT_EQ(Eval("client.readln() + '|' + client.readln()"), "a|b");
  // read(3) with timeout 0 takes what one receive gives, without error.
  EXPECT_EQ(Eval("peer.write('xy'); client.timeout = 0; var one = ''; for (var i = 0; i < 100000 && one == ''; i++)"
                 " one = client.read(3); one + '|' + client.error"),
            "xy|Error 0: ");
  // With timeout 2 it keeps receiving and reports 58 when fewer came.
  EXPECT_EQ(Eval("peer.write('z'); client.timeout = 2; client.read(3) + '|' + client.error.substring(0, 8)"),
            "z|Error 58");
  EXPECT_EQ(Eval("client.error = 0; client.error"), "Error 0: ");
  // Unread text stays readable after the peer went; eof follows it.
  EXPECT_EQ(Eval("peer.writeln('last'); peer.close(); client.timeout = 2; client.readln() + ' ' + client.eof"),
            "last true");
}

TEST_F(ScriptSockets, IPv6InBracketsAndTheFailures) {
  if (!std::ifstream("/proc/net/if_inet6").good()) {
    GTEST_SKIP() << "no IPv6 here";
  }
  Connect("[::1]");
  EXPECT_EQ(Eval("peer.writeln('six'); client.readln()"), "six");
  EXPECT_EQ(Eval("var bad = new Socket; bad.open('localhost') + ' ' + bad.error.substring(0, 8)"), "false Error 56");
  EXPECT_EQ(Eval("bad.open('localhost:' + new Array(32).join('1')) + ' ' + bad.error.substring(0, 8)"),
            "false Error 56");
  // Nothing pending: null at once, visiting the listeners in turn.
  EXPECT_EQ(Eval("server.poll() === null && server.poll() === null"), "true");
  // open on a listening socket closes its listeners first.
  EXPECT_EQ(Eval("server.open('127.0.0.1:' + port)"), "false");
  EXPECT_EQ(Eval("var again = new Socket; again.open('127.0.0.1:' + port)"), "false");
  EXPECT_EQ(Eval("var idle = new Socket; idle.read(1) + '|' + idle.error.substring(0, 8) + '|' + idle.eof"),
            "|Error 50|true");
}

TEST_F(ScriptSockets, ALongTextReadsLineByLineAndByCountsToItsEnd) {
  // Many more lines than one receive takes: each read starts where the
  // last one ended, across receives and whatever was already read.
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "line " + std::to_string(i) + "\n";
  text += "abcdef";
  ASSERT_EQ(::write(pair[1], text.data(), text.size()), ssize_t(text.size()));
  ::close(pair[1]);
  Socket socket(pair[0], String("ASCII"));
  socket.setTimeout(0);
  String line;
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(socket.receive(-1, line), kSocketOK) << i;
    ASSERT_EQ(line.encode(), "line " + std::to_string(i)) << i;
  }
  EXPECT_EQ(socket.receive(2, line), kSocketOK);
  EXPECT_EQ(line.encode(), "ab");
  EXPECT_FALSE(socket.isAtEnd());
  EXPECT_EQ(socket.receive(-1, line), kSocketOK);
  EXPECT_EQ(line.encode(), "cdef");
  EXPECT_TRUE(socket.isAtEnd());
  EXPECT_EQ(socket.receive(-1, line), kSocketNotConnected);
}

} // namespace
} // namespace NbObjects
