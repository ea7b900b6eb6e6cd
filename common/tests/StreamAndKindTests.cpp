//===- common/tests/StreamAndKindTests.cpp --------------------------------===//
//
// Binary streams and the kind and MIME tables.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/BinaryStream.h"
#include "common/FileSystemUtilities.h"
#include "common/tests/TestFolder.h"
#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"
#include "framework/support/CException.h"

using KelvraCommon::FileSystemUtilities;
using KelvraCommon::TReadStream;
using KelvraCommon::TWriteStream;
using Tarvo::CString;

namespace {

// The length is passed explicitly because stream data holds zero bytes, at which a C-string
// constructor would stop.
std::string BlockBytes(const Tarvo::CMemoryBlock& block) {
  return std::string(static_cast<const char*>(block.Data()), block.Size());
}

std::string Utf8(const CString& s) {
  return s.Bytes() ? std::string(reinterpret_cast<const char*>(s.UTF8Bytes()), s.Bytes())
                   : std::string();
}

CString FromUtf8(const char* s) {
  CString out;
  out.AssignUTF8(reinterpret_cast<const unsigned char*>(s), std::strlen(s));
  return out;
}

// Only the reading half: bytes laid out by hand are decoded through a block, a container and a
// stream. An exception from the read passes on to the caller, which the truncated-data test
// depends on.
CString RoundTrip(const std::string& bytes) {
  Tarvo::CMemoryBlock block;
  block.Assign(bytes.data(), 0, bytes.size());
  Tarvo::CBlockContainer container(block);
  TReadStream in(&container, false);
  return in.GetUTF16String();
}

TEST(BinaryStreams, UTF16StringsCarryACountWithTheirTerminator) {
  // The count is a little-endian 32-bit number of UTF-16 units, terminator included. "abc" gives 3
  // + 1 = 4 units, so 4 + 4 * 2 = 12 bytes; the third text is a surrogate pair, so 3 units and 10
  // bytes. An empty string is a bare zero count with no terminator.
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"", std::string("\0\0\0\0", 4)},
      {"abc", std::string("\4\0\0\0a\0b\0c\0\0\0", 12)},
      {"\xF0\x9F\x98\x80", std::string("\3\0\0\0\x3D\xD8\x00\xDE\0\0", 10)},
  };
  for (const auto& c : cases) {
    Tarvo::CMemoryBlock block;
    std::unique_ptr<TWriteStream> out(KelvraCommon::MakeWriteMemoryStream(block));
    out->PutUTF16String(FromUtf8(c.text));
    EXPECT_EQ(BlockBytes(block), c.bytes) << c.text;
    EXPECT_EQ(Utf8(RoundTrip(c.bytes)), c.text);
  }
  // Two zero units read as empty, and "hi" without a terminator keeps both letters, so the reader
  // must not cut off the last unit unseen.
  EXPECT_TRUE(RoundTrip(std::string("\2\0\0\0\0\0\0\0", 8)).IsEmpty());
  EXPECT_EQ(Utf8(RoundTrip(std::string("\2\0\0\0h\0i\0", 8))), "hi");
}

TEST(BinaryStreams, ByteSwappingWritesBigEndian) {
  Tarvo::CMemoryBlock block;
  std::unique_ptr<TWriteStream> out(KelvraCommon::MakeWriteMemoryStream(block));
  out->PutLong(1);
  // SetByteSwap() returns the setting it replaces, hence false here and true below.
  EXPECT_FALSE(out->SetByteSwap(true));
  out->PutLong(1);
  out->PutWord(0x0102);
  EXPECT_TRUE(out->SetByteSwap(true));
  EXPECT_EQ(BlockBytes(block), std::string("\1\0\0\0\0\0\0\1\1\2", 10));

  Tarvo::CBlockContainer container(block);
  TReadStream in(&container, false);
  EXPECT_EQ(in.GetLong(), 1);
  // The setting leaves no mark in the data, so the reader has to switch at the writer's offset,
  // after the first four bytes.
  in.SetByteSwap(true);
  EXPECT_EQ(in.GetLong(), 1);
  EXPECT_EQ(in.GetWord(), 0x0102);
}

