// CoreTests.cpp - suite directory look-ups, the selector query, start-up tables and the root finder.
#include "formats/kernels/core/BNCore.h"

#include "formats/kernels/blend/BNBlend.h"

#include <gtest/gtest.h>

#include <stddef.h>

namespace {

class KernelsCoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBottlenecks(); }
};

// Looks only at the first slotCount entries, so a result equal to slotCount means a table with
// nothing filled in.
int NullSlots(const BNSuiteRecord& r) {
  int n = 0;
  for (int i = 0; i < r.slotCount; ++i) n += r.table[i] == nullptr;
  return n;
}

TEST_F(KernelsCoreTest, SuiteRecordLayoutIsFixed) {
  // The fields pack without padding: 4 bytes of code, 2 of version, 2 of slot count and an 8-byte
  // pointer make 16. The sizes hold only where pointers are 64 bits wide.
  EXPECT_EQ(offsetof(BNSuiteRecord, code), 0u);
  EXPECT_EQ(offsetof(BNSuiteRecord, version), 4u);
  EXPECT_EQ(offsetof(BNSuiteRecord, slotCount), 6u);
  EXPECT_EQ(offsetof(BNSuiteRecord, table), 8u);
  EXPECT_EQ(sizeof(BNSuiteRecord), 16u);
}

TEST_F(KernelsCoreTest, DirectoryListsEighteenSuitesInOrder) {
  struct Expected {
    const char code[5];
    int16_t version;
    uint16_t slots;
  };
  // The order is part of the contract, and it is not strictly alphabetical: pntg comes before
  // path. Other tests index sXJSuites by these positions, such as 2 for core, 6 for filt and 8 for
  // memo, so inserting a row means renumbering them.
  const Expected expected[18] = {{"blnd", 6, 387}, {"conv", 12, 78}, {"core", 2, 15}, {"curs", 2, 2},
                                 {"disp", 5, 66},  {"file", 5, 41},  {"filt", 8, 309}, {"hilv", 5, 15},
                                 {"memo", 4, 180}, {"pntg", 11, 147}, {"path", 13, 45}, {"prss", 4, 11},
                                 {"prnt", 2, 5},   {"rast", 3, 4},   {"rsmp", 4, 46},  {"sele", 6, 123},
                                 {"vide", 1, 16},  {"vm  ", 9, 65}};
  EXPECT_EQ(BNSuiteCount(), 18);
  for (uint32_t i = 0; i < 18; ++i) {
    const BNSuiteRecord* r = BNSuiteRecordAtIndex(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->code, BNFourCC(expected[i].code)) << i;
    EXPECT_EQ(r->version, expected[i].version) << i;
    EXPECT_EQ(r->slotCount, expected[i].slots) << i;
  }
  EXPECT_EQ(BNSuiteRecordAtIndex(18), nullptr);
  // The largest unsigned index must be rejected like 18 is; a range check done on a signed value
  // would see -1 and let it through.
  EXPECT_EQ(BNSuiteRecordAtIndex(0xFFFFFFFFu), nullptr);
  // The first character lands in the highest byte: 'b' is 0x62, 'l' 0x6C, 'n' 0x6E and 'd' 0x64.
  EXPECT_EQ(BNFourCC("blnd"), 0x626C6E64u);
}

TEST_F(KernelsCoreTest, TablesAreFoundByCodeAndExactVersionOnly) {
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("rsmp"), 4), BNResample);
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("rsmp"), 3), nullptr);
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("rsmp"), 5), nullptr);
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("file"), 4), nullptr);
  // The directory does not know strm, although CVQGestalt does return a descriptor for it, as
  // GestaltAnswersSuiteDescriptors checks.
  EXPECT_EQ(BNSuiteTableForCode(BNFourCC("strm"), 2), nullptr);
  EXPECT_EQ(BNSuiteRecordForCode(BNFourCC("strm")), nullptr);
  EXPECT_EQ(BNSuiteRecordForCode(BNFourCC("memo")), &sXJSuites[8]);

  BNProc* filt = BNSuiteTableForCode(BNFourCC("filt"), 8);
  ASSERT_EQ(filt, BNFilter);
  // The filt table is found even though all 309 of its slots are null. A successful look-up
  // therefore says nothing about a slot, and callers have to test the slot itself.
  EXPECT_EQ(NullSlots(sXJSuites[6]), 309);
  for (int i : {3, 11, 12, 16, 17}) EXPECT_EQ(NullSlots(sXJSuites[i]), sXJSuites[i].slotCount) << i;
}

