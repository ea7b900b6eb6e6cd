//===- core/fs/tests/VolumeEjectionTests.cpp -------------------===//
#include "core/fs/VolumeEjection.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/services/VolumeChecks.h"
#include "platform/fs/PlatFS.h"

using namespace KelvraCore;

namespace {

// A raw volume parameter block with three fields filled in and every other byte zero. The fields
// are copied to their byte offsets, which works whatever their alignment.
struct Block {
  uint8_t bytes[kVolParmsSize] = {};
  Block(uint32_t attributes, uint32_t server, uint32_t extended) {
    std::memcpy(bytes + kVolParmsAttrib, &attributes, 4);
    std::memcpy(bytes + kVolParmsServerAdr, &server, 4);
    std::memcpy(bytes + kVolParmsExtendedAttributes, &extended, 4);
  }
};

// Each row changes little from another, to show which flag decides. An internal disk becomes
// ejectable through either media flag or a server address, while automatic mounting refuses the
// eject even with a server.
TEST(VolumeEjectionTest, ParametersThatAllowAnEject) {
  const struct {
    uint32_t attributes, server, extended;
    bool ejectable;
    const char* what;
  } cases[] = {
      {0, 0, kVolIsOnInternalBus, false, "an internal disk"},
      {0, 0, kVolIsOnInternalBus | kVolIsEjectable, true, "ejectable though internal"},
      {0, 0, kVolIsOnInternalBus | kVolIsRemovable, true, "removable though internal"},
      {0, 0, 0, true, "not on an internal bus"},
      {0, 7, kVolIsOnInternalBus, true, "a server's volume"},
      {kVolIsAutoMounted, 7, kVolIsOnInternalBus, false, "a server's volume mounted automatically"},
      {kVolIsAutoMounted, 0, kVolIsOnInternalBus, false, "mounted automatically, no server"},
  };
  // The temporary block lives until the end of the whole expression, so its bytes are valid during
  // the call.
  for (const auto& c : cases)
    EXPECT_EQ(VolumeParmsAllowEject(Block(c.attributes, c.server, c.extended).bytes), c.ejectable)
        << c.what;
}

TEST(VolumeEjectionTest, AnItemAnswersForItsVolume) {
  char tmpl[] = "/tmp/ejectXXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string folder = tmpl;
  bool ejectable = true;
  ASSERT_TRUE(ReadVolumeEjectable(ZFileSpec(Tarvo::CString::FromUTF8(folder)), ejectable));
  plat::fs::Ref ref;
  ASSERT_EQ(plat::fs::MakeRef(folder.c_str(), ref, nullptr), 0);
  int16_t volume = 0;
  ASSERT_EQ(plat::fs::GetVolumeOf(ref, volume), 0);
  plat::fs::VolumeInfo info;
  ASSERT_EQ(plat::fs::GetVolumeInfo(volume, info), 0);
  // Where the temporary folder lies differs between machines, so the expected answer is worked out
  // from the volume's own information.
  EXPECT_EQ(ejectable, info.removable || info.remote) << info.mountPoint << " " << info.fsType;

  // Nothing read for an item that is gone: no eject.
  ::rmdir(tmpl);
  // Set to true again, so that false below proves the failed read wrote it.
  ejectable = true;
  EXPECT_FALSE(ReadVolumeEjectable(ZFileSpec(Tarvo::CString::FromUTF8(folder)), ejectable));
  EXPECT_FALSE(ejectable);
}

} // namespace
