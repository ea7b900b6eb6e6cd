//===- framework/tests/FileTests.cpp --------------------------------------===//
//
// Tests of entries, folders, files, volumes, file ports and containers.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "framework/files/CContainer.h"
#include "framework/files/CFilePort.h"
#include "framework/files/CStringTable.h"
#include "framework/files/CVolEntry.h"
#include "framework/files/CVolume.h"
#include "framework/runtime/CError.h"
#include "framework/support/CException.h"
#include "platform/fs/PlatFS.h"

using namespace Tarvo;

namespace {

// An empty string yields an empty result without its byte pointer being used.
std::string Utf8(const CString& s) {
  return s.Bytes() ? std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes())
                   : std::string();
}

// Passes the length explicitly, so the conversion does not rely on a terminator.
CString U(const std::string& utf8) {
  CString s;
  s.AssignUTF8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
  return s;
}

// Turns a thrown CSystemError into its code, and gives 0 when nothing was thrown. Other exception
// types pass through and fail the test.
template <class F> int32_t SystemErrorOf(F&& f) {
  try {
    f();
  } catch (const CSystemError& e) {
    return e.Code();
  }
  return 0;
}

// Compares the message as well as the type, so a CError raised for another reason gives false.
template <class F> bool ThrowsEndOfData(F&& f) {
  try {
    f();
  } catch (const CError& e) {
    CString text;
    e.GetError(text);
    return Utf8(text) == kEndOfDataError;
  }
  return false;
}

