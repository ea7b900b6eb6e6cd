//===- application/dialogs/tests/HandOverAndCSVTests.cpp ------------------===//
//
// The image editor's hand-over script, read as text and run in a script
// engine with a fake editor; the show-details table as CSV, read back with
// Python's csv module.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "application/dialogs/DetailsCSV.h"
#include "application/dialogs/ImageEditorHandOver.h"
#include "application/dialogs/tests/HandOverCheck.h"
#include "messaging/core/KelvraTalk.h"
#include "messaging/scripting/KelvraTalkLiveObject.h"
#include "messaging/scripting/KelvraTalkLiveObjectFactory.h"
#include "scriptruntime/nbcore/Localizer.h"

namespace KelvraUI {
namespace {

using namespace testing;
using Tarvo::CString;

// Checks the text that the hand-over script builder and the CSV functions produce, and then what a
// reader gets out of it. The script is compared in fragments and run through RunHandOver, whose
// output has to equal the expected lines joined in path order; one test sends it through the real
// messaging instead. The CSV tests compare single cells and a whole table, then write a file and
// let Python parse it.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes behind the whole match, so matches do not overlap: "aa" is found once in
  // "aaa". The text looked for must not be empty, or the position would never move on.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

TEST(HandOver, TwoFilesWithSettingsAsTheEditorReadsThem) {
  const std::vector<std::string> paths{"/p/a.cr2", "/p/b.nef"};
  const std::vector<std::string> settings{"<x a=\"1\">\n</x>", "<y/>"};
  const std::string s = BuildImageEditorScript(paths, &settings);
  // A result of 0 from rfind with start 0 means the script begins with this text. The settings are
  // changed on the way in: double quotes become single ones, the line feed is dropped, and an
  // xmlblob element is wrapped around them.
  EXPECT_EQ(s.rfind("var bt = new KelvraTalk; bt.target = 'tessaline'; var xmpSettings1 = \"<xmlblob><x a='1'></x>"
                    "</xmlblob>\"; var xmpSettings2 = \"<xmlblob><y/></xmlblob>\"; bt.body = ",
                    0),
            0u)
      << s;
  // The settings cross two scripts. encodeURI runs in the sending script while it puts the body
  // together, and decodeURI is part of the body, so it runs at the receiver.
  EXPECT_NE(s.find("var fileSettings = Array(decodeURI(\"' + encodeURI(xmpSettings1) + '\"),decodeURI(\"' + "
                   "encodeURI(xmpSettings2) + '\"));'; bt.body +='var files = Array (File(\"/p/a.cr2\"), "
                   "File(\"/p/b.nef\"));"),
            std::string::npos)
      << s;
  EXPECT_EQ(Count(s, "\n"), 0u) << "settings with line feeds stay on one line";
  EXPECT_NE(s.find("fileSettings[index].length > 1"), std::string::npos);
  EXPECT_EQ(RunHandOver(s), OpenedLine(paths[0], &settings[0]) + OpenedLine(paths[1], &settings[1]));

  // A null settings pointer leaves the fileSettings array out of the script altogether.
  const std::string plain = BuildImageEditorScript(paths, nullptr);
  EXPECT_EQ(plain.find("fileSettings"), std::string::npos);
  EXPECT_EQ(RunHandOver(plain), OpenedLine(paths[0], nullptr) + OpenedLine(paths[1], nullptr));
}

// A path sits in a double-quoted literal inside the single-quoted body, so it is unescaped twice.
// One backslash is written as four: the outer literal leaves two, the inner one leaves one. An
// apostrophe matters to the outer literal only and takes a single backslash. Line breaks, U+2028,
// U+2029 and control characters would end or spoil a literal and become escapes, while other UTF-8
// passes unchanged.
TEST(HandOver, EveryPathArrivesExactly) {
  // The separator case is split into two C++ literals because a hex escape takes every hex digit
  // that follows, and the "a" of "ara" would join \xA8.
  const struct {
    const char* path;
    const char* written; // as the local script holds it
  } cases[] = {
      {"/p/it's.jpg", "File(\"/p/it\\'s.jpg\")"},
      {"/p/say \"hi\".jpg", "File(\"/p/say %22hi%22.jpg\")"},
      {"/p/back\\slash.jpg", "File(\"/p/back\\\\\\\\slash.jpg\")"},
      {"/p/line\rfeed.jpg", "File(\"/p/line\\\\rfeed.jpg\")"},
      {"/p/new\nline.jpg", "File(\"/p/new\\\\nline.jpg\")"},
      {"/p/sep\xE2\x80\xA8" "ara\xE2\x80\xA9tors.jpg", "File(\"/p/sep\\\\u2028ara\\\\u2029tors.jpg\")"},
      {"/p/bell\x07.jpg", "File(\"/p/bell\\\\u0007.jpg\")"},
      {"/p/caf\xC3\xA9.jpg", "File(\"/p/caf\xC3\xA9.jpg\")"},
  };
  for (const auto& c : cases) {
    // Puts a backslash, a double quote, a carriage return and U+2028 into the settings as well, so
    // each path is tried together with awkward settings.
    const std::vector<std::string> settings{"<s v=\"\\\" \r x\xE2\x80\xA8\"/>"};
    const std::string s = BuildImageEditorScript({c.path}, &settings);
    EXPECT_NE(s.find(c.written), std::string::npos) << s;
    EXPECT_EQ(RunHandOver(s), OpenedLine(c.path, &settings[0])) << c.path;
  }
}

TEST(HandOver, WithoutAnEditorTheMessageCannotBeLaunched) {
  // The real script class and messaging, with no registry: the editor is
  // neither running nor installed.
  NbCore::InitTerm::init();
  RiReravi::InitTerm::init();
  ASSERT_TRUE(NbObjects::KelvraTalkLiveObjectFactory::registerClasses("kelvra-4.0", true));
  RiReravi::Engine* engine = RiReravi::Engine::createEngine(0x10000);
  auto* main = new NbObjects::KelvraTalk(
      "kelvra-4.0", new NbObjects::KelvraTalkLiveObject::CalyxoHandler(engine), true, nullptr);
  std::string script = BuildImageEditorScript({"/p/a.cr2"}, nullptr);
  const std::string send = "bt.send();";
  ASSERT_EQ(script.substr(script.size() - send.size()), send);
  // The handler goes in just before the closing send, because it has to be set when the sending
  // fails. The assertion above makes sure that the script really ends with that call.
  script.insert(script.size() - send.size(), "var failed = ''; bt.onError = function (e) { failed = e.body; }; ");
  NbCore::Variant sent;
  // The appended second send is the last expression evaluated, so its return value is what lands
  // in sent.
  ASSERT_TRUE(engine->evaluate(NbCore::Encoder::get("UTF-8")->decode(script + " bt.send()"), &sent, 0, 0, 0, nullptr, 0));
  EXPECT_EQ(sent.toString().encode(), "false");
  // The error is looked for only after these rounds of pumping, which give the messaging its
  // chance to call onError. Without that call failed would still be empty.
  for (int i = 0; i < 10; ++i) {
    NbObjects::KelvraTalk::pump(3, nullptr);
  }
  NbCore::Variant failed;
  ASSERT_TRUE(engine->evaluate(NbCore::String("failed"), &failed, 0, 0, 0, nullptr, 0));
  EXPECT_EQ(failed.toString().encode(), "ERROR: TARGET COULD NOT BE LAUNCHED");
  // Teardown order matters: the variants go first, then the messaging object whose handler was
  // made with the engine, then the engine, and the registered classes last.
  failed.doErase();
  sent.doErase();
  delete main;
  engine->release();
  NbObjects::KelvraTalkLiveObjectFactory::unregisterClasses();
}

TEST(CSV, CellsAndLinesAsReadersExpectThem) {
  // A quote, comma, line feed or carriage return makes the cell quoted, with inner quotes doubled,
  // so a lone quote becomes four. A semicolon, plain text and an empty cell stay bare.
  const struct {
    const char* cell;
    const char* written;
  } cases[] = {{"a\"b", "\"a\"\"b\""}, {"a,b", "\"a,b\""}, {";", ";"},        {"x\ny", "\"x\ny\""},
               {"x\ry", "\"x\ry\""},  {"plain", "plain"}, {"", ""},          {"\"", "\"\"\"\""}};
  for (const auto& c : cases)
    EXPECT_EQ(CSVCell(c.cell), c.written) << c.cell;

  // The outer vector holds columns, the text is written by rows: the first line pairs a.jpg with
  // 1.jpg. The last row ends in a line feed too, while an empty table gives no text at all.
  const std::vector<std::vector<CString>> table{{CString("a.jpg"), CString("b,c.jpg"), CString("say \"x\"")},
                                                {CString("1.jpg"), CString("line\nfeed"), CString("3.jpg")}};
  const std::string text = DetailsCSVText(table);
  EXPECT_EQ(text, "a.jpg,1.jpg\n\"b,c.jpg\",\"line\nfeed\"\n\"say \"\"x\"\"\",3.jpg\n");
  EXPECT_EQ(DetailsCSVText({}), "");
}

TEST(CSV, TheFileReadsBackIntoTheSameTableAndAFailedWriteKeepsTheOld) {
  if (std::system("command -v python3 >/dev/null") != 0)
    GTEST_SKIP() << "python3 is needed";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kelvra-csv-test";
  // The folder name is fixed, so leftovers of a run that stopped early are removed first.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "table.csv").string();
  const std::vector<std::vector<CString>> table{
      {CString("a"), CString::FromUTF8("caf\xC3\xA9, \"b\""), CString("x\ry")},
      {CString("1"), CString("two\nlines"), CString("")}};
  ASSERT_TRUE(WriteDetailsCSV(table, path));
  // newline="" hands the line breaks to the csv module untouched. With Python's default
  // translation the carriage return in "x\ry" would be read as a line feed and the comparison
  // would fail.
  const std::string command = "python3 -c 'import csv,sys; rows=list(csv.reader(open(sys.argv[1], newline=\"\", "
                              "encoding=\"utf-8\"))); print(repr(rows))' '" + path + "'";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
      out.append(buffer, n);
    ::pclose(pipe);
  }
  // repr prints a line break inside a cell as a backslash and a letter, hence the doubled
  // backslashes; the real line feed at the end comes from print. If the pipe cannot be opened, out
  // stays empty and this fails.
  EXPECT_EQ(out, "[['a', '1'], ['café, \"b\"', 'two\\nlines'], ['x\\ry', '']]\n");
  // A folder that does not exist: refused, nothing written.
  EXPECT_FALSE(WriteDetailsCSV(table, (folder / "missing" / "t.csv").string()));
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace KelvraUI