TEST_F(KernelsCoreTest, CoreAndHighLevelSlots) {
  EXPECT_EQ(NullSlots(sXJSuites[2]), 0);
  EXPECT_EQ(BNCore[kBNVQGestalt], reinterpret_cast<BNProc>(&CVQGestalt));
  for (int i = 0; i < 15; ++i) {
    const bool null = i == 6 || i == 7 || i == 8 || i == 13 || i == 14;
    EXPECT_EQ(BNHighLevel[i] == nullptr, null) << i;
  }
  // The slot stores an untyped procedure, so the signature given here has to match the function
  // behind it; a mismatch would compile and then be undefined behaviour.
  EXPECT_EQ(BNSlot<int32_t (*)(int32_t, int32_t)>(BNHighLevel, 0)(7, 9), 0);
  EXPECT_EQ(BNSlot<int16_t (*)()>(BNCore, kBNMoveHandsAbort)(), 0);
  EXPECT_EQ(CIsMainThread(), 1);
  EXPECT_EQ(CGetLogicalProcessorCount(), 1);
  EXPECT_EQ(CGetPlatformColorTable(), nullptr);
  CWaitFinished();
  CMoveHands();
}

TEST_F(KernelsCoreTest, GestaltAnswersEnvironmentValues) {
  struct Case {
    const char selector[5];
    intptr_t answer;
  };
  // Pointer answers travel as intptr_t. The array is local because pNoiseData is a variable that
  // must be read after the fixture's set-up has run; a file-level array could capture it too
  // early.
  const Case cases[] = {{"CBMS", 0x400000}, {"FBPS", 1024},     {"arch", intptr_t(BNFourCC("m68k"))},
                        {"dgff", 1400},     {"kref", 25},       {"mema", 16},
                        {"nsln", 16384},    {"nsew", 12281},    {"opdg", 1700},
                        {"prev", 512},      {"vers", 0xC0000},  {"vmcp", 1},
                        {"pidy", 1},        {"glut", 0},        {"BPDF", 0},
                        {"div1", intptr_t(pDivTable)},          {"hpot", intptr_t(HypotTable)},
                        {"nsed", intptr_t(pNoiseData)},         {"nsep", intptr_t(pNoiseData)},
                        {"nsel", intptr_t(pNoiseData + 12281)}, {"vmLB", intptr_t(&gLocalBankPtr)},
                        {"dbsl", intptr_t(DBSlope)},            {"bmid", intptr_t(BurnMidtonesDeltas)},
                        {"dmid", intptr_t(DodgeMidtonesDeltas)}};
  for (const Case& c : cases) {
    // No expected answer is -5, so the selectors that answer 0, such as glut, also prove that the
    // cell was written.
    intptr_t cell = -5;
    EXPECT_EQ(CVQGestalt(BNFourCC("HWKN"), BNFourCC(c.selector), &cell), 1) << c.selector;
    EXPECT_EQ(cell, c.answer) << c.selector;
  }
  // Without this check the noise selectors would still pass if the pointer were null on both
  // sides.
  EXPECT_NE(pNoiseData, nullptr);
}

TEST_F(KernelsCoreTest, GestaltLeavesTheCellForUnknownQuestions) {
  intptr_t cell = 77;
  // Three kinds of miss are tried: an unknown selector under each of the two known classes, then a
  // known selector under an unknown class. Each returns 0 and leaves 77 in place.
  EXPECT_EQ(CVQGestalt(BNFourCC("HWKN"), BNFourCC("zzzz"), &cell), 0);
  EXPECT_EQ(CVQGestalt(BNFourCC("HWKS"), BNFourCC("zzzz"), &cell), 0);
  EXPECT_EQ(CVQGestalt(BNFourCC("ABCD"), BNFourCC("nsln"), &cell), 0);
  EXPECT_EQ(cell, 77);
}