class Files : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the trailing X characters in place, which is why the template is a
    // modifiable string.
    std::string templ = std::filesystem::temp_directory_path().string() + "/files-XXXXXX";
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    char real[PATH_MAX];
    // Resolves symbolic links, since the temporary folder may itself be reached through one. Tests
    // compare entry paths with fRoot as text, and an unresolved prefix could make equal places
    // look different.
    ASSERT_NE(::realpath(templ.c_str(), real), nullptr);
    fRoot = real;
    fDir = CDirectory(U(fRoot));
  }
  void TearDown() override { std::filesystem::remove_all(fRoot); }

  std::string Write(const std::string& leaf, const std::string& bytes) {
    std::string path = fRoot + "/" + leaf;
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Read(const std::string& leaf) {
    std::ifstream in(fRoot + "/" + leaf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string fRoot;
  CDirectory fDir;
};

// Entries ------------------------------------------------------------------------------

TEST_F(Files, EmptyEntriesAnswerNothingAndClimbingThrows) {
  CVolEntry e;
  EXPECT_FALSE(e.IsValid());
  EXPECT_TRUE(e.Path().IsEmpty());
  EXPECT_TRUE(e.Name().IsEmpty());
  // Starting at 1 shows that GetTimes really writes zeros and does not leave its arguments alone.
  uint64_t c = 1, m = 1, a = 1;
  e.GetTimes(c, m, a);
  EXPECT_EQ(c + m + a, 0u);
  EXPECT_EQ(SystemErrorOf([&] { e.ParentCount(); }), -43);
  EXPECT_EQ(SystemErrorOf([&] {
              CString s;
              e.GetDisplayPath(s);
            }),
            -43);
  // An empty entry names nothing, so two of them do not count as equal.
  EXPECT_FALSE(e.Equals(CVolEntry()));
}

TEST_F(Files, NamesAndExtensions) {
  // The last dot splits the name, but a leading dot does not. The code packs up to four characters
  // from the high byte down and fills with zeros, so jpg becomes 6A 70 67 00, and letter case is
  // kept. Five characters give 0. In the final case the accented letter takes one zero byte and x
  // follows as 78, giving 00 78 00 00.
  const struct {
    const char* name;
    const char* base;
    const char* extension;
    uint32_t code;
    // clang-format off
  } cases[] = {
      {"photo.jpg", "photo", "jpg", 0x6A706700}, {"a.JPEG", "a", "JPEG", 0x4A504547},
      {"archive.tar.gz", "archive.tar", "gz", 0x677A0000}, {".profile", ".profile", "", 0},
      {"a.", "a", "", 0}, {"x.abcde", "x", "abcde", 0}, {"plain", "plain", "", 0},
      // clang-format on
      {"e.\xC3\xA9x", "e", "\xC3\xA9x", 0x00780000},
  };
  for (const auto& c : cases) {
    // The file has to exist first, because the entry below is built with create set to false.
    Write(c.name, "");
    CFile f(fDir, U(c.name), false);
    CString base, extension;
    f.GetNameBase(base);
    f.GetNameExtension(extension);
    EXPECT_EQ(Utf8(base), c.base) << c.name;
    EXPECT_EQ(Utf8(extension), c.extension) << c.name;
    EXPECT_EQ(f.GetExtension(), c.code) << c.name;
  }
}

TEST_F(Files, ChildrenByNameAndTheirKinds) {
  CDirectory sub(fDir, CString("sub"), true);
  EXPECT_TRUE(sub.IsValid());
  EXPECT_TRUE(std::filesystem::is_directory(fRoot + "/sub"));
  CFile file(sub, CString("f.txt"), true);
  EXPECT_TRUE(file.IsValid());
  // The same file reached by parent and name and by full path must compare equal.
  EXPECT_TRUE(file.Equals(CFile(U(fRoot + "/sub/f.txt"))));

  // An item of the wrong kind is refused even with create set: -1302 for a folder where a file is
  // wanted, -1407 for the reverse. A missing item without create gives -43.
  EXPECT_EQ(SystemErrorOf([&] { CFile(fDir, CString("sub"), true); }), -1302);
  EXPECT_EQ(SystemErrorOf([&] { CDirectory(sub, CString("f.txt"), true); }), -1407);
  EXPECT_EQ(SystemErrorOf([&] { CFile(fDir, CString("missing"), false); }), -43);
  EXPECT_EQ(SystemErrorOf([&] { CFile(U(fRoot)); }), -1302);
  EXPECT_EQ(SystemErrorOf([&] { CDirectory(U(fRoot + "/sub/f.txt")); }), -1407);
  EXPECT_EQ(SystemErrorOf([&] { CFile(U(fRoot + "/nothing")); }), -43);

  CFile kept = file;
  // Unlike the constructors above, MakeFile reports failure by returning false, and the entry
  // passed in keeps its earlier value.
  EXPECT_FALSE(MakeFile(fDir, CString("sub"), kept, true));
  EXPECT_TRUE(kept.Equals(file)) << "the result is left alone";
  CDirectory made;
  EXPECT_FALSE(MakeDirectory(fDir, CString("new"), made, false));
  EXPECT_FALSE(made.IsValid());
  EXPECT_TRUE(MakeDirectory(fDir, CString("new"), made, true));
  EXPECT_TRUE(made.IsValid());
  EXPECT_TRUE(DirectoryExists(fDir, CString("new")));
  EXPECT_FALSE(FileExists(fDir, CString("new")));
  EXPECT_TRUE(FileExists(sub, CString("f.txt")));

  // A folder that still holds something cannot be deleted, so f.txt has to go first. Delete also
  // leaves the entry itself invalid, which is why deleting sub a second time below gives -43.
  EXPECT_EQ(SystemErrorOf([&] { sub.Delete(); }), -47);
  file.Delete();
  EXPECT_FALSE(file.IsValid());
  sub.Delete();
  EXPECT_FALSE(std::filesystem::exists(fRoot + "/sub"));
  EXPECT_EQ(SystemErrorOf([&] { sub.Delete(); }), -43);
}

TEST_F(Files, ASlashInANameIsAColonOnDisk) {
  CFile f(fDir, CString("a/b"), true);
  // The slash is stored as a colon because a slash separates path parts on disk. Name turns it
  // back, so callers see the name they gave.
  EXPECT_TRUE(std::filesystem::exists(fRoot + "/a:b"));
  EXPECT_EQ(Utf8(f.Name()), "a/b");
  EXPECT_EQ(SystemErrorOf([&] { CFile(fDir, CString(".."), true); }), -37);
}

TEST_F(Files, PathsAndNamesGoThroughLocalisedKeysFirst) {
  // The fallback text behind the equals sign names a different path, so equality with fDir shows
  // that the dictionary entry took precedence.
  CStringTable::Get(true)->Add("/Test/Files/Folder", U(fRoot), true);
  CDirectory viaKey(CString("$$$/Test/Files/Folder=/no/such/folder"));
  EXPECT_TRUE(viaKey.Equals(fDir));
  EXPECT_TRUE(PathIsValid(CString("$$$/Test/Files/Folder=/no/such/folder")));
  // A key that no dictionary has falls back on the text behind "=".
  CDirectory viaDefault(U("$$$/Test/Files/Unknown=" + fRoot));
  EXPECT_TRUE(viaDefault.Equals(fDir));
  CFile named(fDir, CString("$$$/Test/Files/Name=report.txt"), true);
  // Names are converted before the file is created, so the key itself does not end up as the file
  // name.
  EXPECT_EQ(Utf8(named.Name()), "report.txt");
}

TEST_F(Files, PathsWithCreation) {
  const std::string target = fRoot + "/new/a/b.txt";
  CFile file;
  EXPECT_FALSE(PathToFile(U(target), file, false));
  EXPECT_FALSE(std::filesystem::exists(fRoot + "/new")) << "nothing is made without create";
  // With create, the missing folders new and new/a are made on the way to the file.
  ASSERT_TRUE(PathToFile(U(target), file, true));
  EXPECT_TRUE(std::filesystem::is_regular_file(target));
  EXPECT_EQ(Utf8(file.Path()), target);
  EXPECT_TRUE(PathIsFile(U(target)));
  EXPECT_FALSE(PathToFile(U(fRoot + "/new"), file, true))
      << "a folder is no file, even with create";

  CDirectory folder;
  CString name;
  // The trailing slash is ignored, so /x/ splits into the folder / and the name x. The last part
  // need not exist. A relative name, the root alone and an empty path have no such split and give
  // false.
  ASSERT_TRUE(PathToDirectoryAndName(CString("/x/"), folder, name, false));
  EXPECT_EQ(Utf8(folder.Path()), "/");
  EXPECT_EQ(Utf8(name), "x");
  EXPECT_FALSE(PathToDirectoryAndName(CString("x"), folder, name, false));
  EXPECT_FALSE(PathToDirectoryAndName(CString("/"), folder, name, false));
  EXPECT_FALSE(PathToDirectoryAndName(CString(""), folder, name, false));

  CDirectory deep = DirectoryFromPath(U(fRoot + "/p/q/r"), true);
  EXPECT_TRUE(deep.IsValid());
  // A path that cannot be resolved comes back as an invalid entry, so callers must check IsValid
  // rather than expect an exception.
  EXPECT_FALSE(DirectoryFromPath(U(fRoot + "/s/t"), false).IsValid());
  EXPECT_FALSE(FileFromPath(U(fRoot + "/s/t"), false).IsValid());
}

TEST_F(Files, ParentsRootsAndDisplayPaths) {
  CDirectory a(fDir, CString("a"), true);
  CFile b(a, CString("b.txt"), true);
  EXPECT_TRUE(b.Parent().Equals(a));
  EXPECT_TRUE(CDirectory(b).Equals(a));
  // The second argument says how many levels to climb: from b.txt, one leads to a and two lead to
  // fDir.
  EXPECT_TRUE(CDirectory(b, 2).Equals(fDir));

  CDirectory root(CString("/"));
  EXPECT_TRUE(root.IsRoot());
  EXPECT_FALSE(a.IsRoot());
  CDirectory up;
  // The 0 result tells a caller that climbs in a loop to stop, since the entry it gets back is the
  // root again and still valid.
  EXPECT_EQ(root.GetParent(up), 0u);
  EXPECT_TRUE(up.Equals(root)) << "a root's parent is itself";
  EXPECT_EQ(root.ParentCount(), 0u);

  CVolume volume(b);
  CString rootPath = volume.Root().Path();
  std::string prefix = Utf8(rootPath);
  // The root path may be / and already end in a slash, or be a mount point such as /tmp, which
  // needs one added. With the prefix /tmp/ the first five characters of the full path are cut off
  // and replaced by the same prefix.
  if (prefix.back() != '/')
    prefix += '/';
  CString display;
  b.GetDisplayPath(display);
  EXPECT_EQ(Utf8(display), prefix + (fRoot + "/a/b.txt").substr(prefix.size()));
  a.GetDisplayPath(display);
  EXPECT_EQ(Utf8(display).back(), '/') << "folders end in the separator";
  root.GetDisplayPath(display);
  EXPECT_EQ(Utf8(display), "/");
}

TEST_F(Files, TimesAndSignatures) {
  CFile f(fDir, CString("t"), true);
  const uint64_t before = CurrentFileTime();
  EXPECT_NE(before, 0u);
  const uint64_t modified = f.GetModifyTime();
  EXPECT_NE(modified, 0u);
  // The low 16 bits are dropped for a coarse comparison. The file is older than the reading in
  // before, but one unit of slack upward and 60 downward keep rounding or a slow run from failing
  // the test.
  EXPECT_LE(modified >> 16, (before >> 16) + 1);
  EXPECT_GE(modified >> 16, (before >> 16) - 60);

  EXPECT_EQ(f.GetType(), 0u);
  f.SetSignatures(0x4A504547, 0x4B6C7672); // 'JPEG', 'Klvr'
  // Replaces only the type; the creator set together with it one line earlier must survive.
  f.SetType(0x54455854);                   // 'TEXT'
  EXPECT_EQ(f.GetType(), 0x54455854u);
  EXPECT_EQ(f.GetCreator(), 0x4B6C7672u) << "the other code is kept";
  EXPECT_EQ(SystemErrorOf([] { CFile().GetType(); }), -43);
}

TEST_F(Files, StandardFolders) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Copied at once, because changing the environment may invalidate the pointer that getenv
  // returned.
  const std::string savedRuntime = runtime ? runtime : "";
  ::setenv("XDG_RUNTIME_DIR", fRoot.c_str(), 1); // keeps /tmp clean
  CDirectory temp(kDirectoryTemporary);
  EXPECT_TRUE(temp.IsValid());
  EXPECT_EQ(Utf8(temp.Path()), fRoot + "/kelvra");
  // The original pointer is still needed as a flag: a variable that was unset is removed again,
  // not set to an empty string.
  runtime ? (void)::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1)
          : (void)::unsetenv("XDG_RUNTIME_DIR");
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  CDirectory current{CString(cwd)};
  // The values 0 and 9 fall back to the working directory instead of throwing, and so does the
  // folder asked for on the system volume below.
  EXPECT_TRUE(CDirectory(static_cast<EDirectory>(0)).Equals(current));
  EXPECT_TRUE(CDirectory(static_cast<EDirectory>(9)).Equals(current));
  CVolume system(kVolumeSystem, 0);
  EXPECT_TRUE(CDirectory(system, kDirectoryUserApplicationSupport).Equals(current));
}

