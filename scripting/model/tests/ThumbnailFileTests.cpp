// Thumbnails over the program's own file-system extension: renames with
// their sidecar files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "application/browser/tests/BrowserTestSupport.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

class ThumbnailFiles : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    fEngine = std::make_unique<testing::ScriptEngine>();
  }
  void TearDown() override {
    fEngine.reset();
    BrowserTest::TearDown();
  }
  static void Write(const std::string& path, const char* text) {
    std::ofstream(path) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::unique_ptr<testing::ScriptEngine> fEngine;
};

TEST_F(ThumbnailFiles, ARenameTakesTheSidecarAlongAndNeverOverwritesOne) {
  // An XMP file is a sidecar of a raw file (the core's sidecar rules).
  const std::string folder = Folder("photos");
  Write(folder + "/a.cr2", "raw a");
  Write(folder + "/a.xmp", "sidecar a");
  EXPECT_EQ(fEngine->Eval("var t = new Thumbnail('" + folder + "/a.cr2'); t.name = 'b.cr2'; t.name + ' ' + t.path"),
            "b.cr2 " + folder + "/b.cr2");
  EXPECT_FALSE(std::filesystem::exists(folder + "/a.cr2"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/a.xmp"));
  EXPECT_EQ(Read(folder + "/b.xmp"), "sidecar a");

  // The sidecar's new name is taken: the sidecar stays, the other file too.
  Write(folder + "/c.cr2", "raw c");
  Write(folder + "/c.xmp", "sidecar c");
  Write(folder + "/d.xmp", "someone else's");
  EXPECT_EQ(fEngine->Eval("var u = new Thumbnail('" + folder + "/c.cr2'); u.name = 'd.cr2'; u.name"), "d.cr2");
  EXPECT_EQ(Read(folder + "/c.xmp"), "sidecar c");
  EXPECT_EQ(Read(folder + "/d.xmp"), "someone else's");

  // A colon is refused and nothing moves.
  EXPECT_EQ(fEngine->Eval("var v = new Thumbnail('" + folder + "/b.cr2'); v.name = 'x:y.cr2'; v.name"), "b.cr2");
  EXPECT_TRUE(std::filesystem::exists(folder + "/b.cr2"));
}

} // namespace KelvraScripting
