#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fetchora/support/ZQMD5.h"

namespace {

std::string Hex(const uint8_t digest[16]) {
  std::string out;
  char two[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    out += two;
  }
  return out;
}

// Digest of `message` fed in pieces of `piece` bytes starting `shift` bytes into an aligned buffer.
std::string Digest(const std::string& message, bool allowDirect, size_t piece, size_t shift) {
  std::vector<uint32_t> storage(message.size() / 4 + 2);
  auto* bytes = reinterpret_cast<uint8_t*>(storage.data()) + shift;
  std::copy(message.begin(), message.end(), bytes);
  ZQMD5Context context;
  MD5Init(&context, allowDirect);
  for (size_t at = 0; at < message.size(); at += piece)
    MD5Update(&context, bytes + at, std::min(piece, message.size() - at));
  MD5Final(&context);
  return Hex(context.digest);
}

TEST(ZQMD5, RfcTestSuiteWithEveryInputPath) {
  const struct {
    std::string message;
    const char* digest;
  } suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& t : suite) {
    for (bool direct : {true, false}) {
      for (size_t piece : {size_t{1}, size_t{4}, size_t{64}, size_t{1000}}) {
        for (size_t shift : {size_t{0}, size_t{1}}) {
          EXPECT_EQ(Digest(t.message, direct, piece, shift), t.digest)
              << '"' << t.message << "\" direct " << direct << " piece " << piece << " shift " << shift;
        }
      }
    }
  }
}

TEST(ZQMD5, LongMessageCrossesManyBlocks) {
  std::string million(1000000, 'a');
  EXPECT_EQ(Digest(million, true, 4096, 0), "7707d6ae4e027c70eea2a935c2296f21");
  EXPECT_EQ(Digest(million, false, 777, 3), "7707d6ae4e027c70eea2a935c2296f21");
  EXPECT_TRUE(md5ProcessorIsLittleEndian);
}

}  // namespace
