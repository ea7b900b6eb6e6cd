// Tests of the local-socket transport: one owner per port name, stale
// sockets, datagram delivery and assembly, and the peer check.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "messaging/tests/MessagingTestSupport.h"

#include "messaging/transport/InterAppStream.h"

using namespace NbObjects;
using messaging_testing::Text;

namespace {

/// Pumps until a datagram is queued; a hang guard, never a time limit.
bool PumpUntilQueued(InterAppStream& stream) {
  for (int i = 0; i < 100000; ++i)
    if (stream.pump())
      return true;
  return false;
}

TEST(TransportTest, OneOwnerPerNameAndTheNameIsFreedWithIt) {
  auto* first = new InterAppStream(SoString("kelvra-4.0"));
  InterAppStream second(SoString("kelvra-4.0"));
  EXPECT_TRUE(first->isOpen());
  EXPECT_FALSE(second.isOpen());
  EXPECT_FALSE(second.pump());
  EXPECT_FALSE(second.receive());
  EXPECT_FALSE(second.send(SoString("kelvra-4.0"), SoString("x"))) << "a closed stream does not send";
  EXPECT_FALSE(first->isNameFree(SoString("kelvra-4.0")));
  EXPECT_TRUE(first->isNameFree(SoString("tessaline-12.0")));
  delete first;
  EXPECT_TRUE(second.isNameFree(SoString("kelvra-4.0")));
  InterAppStream third(SoString("kelvra-4.0"));
  EXPECT_TRUE(third.isOpen());
}

TEST(TransportTest, PortFolderIsPrivate) {
  const std::string folder = transport::PortFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st;
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(folder, std::string(std::getenv("XDG_RUNTIME_DIR")) + "/kelvra-talk");

  // A folder open to others is refused: no port opens in it and nothing
  // is sent to the ports already there.
  InterAppStream receiver(SoString("before-opening"));
  InterAppStream sender(SoString("sender"));
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(transport::PortFolder(), "");
  EXPECT_EQ(transport::ExistingPortFolder(), "");
  EXPECT_FALSE(InterAppStream(SoString("open-folder")).isOpen());
  EXPECT_FALSE(sender.send(SoString("before-opening"), SoString("x")));
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_EQ(transport::ExistingPortFolder(), folder);
  EXPECT_TRUE(sender.send(SoString("before-opening"), SoString("x")));
}

TEST(TransportTest, PortFileNames) {
  const std::string folder = "/run/user/1000/kelvra-talk";
  EXPECT_EQ(transport::PortFileName(folder, "kelvra_2-4.0-en_us#thread"), "kelvra_2-4.0-en_us#thread");
  for (const char* odd : {"Kelvra", "a/b", "..", ".hidden", "x.lock", "h-1234", "with space"}) {
    SCOPED_TRACE(odd);
    const std::string file = transport::PortFileName(folder, odd);
    EXPECT_EQ(file.size(), 42u);
    EXPECT_EQ(file.compare(0, 2, "h-"), 0);
  }
  EXPECT_EQ(transport::PortFileName(folder, std::string(90, 'a')).size(), 42u) << "too long for sun_path";
  EXPECT_NE(transport::PortFileName(folder, "A"), transport::PortFileName(folder, "B"));
}

TEST(TransportTest, AnOwnerKilledLeavesAStaleSocketThatIsClaimed) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InterAppStream owner{SoString("fennic_2")};
    const char state = owner.isOpen() ? 'y' : 'n';
    (void)!::write(ready[1], &state, 1);
    for (;;)
      ::pause();
  }
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'y');
  EXPECT_FALSE(InterAppStream(SoString("fennic_2")).isOpen());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  InterAppStream heir(SoString("fennic_2"));
  EXPECT_TRUE(heir.isOpen()) << "the socket file nobody accepts on is stale";
}

TEST(TransportTest, DatagramsArriveInOrderWithNulBytesAsLineFeeds) {
  InterAppStream receiver(SoString("receiver"));
  InterAppStream sender(SoString("sender"));
  ASSERT_TRUE(receiver.isOpen());
  ASSERT_TRUE(sender.isOpen());
  EXPECT_EQ(receiver.readBufferSize, 4096);

  std::string big(5000, 'x');
  big[10] = 0;
  big[4999] = 0;
  ASSERT_TRUE(sender.send(SoString("receiver"), SoString(big.data(), int(big.size()))));
  ASSERT_TRUE(PumpUntilQueued(receiver));
  EXPECT_TRUE(receiver.receive());
  EXPECT_EQ(receiver.readBufferSize, 5120);
  std::string expected = big;
  expected[10] = '\n';
  expected[4999] = '\n';
  EXPECT_EQ(Text(receiver.readAll()), expected);
  EXPECT_TRUE(receiver.isEmpty());

  for (const char* part : {"one,", "two,", "three"})
    ASSERT_TRUE(sender.send(SoString("receiver"), SoString(part)));
  ASSERT_TRUE(sender.send(SoString("receiver"), SoString()));
  int moved = 0;
  for (int i = 0; i < 100000 && moved < 3; ++i) {
    receiver.pump();
    while (receiver.receive())
      ++moved;
  }
  EXPECT_EQ(moved, 3);
  EXPECT_FALSE(receiver.isEmpty());
  EXPECT_EQ(Text(receiver.readAll()), "one,two,three");
  EXPECT_TRUE(receiver.isEmpty());
  EXPECT_FALSE(sender.send(SoString("nobody-listens"), SoString("lost")));
}

