#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fetchora/support/ZQDiagnostics.h"

namespace {

std::string channel;
void CollectChannel(const char* text) { channel += text; }

TEST(ZQDiagnostics, DebugTextReachesTheChannelOnlyForEnabledBits) {
  pWriteDebugChannel = nullptr;
  ZQDebugMsgClass cls = {0, false};
  EXPECT_EQ(DebugPrintf(&cls, 0x2, "x%d", 1), 0);

  channel.clear();
  pWriteDebugChannel = CollectChannel;
  // Bits 1 and 2 are on from the first use; bit 0 only when switched on.
  EXPECT_EQ(DebugPrintf(&cls, 0x1, "a"), 0);
  EXPECT_EQ(DebugPrintf(&cls, 0x4, "b%d", 22), 3);
  DebugWriteString(&cls, 0x2, "c");
  DebugWriteString(&cls, 0x8, "d");
  DebugMsgClassOn(&cls, 0x1);
  DebugWriteString(&cls, 0x1, "e");
  EXPECT_EQ(channel, "b22ce");

  channel.clear();
  std::string longText(300, 'z');
  EXPECT_EQ(DebugPrintf(&cls, 0x2, "%s", longText.c_str()), 256);
  EXPECT_EQ(channel, std::string(256, 'z'));
  pWriteDebugChannel = nullptr;
}

void StderrChannel(const char* text) { std::fputs(text, stderr); }
int NineAddresses(void** addresses, int max, int skip) {
  EXPECT_EQ(max, 15);
  EXPECT_EQ(skip, 3);
  for (int i = 0; i < 9; ++i) addresses[i] = reinterpret_cast<void*>(static_cast<uintptr_t>(0xa0 + i));
  return 9;
}
void ReportProductId(uint64_t id) { std::fprintf(stderr, "[product %llx]", static_cast<unsigned long long>(id)); }
void NestedReport() {
  std::fputs("[exit]", stderr);
  CantHappenPrintf("nested.cpp", 2, 0x99, "second report");
}

TEST(ZQDiagnosticsDeathTest, ReportRunsHooksInOrderAndNeverReturns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        pWriteDebugChannel = StderrChannel;
        traceStack = NineAddresses;
        productCantHappen = ReportProductId;
        exitPrinter = NestedReport;
        CantHappenPrintf("file.cpp", 12, 0x1234, "value %d", 5);
      },
      ::testing::AllOf(::testing::HasSubstr("[product 1234]CantHappenMsg Abort with ErrID 0x1234\n>>value 5\n"
                                            ">>in file.cpp at line 12\n>>Called from: a0 a1 a2 a3 a4 a5 a6 \n"
                                            ">>    a7 a8 \n[exit]"),
                       ::testing::Not(::testing::HasSubstr("second report\n>>Called"))));
  EXPECT_DEATH(
      {
        pWriteDebugChannel = StderrChannel;
        traceStack = nullptr;
        productCantHappen = ReportProductId;
        CantHappenPrintf("f.cpp", 1, 0, "x");
      },
      "\\[product 0\\].*>>Called from: Unknown Address\n");
  EXPECT_DEATH(ZQAssertionFailureDebug("where.cpp", 7, "count > 0"), "Assertion failed: count > 0");
  EXPECT_DEATH(ZQCantHappenCalled(), "");
}

}  // namespace