TEST_F(Files, Volumes) {
  EXPECT_GE(CountDrives(), 1u);
  CVolume first(kVolumeIndexed, 0);
  EXPECT_TRUE(first.IsOnline());
  EXPECT_EQ(Utf8(first.Root().Path()), "/");
  EXPECT_GT(first.TotalSize(), 0u);
  EXPECT_FALSE(first.IsBusy());
  // An index past the last drive throws, while index 0 is the volume mounted at /.
  EXPECT_EQ(SystemErrorOf([] { CVolume(kVolumeIndexed, 100000); }), -35);
  CVolume mine(fDir);
  // Tests the relation between the three answers, because the kind of disk that holds the
  // temporary folder varies between machines.
  EXPECT_EQ(mine.IsFixed(), !mine.IsRemovable() && !mine.IsRemote());
  EXPECT_FALSE(mine.Name().IsEmpty());
}

TEST(FilesURL, WebLinksAfterKeyConversionAreOpenedOthersDroppedSilently) {
  // Static because the launcher below is a lambda without captures and could not reach a local
  // variable. Being static it keeps its contents between repeated runs, hence the clear.
  static std::vector<std::string> launched;
  launched.clear();
  plat::fs::SetURLLauncher(
      [](const std::string& url, void*) -> int16_t {
        launched.push_back(url);
        return -36; // a failing opener is dropped silently too
      },
      nullptr);
  OpenURL(CString("file:///etc/passwd"));
  // The scheme is hidden behind a key, so it is rejected only if the check runs on the converted
  // text.
  OpenURL(CString("$$$/Test/Files/URL=javascript:alert(1)"));
  OpenURL(CString(""));
  EXPECT_TRUE(launched.empty());
  OpenURL(CString("$$$/Test/Files/Site=https://example.com/help"));
  OpenURL(CString("mailto:someone@example.com"));
  // Detaches the recording launcher so that later tests do not call it.
  plat::fs::SetURLLauncher(nullptr, nullptr);
  EXPECT_EQ(launched,
            (std::vector<std::string>{"https://example.com/help", "mailto:someone@example.com"}));
}