TEST_F(KernelsCoreTest, GestaltAnswersSuiteDescriptors) {
  intptr_t cell = 0;
  ASSERT_EQ(CVQGestalt(BNFourCC("HWKS"), BNFourCC("strm"), &cell), 1);
  const BNSuiteRecord* strm = reinterpret_cast<const BNSuiteRecord*>(cell);
  EXPECT_EQ(strm->code, BNFourCC("strm"));
  EXPECT_EQ(strm->version, 2);
  EXPECT_EQ(strm->slotCount, 17);
  EXPECT_EQ(NullSlots(*strm), 17);

  for (const BNSuiteRecord& r : sXJSuites) {
    ASSERT_EQ(CVQGestalt(BNFourCC("HWKS"), r.code, &cell), 1);
    const BNSuiteRecord* d = reinterpret_cast<const BNSuiteRecord*>(cell);
    EXPECT_NE(d, &r);  // a separate set of records with the same contents
    EXPECT_EQ(d->code, r.code);
    EXPECT_EQ(d->version, r.version);
    EXPECT_EQ(d->slotCount, r.slotCount);
    // The descriptors are separate but point at the same procedure table, so a slot changed
    // through one is seen through the other.
    EXPECT_EQ(d->table, r.table);
  }
}

TEST_F(KernelsCoreTest, DivideTable) {
  // Entry [a][b] is 255 * a / b, rounded and held at 255: [1][2] is 127.5, so 128, and [100][50]
  // would be 510, so 255. A zero divisor gives 255, except that 0 over 0 gives 0.
  EXPECT_EQ(pDivTable[0][0], 0);
  EXPECT_EQ(pDivTable[0][255], 0);
  EXPECT_EQ(pDivTable[1][0], 255);
  EXPECT_EQ(pDivTable[1][1], 255);
  EXPECT_EQ(pDivTable[1][2], 128);
  EXPECT_EQ(pDivTable[1][255], 1);
  EXPECT_EQ(pDivTable[2][255], 2);
  EXPECT_EQ(pDivTable[128][255], 128);
  EXPECT_EQ(pDivTable[254][255], 254);
  EXPECT_EQ(pDivTable[255][255], 255);
  EXPECT_EQ(pDivTable[100][50], 255);
}

TEST_F(KernelsCoreTest, HypotAndNoiseTables) {
  // Entry i is 16384 * sqrt(1 + (i / 256)^2). At i = 3 that is about 16385.1, and at i = 256 it is
  // 16384 * sqrt(2), about 23170.5, stored as 23170. The curve ends there, and entry 257 is zero.
  EXPECT_EQ(HypotTable[0], 16384);
  EXPECT_EQ(HypotTable[3], 16385);
  EXPECT_EQ(HypotTable[256], 23170);
  EXPECT_EQ(HypotTable[257], 0);

  EXPECT_EQ(pNoiseData, sNoiseTableData);
  EXPECT_EQ(pNoiseLength, 16384);
  EXPECT_EQ(pNoiseWrap, 12281);
  EXPECT_EQ(pNoiseLimit, sNoiseTableData + 12281);
  // Each noise byte is bits 8 to 15 of a multiplicative generator's state. The next step starts
  // from the whole state, not from the stored byte, and the product needs 64 bits before the
  // modulus.
  const int64_t first = 16807LL * 1129900996LL % 2147483647LL;
  EXPECT_EQ(sNoiseTableData[0], uint8_t(first >> 8));
  const int64_t second = 16807LL * first % 2147483647LL;
  EXPECT_EQ(sNoiseTableData[1], uint8_t(second >> 8));
}

TEST_F(KernelsCoreTest, FindFirstRoot) {
  // The arguments are Bernstein coefficients on 0..1, and the root is scaled so that 1.0 is 1 <<
  // 30. Here 1000(1 - 2t) is zero at 0.5, which is 0x20000000; all ones means no root.
  EXPECT_EQ(FindFirstRoot(1000, 0, -1000), 0x20000000u);
  EXPECT_EQ(FindFirstRoot(-1000, 0, 1000), 0x20000000u);
  EXPECT_EQ(FindFirstRoot(0, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(FindFirstRoot(5, -1, 5), 0xFFFFFFFFu);
  // This is 1000(1 - 2t)^2, which touches zero at t = 0.5 without changing sign, and it counts as
  // having no root.
  EXPECT_EQ(FindFirstRoot(1000, -1000, 1000), 0xFFFFFFFFu);
  EXPECT_EQ(FindFirstRoot(1000, 1000, 1000), 0xFFFFFFFFu);
  // 1 - 4t + 3t^2 crosses zero at t = 1/3 (Bernstein 1, -1, 0).
  const uint32_t third = FindFirstRoot(1 << 20, -(1 << 20), 0);
  // The curve factors as (1 - 3t)(1 - t), so t = 1 is a root too, and the smaller one must be
  // returned.
  EXPECT_NEAR(double(third) / double(1u << 30), 1.0 / 3.0, 1e-6);
}

}  // namespace
