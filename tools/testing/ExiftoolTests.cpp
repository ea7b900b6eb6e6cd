// ExiftoolTests.cpp - exiftool kept open answers as a fresh start does.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Exiftool.h"

namespace {

namespace fs = std::filesystem;
using kelvra_testing::Exiftool;
using kelvra_testing::ExiftoolArguments;

// Asks the shell rather than Exiftool(), so a missing program skips a test instead of failing it.
// "command -v" exits non-zero when PATH holds no such name.
bool HaveExiftool() { return std::system("command -v exiftool >/dev/null 2>&1") == 0; }

// What /bin/sh makes of COMMAND: its stdout, its stderr and its exit status.
kelvra_testing::ExiftoolResult BySh(const std::string& command, const std::string& folder) {
  // popen hands back stdout alone, so stderr takes the way round through a file in FOLDER. That
  // keeps the two streams apart, as ExiftoolResult does.
  const std::string err = folder + "/sh-stderr";
  kelvra_testing::ExiftoolResult r;
  if (FILE* p = ::popen((command + " 2>'" + err + "'").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      r.out.append(buffer, n);
    const int status = ::pclose(p);
    // pclose gives a wait status, not an exit status: exit 1 arrives as 256 on Linux and has to be
    // unpacked. A shell ended by a signal counts as -1, the value that status also keeps when
    // popen fails.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Read only after pclose, which waits for the shell to end; before that the file could still
  // lack its last lines.
  std::ifstream in(err, std::ios::binary);
  r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

TEST(ExiftoolArguments, TakesPlainExiftoolCommandsOnly) {
  using Args = std::vector<std::string>;
  // The program's name is dropped and the quotes are gone: what is left is what exiftool would
  // find in its argument list.
  EXPECT_EQ(ExiftoolArguments("exiftool -s3 -XMP:Rating '/a b/c.jpg'"), (Args{"-s3", "-XMP:Rating", "/a b/c.jpg"}));
  // Quoted, the "|" is text and not a pipe. An escaped blank joins "a" and "b" into one word, and
  // the empty quotes after "-x=" add nothing but don't end the word.
  EXPECT_EQ(ExiftoolArguments("exiftool  -sep '|' \"-Title=it's \\\"x\\\"\" a\\ b -x=''"),
            (Args{"-sep", "|", "-Title=it's \"x\"", "a b", "-x="}));
  // Between double quotes a backslash goes only before $, `, ", another backslash or a new line.
  // Before "b" it stays, as in sh.
  EXPECT_EQ(ExiftoolArguments("exiftool \"a\\b\""), (Args{"a\\b"}));
  // An empty list is an answer too: the command runs exiftool without arguments. It differs from
  // no value, which sends a command to the shell.
  EXPECT_EQ(ExiftoolArguments("exiftool"), Args{});
  // Most of these hold a character that the shell would act on. "cjpeg" and "exiftoolx" fail on
  // the first word, which must match in full, "'open" on its missing end quote, and "-" because
  // stdin carries the session's arguments.
  for (const char* shell : {"exiftool -T a.jpg 2>/dev/null", "exiftool a.jpg | head", "exiftool a; rm b",
                            "exiftool \"$HOME/a\"", "exiftool `x`", "exiftool *.jpg", "exiftool ~/a.jpg",
                            "exiftool a.jpg # note", "exiftool -TagsFromFile a -all<b", "exiftool -",
                            "exiftool 'open", "cjpeg a.ppm", "exiftoolx a", "exiftool a &&  b", "exiftool a\nb"})
    EXPECT_FALSE(ExiftoolArguments(shell)) << shell;
}

// Reads, writes, errors and warnings come out of the open exiftool as out
// of one started for the command, and the files it wrote are the same.
TEST(Exiftool, AnswersAsAFreshStart) {
  if (!HaveExiftool())
    GTEST_SKIP() << "exiftool not installed";
  // An array and not a pointer to a literal, since mkdtemp writes the folder's name over the X's.
  char made[] = "/tmp/kelvra-exiftool-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string dir = made;
  // The smallest JPEG: a gray 1x1 picture, as exiftool can write into it.
  const unsigned char jpeg[] = {
      0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09,
      0x09, 0x08, 0x0A, 0x0C, 0x14, 0x0D, 0x0C, 0x0B, 0x0B, 0x0C, 0x19, 0x12, 0x13, 0x0F, 0x14, 0x1D, 0x1A, 0x1F,
      0x1E, 0x1D, 0x1A, 0x1C, 0x1C, 0x20, 0x24, 0x2E, 0x27, 0x20, 0x22, 0x2C, 0x23, 0x1C, 0x1C, 0x28, 0x37, 0x29,
      0x2C, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1F, 0x27, 0x39, 0x3D, 0x38, 0x32, 0x3C, 0x2E, 0x33, 0x34, 0x32, 0xFF,
      0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,
      0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x2A, 0x9F, 0xFF, 0xD9};
  // Both pictures start from the same bytes; only then can they be compared byte for byte after
  // each command.
  for (const char* name : {"a.jpg", "b.jpg"})
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), sizeof jpeg);
  const std::string a = "'" + dir + "/a.jpg'", b = "'" + dir + "/b.jpg'";
  // Each command runs on a.jpg by sh and on b.jpg kept open, in turn.
  const std::vector<std::string> commands{
      "exiftool -q -overwrite_original '-XMP-dc:Title=Harbour\\ at dawn' -XMP:Rating=3 -IPTC:Keywords=a FILE",
      "exiftool -s3 -XMP-dc:Title -XMP:Rating FILE",
      "exiftool -T -f -n -XMP:Rating -XMP:Label FILE FILE",
      "exiftool -a -G1 -s -e -n --File:all --System:all FILE",
      "exiftool -q -overwrite_original '-XMP-dc:Description=two\nlines' '-XMP-dc:Creator=  lead' FILE",
      "exiftool -s3 -sep '|' -XMP-dc:Description -XMP-dc:Creator FILE",
      "exiftool -validate -warning -a FILE",
      "exiftool -s3 -Rating '" + dir + "/missing.jpg'",
      "exiftool -q -overwrite_original -XMP:Rating=x FILE",
      "exiftool -b -XMP FILE",
      "exiftool -if '$XMP:Rating eq 5' -s3 -Rating FILE",
      "exiftool -q -overwrite_original -all= FILE",
      "exiftool -s3 -XMP:all FILE",
  };
  // The order counts: reads see what the writes before them left in the file, and the last read
  // looks for XMP after "-all=" took the tags out.
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    std::string byShell = command, kept = command;
    // Loops because a command may name FILE twice, as the "-T" one does. The command for the
    // missing picture names it nowhere and stays the same on both sides.
    for (size_t at; (at = byShell.find("FILE")) != std::string::npos;)
      byShell.replace(at, 4, a);
    for (size_t at; (at = kept.find("FILE")) != std::string::npos;)
      kept.replace(at, 4, b);
    // A command that the parser leaves to the shell would test nothing here, and there would be no
    // arguments to pass on below, so the test stops.
    const auto args = ExiftoolArguments(kept);
    ASSERT_TRUE(args);
    const kelvra_testing::ExiftoolResult want = BySh(byShell, dir), got = Exiftool(*args);
    // The two runs name different pictures in their output and messages. The shell's text is
    // turned to b.jpg before comparing; the 6 added to the folder's length is "/a.jpg".
    std::string wantOut = want.out, wantErr = want.err;
    for (size_t at; (at = wantOut.find(dir + "/a.jpg")) != std::string::npos;)
      wantOut.replace(at, dir.size() + 6, dir + "/b.jpg");
    for (size_t at; (at = wantErr.find(dir + "/a.jpg")) != std::string::npos;)
      wantErr.replace(at, dir.size() + 6, dir + "/b.jpg");
    EXPECT_EQ(got.out, wantOut);
    EXPECT_EQ(got.err, wantErr);
    EXPECT_EQ(got.status, want.status);
    // Compared after reads as well as writes, so the first command that makes the files differ is
    // the one named in the trace.
    std::ifstream fa(dir + "/a.jpg", std::ios::binary), fb(dir + "/b.jpg", std::ios::binary);
    const std::string bytesA((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
    const std::string bytesB((std::istreambuf_iterator<char>(fb)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytesA, bytesB) << "the files differ after the command";
  }
  // A change of the environment starts a session of its own, which sees it.
  const char* tz = std::getenv("TZ");
  // Copied before setenv, which may change or free the text that getenv pointed to.
  const std::string oldTz = tz ? tz : "";
  ::setenv("TZ", "America/Sao_Paulo", 1);
  const auto offset = Exiftool({"-d", "%z", "-s3", "-FileModifyDate", dir + "/b.jpg"});
  // The shell inherits the new TZ through popen, so both sides should give the same offset. A
  // session kept from before the change would still answer in the old zone.
  EXPECT_EQ(offset.out, BySh("exiftool -d %z -s3 -FileModifyDate '" + dir + "/b.jpg'", dir).out);
  // A TZ that was unset is unset again: an empty one is not the same to the programs started
  // later.
  if (tz)
    ::setenv("TZ", oldTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  fs::remove_all(dir);
}

// A command that gets no answer in its time ends its session; the next
// command is answered by a fresh one.
TEST(Exiftool, ACommandPastItsTimeOutEndsItsSession) {
  if (!HaveExiftool())
    GTEST_SKIP() << "exiftool not installed";
  char made[] = "/tmp/kelvra-exiftool-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string dir = made, file = dir + "/a.txt";
  std::ofstream(file) << "text\n";
  // The condition sleeps for a minute before it lets the file through.
  const auto stuck = Exiftool({"-if", "sleep 60; 1", "-s3", "-FileType", file}, std::chrono::milliseconds(300));
  // Run() gives up after 300 ms and Exiftool() kills the session without waiting out the minute.
  // It then clears the result, so the status is back at its default of -1 and no partial output is
  // left.
  EXPECT_EQ(stuck.status, -1);
  EXPECT_EQ(stuck.out, "");
  // No session is left at this point, so this call has to start one. It passes no time-out and
  // waits as long as the answer takes.
  const auto next = Exiftool({"-ver"});
  EXPECT_EQ(next.status, 0);
  EXPECT_EQ(next.out, BySh("exiftool -ver", dir).out);
  fs::remove_all(dir);
}

} // namespace
