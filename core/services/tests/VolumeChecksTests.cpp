//===- core/services/tests/VolumeChecksTests.cpp --------------------------===//
//
// Tests of the volume parameter block and the write-lock check.
//
//===----------------------------------------------------------------------===//
#include "core/services/VolumeChecks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fs/PlatFS.h"
#include "platform/fs/PlatItems.h"

using namespace KelvraCore;

namespace {

// Checks the volume parameter block against the mounted root volume, and the write-lock check
// against a temporary file. Expected flags are derived from what the platform layer reports about
// the volume, so the tests hold on different disks. RootVolume supplies the volume number, and Get
// copies a field out of the raw bytes with memcpy, which needs no alignment. Calls return 0 on
// success and a nonzero code on failure.
template <typename T> T Get(const uint8_t* block, std::size_t offset) {
  T value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a failed lookup is
// recorded and the test goes on.
int16_t RootVolume() {
  plat::fs::Ref root;
  int16_t refNum = 0;
  EXPECT_EQ(plat::fs::MakeRef("/", root, nullptr), 0);
  EXPECT_EQ(plat::fs::GetVolumeOf(root, refNum), 0);
  return refNum;
}

TEST(VolumeChecks, ParameterBlockOfAMountedVolume) {
  const int16_t refNum = RootVolume();
  plat::fs::VolumeInfo info;
  ASSERT_EQ(plat::fs::GetVolumeInfo(refNum, info), 0);

  uint8_t block[40];
  // The buffer is 8 bytes longer than the 32 requested, so a write past the end changes the 0xEE
  // at index 32.
  std::memset(block, 0xEE, sizeof block);
  int32_t actual = -1;
  ASSERT_EQ(GetVolumeParms(refNum, 32, block, &actual), 0);
  EXPECT_EQ(actual, 32);
  EXPECT_GT(Get<int16_t>(block, kVolParmsVersion), 2);
  EXPECT_EQ(Get<uint32_t>(block, kVolParmsServerAdr) != 0, info.remote);
  // Only the three masked bits are compared. A removable volume must have the first two set and
  // the internal bus bit clear, any other volume the reverse.
  const uint32_t ext = Get<uint32_t>(block, kVolParmsExtendedAttributes);
  if (info.removable)
    EXPECT_EQ(ext & (kVolIsEjectable | kVolIsRemovable | kVolIsOnInternalBus),
              kVolIsEjectable | kVolIsRemovable);
  else
    EXPECT_EQ(ext & (kVolIsEjectable | kVolIsRemovable | kVolIsOnInternalBus), kVolIsOnInternalBus);
  EXPECT_EQ(block[32], 0xEE) << "nothing past the block is written";

  // A shorter request gets only its bytes.
  uint8_t small[8];
  std::memset(small, 0xEE, sizeof small);
  ASSERT_EQ(GetVolumeParms(refNum, 4, small, &actual), 0);
  EXPECT_EQ(actual, 4);
  EXPECT_EQ(small[4], 0xEE);
}

TEST(VolumeChecks, ParameterBlockErrors) {
  // The marker 77 must survive failed calls, which shows that the count is written only on success
  // in these cases.
  int32_t actual = 77;
  uint8_t block[32];
  EXPECT_EQ(GetVolumeParms(RootVolume(), 32, nullptr, &actual), -50);
  EXPECT_EQ(actual, 77);
  EXPECT_EQ(GetVolumeParms(RootVolume(), 32, block, nullptr), -50);
  EXPECT_EQ(GetVolumeParms(-32000, 32, block, &actual), -35);
  EXPECT_EQ(actual, 77);
}

TEST(VolumeChecks, ItemWritable) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/kelvra-volchecks-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/item";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // Made while the file exists and kept past its removal, so the last check can use a reference to
  // a vanished item.
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(path.c_str(), ref, nullptr), 0);

  EXPECT_EQ(CheckItemWritable(&ref), 0);
  ASSERT_EQ(plat::fs::SetLocked(ref, true), 0);
  EXPECT_EQ(CheckItemWritable(&ref), -45);
  ASSERT_EQ(plat::fs::SetLocked(ref, false), 0);
  EXPECT_EQ(CheckItemWritable(nullptr), -50);

  ::unlink(path.c_str());
  // Only failure is required here, not a particular code.
  EXPECT_NE(CheckItemWritable(&ref), 0) << "a vanished item";
  ::rmdir(dir);
}

} // namespace
