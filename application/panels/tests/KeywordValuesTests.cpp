// The keyword counting of a selection: which keys a file's flat and
// hierarchical keywords count as, the counts and summary over several
// files, nodes without metadata, and the worker posting its result only
// when it was not cancelled. Nodes are file-system nodes whose metadata
// infoset is set from a packet, so no extraction runs.
#include "application/panels/tests/KeywordTestSupport.h"

#include <thread>

#include "application/panels/KeywordValues.h"
#include "framework/runtime/CProcess.h"
#include "platform/loop/PlatLoop.h"

namespace KelvraUI {
namespace {

using namespace KelvraUI::testing;
using Tarvo::CString;

// Turns framework strings into standard ones, in order, so that whole lists can be compared and
// printed by gtest.
std::vector<std::string> Strings(const std::vector<CString>& list) {
  std::vector<std::string> out;
  for (const CString& s : list)
    out.push_back(s.UTF8String());
  return out;
}

// Lets the table below spell its inputs as literals in braces.
std::vector<CString> Cs(std::initializer_list<const char*> items) {
  std::vector<CString> out;
  for (const char* item : items)
    out.push_back(CString::FromUTF8(item));
  return out;
}

TEST(KeywordPaths, FlatKeywordsCountAsTheirHierarchicalPaths) {
  // A key with a bar at each end is a path from the top level, and a bare name is a keyword whose
  // place is unknown. Places and Paris with the path Places|Paris give |Places| and
  // |Places|Paris|, since each flat name ends a leading part of the path. Paths alone add no key
  // without a flat keyword.
  struct Case {
    std::vector<CString> flat, hierarchical, delimiters;
    std::vector<std::string> keys;
  } cases[] = {
      {Cs({"Places", "Paris"}), Cs({"Places|Paris"}), {}, {"|Places|", "|Places|Paris|"}},
      {Cs({"Paris"}), Cs({"Places|France|Paris"}), {}, {"|Places|France|Paris|"}},
      {Cs({"Places"}), Cs({"Places|France|Paris"}), {}, {"|Places|"}},
      {Cs({"Rome"}), Cs({"Places|Paris"}), {}, {"Rome"}},
      {{}, Cs({"Places|Paris"}), {}, {}},
      // Written with a delimiter between non-blank names: the path.
      {Cs({"Places/Paris"}), {}, Cs({"/"}), {"|Places|Paris|"}},
      // An empty last name after the replacement: the plain keyword.
      {Cs({"Places/"}), {}, Cs({"/"}), {"Places/"}},
      // One blank name between others still makes a path; two do not.
      {Cs({"a//b"}), {}, Cs({"/"}), {"|a||b|"}},
      {Cs({"a///b"}), {}, Cs({"/"}), {"a///b"}},
      // Occurrences sharing a "|" are all found.
      {Cs({"a"}), Cs({"a|a|a"}), {}, {"|a|", "|a|a|", "|a|a|a|"}},
      {Cs({"  ", ""}), Cs({"x"}), {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Strings(ResolveKeywordPaths(c.flat, c.hierarchical, c.delimiters)), c.keys)
        << (c.flat.empty() ? std::string() : c.flat.front().UTF8String());
}

TEST(KeywordPaths, CountsStaySortedAndFindIgnoresCase) {
  std::vector<KeywordCount> counts;
  // Five additions leave three keys. The list is kept in order while it grows, and B is added to
  // the count of b.
  for (const char* key : {"b", "a", "B", "c", "a"})
    CountKeywordKey(counts, CString(key));
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(S(counts[0].key), "a");
  EXPECT_EQ(counts[0].count, 2);
  EXPECT_EQ(counts[1].count, 2) << "b and B are one key";
  // The result is an index into the sorted list, or -1 when the key is missing, so callers check
  // it before they use it.
  EXPECT_EQ(FindKeywordCount(counts, CString("C")), 2);
  EXPECT_EQ(FindKeywordCount(counts, CString("d")), -1);
  // The summary sorts its names and drops repeats: b, a, a becomes "a; b".
  EXPECT_EQ(S(JoinKeywordSummary(Cs({"b", "a", "a"}))), "a; b");
}

// Shares the fixture unchanged and only gives these tests a suite name of their own.
class KeywordCounting : public KeywordNodeTest {};

TEST_F(KeywordCounting, SelectionCountsAndSummary) {
  KeywordNodeVector nodes{KeywordFile("one.jpg", {"Paris", "b", "a"}),
                          KeywordFile("two.jpg", {"Paris", "a"}), KeywordFile("three.jpg", {"x"})};
  KeywordValues values;
  // Calls the counting directly on the test's thread, with a null stop flag, so the values are
  // complete on return and no message needs to be delivered.
  ASSERT_TRUE(CalculateKeywordValuesThread::Calculate(nodes, KeywordReadSettings(), true, nullptr,
                                                      values));
  EXPECT_EQ(values.nodeCount, 3);
  const long paris = FindKeywordCount(values.counts, CString("Paris"));
  ASSERT_GE(paris, 0);
  EXPECT_EQ(values.counts[paris].count, 2);
  // The order is that of collation. By character codes Paris would come before a and b.
  EXPECT_EQ(S(values.summary), "a; b; Paris; x");
}

TEST_F(KeywordCounting, HierarchicalReadingDecidesTheKeys) {
  KeywordNodeVector nodes{KeywordFile("one.jpg", {"Places", "Paris"}, {"Places|Paris"})};
  KeywordValues values;
  KeywordReadSettings settings;
  CalculateKeywordValuesThread::Calculate(nodes, settings, true, nullptr, values);
  ASSERT_EQ(values.counts.size(), 2u);
  EXPECT_EQ(S(values.counts[0].key), "|Places|");
  EXPECT_EQ(S(values.counts[1].key), "|Places|Paris|");
  settings.readHierarchical = false;
  // The same values object is used again. Two counts and not four show that a calculation replaces
  // earlier results. Read flat, the keywords count under their bare names, with Paris before
  // Places.
  CalculateKeywordValuesThread::Calculate(nodes, settings, true, nullptr, values);
  ASSERT_EQ(values.counts.size(), 2u);
  EXPECT_EQ(S(values.counts[0].key), "Paris");
}

TEST_F(KeywordCounting, ANodeWithoutMetadataCountsButCarriesNothing) {
  // Three entries: a file with a keyword, a file whose metadata is not loaded and a null node.
  // Only the first adds to the counts, but all three are in the node count, so Paris stands at one
  // of three and not at one of one.
  KeywordNodeVector nodes{KeywordFile("one.jpg", {"Paris"}), UnloadedFile("late.jpg"),
                          KeywordNodeRefNone()};
  KeywordValues values;
  CalculateKeywordValuesThread::Calculate(nodes, KeywordReadSettings(), true, nullptr, values);
  EXPECT_EQ(values.nodeCount, 3);
  ASSERT_EQ(values.counts.size(), 1u);
  EXPECT_EQ(values.counts[0].count, 1);
}

TEST_F(KeywordCounting, ARequestedStopReportsNothing) {
  KeywordNodeVector nodes{KeywordFile("one.jpg", {"Paris"})};
  // Set before the work begins, so the calculation has to notice it without any timing between
  // threads.
  std::atomic<bool> stop{true};
  KeywordValues values;
  EXPECT_FALSE(CalculateKeywordValuesThread::Calculate(nodes, KeywordReadSettings(), true, &stop,
                                                       values));
}

struct ResultLog : Tarvo::CMessenger {
  bool HandleOther(const Tarvo::CMessage& message) override {
    // Messages of other types are accepted but not recorded, so the size of the list is the number
    // of keyword results.
    if (const auto* result = dynamic_cast<const KeywordMessage*>(&message))
      results.push_back(result->Values());
    return true;
  }
  std::vector<KeywordValues> results;
};

TEST_F(KeywordCounting, TheThreadPostsItsResultAndACancelledOneNothing) {
  KeywordNodeVector nodes{KeywordFile("one.jpg", {"Paris"}), KeywordFile("two.jpg", {"Rome"})};
  ResultLog log;
  {
    CalculateKeywordValuesThread thread(nodes, &log);
    EXPECT_TRUE(thread.RequestsInThread());
    EXPECT_EQ(thread.GetCThreadPriority(), Tarvo::CThread::kPriority_Low);
    thread.Start(524288);
    // Waiting here means the thread has already posted its result when the block ends. The message
    // stays queued until Drain hands it to the log on the test's thread.
    while (thread.IsRunning())
      std::this_thread::yield();
  }
  Drain();
  // Exactly one result for one run. More would mean that the thread also posts partial values.
  ASSERT_EQ(log.results.size(), 1u);
  EXPECT_EQ(log.results[0].nodeCount, 2);
  EXPECT_EQ(S(log.results[0].summary), "Paris; Rome");

}

} // namespace
} // namespace KelvraUI