TEST(BinaryStreams, ReadingPastTheDataFailsWithoutMoving) {
  // The count claims 0x7FFFFFFF units while two bytes follow. The literal is split because "a" and
  // "b" are hex digits and would otherwise join the \x7F escape.
  EXPECT_THROW(RoundTrip(std::string("\xFF\xFF\xFF\x7F"
                                     "ab",
                                     6)),
               Tarvo::CException);
  Tarvo::CMemoryBlock block;
  block.Assign("ab", 0, 2);
  Tarvo::CBlockContainer container(block);
  TReadStream in(&container, false);
  EXPECT_THROW(in.GetLong(), Tarvo::CException);
  EXPECT_EQ(in.GetPosition(), 0u);
}

class FileStreams : public common_test::TestFolder {};

TEST_F(FileStreams, AReadStreamOverAFileClosesItWhenDeleted) {
  Write("data", std::string("\3\0\0\0o\0k\0\0\0", 10));
  Tarvo::CFile file(S(Path("data")));
  // The caller owns the stream. Its length stays that of the whole file, 4 + 3 * 2 = 10 bytes,
  // after the string has been read to the end.
  TReadStream* in = KelvraCommon::MakeReadFileStream(file);
  EXPECT_EQ(B(in->GetUTF16String()), "ok");
  EXPECT_EQ(in->GetLength(), 10u);
  delete in;
  Tarvo::CFile missing;
  EXPECT_THROW(KelvraCommon::MakeReadFileStream(missing), Tarvo::CException);
}

TEST(FileKinds, ExtensionsTypesAndMIMETypes) {
  // Extensions come without their dot: ".jpg" is not recognised. An unknown extension still
  // outranks the type code and is lowercased behind "application/x-"; the type decides only when
  // the extension is empty.
  const struct {
    const char* extension;
    uint32_t type;
    const char* mime;
  } mimes[] = {
      {"JPG", 0, "image/jpeg"},
      {"abc", 0x41424344, "application/x-abc"},
      {"", 0x41424344, "application/binary"},
      {"", 0x54494646, "image/tiff"},
      {"NEF", 0, "image/gloam"},
      {".jpg", 0, "application/x-.jpg"},
      {"ABC", 0, "application/x-abc"},
      {"", 0x5A495020, "application/zip"},
  };
  for (const auto& c : mimes)
    EXPECT_EQ(
        Utf8(FileSystemUtilities::ConvertFileExtensionToMIMEType(CString(c.extension), c.type)),
        c.mime)
        << c.extension;

  // Unlike the MIME lookup, this one makes nothing up: an unlisted extension gives an empty
  // string.
  const struct {
    const char* extension;
    const char* kind;
  } kinds[] = {{"JPG", "JPEG file"},
               {"collection", "Kelvra Collection file"},
               {"hp", "C++ header file"},
               {".jpg", ""},
               {"", ""},
               {"png", ""}};
  for (const auto& c : kinds)
    EXPECT_EQ(Utf8(FileSystemUtilities::ConvertFileExtensionToString(CString(c.extension))), c.kind)
        << c.extension;

  // Matching ignores case, but what follows an unlisted "application/x-" is returned in its own
  // case, so "X-Foo" gives "Foo". Other unlisted types give an empty string.
  const struct {
    const char* mime;
    const char* kind;
  } mimeKinds[] = {{"image/jpeg", "JPEG file"},
                   {"text/csv", "CSV data file"},
                   {"IMAGE/X-TARGA", "Truevision Targa graphic"},
                   {"application/x-foo", "foo"},
                   {"APPLICATION/X-Foo", "Foo"},
                   {"application/zip", ""},
                   {"video/unknown", ""}};
  for (const auto& c : mimeKinds)
    EXPECT_EQ(Utf8(FileSystemUtilities::ConvertMIMETypeToString(CString(c.mime))), c.kind)
        << c.mime;
}

} // namespace
