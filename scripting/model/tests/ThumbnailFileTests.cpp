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
  const std::string folder = Folder("photos");
  Write(folder + "/a.jpg", "jpeg a");
  Write(folder + "/a.xmp", "sidecar a");
  EXPECT_EQ(fEngine->Eval("var t = new Thumbnail('" + folder + "/a.jpg'); t.name = 'b.jpg'; t.name + ' ' + t.path"),
            "b.jpg " + folder + "/b.jpg");
  EXPECT_FALSE(std::filesystem::exists(folder + "/a.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/a.xmp"));
  EXPECT_EQ(Read(folder + "/b.xmp"), "sidecar a");

  // The sidecar's new name is taken: the sidecar stays, the other file too.
  Write(folder + "/c.jpg", "jpeg c");
  Write(folder + "/c.xmp", "sidecar c");
  Write(folder + "/d.xmp", "someone else's");
  EXPECT_EQ(fEngine->Eval("var u = new Thumbnail('" + folder + "/c.jpg'); u.name = 'd.jpg'; u.name"), "d.jpg");
  EXPECT_EQ(Read(folder + "/c.xmp"), "sidecar c");
  EXPECT_EQ(Read(folder + "/d.xmp"), "someone else's");

  // A colon is refused and nothing moves.
  EXPECT_EQ(fEngine->Eval("var v = new Thumbnail('" + folder + "/b.jpg'); v.name = 'x:y.jpg'; v.name"), "b.jpg");
  EXPECT_TRUE(std::filesystem::exists(folder + "/b.jpg"));
}

} // namespace KelvraScripting
