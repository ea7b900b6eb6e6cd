//===- platform/tests/PlatDevicesTests.cpp --------------------------------===//
//
// What counts as an image device: the still-image interface class as udev
// writes it, and a volume's top-level DCIM folder.
//
//===----------------------------------------------------------------------===//
#include "platform/devices/PlatDevices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace plat::devices;

namespace {

// Each row feeds one attribute text to the check, which compares it as a number of class 6 rather
// than as fixed text: "06", "06\n" and "6" pass alike, while "08" and "ff" do not.
TEST(ImageDevices, StillImageInterfaceClass) {
  struct Case {
    const char* value;
    bool still;
  };
  // "06x" would read as 6 if parsing stopped at the first odd character, so what follows the
  // number matters too. An empty text, a bare "0x" and a null pointer must answer false, not fail.
  const Case cases[] = {{"06", true}, {"06\n", true}, {"6", true}, {"08", false},
                        {"ff", false}, {"", false},   {"0x", false}, {"06x", false},
                        {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "(null)");
    EXPECT_EQ(IsStillImageInterfaceClass(c.value), c.still);
  }
}

TEST(ImageDevices, DCIMFolderAtTheTopOnly) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / "dcim-volumes";
  // The folder name is fixed, so what a run that stopped halfway left behind is cleared before the
  // tree is built.
  fs::remove_all(root);
  fs::create_directories(root / "card" / "DCIM" / "100CANON");
  fs::create_directories(root / "deep" / "photos" / "DCIM");
  fs::create_directories(root / "file");
  // The temporary stream is closed at the end of this statement, so the plain file named DCIM
  // exists before the checks.
  std::ofstream(root / "file" / "DCIM") << "not a folder";
  fs::create_directories(root / "lower" / "dcim");
  fs::create_directories(root / "linked");
  fs::create_directory_symlink(root / "card" / "DCIM", root / "linked" / "DCIM");

  EXPECT_TRUE(HasDCIMFolder((root / "card").string()));
  EXPECT_TRUE(HasDCIMFolder((root / "card").string() + "/"));
  EXPECT_TRUE(HasDCIMFolder((root / "linked").string()));
  EXPECT_FALSE(HasDCIMFolder((root / "deep").string()));
  EXPECT_FALSE(HasDCIMFolder((root / "file").string()));
  EXPECT_FALSE(HasDCIMFolder((root / "lower").string()));
  // An empty path must not be taken for the root or the current folder.
  EXPECT_FALSE(HasDCIMFolder(""));
  fs::remove_all(root);
}

} // namespace
