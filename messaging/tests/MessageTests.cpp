// Tests of the message, its text wire format and message authentication.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "messaging/tests/MessagingTestSupport.h"

#include "framework/runtime/CManualClock.h"
#include "messaging/core/Message.h"
#include "messaging/core/MessageGlobals.h"

using namespace NbObjects;
using messaging_testing::Text;
using Message = KelvraTalk::Message;
using KelvraTalkData::MessageGlobals;

namespace {

/// Digest switches for a test, put back after it.
class Switches {
public:
  // The initialisers save the old switches before the body changes them. Inside the body, add and
  // verify are the parameters, which hide the members of the same name; in the destructor they are
  // the members, so the old values are restored.
  Switches(bool add, bool verify)
      : add(MessageGlobals::get().isAddingDigest()), verify(MessageGlobals::get().isVerifying()) {
    MessageGlobals::get().setAddingDigest(add);
    MessageGlobals::get().setVerifying(verify);
  }
  ~Switches() {
    MessageGlobals::get().setAddingDigest(add);
    MessageGlobals::get().setVerifying(verify);
  }

private:
  bool add, verify;
};

// Uses EXPECT because it returns a value; after a failure the caller gets whatever text there is.
std::string Written(const Message& m) {
  SoString out;
  EXPECT_TRUE(m.toString(out));
  return Text(out);
}

TEST(MessageTest, AnEmptyMessageWritesExactlyItsFixedLines) {
  // Without this a digest line would come before the version line.
  Switches off(false, false);
  // Has to exist before the message, which takes its timestamp when it is made.
  Tarvo::CManualClock clock(Tarvo::CSystemTime(1700000000.0));
  Message m;
  m.target.assign("t");
  m.sender.assign("s");
  EXPECT_EQ(Written(m), "@KT>Version:2.05\nTarget:t\nSender:s\nSender-ID:localhost:mac" +
                            std::to_string(::getpid()) +
                            "\nType:Calyxo\nTimestamp: 1700000000\nSerial-Number:0\nContent-Length:0\n\n");
  // An empty type drops its line altogether instead of writing an empty one.
  m.type.assign("");
  EXPECT_EQ(Written(m), "@KT>Version:2.05\nTarget:t\nSender:s\nSender-ID:localhost:mac" +
                            std::to_string(::getpid()) + "\nTimestamp: 1700000000\nSerial-Number:0\nContent-Length:0\n\n");

  SoString untouched("kept");
  Message noSender;
  noSender.target.assign("t");
  // A message without a sender is refused before the output is touched, so the caller's text
  // survives.
  EXPECT_FALSE(noSender.toString(untouched));
  EXPECT_EQ(Text(untouched), "kept");
}

// The process id is asked for once, but a forked child writes its own.
TEST(MessageTest, AForkedChildWritesItsOwnProcessId) {
  Switches off(false, false);
  Message m;
  m.target.assign("t");
  m.sender.assign("s");
  const std::string own = "Sender-ID:localhost:mac" + std::to_string(::getpid()) + "\n";
  // Writes once before the fork, so a process id remembered by then is inherited by the child, the
  // case under test.
  ASSERT_NE(Written(m).find(own), std::string::npos);
  // Hides the function of that name, hence ::pipe in the next line.
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A failed assertion in the child would not reach the parent's test run, so the child sends
    // its verdict as one byte through the pipe.
    SoString out;
    const bool ok = m.toString(out);
    const std::string expected = "Sender-ID:localhost:mac" + std::to_string(::getpid()) + "\n";
    const char verdict = ok && Text(out).find(expected) != std::string::npos ? 'y' : 'n';
    (void)!::write(pipe[1], &verdict, 1);
    // Leaves without exit handlers or flushing inherited output, and keeps the child from running
    // the remaining tests.
    std::_Exit(0);
  }
  ::close(pipe[1]);
  char verdict = 0;
  // The parent has closed its own writing end, so a child that ends without writing gives end of
  // file here instead of a read that blocks.
  EXPECT_EQ(::read(pipe[0], &verdict, 1), 1);
  ::close(pipe[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(verdict, 'y');
  EXPECT_NE(Written(m).find(own), std::string::npos);
}

TEST(MessageTest, CustomHeadersAreEscapedFromVersion205) {
  Switches off(false, false);
  Message m;
  m.target.assign("t");
  m.sender.assign("s");
  m.type.assign("Refresh");
  // A custom header may carry the name of a fixed field. From 2.05 on it is written with the
  // prefix @HDR>, which keeps it apart from the message's own Type line and is taken off again on
  // reading.
  ASSERT_TRUE(m.setHeader("Type", "Custom"));
  ASSERT_TRUE(m.setHeader("Color", "red"));
  const std::string text = Written(m);
  EXPECT_NE(text.find("\n@HDR>Type:Custom\n"), std::string::npos);
  EXPECT_NE(text.find("\nColor:red\n"), std::string::npos);
  Message back;
  back.fromString(text.c_str());
  EXPECT_EQ(Text(back.type), "Refresh");
  EXPECT_EQ(Text(back.getHeader("Type")), "Custom");
  EXPECT_EQ(Text(back.version), "2.05");

  // Version 2.0 has no such prefix. The header is written as a plain Type line, so on reading it
  // replaces Refresh as the type and no header is left.
  m.version.assign("2.0");
  const std::string plain = Written(m);
  EXPECT_NE(plain.find("\nType:Custom\n"), std::string::npos);
  EXPECT_EQ(plain.find("@HDR>"), std::string::npos);
  Message old;
  old.fromString(plain.c_str());
  EXPECT_EQ(Text(old.type), "Custom") << "a plain Type line is the message's type";
  EXPECT_EQ(Text(old.getHeader("Type")), "");
}

TEST(MessageTest, SetHeaderRefusesWhatTheFormatCannotCarry) {
  Message m;
  // A colon would end the name early, and a line break would start a new header: the value with
  // Target:evil would be read as a second Target line.
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"", "v"}, {"a:b", "v"}, {"a\nb", "v"}, {"a\rb", "v"}, {"ok", "line\nTarget:evil"}, {"ok", "x\ry"}}) {
    SCOPED_TRACE(std::string(name) + "=" + value);
    EXPECT_FALSE(m.setHeader(name, value));
  }
  // A refused header leaves nothing behind, not even an entry with an empty value.
  EXPECT_EQ(m.headers, nullptr);
  EXPECT_TRUE(m.setHeader("Error-Code", -7L));
  // The second call replaces the value of the first in the same entry.
  EXPECT_TRUE(m.setHeader("Error-Code", 7L));
  EXPECT_EQ(Text(m.getHeader("Error-Code")), "7");
  EXPECT_EQ(m.headers->next, nullptr) << "a name is set once";
  m.removeHeader("Error-Code");
  EXPECT_EQ(m.headers, nullptr);
}

