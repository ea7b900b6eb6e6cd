//===- application/rename/tests/BatchRenamePresetTests.cpp ----------------===//

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "application/rename/BatchRenameElements.h"
#include "application/rename/BatchRenamePresets.h"
#include "application/rename/BatchRenameTool.h"
#include "application/rename/tests/RenameTestSupport.h"

namespace KelvraUI {
namespace {

using testing::C;
using testing::S;
using testing::KelvraNodeRef;
using Tarvo::CString;

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Shows one priority's list as type:value in its order, so a single comparison checks types,
// values and order together.
std::vector<std::string> Values(const BatchRenameTool& tool, int32_t priority) {
  std::vector<std::string> out;
  for (const BatchRenameElement* element : tool.GetElements(priority))
    out.push_back(S(GetBatchRenameTypeToken(element->GetType())) + ":" + S(element->GetValue()));
  return out;
}

TEST(BatchRenamePresetText, TheWriterProducesTheExactFileAndTheReaderTakesItBack) {
  BatchRenameTool tool;
  // Holds the characters that need escaping: the apostrophe becomes %27, the spaces %20, the
  // percent sign %25, and the two UTF-8 bytes of the accented letter %C3%A9.
  tool.AddElement(kBatchRenameText)->SetValue(C("Don't 100% \xc3\xa9"));
  BatchRenameElement* number = tool.AddElement(kBatchRenameSequenceNumber);
  number->SetValue(C("41"));
  number->SetOption(kFormatFourDigits);
  CString out;
  // Evaluating once uses up 41 and moves the element on to 42. The writer stores that next number,
  // and stores it plainly as 42, not padded to four digits.
  number->Evaluate(CString(), BatchRenameNodeRef(), out);
  // AddElement returns the base type; the cast is right only because this very type was asked for.
  auto* substitution = static_cast<StringSubstitutionElement*>(
      tool.AddElement(kBatchRenameStringSubstitution, kBatchRenamePost));
  substitution->find = C("a'b");
  // Marked as not saved, so the expected text below has no trace of it.
  tool.AddElement(kBatchRenameAutoExtension, kBatchRenamePre)->SetSavedInPreset(false);
  // The comparison is exact, line breaks included. A typed value is written with
  // enumerated='false', while the substitution's value is an option's token and gets 'true'.
  EXPECT_EQ(S(tool.WritePresetXml()),
            "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<setting>"
            "\n<element type='Text' value='Don%27t%20100%25%20%C3%A9' enumerated='false' "
            "priority='normal'>\n</element>"
            "\n<element type='SequenceNumber' format='FourDigits' value='42' enumerated='false' "
            "priority='normal'>\n</element>"
            "\n<element type='StringSubstitution' value='OriginalFilename' enumerated='true' "
            "priority='post' find='a%27b' ignoreCase='false' replaceAll='true' replaceWith='' "
            "useRegularExpression='false'>\n</element>"
            "\n</setting>")
;
}

TEST(BatchRenamePresetText, RecordsReadWithTheirDefaultsPrioritiesAndOlderSpellings) {
  BatchRenameTool tool;
  // Mixes what the reader must accept: another root name, capitals in tags and attributes, a type
  // spelled with a space, an unknown type, and records that lack a type, a value or a priority.
  ASSERT_TRUE(tool.LoadPresetFromString(C(
      "<?xml version='1.0'?><anything>"
      "<ELEMENT TYPE='Text' value='Don%27t%2' enumerated='false'></ELEMENT>"
      "<element type='Current Filename' value='name' enumerated='TRUE' priority='POST'/>"
      "<element type='Bogus' value='x' priority='post'/>"
      "<element value='no type' priority='pre'/>"
      "<element type='SequenceNumber' value='12' format='twodigits' priority='normal'/>"
      "<element type='StringSubstitution' priority='post' find='a' ignoreCase='true'/>"
      "</anything>")));
  // Six records, five read: the one without a type is dropped, while the unknown type still
  // counts.
  EXPECT_EQ(tool.GetElementsRead(), 5);
  // The first record names no priority and lands in the normal list. %27 is decoded to an
  // apostrophe, but %2 lacks its second digit and stays as written.
  EXPECT_EQ(Values(tool, kBatchRenameNormal),
            (std::vector<std::string>{"Text:Don't%2", "SequenceNumber:12"}))
      << "a malformed escape is kept";
  EXPECT_EQ(Values(tool, kBatchRenamePre), (std::vector<std::string>{"CurrentFilename:"}))
      << "POST in capitals is none of the three tokens: pre";
  // With enumerated='TRUE' the value is taken as an option's token, so it shows up in the option
  // code and the element's text value stays empty.
  EXPECT_EQ(tool.GetElements(kBatchRenamePre).front()->GetOptionCode(), kOptionName);
  EXPECT_EQ(tool.GetElements(kBatchRenameNormal).back()->GetFormatCode(), kFormatTwoDigits);
  ASSERT_EQ(tool.GetElementCount(kBatchRenamePost), 2);
  EXPECT_EQ(tool.GetElements(kBatchRenamePost).front()->GetType(), kBatchRenameText)
      << "an unknown type reads as Text";
  auto* substitution =
      static_cast<StringSubstitutionElement*>(tool.GetElements(kBatchRenamePost).back());
  EXPECT_EQ(S(substitution->find), "a");
  EXPECT_TRUE(substitution->ignoreCase);
  // The record says nothing about replaceAll, so this is the element's default showing through.
  EXPECT_TRUE(substitution->replaceAll);

  // A text from which no element can be read is refused as a whole, as is one that isn't XML.
  EXPECT_FALSE(tool.LoadPresetFromString(C("<setting><element value='x'/></setting>")));
  EXPECT_FALSE(tool.LoadPresetFromString(C("not xml at all")));
  EXPECT_EQ(tool.GetElementCount(kBatchRenameNormal), 2) << "a refused text keeps the elements";
}

class BatchRenamePresetFiles : public testing::RenameTest {};

TEST_F(BatchRenamePresetFiles, FilesUpTo4096BytesLoadAndLongerOnesAreRefused) {
  if (IsSkipped())
    return;
  BatchRenameTool tool;
  // Something for the refused load to leave alone: the check after it expects this element still
  // there.
  tool.AddElement(kBatchRenameFolderName);
  const std::string head = "<setting><element type='Text' value='";
  const std::string tail = "'/></setting>";
  auto write = [&](const std::string& name, std::size_t size) {
    const std::string path = root + "/" + name;
    // Pads the value so that the whole file has exactly the given size. Head and tail take 37 + 13
    // = 50 bytes, so 4096 needs 4046 letters; a size under 50 would wrap around in the unsigned
    // subtraction.
    std::ofstream(path) << head << std::string(size - head.size() - tail.size(), 'v') << tail;
    return C(path);
  };
  EXPECT_FALSE(tool.LoadPresetFromFile(write("big.setting", 4097)));
  EXPECT_EQ(Values(tool, kBatchRenameNormal), (std::vector<std::string>{"FolderName:"}));
  EXPECT_TRUE(tool.LoadPresetFromFile(write("fits.setting", 4096)));
  // A load that succeeds replaces the elements, so FolderName is no longer at the front.
  EXPECT_EQ(tool.GetElements(kBatchRenameNormal).front()->GetType(), kBatchRenameText);
  EXPECT_FALSE(tool.LoadPresetFromFile(C(root + "/missing.setting")));
}

TEST_F(BatchRenamePresetFiles, SavingReplacesTheFileWholeAndAFailedWriteKeepsTheOldOne) {
  if (IsSkipped())
    return;
  BatchRenameTool tool;
  tool.AddElement(kBatchRenameText)->SetValue(C("first"));
  const std::string path = root + "/Mine.setting";
  ASSERT_TRUE(tool.SavePresetToFile(C(path)));
  const std::string before = Read(path);
  EXPECT_NE(before.find("value='first'"), std::string::npos);
  // Writing fails once the file would pass 100 bytes.
  tool.GetElements(kBatchRenameNormal).front()->SetValue(C("second"));
  // Passing the file size limit raises SIGXFSZ, whose default action ends the process. Ignored, it
  // lets the write fail with an error instead, which is the case wanted here.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limit = {}, saved = {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // The XML line and the opening tag already take 66 bytes, so the one element carries the file
  // past 100.
  limit.rlim_cur = 100;
  // Only the soft limit is lowered. A lowered hard limit couldn't be raised again without
  // privileges, and every later test would keep it.
  limit.rlim_max = saved.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // Kept in a variable so that the limit and the signal handling are restored before any check
  // runs or reports.
  const bool written = tool.SavePresetToFile(C(path));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(written);
  EXPECT_EQ(Read(path), before);
  for (const auto& entry : std::filesystem::directory_iterator(root))
    EXPECT_EQ(entry.path().filename(), "Mine.setting") << "no temporary file left";
  // The same save goes through once the limit is lifted, so the failure came from the limit and
  // left nothing in the way.
  ASSERT_TRUE(tool.SavePresetToFile(C(path)));
  BatchRenameTool back;
  ASSERT_TRUE(back.LoadPresetFromFile(C(path)));
  EXPECT_EQ(Values(back, kBatchRenameNormal), (std::vector<std::string>{"Text:second"}));
}

TEST_F(BatchRenamePresetFiles, TheListShowsLastUsedDefaultBuiltInsThenUserPresets) {
  if (IsSkipped())
    return;
  const std::string user = S(GetUserBatchRenamePresetFolder());
  ASSERT_FALSE(user.empty());
  // Only Zoo and alpha are expected in the list; the other three names must not appear. The two
  // are sorted without regard to case, as plain byte order would put Zoo first.
  for (const char* name : {"Zoo.setting", "alpha.setting", "Presets.Setting", "._My Preset.setting",
                           "notes.txt"})
    std::ofstream(user + "/" + name) << "<setting/>";
  std::vector<BatchRenamePresetInfo> presets;
  ListBatchRenamePresets(presets);
  // Reads presets by reference, so each call shows the latest listing as display name, file name
  // and kind.
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& p : presets)
      out.push_back(S(p.displayName) + "|" + S(p.fileName) + "|" + std::to_string(p.kind));
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Default|Default|1",
                                               "String Substitution|String Substitution|1",
                                               "alpha|alpha|2", "Zoo|Zoo|2"}));
  BatchRenameTool tool;
  tool.AddElement(kBatchRenameText);
  ASSERT_TRUE(tool.SaveLastUsedPreset());
  // Lists into the vector that still holds the earlier result; the new entry must come first, not
  // after the old ones.
  ListBatchRenamePresets(presets);
  EXPECT_EQ(names().front(), "Last Used|!!Last|0");
  BatchRenameTool last;
  EXPECT_TRUE(last.LoadLastUsedPreset());

  CString path;
  EXPECT_TRUE(GetBatchRenamePresetFile(path, C("Default"), kPresetBuiltIn));
  BatchRenameTool builtIn;
  ASSERT_TRUE(builtIn.LoadPresetFromFile(path));
  EXPECT_EQ(builtIn.GetElementCount(kBatchRenameNormal), 4);
  // No file path is given for this kind, nor for a name that would climb out of the preset folder.
  EXPECT_FALSE(GetBatchRenamePresetFile(path, C("x"), kPresetModified));
  EXPECT_FALSE(GetBatchRenamePresetFile(path, C("../x"), kPresetUser));
  ASSERT_TRUE(GetBatchRenamePresetFile(path, C("Zoo"), kPresetUser));
  EXPECT_TRUE(DeleteBatchRenamePresetFile(path));
  EXPECT_FALSE(DeleteBatchRenamePresetFile(path)) << "gone already";
  // The first call removes the file saved above, so the second finds nothing and returns false.
  EXPECT_TRUE(DeleteLastUsedBatchRenamePreset(false));
  EXPECT_FALSE(DeleteLastUsedBatchRenamePreset(false));
  EXPECT_TRUE(HasIllegalPresetNameCharacters(C("a|b")));
  EXPECT_FALSE(HasIllegalPresetNameCharacters(C("a.b")));
}

} // namespace
} // namespace KelvraUI
