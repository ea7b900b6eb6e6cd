// StaticsTest.cpp - process-wide objects: separators, resampling tables, pool counts, cache texts and constant strings.
#include "fetchora/ptplatform/public/includes/PtUcs.h"
#include "fetchora/shell/CModuleLoader.h"
#include "fetchora/shell/PtConstString.h"
#include "fetchora/shell/PtEngineStatics.h"
#include "fetchora/shell/PtWidgetStatics.h"
#include "fetchora/shellbase/PtImagingStatics.h"
#include "fetchora/shellbase/PtModuleFiles.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Compares the program's process-wide constants and a few small helpers with literal values. The
// weight tables are checked twice over: chosen rows number by number, the others through the rules
// that a row sums to 16384 and mirrors its partner. Text held as UTF-16 units is turned into
// QString first, so that it can be compared and printed. The PtConstString and loader tests build
// objects of their own, while the others read shared ones.
QString Utf16(const unsigned short* s)
{
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(s));
}

// 16384 stands for a total weight of one, so an even area keeps its value. Row 1 of cubic3 gives
// -1199 + 3325 + 11520 + 3991 - 1253 + 0 = 16384.
template <int Taps>
void ExpectRowsSumTo16384(const PtWeightTable<Taps>& table, const char* name)
{
  for (int k = 0; k < 32; ++k) {
    int sum = 0;
    for (int i = 0; i < Taps; ++i)
      sum += table.rows[k][i];
    EXPECT_EQ(sum, 16384) << name << " row " << k;
  }
}

template <int Taps>
std::vector<int> Row(const PtWeightTable<Taps>& table, int k)
{
  return std::vector<int>(table.rows[k], table.rows[k] + Taps);
}

} // namespace

TEST(ImagingStatics, KeywordSeparatorsMatchTheTwelveAndNothingElse)
{
  const char16_t separators[] = u";\u061B\uFE54\uFF1B,\u055D\u060C\u3001\uFE50\uFE51\uFF0C\uFF64";
  ASSERT_EQ(gKeywordSeparatorStr.size(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(gKeywordSeparatorStr.at(i).unicode(), separators[i]);
    EXPECT_TRUE(gKeywordSeparatorRegExp.match(QString(QChar(separators[i]))).hasMatch()) << i;
  }
  // Brackets, bar and backslash have a meaning in patterns and would match if the character class
  // were put together wrongly; U+061C directly follows the separator U+061B.
  for (char16_t other : {u'a', u' ', u'.', u'|', u'[', u']', u'\\', u'\u3002', u'\uFF0E', u'\u061C'})
    EXPECT_FALSE(gKeywordSeparatorRegExp.match(QString(QChar(other))).hasMatch()) << int(other);
  EXPECT_EQ(QString("sky;sea\u3001sun").split(gKeywordSeparatorRegExp), (QStringList{"sky", "sea", "sun"}));
  // Holds on little-endian hosts only.
  EXPECT_FALSE(sBigEndianHost);
  EXPECT_EQ(kLocale + "fr_fr" + kPluginsPath, "./Locales/fr_fr/Plug-Ins/File Formats");
}

TEST(ImagingStatics, ResamplingTables)
{
  ExpectRowsSumTo16384(LinearWeights, "linear");
  ExpectRowsSumTo16384(Cubic1Weights, "cubic1");
  ExpectRowsSumTo16384(Cubic2Weights, "cubic2");
  ExpectRowsSumTo16384(Cubic3Weights, "cubic3");
  ExpectRowsSumTo16384(Cubic4Weights, "cubic4");
  ExpectRowsSumTo16384(Cubic5Weights, "cubic5");

  // Row k gives 512 * k to the second tap: 512 * 5 = 2560, which leaves 13824 for the first.
  EXPECT_EQ(Row(LinearWeights, 5), (std::vector<int>{16384 - 2560, 2560}));
  EXPECT_EQ(Row(Cubic1Weights, 0), (std::vector<int>{0, 16384, 0, 0}));
  EXPECT_EQ(Row(Cubic1Weights, 1), (std::vector<int>{-360, 16349, 407, -12}));
  EXPECT_EQ(Row(Cubic2Weights, 0), (std::vector<int>{-706, 2077, 13642, 2077, -706, 0}));
  EXPECT_EQ(Row(Cubic2Weights, 31), (std::vector<int>{0, -796, 2492, 13625, 1681, -618}));
  EXPECT_EQ(Row(Cubic3Weights, 1), (std::vector<int>{-1199, 3325, 11520, 3991, -1253, 0}));
  EXPECT_EQ(Row(Cubic4Weights, 0), (std::vector<int>{-266, -903, 4522, 9678, 4522, -903, -266, 0}));
  EXPECT_EQ(Row(Cubic4Weights, 31), (std::vector<int>{0, -306, -852, 4765, 9671, 4280, -947, -227}));
  EXPECT_EQ(Row(Cubic5Weights, 1), (std::vector<int>{-743, -93, 4695, 8187, 5031, 99, -791, -1}));

  // Rows made by the rule mirror each other about the half phase, as the
  // stored rows 1 and 31 do; row 16 of the 4-tap cubic is symmetric.
  const std::vector<int> half = Row(Cubic1Weights, 16);
  EXPECT_EQ(half, (std::vector<int>{half[3], half[2], half[1], half[0]}));
  // Six taps at -2..3: tap j at phase k/32 is tap 1 - j at phase (32 - k)/32.
  for (int k = 2; k < 31; ++k) {
    // For k = 5, tap 0 at -2 lies 2 + 5/32 from the sample point; in row 27 the last tap at 3 lies
    // 3 - 27/32, the same distance. Rows 1 and 31 are stored literals, and row 0 would need a row
    // 32, so the loop runs from 2 to 30.
    const std::vector<int> row = Row(Cubic3Weights, k);
    const std::vector<int> mirror = Row(Cubic3Weights, 32 - k);
    EXPECT_EQ(row, std::vector<int>(mirror.rbegin(), mirror.rend())) << k;
  }

  const PtResampleKernel* kernels[] = {&gLinearKernal, &gCubic1Kernal, &gCubic2Kernal,
                                       &gCubic3Kernal, &gCubic4Kernal, &gCubic5Kernal};
  const int taps[] = {2, 4, 6, 6, 8, 8};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(kernels[i]->taps, taps[i]);
  // Weights lie row after row, so with 8 taps index 8 is the first tap of row 1.
  EXPECT_EQ(gCubic5Kernal.weights[8], -743);
}

TEST(EngineStatics, PoolCountsAndCacheTexts)
{
  EXPECT_EQ(PtBackgroundPool::ThreadCount, 2);
  EXPECT_EQ(XqvWorkPool::ThreadCount, 2);
  EXPECT_EQ(XqvSerializeReceiverStatics::g_InUse_.count(), 4u);
  EXPECT_EQ(sQuickTimeSemaphore.count, 0);
  EXPECT_TRUE(ObjectType.empty());
  EXPECT_EQ(kVideoBackgroundColor, QColor(222, 222, 222));

  EXPECT_EQ(XqvExString::getString(-1), nullptr);
  EXPECT_EQ(XqvExString::getString(9), nullptr);
  std::vector<std::thread> threads;
  // Sized before the threads start, so each writes its own element and nothing moves; the elements
  // are read only after the joins.
  std::vector<const unsigned short*> seen(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&seen, t] { seen[t] = XqvExString::getString(8); });
  for (auto& th : threads)
    th.join();
  // Equal pointers, not just equal texts: simultaneous callers must share one string.
  for (int t = 1; t < 4; ++t)
    EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(Utf16(seen[0]), "Asynchronous File Delete Header Write I//O Operation Failed!");
  // The spelling is part of the expected text, so changing it on one side alone breaks the test.
  EXPECT_EQ(Utf16(XqvExString::getString(1)), "Cachable failied to Verify -- not inserted into cache!");
}

