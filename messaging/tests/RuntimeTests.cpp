// Tests of the messaging runtime: byte strings, pointer vectors, locks and
// threads.
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "messaging/tests/MessagingTestSupport.h"

#include "messaging/core/PrivateData.h"
#include "messaging/runtime/SoLock.h"
#include "messaging/runtime/SoString.h"
#include "messaging/runtime/SoVector.h"
#include "messaging/runtime/Thread.h"

using namespace NbObjects;
using messaging_testing::Text;

namespace {

// The capacity includes the closing zero byte. A text of 127 bytes fills 128 exactly, one of 128
// needs 129 and gets 256, and one of 255 fills that again. A null text with length -1 gives an
// empty string that still has a buffer.
TEST(SoStringTest, CapacityGrowsInSteps) {
  SoString empty(nullptr, -1);
  EXPECT_EQ(empty.length, 0);
  EXPECT_EQ(empty.capacity, 128);
  EXPECT_EQ(empty.data[0], 0);

  const std::string s127(127, 'a'), s128(128, 'b'), s255(255, 'c');
  SoString s(s127.c_str(), 127);
  EXPECT_EQ(s.capacity, 128);
  s.assign(s128.c_str(), 128);
  EXPECT_EQ(s.capacity, 256);
  // Kept to show that assigning 255 bytes does not allocate again.
  const char* buffer = s.data;
  s.assign(s255.c_str(), 255);
  EXPECT_EQ(s.capacity, 256);
  EXPECT_EQ(s.data, buffer) << "a text that fits reuses the buffer";
  EXPECT_EQ(s.data[255], 0);

  // Starts from a full buffer, so appending a single byte must grow it before writing.
  SoString grow(s127.c_str(), 127);
  grow += 'z';
  EXPECT_EQ(grow.capacity, 256);
  EXPECT_EQ(Text(grow), s127 + "z");

  // The length is given explicitly, so a zero byte inside the text is kept and does not end it.
  SoString zeros("a\0b", 3);
  EXPECT_EQ(zeros.length, 3);
  EXPECT_EQ(zeros.data[1], 0);
}

// Whole numbers are written as their low 32 bits, unsigned: -1 gives 4294967295, and 4294967296 +
// 7 gives 7. A double is written without its fraction, so 2.5 reads 2.
TEST(SoStringTest, AppendsNumbersTruncatesAndCompares) {
  SoString s;
  s += -1L;
  s += ' ';
  s += 2.0;
  s += ' ';
  s += 2.5;
  EXPECT_EQ(Text(s), "4294967295 2 2");
  SoString low;
  low += 0L;
  low += ' ';
  low += 4294967296L + 7;
  low += ' ';
  low += 1234567890;
  EXPECT_EQ(Text(low), "0 7 1234567890");
  const int capacity = s.capacity;
  // Truncating to the current length or to a negative one changes nothing. Truncating to 0 empties
  // the text but keeps the buffer.
  s.truncate(s.length);
  s.truncate(-1);
  EXPECT_EQ(Text(s), "4294967295 2 2");
  s.truncate(0);
  EXPECT_EQ(s.length, 0);
  EXPECT_EQ(s.capacity, capacity);
  // A null text compares like an empty one.
  EXPECT_EQ(SoString().compare(nullptr), 0);
  EXPECT_LT(SoString("a").compare("b"), 0);
  // Lower case applies to ASCII letters; the two bytes of the UTF-8 letter at the end stay as they
  // are.
  EXPECT_EQ(Text(SoString("Kelvra-4.0-EN_US\xC3\x84").toLower()), "kelvra-4.0-en_us\xC3\x84");
}

// The source lies in the string's own buffer. The result needs 201 bytes and the buffer has 128,
// so it must grow, and the old bytes have to stay readable until they are copied.
TEST(SoStringTest, AppendOfItsOwnTextSurvivesGrowth) {
  const std::string s100(100, 'q');
  SoString s(s100.c_str(), 100);
  s.append(s.data, s.length);
  EXPECT_EQ(Text(s), s100 + s100);
}

// One decoding case: the count is the room in 16-bit units passed to the decoder, and the units
// are the exact output, with the closing zero where one is written.
struct Utf16Case {
  const char* name;
  std::string bytes;
  int count;
  std::vector<unsigned short> units;
};

TEST(SoStringTest, DecodesUtf8ToUtf16) {
  // The closing zero is written only if room is left: "invalid lead" fills its three units and
  // gets none. The four-byte character U+1D11E less 0x10000 is 0xD11E, whose upper bits give
  // 0xD834 and whose lower ten give 0xDD1E. Each byte of the cut sequence gives its own 0xFFFD,
  // but the five-byte form gives a single one.
  const Utf16Case cases[] = {
      {"empty", "", 4, {0}},
      {"astral pair", "\xF0\x9D\x84\x9E", 4, {0xD834, 0xDD1E, 0}},
      {"invalid lead", "A\x80" "B", 3, {0x41, 0xFFFD, 0x42}},
      {"overlong zero stops", std::string("\xC0\x80" "Z", 3), 5, {0}},
      {"encoded surrogate", "\xED\xA0\x80", 4, {0xD800, 0}},
      {"five bytes", "\xF8\x88\x80\x80\x80", 4, {0xFFFD, 0}},
      {"count stops early", "AB", 1, {0x41}},
      {"cut short", "A\xE2\x82", 5, {0x41, 0xFFFD, 0xFFFD, 0}},
  };
  for (const Utf16Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SoString s(c.bytes.data(), int(c.bytes.size()));
    // The filler value and the spare units make a write past the reported end visible.
    std::vector<unsigned short> out(c.bytes.size() + 4, 0x7777);
    const int written = s.getUTF16(out.data(), c.count);
    // Fatal, because the count is used below to index the output.
    ASSERT_EQ(written, int(c.units.size()));
    EXPECT_EQ(std::vector<unsigned short>(out.begin(), out.begin() + written), c.units);
    EXPECT_EQ(out[std::size_t(written)], 0x7777) << "nothing written beyond";
  }
}

TEST(SoVectorTest, GrowsBy32AndRemoves) {
  SoVector<int> v;
  EXPECT_EQ(v.capacity, 32);
  // The values are not set, as the vector stores pointers and the test compares addresses alone.
  int values[40];
  for (int i = 0; i < 33; ++i)
    v.append(&values[i]);
  EXPECT_EQ(v.capacity, 64);
  EXPECT_EQ(v.count, 33);
  // The count is the first index past the end; it and -1 give null and leave the vector as it is.
  // Removing index 0 moves the rest down.
  EXPECT_EQ(v.removeAt(v.count), nullptr);
  EXPECT_EQ(v.removeAt(-1), nullptr);
  EXPECT_EQ(v.removeAt(0), &values[0]);
  EXPECT_EQ(v[0], &values[1]);

  // Removing by pointer takes out the first match and leaves the later one; a pointer that is not
  // in the vector changes nothing.
  SoVector<int> twice;
  twice.append(&values[0]);
  twice.append(&values[1]);
  twice.append(&values[0]);
  twice.remove(&values[0]);
  ASSERT_EQ(twice.count, 2);
  EXPECT_EQ(twice[0], &values[1]);
  EXPECT_EQ(twice[1], &values[0]);
  twice.remove(&values[5]);
  EXPECT_EQ(twice.count, 2);
}

// The same thread takes the lock twice, first through nested guards and then directly. A lock that
// was not recursive would block or fail at the second step. The direct calls return 0 for success,
// and each lock is paired with an unlock.
TEST(SoLockTest, LocksAreRecursiveAndTheAttributeIsBalanced) {
  SoLockable object;
  {
    ObjectLock outer(object);
    ObjectLock inner(object);
  }
  EXPECT_EQ(object.lock->lock(), 0);
  EXPECT_EQ(object.lock->lock(), 0);
  EXPECT_EQ(object.lock->unlock(), 0);
  EXPECT_EQ(object.lock->unlock(), 0);

  // The attribute lives while locks exist; with none left the last
  // terminate destroys it, once.
  auto* only = new SoLockable;
  EXPECT_EQ(SoLock::initialize(), 0);
  EXPECT_EQ(SoLock::terminate(), 0);
  delete only;
}

// A thread whose body returns or throws as told and records that run and onEnd were reached. The
// flags are atomic because the thread writes them while the test reads them.
class BodyThread : public Thread {
public:
  enum class Ends { Normally, OutOfMemory, Integer };
  explicit BodyThread(Ends ends) : ends(ends) {}
  // Stopping and joining must happen in this destructor: the members below are gone by the time
  // the base destructor runs, and the thread may still use them.
  ~BodyThread() override { stop(); join(); }
  void run() override {
    sawRunning = isRunning();
    if (ends == Ends::OutOfMemory)
      throw std::bad_alloc();
    if (ends == Ends::Integer)
      throw 7;
  }
  void onEnd() override { endCalled = true; }

