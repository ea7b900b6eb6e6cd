/*
 * Exercises the in-memory stream, the client-procedure stream and the shared error procedures,
 * mostly through the procs table of each record. ReadProc and WriteProc log every call as its
 * count, plus "E" for an end call, so a test can compare the exact sequence of buffer hand-overs.
 * The fixture keeps the layer started around each test, and streams are closed or destroyed before
 * it shuts down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SupportFixture.h"
#include "fetchora/support/ZQStream.h"

namespace {

class ZQStreamTest : public SupportLayerTest {
 protected:
  // Each byte equals its index, so a value read also tells the position it came from.
  uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

TEST_F(ZQStreamTest, VectorReadStopsAtTheEndWithWholeItems) {
  _t_ZQStmRec* stm = CharVecZQStmOpen(data, 10, true);
  ASSERT_NE(stm, nullptr);
  EXPECT_EQ(stm->flags & (kZQStmReadable | kZQStmPositionable), kZQStmReadable | kZQStmPositionable);
  EXPECT_STREQ(stm->procs->typeName, "ReadFromCharVec");
  uint8_t out[12] = {};
  // Four items of 3 bytes ask for 12 and only 10 exist: three whole items are counted, yet the
  // tenth byte is copied too.
  EXPECT_EQ(stm->procs->fRead(out, 3, 4, stm), 3u);
  EXPECT_TRUE(stm->flags & kZQStmEOF);
  EXPECT_EQ(std::memcmp(out, data, 10), 0);
  EXPECT_EQ(ZQfgetc(stm), -1);
  EXPECT_EQ(stm->procs->fClose(stm), 0);
}

TEST_F(ZQStreamTest, VectorPositionsAndMapping) {
  _t_ZQStmRec* stm = CharVecZQStmOpen(data, 10, true);
  // The last argument picks the origin: 0 the start, 1 the current position, 2 the end. Here 10 -
  // 2 gives 8.
  EXPECT_EQ(stm->procs->fSeek(stm, -2, 2), 0);
  EXPECT_EQ(stm->procs->fAvail(stm), 2);
  EXPECT_EQ(stm->procs->fTell(stm), 8);
  EXPECT_EQ(ZQfgetc(stm), 8);
  EXPECT_EQ(stm->procs->fSeek(stm, 1, 2), -1);
  EXPECT_EQ(stm->procs->fSeek(stm, -1, 0), -1);
  // The two refused seeks left the position at 9, so three back lands on 6.
  EXPECT_EQ(stm->procs->fSeek(stm, -3, 1), 0);
  EXPECT_EQ(ZQfgetc(stm), 6);
  // Seeking clears the end flag.
  uint8_t sink[16];
  stm->procs->fRead(sink, 1, 16, stm);
  ASSERT_TRUE(stm->flags & kZQStmEOF);
  EXPECT_EQ(stm->procs->fSeek(stm, 0, 0), 0);
  EXPECT_FALSE(stm->flags & kZQStmEOF);
  EXPECT_EQ(ZQfgetc(stm), 0);

  // Mapping returns a pointer into the caller's array, not a copy. Offset 8 plus 2 bytes just fits
  // in 10; 9 plus 2 does not.
  EXPECT_EQ(stm->procs->fMMap(stm, 8, 2), reinterpret_cast<char*>(data + 8));
  EXPECT_EQ(stm->procs->fMMap(stm, 9, 2), nullptr);
  EXPECT_EQ(stm->procs->fMMap(stm, -1, 1), nullptr);
  stm->procs->fClose(stm);
}

TEST_F(ZQStreamTest, UnGetcRestoresOneByteOnly) {
  _t_ZQStmRec* stm = CharVecZQStmOpen(data, 10, true);
  EXPECT_EQ(ZQStmUnGetc(0, stm), -1);  // nothing read yet
  EXPECT_EQ(ZQfgetc(stm), 0);
  // The result is the byte given back, here 0, and not a status code.
  EXPECT_EQ(stm->procs->unGetc(0, stm), 0);
  EXPECT_EQ(stm->procs->unGetc(0, stm), -1);
  EXPECT_EQ(stm->procs->unGetc(-1, stm), -1);
  EXPECT_EQ(ZQfgetc(stm), 0);
  EXPECT_EQ(ZQfgetc(stm), 1);
  stm->procs->fClose(stm);
}

TEST_F(ZQStreamTest, VectorWriteStopsWhenTheArrayIsFull) {
  uint8_t target[4] = {};
  _t_ZQStmRec* stm = CharVecZQStmOpen(target, 4, false);
  const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
  // One item of 6 bytes does not fit whole, so the count is 0 although the first 4 bytes are
  // stored.
  EXPECT_EQ(stm->procs->fWrite(six, 6, 1, stm), 0u);
  EXPECT_EQ(std::memcmp(target, six, 4), 0);
  EXPECT_EQ(ZQfputc(9, stm), -1);
  EXPECT_EQ(stm->procs->fTell(stm), 4);
  // After writes that did not fit, the close reports -1 as well.
  EXPECT_EQ(stm->procs->fClose(stm), -1);
  EXPECT_EQ(std::memcmp(target, six, 4), 0);

  stm = CharVecZQStmOpen(target, 4, false);
  EXPECT_EQ(ZQfputc('a', stm), 'a');
  EXPECT_EQ(stm->procs->fWrite("bc", 1, 2, stm), 2u);
  EXPECT_EQ(target[2], 'c');
  stm->procs->fClose(stm);
}

TEST_F(ZQStreamTest, OpenRefusesLengthsOutsideThirtyTwoBits) {
  EXPECT_EQ(CharVecZQStmOpen(data, -1, true), nullptr);
  // 2147483648 is one more than a signed 32-bit length can hold.
  EXPECT_EQ(CharVecZQStmOpen(data, 0x80000000L, true), nullptr);
  // A null array is accepted with length 0 and gives a stream that is at its end from the first
  // read.
  _t_ZQStmRec* empty = CharVecZQStmOpen(nullptr, 0, true);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ZQfgetc(empty), -1);
  empty->procs->fClose(empty);
}

// A client that hands out its input in chunks and records every call.
struct Client {
  std::string input;
  size_t chunk = 3;
  size_t offset = 0;
  long failAt = -1;  // call number that returns -1
  std::vector<std::string> calls;
  std::string output;
  // The buffer handed out for writing; its 4 bytes set the size of each full hand-over.
  std::vector<char> room = std::vector<char>(4);
};

// Points the stream straight into input without copying, so the Client must outlive the stream.
// Input that is used up, or an end call, gives 0 and leaves *buffer alone.
long ReadProc(char** buffer, long count, unsigned int atEnd, void* clientData) {
  auto* c = static_cast<Client*>(clientData);
  c->calls.push_back(std::to_string(count) + (atEnd ? "E" : ""));
  // The call is logged before this test, so calls count from 1 and the failing one is in the log
  // too.
  if (static_cast<long>(c->calls.size()) == c->failAt) return -1;
  if (atEnd || c->offset >= c->input.size()) return 0;
  size_t n = std::min(c->chunk, c->input.size() - c->offset);
  *buffer = c->input.data() + c->offset;
  c->offset += n;
  return static_cast<long>(n);
}

long WriteProc(char** buffer, long count, unsigned int atEnd, void* clientData) {
  auto* c = static_cast<Client*>(clientData);
  c->calls.push_back(std::to_string(count) + (atEnd ? "E" : ""));
  // Data is taken before the failure test, so a refused call still adds its bytes to output. A
  // null buffer brings none.
  if (*buffer != nullptr) c->output.append(*buffer, static_cast<size_t>(count));
  if (static_cast<long>(c->calls.size()) == c->failAt) return -1;
  *buffer = c->room.data();
  return static_cast<long>(c->room.size());
}

TEST_F(ZQStreamTest, ClientReadStreamRefillsAcrossBuffers) {
  Client client;
  // Handed out as abc, def and gh. The log reads 0 for the first call, 3 and 3 for the used-up
  // buffers, then 1E because only g of the last one was read.
  client.input = "abcdefgh";
  _t_ZQStmRec* stm = ZQClientProcStmOpen(ReadProc, false, &client);
  ASSERT_NE(stm, nullptr);
  EXPECT_EQ(ZQfgetc(stm), 'a');
  char out[8] = {};
  EXPECT_EQ(stm->procs->fRead(out, 1, 5, stm), 5u);
  EXPECT_STREQ(out, "bcdef");
  EXPECT_EQ(stm->procs->fTell(stm), 6);
  EXPECT_EQ(ZQStmUnGetc('f', stm), 'f');
  EXPECT_EQ(ZQfgetc(stm), 'f');
  EXPECT_EQ(ZQfgetc(stm), 'g');
  EXPECT_EQ(stm->procs->fClose(stm), 0);
  // Each call reports how much of the previous buffer was used; the close says so too.
  EXPECT_EQ(client.calls, (std::vector<std::string>{"0", "3", "3", "1E"}));
}

TEST_F(ZQStreamTest, ClientReadFailureSetsTheErrorFlagAndEndsTheData) {
  Client client;
  client.input = "abcdef";
  client.failAt = 2;
  _t_ZQStmRec* stm = ZQClientProcStmOpen(ReadProc, false, &client);
  char out[6];
  // The first call delivered abc and the second failed; the bytes already copied still count.
  EXPECT_EQ(stm->procs->fRead(out, 1, 6, stm), 3u);
  EXPECT_TRUE(stm->flags & kZQStmError);
  EXPECT_TRUE(stm->flags & kZQStmEOF);
  EXPECT_EQ(ZQfgetc(stm), -1);
  // The close returns 0 despite the failure, so the error flag is what tells a caller about it.
  EXPECT_EQ(stm->procs->fClose(stm), 0);
  EXPECT_EQ(client.calls.size(), 2u);  // no end call once the data has ended
}

TEST_F(ZQStreamTest, ClientWriteStreamHandsOverFullBuffersAndTheRestAtClose) {
  Client client;
  _t_ZQStmRec* stm = ZQClientProcStmOpen(WriteProc, true, &client);
  ASSERT_NE(stm, nullptr);
  // Fills two 4-byte buffers, "hell" and "o wo"; the r then sits alone in a third until the flush
  // hands it over as 1.
  EXPECT_EQ(stm->procs->fWrite("hello wo", 1, 8, stm), 8u);
  EXPECT_EQ(ZQfputc('r', stm), 'r');
  EXPECT_EQ(stm->procs->fTell(stm), 9);
  EXPECT_EQ(stm->procs->fFlush(stm), 0);
  EXPECT_EQ(stm->procs->fWrite("ld", 1, 2, stm), 2u);
  EXPECT_EQ(stm->procs->fClose(stm), 0);
  EXPECT_EQ(client.output, "hello world");
  EXPECT_EQ(client.calls, (std::vector<std::string>{"0", "4", "4", "1", "2E"}));
}

TEST_F(ZQStreamTest, ClientWriteCloseReportsARefusedEnd) {
  Client client;
  // The first call only fetches a buffer, which makes the end call the second.
  client.failAt = 2;  // the end call
  _t_ZQStmRec* stm = ZQClientProcStmOpen(WriteProc, true, &client);
  EXPECT_EQ(ZQfputc('x', stm), 'x');
  // The write of x was reported as done; its refusal shows up only in this result.
  EXPECT_EQ(stm->procs->fClose(stm), -1);
  EXPECT_EQ(client.calls, (std::vector<std::string>{"0", "1E"}));
}

TEST_F(ZQStreamTest, GenericProceduresAndClosedTable) {
  EXPECT_EQ(ZQStmErr(nullptr), -1);
  EXPECT_EQ(ZQStmErrLong(nullptr), -1);
  EXPECT_EQ(ZQStmFlsBufErr(1, nullptr), -1);
  EXPECT_EQ(ZQStmFSeekErr(nullptr, 0, 0), -1);
  EXPECT_EQ(ZQStmNullStr(nullptr, 0, 0), nullptr);
  EXPECT_STREQ(ZQStmClosedProcs.typeName, "Closed");

  _t_ZQStmRec* stm = ZQStmCreateInZone(&ZQStmClosedProcs, sysZQZone, 0);
  ASSERT_NE(stm, nullptr);
  stm->cnt = 5;
  EXPECT_EQ(ZQStmFAvail(stm), 5);
  EXPECT_EQ(ZQStmSetError(stm), -1);
  EXPECT_TRUE(stm->flags & kZQStmError);
  // Once the error is set the answer is -1 instead of the count.
  EXPECT_EQ(ZQStmFAvail(stm), -1);
  ZQStmDestroy(stm);
  ZQStmDestroy(nullptr);
}

TEST_F(ZQStreamTest, DestroyRefusesARecordItDidNotMake) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The record sits behind 16 zeroed bytes of the same object, so a look just before it stays in
  // bounds and finds zeros.
  struct {
    uint8_t prefix[16];
    _t_ZQStmRec rec;
  } foreign = {};
  EXPECT_DEATH(ZQStmDestroy(&foreign.rec), "stream tag");
}

}  // namespace