/// A connection of a bare peer to the port of name (-1 when refused).
int ConnectTo(const std::string& name) {
  const std::string folder = transport::PortFolder();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = folder + "/" + transport::PortFileName(folder, name);
  if (folder.empty() || path.size() >= sizeof address.sun_path)
    return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// How many descriptors a wait on stream polls: its port and its open
/// connections.
std::size_t WaitDescriptors(InterAppStream& stream) {
  std::vector<pollfd> fds;
  bool busy = false;
  stream.addWaitDescriptors(fds, busy);
  return fds.size();
}

/// Pumps until the stream holds n open connections; a hang guard.
bool PumpUntilOpen(InterAppStream& stream, std::size_t n) {
  for (int i = 0; i < 100000; ++i) {
    stream.pump();
    if (WaitDescriptors(stream) == n + 1)
      return true;
  }
  return false;
}

// A pump takes what its own thread's wait just found instead of asking
// again, but only once and only on that thread: a datagram that came after
// the wait is taken by the next pump there, and at once by a pump on
// another thread.
TEST(TransportTest, AWaitsAnswerServesOnlyItsThreadsNextPump) {
  InterAppStream receiver(SoString("waited"));
  InterAppStream sender(SoString("sender"));
  ASSERT_FALSE(receiver.waitReadable(0)) << "nothing has come";
  ASSERT_TRUE(sender.send(SoString("waited"), SoString("late;")));
  bool taken = false;
  std::thread([&] { taken = receiver.pump(); }).join();
  EXPECT_TRUE(taken) << "another thread asks for itself";
  ASSERT_TRUE(receiver.receive());
  EXPECT_EQ(Text(receiver.readAll()), "late;");

  ASSERT_FALSE(receiver.waitReadable(0));
  ASSERT_TRUE(sender.send(SoString("waited"), SoString("again;")));
  const bool first = receiver.pump();
  EXPECT_TRUE(first || receiver.pump()) << "the answer serves one pump only";
  ASSERT_TRUE(receiver.receive());
  EXPECT_EQ(Text(receiver.readAll()), "again;");

  ASSERT_TRUE(sender.send(SoString("waited"), SoString("found;")));
  ASSERT_TRUE(receiver.waitReadable(1000));
  EXPECT_TRUE(receiver.pump()) << "what the wait found is taken";
  ASSERT_TRUE(receiver.receive());
  EXPECT_EQ(Text(receiver.readAll()), "found;");
}

// One pass takes one connection of the backlog and leaves the port
// readable for the rest, which the next wait finds at once; a pump takes
// them all.
TEST(TransportTest, OnePassTakesOneConnectionAndLeavesTheRestForTheNextWait) {
  InterAppStream receiver(SoString("passes"));
  InterAppStream sender(SoString("sender"));
  for (const char* part : {"one;", "two;"})
    ASSERT_TRUE(sender.send(SoString("passes"), SoString(part)));
  ASSERT_TRUE(receiver.waitReadable(1000));
  EXPECT_TRUE(receiver.pumpOnce());
  EXPECT_TRUE(receiver.receive());
  EXPECT_FALSE(receiver.receive()) << "the second connection waits";
  EXPECT_TRUE(receiver.waitReadable(0)) << "the port stays readable";
  EXPECT_TRUE(receiver.pumpOnce());
  EXPECT_TRUE(receiver.receive());
  EXPECT_EQ(Text(receiver.readAll()), "one;two;");

  for (const char* part : {"three;", "four;"})
    ASSERT_TRUE(sender.send(SoString("passes"), SoString(part)));
  ASSERT_TRUE(receiver.pump());
  while (receiver.receive()) {
  }
  EXPECT_EQ(Text(receiver.readAll()), "three;four;");
}

// A peer that writes a datagram in pieces keeps its connection open over
// several pumps; a whole datagram that comes meanwhile is queued first,
// and the pieces arrive as one datagram once the peer closes.
TEST(TransportTest, ADatagramInPiecesArrivesWholeAfterTheOnesCompletedMeanwhile) {
  InterAppStream receiver(SoString("pieces"));
  InterAppStream sender(SoString("sender"));
  const int peer = ConnectTo("pieces");
  ASSERT_GE(peer, 0);
  ASSERT_EQ(::write(peer, "abc", 3), 3);
  ASSERT_TRUE(PumpUntilOpen(receiver, 1));
  EXPECT_FALSE(receiver.pump()) << "nothing is queued while the peer writes";
  ASSERT_TRUE(sender.send(SoString("pieces"), SoString("whole;")));
  ASSERT_TRUE(PumpUntilQueued(receiver));
  ASSERT_EQ(::write(peer, "def", 3), 3);
  receiver.pump();
  EXPECT_EQ(WaitDescriptors(receiver), 2u) << "still open";
  ::close(peer);
  for (int i = 0; i < 100000 && WaitDescriptors(receiver) > 1; ++i)
    receiver.pump();
  while (receiver.receive()) {
  }
  EXPECT_EQ(Text(receiver.readAll()), "whole;abcdef");
}

// A thread that waits for a port's traffic is told when a pump on another
// thread accepts a connection, so that its next wait covers it.
TEST(TransportTest, AConnectionAcceptedOnAnotherThreadSignalsTheWaiter) {
  InterAppStream receiver(SoString("watched"));
  transport::TrafficSignal signal;
  std::thread waiter([&] { EXPECT_EQ(WaitDescriptors(receiver), 1u); });
  waiter.join();
  pollfd p = {signal.descriptor(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 0), 0) << "quiet before the connection";
  const int peer = ConnectTo("watched");
  ASSERT_GE(peer, 0);
  ASSERT_EQ(::write(peer, "part", 4), 4);
  EXPECT_FALSE(receiver.pump()); // the connection waits in the backlog: taken at once
  EXPECT_EQ(::poll(&p, 1, 0), 1);
  EXPECT_EQ(WaitDescriptors(receiver), 2u);
  ::close(peer);
}

TEST(TransportTest, ExactlyTheInitialBufferFits) {
  InterAppStream receiver(SoString("fits"));
  const std::string bytes(4096, 'y');
  receiver.enqueue(bytes.data(), bytes.size());
  EXPECT_TRUE(receiver.receive());
  EXPECT_EQ(receiver.readBufferSize, 4096);
  EXPECT_EQ(receiver.readAll().length, 4096);
}

uid_t gPretendedUid = 0;
bool PretendOtherUser(int, uid_t* uid) {
  *uid = gPretendedUid;
  return true;
}

TEST(TransportTest, APeerOfAnotherUserIsClosedUnread) {
  InterAppStream receiver(SoString("guarded"));
  InterAppStream sender(SoString("intruder"));
  gPretendedUid = ::geteuid() + 1;
  MacInterAppStream::setPeerUidSource(&PretendOtherUser);
  ASSERT_TRUE(sender.send(SoString("guarded"), SoString("Type:Calyxo\n\nrm -rf")));
  for (int i = 0; i < 100000 && receiver.rejectedPeerCount() == 0; ++i)
    receiver.pump();
  MacInterAppStream::setPeerUidSource(nullptr);
  EXPECT_EQ(receiver.rejectedPeerCount(), 1);
  EXPECT_FALSE(receiver.receive());
  EXPECT_TRUE(receiver.isEmpty());

  ASSERT_TRUE(sender.send(SoString("guarded"), SoString("welcome")));
  ASSERT_TRUE(PumpUntilQueued(receiver));
  EXPECT_TRUE(receiver.receive());
  EXPECT_EQ(Text(receiver.readAll()), "welcome");
}

// A runtime folder too deep for a socket address: ports still open, carry
// datagrams, and go with their owners.
TEST(TransportTest, PortsWorkInARuntimeFolderTooDeepForASocketAddress) {
  struct Runtime {
    const std::string before = std::getenv("XDG_RUNTIME_DIR");
    ~Runtime() { ::setenv("XDG_RUNTIME_DIR", before.c_str(), 1); }
  } runtime;
  const std::string deep = runtime.before + "/" + std::string(120, 'd');
  ASSERT_TRUE(::mkdir(deep.c_str(), 0700) == 0 || errno == EEXIST);
  ::setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
  auto* receiver = new InterAppStream(SoString("receiver"));
  InterAppStream sender(SoString("sender"));
  ASSERT_TRUE(receiver->isOpen());
  ASSERT_TRUE(sender.isOpen());
  ASSERT_TRUE(sender.send(SoString("receiver"), SoString("from below")));
  ASSERT_TRUE(PumpUntilQueued(*receiver));
  EXPECT_TRUE(receiver->receive());
  EXPECT_EQ(Text(receiver->readAll()), "from below");
  EXPECT_FALSE(sender.isNameFree(SoString("receiver")));
  delete receiver;
  EXPECT_TRUE(sender.isNameFree(SoString("receiver"))) << "its socket went with it";
}

TEST(TransportTest, DatagramReaderCutsOffAtItsCap) {
  DatagramReader reader(10);
  EXPECT_EQ(reader.add("12345", 5), DatagramReader::State::Reading);
  EXPECT_EQ(reader.add("67890", 5), DatagramReader::State::Reading);
  EXPECT_EQ(reader.bytes(), "1234567890");
  EXPECT_EQ(reader.add("!", 1), DatagramReader::State::TooLong);
  EXPECT_TRUE(reader.bytes().empty());
  EXPECT_EQ(reader.add("x", 1), DatagramReader::State::TooLong);
  EXPECT_EQ(DatagramReader::kMaxDatagram, std::size_t(64) << 20);
}

} // namespace