// File ports ------------------------------------------------------------------------------

TEST_F(Files, ReadingPastTheEndThrowsEndOfFile) {
  Write("data", "0123456789");
  CFile file(fDir, CString("data"), false);
  CFilePort port(file, kFileRead, kDataFork);
  char buffer[10];
  // The length is 10, so the read starts at 6 where 4 bytes remain; asking for 10 fails.
  EXPECT_EQ(SystemErrorOf([&] { port.ReadAt(buffer, 10, port.GetLength() - 4); }), -39);
  EXPECT_EQ(SystemErrorOf([&] { port.SetReadPosition(11); }), -40)
      << "reading positions never extend";
  EXPECT_EQ(port.GetLength(), 10u);
  // The arguments are buffer, count and offset: 3 bytes from offset 2 are 234, and the position
  // ends at 5.
  port.ReadAt(buffer, 3, 2);
  EXPECT_EQ(std::string(buffer, 3), "234");
  EXPECT_EQ(port.GetPosition(), 5u);
  EXPECT_EQ(SystemErrorOf([&] { port.Write("x", 1); }), -61);
}

TEST_F(Files, WritePositionsPastTheEndGrowTheFile) {
  CFile file(fDir, CString("grow"), true);
  CFilePort port(file, kFileReadWrite, kDataFork, 3);
  port.WriteAt("0123456789", 10, 0);
  // Goes to 10 + 100, so the file has 110 bytes at once, both for the port and on disk.
  port.SetWritePosition(port.GetLength() + 100);
  EXPECT_EQ(port.GetLength(), 110u) << "grown before any byte is written";
  EXPECT_EQ(std::filesystem::file_size(fRoot + "/grow"), 110u);

  port.SetWritePosition(10);
  port.SetWriteRelative(-5);
  EXPECT_EQ(port.GetPosition(), 5u);
  EXPECT_EQ(port.GetLength(), 110u);
  // From position 5 a step of -6 would land at -1. The refused move leaves the position at 5,
  // which the next write relies on.
  EXPECT_EQ(SystemErrorOf([&] { port.SetWriteRelative(-6); }), -40) << "never before the start";
  port.WriteRelative("ab", 2, 0);
  // The ab written at 5 and 6 ends at 7, so cutting there drops the remaining old bytes and leaves
  // 01234ab.
  port.SetLength(7);
  port.Close();
  EXPECT_FALSE(port.IsOpen());
  // Closing a closed port does nothing, but asking it for its length throws.
  port.Close();
  EXPECT_EQ(Read("grow"), "01234ab");
  EXPECT_EQ(SystemErrorOf([&] { port.GetLength(); }), -38) << "a closed port";
}

