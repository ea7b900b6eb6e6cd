// The camera set the metadata tests run on: enough distinct cameras, each file
// where the manifest says.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "CameraCorpus.h"

using namespace kelvra_testing;

TEST(CameraCorpus, HoldsFortyCamerasOfEightMakersWithRawsAndTiffs) {
  std::string error;
  const auto& files = CameraFiles(&error);
  ASSERT_FALSE(files.empty()) << error;
  std::set<std::string> makers, models, kinds;
  for (const CameraFile& file : files) {
    EXPECT_TRUE(std::filesystem::is_regular_file(file.path)) << file.path;
    EXPECT_FALSE(file.package.empty()) << file.path;
    EXPECT_FALSE(file.licence.empty()) << file.path;
    // The first word tells makers apart ("NIKON" and "NIKON CORPORATION").
    std::string maker = file.make.substr(0, file.make.find_first_of(" ,"));
    for (char& c : maker)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    makers.insert(maker);
    models.insert(file.make + "/" + file.model);
    kinds.insert(file.kind);
  }
  EXPECT_GE(files.size(), 40u);
  EXPECT_GE(makers.size(), 8u);
  EXPECT_GE(models.size(), 40u);
  for (const char* kind : {"JPEG", "TIFF", "CR2", "CRW", "DNG", "NEF"})
    EXPECT_TRUE(kinds.count(kind)) << kind;
  EXPECT_GE(CameraFilesOfKinds({"JPEG"}, 1).size(), 40u);
}
