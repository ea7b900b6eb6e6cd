// DCTBudgetTest.cpp - the cost of a JPEG stream judged from its markers:
// frames its bytes cannot fill, too many scans, too much work, and honest
// files of every coding that pass.
#include "fetchora/dct/DCTBudget.h"
#include "fetchora/dct/tests/DCTTestSupport.h"
#include "fetchora/dct/tests/HostileJpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using hostile_jpeg::Build;
using hostile_jpeg::Shape;

TEST(DCTBudget, HostileStreamsAreRefusedAndHonestOnesPass) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    DCTVerdict verdict;
  };
  RefOptions progressive;
  progressive.progressive = true;
  RefOptions subsampled;
  subsampled.h[0] = subsampled.v[0] = 2;
  // Decoders pass over stray bytes before the first marker after the start
  // of image: a kept fuzz input of 479 bytes began FF D8 7A and was decoded
  // at 3750 x 3750 for a thumbnail.
  std::vector<uint8_t> stray = Build({60000, 60000, 3, false, 0, 0, 841});
  stray.insert(stray.begin() + 2, 0x7A);
  const Case cases[] = {
      {"stray byte after the start of image", stray, DCTVerdict::kUnfilled},
      {"baseline photo", RefEncode(MakeImage(640, 480, 3)), DCTVerdict::kFits},
      {"progressive photo", RefEncode(MakeImage(640, 480, 3), progressive), DCTVerdict::kFits},
      {"4:2:0 photo", RefEncode(MakeImage(333, 217, 3), subsampled), DCTVerdict::kFits},
      {"grey photo", RefEncode(MakeImage(1024, 768, 1)), DCTVerdict::kFits},
      // Filled at a bit a block: the least an encoder spends.
      {"filled progressive", Build({2048, 2048, 1, true, 8192, 1}), DCTVerdict::kFits},
      {"841 bytes of 60000 x 60000", Build({60000, 60000, 3, false, 0, 0, 841}), DCTVerdict::kUnfilled},
      {"166 bytes of 63877 x 50944", Build({63877, 50944, 1, false, 26}), DCTVerdict::kUnfilled},
      {"62 KB progressive 6400 x 6400", Build({6400, 6400, 3, true, 62 * 1024 - 200}), DCTVerdict::kUnfilled},
      {"1500 scans", Build({4096, 2048, 1, true, 16384, 1499}), DCTVerdict::kTooManyScans},
      {"400 scans of a large frame", Build({4096, 4096, 1, true, 32768, 399}), DCTVerdict::kTooMuchWork},
      {"no frame", {0xFF, 0xD8, 0xFF, 0xD9}, DCTVerdict::kNoFrame},
      {"frame of no height", Build({640, 0, 1, false, 100}), DCTVerdict::kNoFrame},
      {"not a JPEG", {0x89, 'P', 'N', 'G'}, DCTVerdict::kNotJpeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DCTCheckBudget(c.bytes.data(), c.bytes.size()), c.verdict);
    // Cut anywhere, a stream is judged on what it holds, and never read past.
    for (size_t cut : {size_t(0), size_t(3), c.bytes.size() / 3, c.bytes.size() - 1})
      if (cut < c.bytes.size()) {
        const std::vector<uint8_t> part(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(cut));
        DCTCheckBudget(part.data(), part.size());
      }
  }
}

TEST(DCTBudget, TheHostileFixturesAreTheSizesTheyClaim) {
  EXPECT_EQ(Build({60000, 60000, 3, false, 0, 0, 841}).size(), 841u);
  EXPECT_EQ(Build({63877, 50944, 1, false, 26}).size(), 166u);
  DCTCost cost;
  const std::vector<uint8_t> scans = Build({4096, 2048, 1, true, 16384, 1499});
  DCTCheckBudget(scans.data(), scans.size(), &cost);
  EXPECT_EQ(cost.scans, kDCTMaxScans + 1);  // the walk stops past the cap
  EXPECT_LT(scans.size(), 64u * 1024);
}

// A file is read through a window, never whole, and judged as its bytes are.
TEST(DCTBudget, AFileIsJudgedAsItsBytes) {
  const std::string path = ::testing::TempDir() + "/dct-budget.jpg";
  const std::vector<uint8_t> big = Build({60000, 60000, 3, false, 0, 0, 841});
  const Bytes honest = RefEncode(MakeImage(2000, 1500, 3));
  for (const auto* bytes : {&big, static_cast<const std::vector<uint8_t>*>(&honest)}) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes->data(), 1, bytes->size(), f);
    std::fclose(f);
    EXPECT_EQ(DCTCheckFileBudget(path.c_str()), DCTCheckBudget(bytes->data(), bytes->size()));
  }
  EXPECT_EQ(DCTCheckFileBudget(path.c_str()), DCTVerdict::kFits);
  EXPECT_EQ(DCTCheckFileBudget("/nonexistent/none.jpg"), DCTVerdict::kFits);
  std::remove(path.c_str());
}