TEST_F(Files, OpeningAgainClosesTheOldForkAndFailuresLeaveItClosed) {
  Write("one", "1");
  CFile one(fDir, CString("one"), false);
  CFilePort port(one, kFileRead, kDataFork);
  CFile gone(fDir, CString("gone"), true);
  gone.Delete();
  // The port still holds the fork of one at this point. That fork is closed before the new open is
  // tried, so a failure leaves the port closed and not on the old file.
  EXPECT_EQ(SystemErrorOf([&] { port.Open(gone, kFileRead, kDataFork); }), -43);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(SystemErrorOf([&] { CFilePort(gone, kFileRead, kDataFork); }), -43);

  CFilePort rsrc(one, kFileReadWrite, kResourceFork);
  // A file without a resource fork opens as an empty one. Writing to it leaves the data fork
  // alone, as the final read of the file shows.
  EXPECT_EQ(rsrc.GetLength(), 0u);
  rsrc.WriteAt("res", 3, 0);
  rsrc.Close();
  CFilePort again(one, kFileRead, kResourceFork);
  char buffer[3];
  again.ReadAt(buffer, 3, 0);
  EXPECT_EQ(std::string(buffer, 3), "res");
  EXPECT_EQ(Read("one"), "1");
}

// Containers --------------------------------------------------------------------------------

