/*
 * Checks the buffered file stream and the chunked cache that reads through a stream. Stream calls
 * go through the procs table, and the position they report is that of the caller, not that of the
 * file behind the buffer. The cache loads aligned chunks on demand and returns pointers into them,
 * which the tests compare with the source bytes. Temporary files are removed when a test ends.
 */
#include <unistd.h>

#include <cstdio>
#include <string>

#include "MDTestUtil.h"
#include "fetchora/imagelibrary/metadata/MDFileType.h"

namespace {

class StreamTest : public MetadataTest {
protected:
  std::string TempFile(const Bytes& contents) {
    // mkstemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/md-stream-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    close(fd);
    files.push_back(name);
    return name;
  }
  void TearDown() override {
    for (const std::string& f : files)
      std::remove(f.c_str());
    MetadataTest::TearDown();
  }
  std::vector<std::string> files;
};

// The pattern runs through all 256 byte values before it repeats, as 7 is odd, so data shifted by
// a few bytes does not compare equal.
Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

TEST_F(StreamTest, ReadTellSeekAndSize) {
  const Bytes contents = Counting(9000);
  int32_t word = -1;
  _t_ZQStmRec* s = nullptr;
  ASSERT_EQ(MDOpenStreamFromFilePath(TempFile(contents).c_str(), &word, &s), 0);
  EXPECT_EQ(word, 0);
  EXPECT_STREQ(s->procs->typeName, "ZQStubStm");
  EXPECT_EQ(s->procs->fTell(s), 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ZQfgetc(s), contents[i]);
  EXPECT_EQ(s->procs->fTell(s), 5);
  // The first read filled a buffer of 4096 bytes, of which five are used up.
  EXPECT_EQ(s->procs->fAvail(s), 4096 - 5);
  EXPECT_EQ(s->procs->unGetc(0x55, s), 0x55);
  EXPECT_EQ(ZQfgetc(s), 0x55);
  // Asking for the size must not move the position, which the next check confirms.
  EXPECT_EQ(MDGetFileSize(s), 9000);
  EXPECT_EQ(s->procs->fTell(s), 5);
  uint8_t buffer[5000];
  // The request is larger than the 4091 bytes left in the buffer, so it joins buffered bytes and
  // bytes from the file.
  EXPECT_EQ(s->procs->fRead(buffer, 1, 5000, s), 5000u);
  EXPECT_EQ(Bytes(buffer, buffer + 5000), Bytes(contents.begin() + 5, contents.begin() + 5005));
  EXPECT_EQ(s->procs->fSeek(s, 8990, 0), 0);
  // Only ten bytes remain from 8990 to 9000. The short read sets the end flag 0x08.
  EXPECT_EQ(s->procs->fRead(buffer, 1, 100, s), 10u);
  EXPECT_TRUE(s->flags & 0x08);
  EXPECT_EQ(MDCloseStream(word, s), 0);
}

TEST_F(StreamTest, WriteThroughTheBufferAndDirectly) {
  const std::string path = TempFile({});
  int32_t word;
  _t_ZQStmRec* s;
  ASSERT_EQ(MDOpenStreamToFilePath(path.c_str(), &word, &s), 0);
  for (int i = 0; i < 5000; ++i)
    ZQfputc('a' + i % 26, s);
  EXPECT_EQ(s->procs->fTell(s), 5000);
  const char tail[] = "tail";
  EXPECT_EQ(s->procs->fWrite(tail, 1, 4, s), 4u);
  // A stream opened for writing reads nothing and sets the error flag 0x10.
  EXPECT_EQ(s->procs->fRead(nullptr, 1, 1, s), 0u);
  EXPECT_TRUE(s->flags & 0x10);
  EXPECT_EQ(MDCloseStream(word, s), 0);
  FILE* f = MDFileOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The string is longer than the expected 5004 bytes, so surplus output would show in its size.
  std::string back(5010, '\0');
  back.resize(std::fread(back.data(), 1, back.size(), f));
  std::fclose(f);
  ASSERT_EQ(back.size(), 5004u);
  EXPECT_EQ(back[25], 'z');
  EXPECT_EQ(back.substr(5000), "tail");
}

TEST_F(StreamTest, EmptyPathsAreRefusedButTheStubKeepsItsFallback) {
  int32_t word;
  // The pointer starts as something other than null, so the check below proves that the failed
  // open cleared it.
  _t_ZQStmRec* s = reinterpret_cast<_t_ZQStmRec*>(1);
  EXPECT_EQ(MDOpenStreamFromFilePath("", &word, &s), kMDNotFound);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(MDOpenStreamToFilePath(nullptr, &word, &s), kMDNotFound);
  EXPECT_EQ(MDOpenStreamFromFilePath("/nonexistent/x", &word, &s), kMDNotFound);

  FILE* f = tmpfile();
  std::fputs("xyz", f);
  std::rewind(f);
  // An empty path with an open FILE uses that FILE but only borrows it: closing the stream leaves
  // it to the caller.
  s = ZQStubStmFOpen("", f, "rb", PtZQHeapZone());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ZQStubStmFields(s)->borrowed, 1);
  EXPECT_EQ(ZQfgetc(s), 'x');
  s->procs->fClose(s);
  EXPECT_EQ(std::fgetc(f), EOF); // still open: the stream had read ahead
  std::fclose(f);
  EXPECT_EQ(ZQStubStmFOpen("x", nullptr, "rb", nullptr), nullptr);
}

