// ColorTest.cpp - the colour engine's glue, the colour manager and the colour exception.
#include "fetchora/imagelibrary/imaging/PtColorMgr.h"

#include <gtest/gtest.h>

#include <QString>

#include <lcms2.h>

#include <algorithm>
#include <vector>

using ZIB_T_NMT::CYCX;

namespace {

// Reads the 16-bit text up to its terminating zero and copies it, so the result may outlive the
// exception.
QString What(const PtException& e)
{
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(e.what()));
}

// The host and engine run for the whole program (ImagingEnvironment).
class ColorTest : public ::testing::Test {
protected:
  void TearDown() override
  {
    // Each call drops one reference, so the loop also clears those left by a test that stopped
    // early or, like the failed-step test, ends while still holding one.
    while (PtColorMgr::_instance)
      PtColorMgr::releaseInstance();
    // A planned failure waits for the next call of its procedure; one left unused here would
    // strike a later test.
    YCXTesting::failNext(nullptr, 0);
  }
};

// Stops the host that the other tests share, so it has to be running again before this test ends.
TEST(ColorGlueTest, WithoutHostTheGlueThrowsAndARestartLoadsItAgain)
{
  ZIBHostTerminate();
  YCXProfile p = nullptr;
  try {
    // The glue loads its table before it forwards anything, so the exception comes before any
    // profile is made and p stays null.
    CYCX::ProfileFromCode(&p, YCXCode("sRGB"));
    FAIL() << "no exception";
  } catch (const KVVException& e) {
    EXPECT_STREQ(e.what(), "couldn't init CYCX");
  }
  // The count runs from the program's start and other tests start the host too, so only the
  // difference means something.
  const int starts = ZIBHostStartCount();
  ASSERT_NE(ZIBHostInit(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(ZIBHostStartCount(), starts + 1);
  // The same call works again with no explicit Init, because the glue notices the restart and
  // reloads its table.
  ASSERT_EQ(CYCX::ProfileFromCode(&p, YCXCode("sRGB")), 0);
  CYCX::UnReferenceProfile(p);
}

TEST_F(ColorTest, ManagerCountsReferences)
{
  PtColorMgr* a = PtColorMgr::getInstance();
  PtColorMgr* b = PtColorMgr::getInstance();
  EXPECT_EQ(a, b);
  PtColorMgr::releaseInstance();
  // Two gets and one release leave one reference, so the manager must survive here; the assertion
  // also guards the uses of a below.
  ASSERT_EQ(PtColorMgr::_instance, a);
  EXPECT_EQ(a->referenceCount(), 1);
  EXPECT_NE(a->getTransform(), nullptr);
  // The monitor's profile here is sRGB's, as the working space's: the
  // transform changes no colour, so thumbnails pass it by.
  EXPECT_TRUE(a->transformIsIdentity());
  PtColorMgr::releaseInstance();
  EXPECT_EQ(PtColorMgr::_instance, nullptr);
  PtColorMgr::releaseInstance(); // nothing left: does nothing
  EXPECT_EQ(PtColorMgr::_instance, nullptr);
}

TEST_F(ColorTest, MonitorProfileCopyOutlivesTheManager)
{
  // A baseline, since profiles may already be alive for the rest of the program.
  const int before = YCXTesting::liveProfiles();
  {
    PtColorProfile copy = PtColorMgr::getInstance()->getMainMonitorProfile();
    // Drops the only reference to the manager, which ends it; whatever profile is still alive
    // afterwards is held by copy.
    PtColorMgr::releaseInstance();
    // The copy keeps the monitor profile alive on its own reference.
    YCXString text = nullptr;
    ASSERT_EQ(CYCX::ProfileDescription(copy.get(), &text), 0);
    char buffer[64];
    uint32_t length = 0;
    // The text has 13 characters and fits in 64 bytes with its NUL, so the answer is 0 and not
    // kYCXStringOverflow.
    EXPECT_EQ(CYCX::StringASCII(text, buffer, &length, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "sRGB built-in");
    CYCX::UnReferenceString(text);
    EXPECT_EQ(YCXTesting::liveProfiles(), before + 1);
  }
  EXPECT_EQ(YCXTesting::liveProfiles(), before);
}

// Fails one start-up step at a time. The transform steps need both profiles first, so a profile
// count back at its old value shows that a late failure gives back what earlier steps obtained.
TEST_F(ColorTest, FailedStepLeavesNoManagerAndTheNextCallTriesAgain)
{
  struct Case {
    const char* procedure;
    const char* expected;
  } cases[] = {
      {"MainMonitorProfile", "Cannot get main monitor profile Other internal YCX error"},
      {"ProfileFromCode", "Cannot get default working space profile Other internal YCX error"},
      {"MakeColorTransform", "Cannot create WS-to-monitor transform Other internal YCX error"},
      {"OptimizeTransform", "Cannot create optimized WS-to-monitor transform Other internal YCX error"},
  };
  const int before = YCXTesting::liveProfiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure);
    // The failure hits one call only, which is why the plain getInstance at the end succeeds
    // without any reset.
    YCXTesting::failNext(c.procedure, kYCXGeneralErr);
    try {
      PtColorMgr::getInstance();
      FAIL() << "no exception";
    } catch (const PtExColor& e) {
      EXPECT_EQ(What(e), QString::fromLatin1(c.expected));
      EXPECT_EQ(e.code(), kYCXGeneralErr);
      // The first descriptor names the throwing class, not a source path.
      EXPECT_STREQ(e.descriptors[0].file, "PtColorMgr");
      // The caller owns the clone. Its text is read through the base type, so it must not depend
      // on the original exception's type.
      std::unique_ptr<PtException> clone(e.cloneMe());
      EXPECT_EQ(What(*clone), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(PtColorMgr::_instance, nullptr);
    EXPECT_EQ(YCXTesting::liveProfiles(), before);
  }
  EXPECT_NE(PtColorMgr::getInstance(), nullptr);
}

TEST(ColorExceptionTest, CodesInWords)
{
  EXPECT_EQ(PtExColor::decodeErrorCode(0), QStringLiteral("No error"));
  EXPECT_EQ(PtExColor::decodeErrorCode(YCXError(YCXCode("memF"))), QStringLiteral("Out of memory"));
  EXPECT_EQ(PtExColor::decodeErrorCode(YCXError(YCXCode("nImp"))),
            QStringLiteral("The function is not implemented (subsetted library)"));
  // A code without wording of its own is shown as its four characters after "YCX:".
  EXPECT_EQ(PtExColor::decodeErrorCode(YCXError(YCXCode("ABCD"))), QStringLiteral("YCX:ABCD"));
  // The first character lands in the top byte: g, e, n and the blank are 67, 65, 6E and 20, so the
  // trailing blank is part of the code.
  EXPECT_EQ(YCXCode("gen "), 0x67656E20u);
  const PtExColor e(QStringLiteral("Step"), YCXError(YCXCode("memF")), PT_WHERE, nullptr);
  EXPECT_EQ(What(e), QStringLiteral("Step Out of memory"));
}

TEST_F(ColorTest, ProfilesAndTransforms)
{
  YCXProfile srgb = nullptr, lab = nullptr, cmyk = nullptr, bad = nullptr, other = nullptr;
  ASSERT_EQ(CYCX::ProfileFromCode(&srgb, YCXCode("sRGB")), 0);
  ASSERT_EQ(CYCX::ProfileFromCode(&lab, YCXCode("LD50")), 0);
  YCXCalCMYK cal{};
  ASSERT_EQ(CYCX::MakeCalCMYK(&cmyk, &cal), 0);
  EXPECT_EQ(CYCX::ProfileFromCode(&other, YCXCode("ZZZZ")), kYCXUnsupProfileCode);
  // Longer than the 128-byte ICC header but without a valid one. The refusal leaves bad null, so
  // there is nothing to release for it.
  const char junk[200] = {1, 2, 3};
  EXPECT_EQ(CYCX::MakeBufferProfile(&bad, junk, sizeof junk), kYCXBadProfile);
  EXPECT_EQ(bad, nullptr);

  // Starts false so that true has to come from the call; the second comparison must then overwrite
  // that true with false.
  bool match = false;
  ASSERT_EQ(CYCX::MainMonitorProfile(&other), 0);
  EXPECT_EQ(CYCX::ProfilesMatch(srgb, other, &match), 0);
  EXPECT_TRUE(match);
  EXPECT_EQ(CYCX::ProfilesMatch(srgb, cmyk, &match), 0);
  EXPECT_FALSE(match);

  // Inverted CMYK with no ink is white; full black ink is dark.
  YCXTransform t = nullptr;
  ASSERT_EQ(CYCX::MakeColorTransform(&t, cmyk, srgb, 0, nullptr), 0);
  // Two pixels: the first has no ink at all, the second has only K at 0, which is full black.
  uint8_t cmykPixels[8] = {255, 255, 255, 255, 255, 255, 255, 0};
  // Each output pixel takes four bytes with the unused one first, so rgb[1] is the first pixel's
  // red and rgb[5] the second's.
  uint8_t rgb[8] = {7, 0, 0, 0, 9, 0, 0, 0};
  ASSERT_EQ(CYCX::ApplyTransform(t, cmykPixels, rgb, 2, YCXCode("cmyk"), YCXCode("RGB "), nullptr), 0);
  EXPECT_GT(rgb[1], 240);
  EXPECT_LT(rgb[5], 60);
  // The packing must fit the transform's source: three-channel "rgb " cannot feed a CMYK profile.
  EXPECT_EQ(CYCX::ApplyTransform(t, cmykPixels, rgb, 2, YCXCode("rgb "), YCXCode("RGB "), nullptr),
            kYCXUnsupPacking);
  CYCX::UnReferenceTransform(t);

  // sRGB to sRGB through "prgb" leaves alpha and colours alone.
  ASSERT_EQ(CYCX::MakeColorTransform(&t, srgb, other, 0, nullptr), 0);
  // Source and destination are the same buffer, so this also covers converting in place. The
  // colours may move by 1 through rounding.
  uint8_t argb[4] = {17, 200, 100, 50};
  ASSERT_EQ(CYCX::ApplyTransform(t, argb, argb, 1, YCXCode("prgb"), YCXCode("prgb"), nullptr), 0);
  EXPECT_EQ(argb[0], 17);
  EXPECT_NEAR(argb[1], 200, 1);
  EXPECT_NEAR(argb[2], 100, 1);
  EXPECT_NEAR(argb[3], 50, 1);
  CYCX::UnReferenceTransform(t);

  // Each of the four successful calls handed out one reference, so each is released once; bad and
  // the refused code added none.
  for (YCXProfile p : {srgb, lab, cmyk, other})
    CYCX::UnReferenceProfile(p);
}

TEST_F(ColorTest, AProfileMadeHereMatchesItsColoursWhenItWasMade)
{
  // The engine stamps the profiles it makes with the moment they were made;
  // one made a second later is the same colours. Here: the bytes of the
  // engine's sRGB with no date at all.
  cmsHPROFILE made = cmsCreate_sRGBProfile();
  ASSERT_NE(made, nullptr);
  // The first save, with a null buffer, only asks for the size; the second fills the vector.
  cmsUInt32Number size = 0;
  ASSERT_TRUE(cmsSaveProfileToMem(made, nullptr, &size));
  std::vector<uint8_t> bytes(size);
  ASSERT_TRUE(cmsSaveProfileToMem(made, bytes.data(), &size));
  cmsCloseProfile(made);
  // Twelve bytes from offset 24 hold the date and time as six 16-bit numbers. Clearing them leaves
  // a profile that differs in its bytes but not in its colours.
  std::fill(bytes.begin() + 24, bytes.begin() + 36, 0); // the header's creation date
  YCXProfile undated = nullptr, srgb = nullptr, monitor = nullptr;
  ASSERT_EQ(CYCX::MakeBufferProfile(&undated, bytes.data(), size), 0);
  ASSERT_EQ(CYCX::ProfileFromCode(&srgb, YCXCode("sRGB")), 0);
  ASSERT_EQ(CYCX::MainMonitorProfile(&monitor), 0);
  // Checks both ways of getting sRGB, by code and as the monitor's profile, against the undated
  // copy.
  for (YCXProfile p : {srgb, monitor}) {
    bool match = false;
    EXPECT_EQ(CYCX::ProfilesMatch(p, undated, &match), 0);
    EXPECT_TRUE(match);
  }
  for (YCXProfile p : {undated, srgb, monitor})
    CYCX::UnReferenceProfile(p);
}

} // namespace
