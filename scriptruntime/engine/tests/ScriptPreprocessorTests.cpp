// Directives, includes and the line map of the script preprocessor.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "scriptruntime/engine/ScriptPreprocessor.h"

using NbCore::String;
using RiReravi::LineMap;
using RiReravi::ScriptPreprocessor;

namespace {

/// A preprocessor over texts in memory.
struct MemoryFiles {
  std::map<std::string, std::string> files;
  // Both callbacks capture this, so the MemoryFiles must stay in place and outlive the
  // preprocessor. Texts put into files after make() are still found, because the map is searched
  // when a callback runs.
  ScriptPreprocessor make() {
    return ScriptPreprocessor(
        [this](const String& path, String& text, String&) {
          auto it = files.find(path.encode());
          if (it == files.end()) {
            return false;
          }
          text = String(it->second.c_str());
          return true;
        },
        [this](const String& path) { return files.count(path.encode()) != 0; });
  }
};

} // namespace

TEST(ScriptPreprocessor, DirectivesBecomeEmptyLinesAndIncludesSplice) {
  MemoryFiles m;
  m.files["/lib/inc/a.jsx"] = "var a = 1;\nvar a2 = 2;\n";
  // No newline ends this text, yet y(); is expected on a line of its own, so the splice has to
  // close the last line.
  m.files["/s/b.jsx"] = "#target kelvra\nvar b = 3;";
  ScriptPreprocessor p = m.make();
  p.setIncludePath({String("/lib/inc")});
  String out;
  LineMap map;
  NbCore::Error error;
  const String text("#target kelvra\n  #targetengine main\nx();\n#include \"a.jsx\"\n#include 'b.jsx'\ny();\n");
  ASSERT_TRUE(p.process(text, String("/s/main.jsx"), out, map, error)) << error.getMessage().encode();
  EXPECT_EQ(out.encode(), "\n\nx();\nvar a = 1;\nvar a2 = 2;\n\nvar b = 3;\ny();\n");
  struct {
    int line;
    const char* file;
    int origin;
  } expected[] = {{2, "/s/main.jsx", 2}, {3, "/lib/inc/a.jsx", 0}, {4, "/lib/inc/a.jsx", 1},
                  {6, "/s/b.jsx", 1},    {7, "/s/main.jsx", 5}};
  for (const auto& e : expected) {
    const LineMap::Origin o = map.lookup(e.line);
    EXPECT_EQ(o.file.encode(), e.file) << e.line;
    EXPECT_EQ(o.line, e.origin) << e.line;
  }
}

TEST(ScriptPreprocessor, RefusesMissingFilesCyclesAndDeepNesting) {
  MemoryFiles m;
  // The error is expected at the include that would reopen a file still being read: the cycle of
  // a.jsx and b.jsx fails in b.jsx, not in main.jsx.
  m.files["/s/self.jsx"] = "#include \"self.jsx\"\n";
  m.files["/s/a.jsx"] = "\n#include \"b.jsx\"\n";
  m.files["/s/b.jsx"] = "#include \"a.jsx\"\n";
  // A chain without a cycle, so that depth alone can stop it. main.jsx opens 0.jsx as include 1,
  // 30.jsx is include 31, and the directive in 30.jsx that asks for a 32nd is refused.
  for (int i = 0; i < 40; ++i) {
    m.files["/d/" + std::to_string(i) + ".jsx"] = "#include \"" + std::to_string(i + 1) + ".jsx\"\n";
  }
  m.files["/d/40.jsx"] = "end();\n";
  ScriptPreprocessor p = m.make();
  struct Case {
    const char* text;
    const char* file;
    int32_t code;
    const char* failingFile;
    int32_t line;
  } cases[] = {
      {"x();\n#include \"nowhere.jsx\"\n", "/s/main.jsx", NbCore::kErrInclude, "/s/main.jsx", 1},
      {"#include \"self.jsx\"\n", "/s/main.jsx", NbCore::kErrInclude, "/s/self.jsx", 0},
      {"#include \"a.jsx\"\n", "/s/main.jsx", NbCore::kErrInclude, "/s/b.jsx", 0},
      {"#include \"0.jsx\"\n", "/d/main.jsx", NbCore::kErrInclude, "/d/30.jsx", 0},
      {"#include nothing\n", "/s/main.jsx", NbCore::kErrSyntax, "/s/main.jsx", 0},
  };
  for (const Case& c : cases) {
    String out;
    LineMap map;
    NbCore::Error error;
    EXPECT_FALSE(p.process(String(c.text), String(c.file), out, map, error)) << c.text;
    EXPECT_EQ(error.getCode(), c.code) << c.text;
    EXPECT_EQ(error.getSource().encode(), c.failingFile) << c.text;
    EXPECT_EQ(error.getLine(), c.line) << c.text;
  }
}

TEST(ScriptPreprocessor, IncludesReadRegularFilesOfBoundedSizeOnly) {
  char folderName[] = "/tmp/preprocessor-XXXXXX";
  ASSERT_NE(::mkdtemp(folderName), nullptr);
  const std::string folder = folderName;
  std::ofstream(folder + "/lib.jsx") << "\xEF\xBB\xBFlib();\n";
  ASSERT_EQ(::symlink((folder + "/lib.jsx").c_str(), (folder + "/link.jsx").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (folder + "/zero.jsx").c_str()), 0);
  // Opening a pipe for reading normally blocks until a writer comes, so the kind of file has to be
  // checked without waiting on it.
  ASSERT_EQ(::mkfifo((folder + "/pipe.jsx").c_str(), 0600), 0);
  {
    std::ofstream big(folder + "/big.jsx");
  }
  // One byte over the limit is the smallest size to refuse. Resizing sets the length without
  // writing the content.
  std::filesystem::resize_file(folder + "/big.jsx", ScriptPreprocessor::kMaxIncludeBytes + 1);
  struct Case {
    const char* include;
    bool ok;
    const char* message;
  } cases[] = {
      {"lib.jsx", true, ""},
      {"link.jsx", true, ""},
      {"/dev/zero", false, "The include file is not a regular file: /dev/zero"},
      {"zero.jsx", false, "The include file is not a regular file: "},
      {"pipe.jsx", false, "The include file is not a regular file: "},
      {"big.jsx", false, "The include file is too large: "},
  };
  ScriptPreprocessor p;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include);
    String out;
    LineMap map;
    NbCore::Error error;
    const std::string text = "x();\n#include \"" + std::string(c.include) + "\"\n";
    ASSERT_EQ(p.process(String(text.c_str()), String((folder + "/main.jsx").c_str()), out, map, error),
              c.ok);
    if (c.ok) {
      EXPECT_EQ(out.encode(), "x();\nlib();\n");
      continue;
    }
    EXPECT_EQ(error.getCode(), NbCore::kErrInclude);
    // A match at position 0 means "starts with"; the rest of the message is left open because the
    // temporary folder's name differs from run to run.
    EXPECT_EQ(error.getMessage().encode().rfind(c.message, 0), 0u) << error.getMessage().encode();
    EXPECT_EQ(error.getLine(), 1);
  }
  std::filesystem::remove_all(folder);
}