TEST(PtConstString, OwnsAUtf16Copy)
{
  // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
  // would join \x9F.
  PtConstString s("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
  EXPECT_EQ(Utf16(s.ucs2()), QString::fromUtf8("Grüße €"));
  PtConstString copy = s;
  EXPECT_NE(copy.ucs2(), s.ucs2());
  EXPECT_EQ(Utf16(copy.ucs2()), Utf16(s.ucs2()));
  PtConstString empty;
  // A default object holds null, whereas one made from "" holds a real string of length 0, as the
  // last check shows.
  EXPECT_EQ(empty.ucs2(), nullptr);
  copy = empty;
  EXPECT_EQ(copy.ucs2(), nullptr);
  EXPECT_EQ(ptucslen(PtConstString("").ucs2()), 0u);
}

TEST(CModuleLoader, KeepsAtMost256UnitsAndMapsBundleNames)
{
  CModuleLoader loader;
  EXPECT_FALSE(loader.SetModulePath(nullptr));
  EXPECT_TRUE(loader.moduleFile("prefrences.dll").isEmpty());
  // 301 units, of which the loader keeps the slash and 255 letters, and still reports success.
  const QString longPath = "/" + QString(300, QChar('a'));
  EXPECT_TRUE(loader.SetModulePath(reinterpret_cast<const unsigned short*>(longPath.utf16())));
  EXPECT_EQ(loader.modulePath(), longPath.left(256));

  loader.SetModulePath(reinterpret_cast<const unsigned short*>(u"/opt/fetchora/bin"));
  EXPECT_EQ(loader.moduleFile("prefrences.dll"), "/opt/fetchora/bin/fetchora_preferences.so");
  EXPECT_EQ(loader.moduleFile("VQPluginSupport.DLL"), "/opt/fetchora/bin/fetchora_vqpluginsupport.so");
  EXPECT_EQ(PtModuleFileForBundle("../Frameworks/VandelithUI.framework"), "fetchora_vandelithui.so");
  // An unknown name gives an empty result instead of being appended to the module path.
  EXPECT_TRUE(loader.moduleFile("../../etc/evil.so").isEmpty());
}