TEST(Containers, MemoryContainerBasics) {
  // The 16 does not count as length: the container starts empty, so reading one byte already
  // fails.
  CMemoryContainer c(16);
  EXPECT_TRUE(ThrowsEndOfData([&] { c.Get_unum8(); }));
  c.Put_unum32(1);
  EXPECT_EQ(c.GetLength(), 4u);
  EXPECT_EQ(c.GetPosition(), 4u);
  c.SetReadPosition(0);
  EXPECT_EQ(c.Get_unum32(), 1u);

  char buffer[4];
  c.SetReadPosition(0);
  c.Get(buffer, 4);
  EXPECT_EQ(c.GetPosition(), c.GetLength()) << "exactly the remaining bytes";
  // Three bytes remain from position 1, so a request for four throws before the position moves.
  c.SetReadPosition(1);
  EXPECT_TRUE(ThrowsEndOfData([&] { c.Get(buffer, 4); }));
  EXPECT_EQ(c.GetPosition(), 1u) << "nothing moved";
  // Requests for zero bytes succeed in the middle and at the very end, and change neither length
  // nor position.
  c.Get(buffer, 0);
  c.SetReadPosition(4);
  c.Get(buffer, 0);
  c.Put(buffer, 0);
  c.Skip(0);
  c.Pad(0);
  EXPECT_EQ(c.GetLength(), 4u);
  EXPECT_TRUE(ThrowsEndOfData([&] { c.SetReadPosition(5); }));
  EXPECT_TRUE(ThrowsEndOfData([&] { c.Skip(1); }));
  // Moving the write position past the end adds bytes, whereas the read position and Skip above
  // refuse to pass it.
  c.SetWritePosition(5);
  EXPECT_EQ(c.GetLength(), 5u);
  EXPECT_EQ(c.Block().Size(), 5u);
  c.SetWritePosition(10);
  // The position was 10 and is pulled back to the new end, so it cannot point past the data.
  c.SetLength(2);
  EXPECT_EQ(c.GetPosition(), 2u);
  EXPECT_EQ(c.Block().Size(), 2u);
}