TEST(MessageTest, ReplyNumbersFoldIntoSerialAndType) {
  Switches off(false, false);
  struct Case {
    const char* text;
    uint32_t serial;
    const char* type;
  };
  // The reply's name replaces the default type Calyxo but is put before another one, so Refresh
  // with Result:17 becomes ResultRefresh with serial 17. Of Received:3 and Error:4 the Error
  // counts. In the last case, which has a Serial-Number line, Result:9 changes neither serial nor
  // type.
  const Case cases[] = {
      {"Type:Calyxo\nResult:17\n\n", 17, "Result"},
      {"Type:Refresh\nResult:17\n\n", 17, "ResultRefresh"},
      {"Type:Calyxo\nReceived:3\n\n", 3, "Received"},
      {"Type:Calyxo\nReceived:3\nError:4\n\n", 4, "Error"},
      {"Type:debug\nResult:9\nSerial-Number:2\n\n", 2, "debug"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Message m;
    m.fromString(c.text);
    EXPECT_EQ(m.serialNumber, c.serial);
    EXPECT_EQ(Text(m.type), c.type);
  }
}

TEST(MessageTest, ParsesFieldsAndBuffersOfSeveralMessages) {
  Switches off(false, false);
  // The first message has no version line and so counts as 1.0. Its body ends after the 5 bytes
  // that Content-Length gives, not at a line break.
  const std::string text =
      "Target:kelvra\nSender:tessaline\nTimestamp: 1234\nTimeout:5\nContent-Length:5\nX-Odd: spaced \n\nhello\n\n"
      "@KT>Version:2.05\nTarget:b\nSender:a\nContent-Length:99\n\nshort";
  Message first;
  // The result points into the text passed in, at the next message, so the text must stay alive
  // while it is read.
  const char* next = first.fromString(text.c_str());
  EXPECT_EQ(Text(first.version), "1.0");
  EXPECT_EQ(first.timestamp, 1234);
  EXPECT_EQ(first.timeout, 5);
  EXPECT_EQ(Text(first.body), "hello");
  // A custom value keeps its spaces, while the space before the timestamp's number is skipped.
  EXPECT_EQ(Text(first.getHeader("X-Odd")), " spaced ");
  EXPECT_EQ(Text(first.digestStatus), "NODIGEST");
  ASSERT_EQ(*next, '@') << "the newlines after a body are skipped";
  Message second;
  const char* end = second.fromString(next);
  EXPECT_EQ(end, text.c_str() + text.size());
  EXPECT_EQ(Text(second.body), "short") << "a length past the text ends at the text";
  EXPECT_EQ(Text(second.target), "b");

  Message reused;
  reused.fromString(text.c_str());
  // fromString starts from an empty message, so fields the new text does not name lose their old
  // values.
  reused.fromString("Target:other\n\n");
  EXPECT_EQ(Text(reused.sender), "");
  EXPECT_EQ(Text(reused.getHeader("X-Odd")), "");

  Message noColon;
  // A line without a colon ends the reading at the end of the text, not in an endless search.
  EXPECT_EQ(std::string(noColon.fromString("Target:x\nno colon here")), "");

  // Cleared, a message reads a text as a new one does.
  Message cleared;
  cleared.fromString("@KT>Version:2.05\nTarget:b\nSender:a\nType:Odd\nTimeout:3\nSerial-Number:9\n"
                     "Error:4\nX-Odd:1\nContent-Length:2\n\nhi");
  cleared.clear();
  Message fresh;
  // The same checks run on both, so a field that clear forgot shows up as a difference from the
  // new message.
  for (Message* m : {&cleared, &fresh}) {
    EXPECT_EQ(Text(m->type), "Calyxo");
    EXPECT_EQ(Text(m->version), "2.05");
    EXPECT_EQ(m->getHeader("X-Odd").length, 0);
    // -1 stands for no such line, in contrast to any number a reply could carry.
    EXPECT_EQ(m->received, -1);
    EXPECT_EQ(m->error, -1);
    m->fromString("Sender:s\nX-New:2\n\n");
  }
  for (const Message* m : {&cleared, &fresh}) {
    EXPECT_EQ(Text(m->type), "Calyxo") << "no Type line: as made";
    EXPECT_EQ(Text(m->sender), "s");
    EXPECT_EQ(Text(m->target), "");
    EXPECT_EQ(Text(m->body), "");
    EXPECT_EQ(m->timeout, 0);
    EXPECT_EQ(m->serialNumber, 0u);
    EXPECT_EQ(Text(m->getHeader("X-Odd")), "");
    EXPECT_EQ(Text(m->getHeader("X-New")), "2");
    EXPECT_EQ(Text(m->digestStatus), "NODIGEST");
  }
}

TEST(MessageTest, ManyHeadersKeepOneEntryPerNameWithTheLastValue) {
  Switches off(false, false);
  std::string text = "Target:kelvra\nSender:tessaline\n";
  constexpr int kCount = 40000;
  for (int i = 0; i < kCount; ++i)
    text += "H" + std::to_string(i) + ":" + std::to_string(i) + "\n";
  // Both names are in the list already, so the count stays at 40000 and not 40002.
  text += "H7:again\nH0:last\n\n";
  Message m;
  m.fromString(text.c_str());
  int listed = 0;
  for (const NbObjects::KelvraTalk::Header* h = m.headers; h; h = h->next)
    ++listed;
  EXPECT_EQ(listed, kCount) << "a repeated name replaces its value";
  // A new name goes to the front, while a repeated one keeps its place: H7 and H0 were written
  // last, yet H39999 is still first.
  EXPECT_EQ(Text(m.headers->name), "H39999") << "the newest first";
  EXPECT_EQ(Text(m.getHeader("H7")), "again");
  EXPECT_EQ(Text(m.getHeader("H0")), "last");
  EXPECT_EQ(Text(m.getHeader("H12345")), "12345");
  m.removeHeader("H7");
  EXPECT_EQ(Text(m.getHeader("H7")), "");
  // After its removal H7 counts as new, so this time it goes to the front.
  ASSERT_TRUE(m.setHeader("H7", "back"));
  EXPECT_EQ(Text(m.headers->name), "H7");
  Message copy(m);
  EXPECT_EQ(Text(copy.getHeader("H7")), "back");
  ASSERT_TRUE(copy.setHeader("H1", "changed"));
  EXPECT_EQ(Text(copy.getHeader("H1")), "changed");
  EXPECT_EQ(Text(m.getHeader("H1")), "1") << "a copy has headers of its own";
  m.fromString("Target:other\n\n");
  // Reading a new text must also forget how the old names were found, or this lookup would reach
  // an entry that is gone.
  EXPECT_EQ(Text(m.getHeader("H12345")), "");
  EXPECT_TRUE(m.setHeader("H12345", "new"));
  // The new header is the only entry, so nothing of the 40000 remains linked behind it.
  EXPECT_EQ(m.headers->next, nullptr);
}

TEST(MessageTest, ExpiryAndCopies) {
  Tarvo::CManualClock clock(Tarvo::CSystemTime(5000.0));
  Message m;
  EXPECT_EQ(m.timestamp, 5000);
  m.timeout = 5;
  EXPECT_FALSE(m.isExpired());
  // The age is now exactly 5, equal to the timeout, and that already counts as expired.
  clock.Set(Tarvo::CSystemTime(5005.0));
  EXPECT_TRUE(m.isExpired());
  Message detector;
  detector.type.assign("Ignore");
  // A message of type Ignore with no timeout set counts as expired at once.
  EXPECT_TRUE(detector.isExpired());
  m.setHeader("A", "1");
  m.setHeader("B", "2");
  m.type.assign("");
  Message copy(m);
  // The copy does not take over the empty type; it has the default instead.
  EXPECT_EQ(Text(copy.type), "Calyxo");
  EXPECT_EQ(Text(copy.getHeader("A")), "1");
  EXPECT_EQ(Text(copy.getHeader("B")), "2");
  // B was set last and is first in the original, so the copy must not reverse the list.
  EXPECT_EQ(Text(copy.headers->name), "B") << "the order is kept";
}

// Computes the expected digest with the openssl command, independently of the code under test;
// openssl and od must be on the path.
std::string OpensslSha1(const std::string& bytes) {
  // mkstemp writes the real name over the X characters, so this has to be an array and not a
  // pointer to a literal.
  char name[] = "/tmp/kelvra-digest-XXXXXX";
  const int fd = ::mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ::close(fd);
  // With -v, od prints repeated lines in full instead of shortening them to an asterisk; -An
  // leaves out the offsets, which would otherwise be read as digest bytes.
  std::string command = std::string("openssl dgst -sha1 -binary ") + name + " | od -An -v -tx1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string hex;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe))
    hex += buffer;
  if (pipe)
    ::pclose(pipe);
  ::unlink(name);
  // "%X" of each byte: upper case, no leading zero.
  std::string digest;
  for (std::size_t at = 0; at + 1 < hex.size();) {
    if (hex[at] == ' ' || hex[at] == '\n') {
      ++at;
      continue;
    }
    const unsigned value = unsigned(std::stoul(hex.substr(at, 2), nullptr, 16));
    char one[4];
    // The bytes 0a 1f become A1F, three characters and not four, so the digest's length varies
    // with its content: 20 to 40 characters for the 20 bytes of a SHA-1.
    std::snprintf(one, sizeof one, "%X", value);
    digest += one;
    at += 2;
  }
  return digest;
}

TEST(AuthenticationTest, DigestIsSha1OfKeyTextKeyInHex) {
  const SoString key("0A1B2C3D4E5F60718293A4B5C6D7E8F9");
  const std::string text = "@KT>Version:2.05\nTarget:t\n\nbody";
  const SoString digest = KelvraTalkData::digestWithKey(key, text.data(), int(text.size()));
  // The hashed bytes are the key, the text and the key again, joined by plus signs.
  EXPECT_EQ(Text(digest), OpensslSha1(Text(key) + "+" + text + "+" + Text(key)));
  EXPECT_NE(Text(digest), Text(KelvraTalkData::digestWithKey(SoString("other"), text.data(), int(text.size()))));
  EXPECT_EQ(KelvraTalkData::digestWithKey(SoString(), text.data(), int(text.size())).length, 0)
      << "no key, no digest";
  // Two digests of length zero are equal but do not match, so a missing key cannot make an
  // unsigned text pass.
  EXPECT_FALSE(KelvraTalkData::digestsMatch("", 0, SoString()));
  EXPECT_TRUE(KelvraTalkData::digestsMatch(digest.data, digest.length, digest));
  // The lengths must agree too; a correct beginning is not enough.
  EXPECT_FALSE(KelvraTalkData::digestsMatch(digest.data, digest.length - 1, digest));
}

TEST(AuthenticationTest, TheKeyFileIsMadeOncePrivateAndShared) {
  const std::string home = std::getenv("HOME");
  const std::string path = home + "/.tovik/md5";
  // The first call creates the directory and the file if they are missing; later calls read what
  // is there.
  const SoString first = KelvraTalkData::readKey("md5");
  ASSERT_GE(first.length, 16);
  ASSERT_LE(first.length, 32);
  for (int i = 0; i < first.length; ++i)
    EXPECT_TRUE(std::isxdigit(first.data[i]) && !std::islower(first.data[i]));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask leaves only the permission bits, since st_mode also holds the file type.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((home + "/.tovik").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Text(KelvraTalkData::readKey("md5")), Text(first)) << "another process reads the same key";

  // The digest of the messaging layer is the one under this key.
  const SoString text("payload");
  EXPECT_EQ(Text(KelvraTalkData::digest(text)), Text(KelvraTalkData::digestWithKey(first, text.data, text.length)));

  // Opens the file to other users; the next readKey must narrow the mode again while keeping the
  // key, as a new key would no longer match other processes.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(Text(KelvraTalkData::readKey("md5")), Text(first));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a key open to others is tightened";
}

TEST(AuthenticationTest, DigestLinesAreWrittenAndVerified) {
  Switches on(true, true);
  Message m;
  m.target.assign("kelvra-4.0");
  m.sender.assign("tessaline-12.0");
  m.body.assign("alert('hi')");
  const std::string text = Written(m);
  // The digest line comes first, before the version line, and 8 is the length of the text
  // compared.
  ASSERT_EQ(text.compare(0, 8, "@KT>MD5:"), 0);
  Message accepted;
  accepted.fromString(text.c_str());
  // An empty status means the digest was checked and fits; a text that was not checked has
  // NODIGEST.
  EXPECT_EQ(Text(accepted.digestStatus), "");
  EXPECT_FALSE(accepted.isRejected());

  std::string changed = text;
  // Replaces one byte near the end and keeps the length, so every header still fits and only the
  // digest can show the change.
  changed[changed.size() - 2] = 'H';
  Message tampered;
  tampered.fromString(changed.c_str());
  EXPECT_EQ(Text(tampered.digestStatus), "REJECTED");
  EXPECT_TRUE(tampered.isRejected());

  // Cuts off the digest line with its newline; the rest is a complete message beginning with the
  // version line.
  const std::string bare = text.substr(text.find('\n') + 1);
  Message unsigned_;
  unsigned_.fromString(bare.c_str());
  EXPECT_EQ(Text(unsigned_.digestStatus), "REJECTED");
  // The switch is read when a text is parsed, so the same text that was just rejected is now
  // accepted as unchecked. The Switches object restores it at the end.
  MessageGlobals::get().setVerifying(false);
  Message unchecked;
  unchecked.fromString(bare.c_str());
  EXPECT_EQ(Text(unchecked.digestStatus), "NODIGEST");
}

TEST(AuthenticationDeathTest, WithoutAKeyNoDigestLineIsWritten) {
  // This style starts the test program again for the child instead of only forking, so the child
  // does not inherit a key that an earlier test has read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a child of its own: the key a process once read stays with it.
  EXPECT_EXIT(
      {
        ::setenv("HOME", "", 1);
        MessageGlobals::get().setAddingDigest(true);
        Message m;
        m.target.assign("t");
        m.sender.assign("s");
        SoString out;
        m.toString(out);
        std::exit(std::string(out.data).find("@KT>MD5") == std::string::npos && KelvraTalkData::readKey("md5").length == 0
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