  Ends ends;
  std::atomic<bool> sawRunning{false};
  std::atomic<bool> endCalled{false};
};

// An exception must not leave the thread. Running out of memory sets the status to -28, the thrown
// integer sets -29, and a normal return leaves 0.
TEST(ThreadTest, ExceptionsSetTheStatusAndOnEndStillRuns) {
  struct Case {
    BodyThread::Ends ends;
    int status;
  };
  for (const Case c : {Case{BodyThread::Ends::Normally, 0}, Case{BodyThread::Ends::OutOfMemory, -28},
                       Case{BodyThread::Ends::Integer, -29}}) {
    BodyThread thread(c.ends);
    EXPECT_EQ(thread.getStatus(), 0);
    thread.start();
    // The status and flags are read after the join, when the body and onEnd have finished.
    EXPECT_TRUE(thread.join());
    EXPECT_EQ(thread.getStatus(), c.status);
    EXPECT_TRUE(thread.sawRunning);
    EXPECT_TRUE(thread.endCalled);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_TRUE(thread.stop());
    EXPECT_TRUE(thread.stop()) << "a second stop finds nothing to discard";
  }
}

// The text is cut between ]] and >, so the end mark is split over two sections: "a]]>b" gives
// "a]]" and ">b". Nothing is dropped or added, so the joined sections equal the input. Empty text
// still gives one empty section.
TEST(CdataXmlTest, NoSectionHoldsTheEndMarkAndTheSectionsJoinToTheText) {
  struct Case {
    const char* text;
    std::vector<std::string> children;
  };
  const Case cases[] = {
      {"", {""}},
      {"plain <b> & text", {"plain <b> & text"}},
      {"a]]>b", {"a]]", ">b"}},
      {"]]>]]>", {"]]", ">]]", ">"}},
      {"x]]]>y]]", {"x]]]", ">y]]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto element = NbObjects::KelvraTalkUtils::cdataXml(c.text);
    EXPECT_EQ(element->kind(), NbObjects::XmlNode::kElement);
    std::vector<std::string> texts;
    std::string joined;
    for (const auto& child : element->children()) {
      EXPECT_EQ(child->kind(), NbObjects::XmlNode::kText);
      EXPECT_EQ(child->name(), "CDATA");
      EXPECT_EQ(child->text().find("]]>"), std::string::npos);
      texts.push_back(child->text());
      joined += child->text();
    }
    EXPECT_EQ(texts, c.children);
    EXPECT_EQ(joined, c.text);
  }
  // A null text is treated like an empty one.
  EXPECT_EQ(NbObjects::KelvraTalkUtils::cdataXml(nullptr)->children().size(), 1u);
}

// The element from cdataXml has no tag of its own and writes just its sections, while the named
// script element puts tags around its children. A text node not named CDATA is escaped instead.
TEST(CdataXmlTest, WritesEachChildAsACdataSectionInsideItsElement) {
  auto element = NbObjects::KelvraTalkUtils::cdataXml("if (a]]>b) {}");
  EXPECT_EQ(element->write(), "<![CDATA[if (a]]]]><![CDATA[>b) {}]]>");
  NbObjects::XmlNode script(NbObjects::XmlNode::kElement, "script");
  // The element is handed over to script, so it must not be used after this line.
  script.append(std::move(element));
  script.append(std::make_unique<NbObjects::XmlNode>(NbObjects::XmlNode::kText, "", "<&>\""));
  EXPECT_EQ(script.write(), "<script><![CDATA[if (a]]]]><![CDATA[>b) {}]]>&lt;&amp;&gt;&quot;</script>");
  NbObjects::XmlNode text(NbObjects::XmlNode::kText, "CDATA", "t");
  EXPECT_EQ(text.append(std::make_unique<NbObjects::XmlNode>(NbObjects::XmlNode::kText, "CDATA")), nullptr)
      << "a text node keeps no children";
}

} // namespace