TEST(Containers, ByteSwapping) {
  CMemoryContainer c(16);
  c.fByteSwap = true;
  c.Put_unum16(0x1234);
  // The pointer is taken once and reused. The writes it is checked against come to 2 + 4 + 4 = 10
  // bytes, within the 16 asked for; do not read through it after larger writes, which may move the
  // block.
  const auto* bytes = static_cast<const unsigned char*>(c.Block().Data());
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[1], 0x34);
  c.Put_unum32(0x01020304);
  EXPECT_EQ(bytes[2], 0x01);
  const uint16_t units[] = {0x4142, 0x4344};
  // Swaps inside each 2-byte element and keeps the element order, so the first one lands at offset
  // 6 as 41 42.
  c.PutArrayN<2>(units, 2);
  EXPECT_EQ(bytes[6], 0x41);
  EXPECT_EQ(units[0], 0x4142) << "the caller's memory is not changed";
  double d = 1.5;
  c.PutType<8>(&d);
  c.Put_bool8(true);
  c.SetReadPosition(0);
  EXPECT_EQ(c.Get_unum16(), 0x1234);
  EXPECT_EQ(c.Get_sig32(), 0x01020304u);
  uint16_t back[2];
  c.GetArrayN<2>(back, 2);
  EXPECT_EQ(back[1], 0x4344);
  EXPECT_EQ(c.Get_float64(), 1.5);
  EXPECT_TRUE(c.Get_bool8());

  CMemoryContainer target(8);
  // Offset 2 is where the 32-bit value starts. GetBuffer copies its four stored bytes together
  // with the swap setting and rewinds the target, so the value reads back unchanged.
  c.SetReadPosition(2);
  c.GetBuffer(target, 4);
  EXPECT_EQ(target.GetLength(), 4u);
  EXPECT_EQ(target.GetPosition(), 0u);
  EXPECT_TRUE(target.fByteSwap);
  EXPECT_EQ(target.Get_unum32(), 0x01020304u);
  EXPECT_TRUE(ThrowsEndOfData([&] { c.GetBuffer(target, 1u << 30); }))
      << "checked before allocating";
}

TEST(Containers, BlockContainerGrowsTheCallersBlock) {
  CMemoryBlock block(16);
  {
    // The container starts with the block's 16 bytes as its length and position 0. Four bytes
    // written at 14 need 18, and the caller's block itself has grown to that size once the
    // container is gone.
    CBlockContainer c(block);
    EXPECT_EQ(c.GetLength(), 16u);
    EXPECT_EQ(c.GetPosition(), 0u);
    c.SetWritePosition(14);
    c.Put("abcd", 4);
  }
  EXPECT_EQ(block.Size(), 18u);
  EXPECT_EQ(std::memcmp(static_cast<char*>(block.Data()) + 14, "abcd", 4), 0);
}

TEST_F(Files, FileContainers) {
  CFile file(fDir, CString("c"), true);
  {
    // The inner scope ends the container before the size on disk is checked. Four bytes, a jump to
    // 10 and one more byte make 11.
    CFileContainer c(file, kFileReadWrite, kDataFork);
    c.Put_unum32(7);
    c.SetWritePosition(10);
    c.Put_unum8(1);
    EXPECT_EQ(c.GetLength(), 11u);
  }
  EXPECT_EQ(std::filesystem::file_size(fRoot + "/c"), 11u);
  CFilePort port(file, kFileRead, kDataFork);
  CFileContainer c(port);
  EXPECT_EQ(c.GetLength(), 11u);
  EXPECT_EQ(c.Get_unum32(), 7u);
  // Four bytes are read, so skipping six leads to offset 10, the last byte.
  c.Skip(6);
  EXPECT_EQ(c.Get_unum8(), 1);
  // A container over a file reports the end with the same message as one in memory, not with the
  // port's own -39.
  EXPECT_TRUE(ThrowsEndOfData([&] { c.Get_unum8(); }));
  EXPECT_TRUE(port.IsOpen()) << "the caller's port stays open";
  EXPECT_EQ(SystemErrorOf([&] { c.Put_unum8(2); }), -61);
  EXPECT_EQ(c.GetLength(), 11u) << "a failed write changes nothing";
  EXPECT_EQ(SystemErrorOf([&] { CFileContainer(CFile(), kFileRead, kDataFork); }), -43);
}

} // namespace