TEST_F(StreamTest, PipesAreUnbufferedAndDoNotSeek) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "ab", 2), 2);
  // With the write end closed, a read behind the two bytes meets the end of the data instead of
  // blocking.
  close(fds[1]);
  FILE* f = fdopen(fds[0], "rb");
  _t_ZQStmRec* s = ZQStubStmFOpen(nullptr, f, "rb", PtZQHeapZone());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ZQStubStmFields(s)->unbuffered, 1);
  EXPECT_EQ(s->procs->fSeek(s, 0, 0), -1);
  EXPECT_EQ(ZQfgetc(s), 'a');
  EXPECT_EQ(std::fgetc(f), 'b'); // nothing was buffered
  s->procs->fClose(s);
  std::fclose(f);
}

TEST_F(StreamTest, CacheChunksAreAlignedAndShared) {
  data = Counting(9000);
  stream = CharVecZQStmOpen(data.data(), 9000, true);
  MDFileCache* cache = CreateFileCache(stream, 9000);
  // The range 4090 to 4100 crosses 4096, so the chunk is widened to 0 to 8192.
  uint8_t* p = PointerToFileCache(cache, 4090, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], data[4090]);
  EXPECT_EQ(cache->chunks->offset, 0);
  EXPECT_EQ(cache->chunks->length, 8192);
  EXPECT_EQ(cache->loadedEnd, 8192);

  p = PointerToFileCache(cache, 8100, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Bytes(p, p + 100), Bytes(data.begin() + 8100, data.begin() + 8200));
  // 8100 rounds down to 4096, and the end 8200 rounds up to 12288. The chunk is cut at the file's
  // end, 9000 - 4096 = 4904 bytes, while loadedEnd keeps the rounded value.
  EXPECT_EQ(cache->current->offset, 4096);
  EXPECT_EQ(cache->current->length, 4904);
  EXPECT_EQ(cache->loadedEnd, 12288);
  EXPECT_EQ(p, cache->current->bytes + (8100 - 4096));

  // Served from a covering chunk, new or old.
  EXPECT_NE(PointerToFileCache(cache, 100, 50), nullptr);
  EXPECT_EQ(cache->current->offset, 0);
  EXPECT_EQ(cache->chunks->next->next, nullptr);

  // 8000 + 1000 ends exactly at the file's end and is allowed; one byte more is not. The size
  // limit has its own error, kMDNoMemory, although that range also leaves the file.
  EXPECT_EQ(LoadFileCache(cache, 8000, 1000), 0);
  EXPECT_EQ(LoadFileCache(cache, 8000, 1001), kMDBadArgument);
  EXPECT_EQ(LoadFileCache(cache, -1, 2), kMDBadArgument);
  EXPECT_EQ(LoadFileCache(cache, 0, 0x10000001), kMDNoMemory);
  EXPECT_EQ(PointerToFileCache(cache, 9000, 1), nullptr);
  // Destroying frees the chunks but not the cache structure, which can still be read and is freed
  // separately.
  DestroyFileCache(cache);
  EXPECT_EQ(cache->chunks, nullptr);
  EXPECT_EQ(cache->size, 9000);
  MDBasicFree(cache);
}

TEST_F(StreamTest, TheCacheHoldsAtMostTwiceTheFile) {
  Bytes big(3 << 20);
  data = big;
  stream = CharVecZQStmOpen(data.data(), static_cast<long>(data.size()), true);
  MDFileCache* cache = CreateFileCache(stream, static_cast<int32_t>(data.size()));
  // Overlapping ranges that no chunk covers: each starts a new chunk.
  int loaded = 0;
  for (int64_t offset = 0; offset < 40; ++offset) {
    if (LoadFileCache(cache, offset * 4096, int64_t{2} << 20) != 0)
      break;
    ++loaded;
  }
  // Each range starts 4096 bytes after the one before and so ends outside its chunk. Three chunks
  // of 2 MiB reach twice the 3 MiB file, and the fourth is refused.
  EXPECT_EQ(loaded, 3); // 6 MiB of chunks at most
  EXPECT_LE(cache->heldBytes, int64_t{6} << 20);
  DestroyFileCache(cache);
  MDBasicFree(cache);
}

TEST_F(StreamTest, UnreadableStreamsGiveReadErrors) {
  data = Counting(100);
  stream = CharVecZQStmOpen(data.data(), 100, true);
  MDFileCache* cache = CreateFileCache(stream, 5000); // claims more than the stream has
  EXPECT_EQ(LoadFileCache(cache, 4096, 10), kMDReadError);
  // A chunk that could not be filled must not stay in the list, where a later request could find
  // it.
  EXPECT_EQ(cache->chunks, nullptr);
  DestroyFileCache(cache);
  MDBasicFree(cache);
}

} // namespace
