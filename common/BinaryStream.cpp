//===- common/BinaryStream.cpp - Binary read and write streams ------------===//
#include "common/BinaryStream.h"

#include <memory>

#include "framework/files/CContainer.h"
#include "framework/files/CVolEntry.h"

namespace KelvraCommon {

// TReadStream ---------------------------------------------------------------------

TReadStream::TReadStream(Tarvo::CContainer* container, bool ownsContainer)
    : fOwnsContainer(ownsContainer), fContainer(container) {}

TReadStream::~TReadStream() {
  if (fOwnsContainer)
    delete fContainer;
}

// The container's flag is the one its reads go by; the stream's own copy serves to answer the
// previous setting, which lets a caller put it back afterwards.
bool TReadStream::SetByteSwap(bool swap) {
  const bool previous = fByteSwap;
  fByteSwap = swap;
  fContainer->fByteSwap = swap;
  return previous;
}

void TReadStream::SeekTo(long long position) {
  fContainer->SetReadPosition(static_cast<uint64_t>(position));
}

void TReadStream::SkipBytes(long long count) { fContainer->Skip(static_cast<uint64_t>(count)); }

uint64_t TReadStream::GetPosition() const { return fContainer->GetPosition(); }

uint64_t TReadStream::GetLength() const { return fContainer->GetLength(); }

void TReadStream::GetBytes(long count, void* data) {
  fContainer->Get(data, static_cast<unsigned long>(count));
}

uint8_t TReadStream::GetByte() { return fContainer->Get_unum8(); }

short TReadStream::GetWord() { return fContainer->Get_num16(); }

long TReadStream::GetLong() { return fContainer->Get_num32(); }

double TReadStream::GetDouble() { return fContainer->Get_float64(); }

// Reads the count, the units and any terminator, leaving the position after all counted units,
// even those dropped from the text.
Tarvo::CString TReadStream::GetUTF16String() {
  const uint32_t count = fContainer->Get_unum32();
  Tarvo::CString text;
  // The check below widens the count to 64 bits before doubling it; in 32 bits a count of
  // 0x80000000 would double to 0 and pass.
  if (count == 0)
    return text;
  // A count beyond the data is the end-of-data error, before any room for
  // the units is asked for.
  if (uint64_t(count) * 2 > fContainer->GetLength() - fContainer->GetPosition())
    Tarvo::ThrowEndOfData();
  Tarvo::CArray<unsigned short> units;
  units.Allocate(count);
  fContainer->GetArrayN<2>(units.Base(), count);
  // Units A, B, 0 with a count of 3 leave used at 2. If all units are 0, used reaches 0 and the
  // text stays empty.
  unsigned long used = count;
  while (used > 0 && units[used - 1] == 0)
    --used;
  if (used > 0)
    text.AssignUTF16(units.Base(), 0, used);
  return text;
}

// TWriteStream ---------------------------------------------------------------------

TWriteStream::TWriteStream(Tarvo::CContainer* container, bool ownsContainer)
    : fOwnsContainer(ownsContainer), fContainer(container) {}

TWriteStream::~TWriteStream() {
  if (fOwnsContainer)
    delete fContainer;
}

bool TWriteStream::SetByteSwap(bool swap) {
  const bool previous = fByteSwap;
  fByteSwap = swap;
  fContainer->fByteSwap = swap;
  return previous;
}

uint64_t TWriteStream::GetPosition() const { return fContainer->GetPosition(); }

void TWriteStream::SeekTo(long long position) {
  fContainer->SetWritePosition(static_cast<uint64_t>(position));
}

void TWriteStream::PutBytes(long count, const void* data) {
  fContainer->Put(data, static_cast<unsigned long>(count));
}

void TWriteStream::PutWord(short value) { fContainer->Put_num16(value); }

void TWriteStream::PutLong(long value) { fContainer->Put_num32(static_cast<int32_t>(value)); }

// Writes the form that TReadStream::GetUTF16String reads. "AB" gives the count 3, two units and a
// 0 unit, 10 bytes in all.
void TWriteStream::PutUTF16String(const Tarvo::CString& text) {
  // Without this branch an empty text would be written as a count of 1 and a lone 0 unit.
  if (text.IsEmpty()) {
    fContainer->Put_unum32(0);
    return;
  }
  Tarvo::CArray<unsigned short> units;
  const unsigned long count = text.GetUTF16(units);
  // The count goes out before the units and includes the terminator, which is written separately
  // because PutArrayN gets only the text's units.
  fContainer->Put_unum32(static_cast<uint32_t>(count + 1));
  fContainer->PutArrayN<2>(units.Base(), count);
  fContainer->Put_num16(0);
}

// Factories ----------------------------------------------------------------------------

TWriteStream* MakeWriteMemoryStream(Tarvo::CMemoryBlock& block) {
  // The unique_ptr frees the container if creating the stream throws. It is released only once the
  // stream exists and owns the container, so there is one deletion on either path.
  auto container = std::make_unique<Tarvo::CBlockContainer>(block);
  auto* stream = new TWriteStream(container.get(), true);
  container.release();
  return stream;
}

// Keeps the same order as MakeWriteMemoryStream: the container is held by a unique_ptr until the
// stream has taken it over.
TReadStream* MakeReadFileStream(Tarvo::CFile& file) {
  auto container = std::make_unique<Tarvo::CFileContainer>(file, Tarvo::kFileRead, Tarvo::kDataFork,
                                                           Tarvo::CFlags<unsigned long>(1));
  auto* stream = new TReadStream(container.get(), true);
  container.release();
  return stream;
}

} // namespace KelvraCommon
