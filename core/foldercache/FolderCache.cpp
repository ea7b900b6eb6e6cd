//===- core/foldercache/FolderCache.cpp - One legacy folder cache -===//
//
// Construction, files, loading, lookup, storing entries and writing their
// pending blocks, and reading images and metadata back. Space management
// is in FolderCacheSpace.cpp, optimisation in FolderCacheOptimize.cpp.
//
//===----------------------------------------------------------------------===//

#include "core/foldercache/FolderCache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>

#include "common/BinaryStream.h"
#include "core/metadata/Metadata.h"
#include "core/services/XMPStream.h"
#include "framework/files/CContainer.h"
#include "framework/support/CException.h"

namespace KelvraCore {

namespace {

// The UTF-8 form of a path, used for stat, for FolderCacheFile and for ReplaceFile alike, so that
// all of them name the same file.
std::string PathBytes(const Tarvo::CString& path) { return path.UTF8String(); }

// True for regular files only: a directory at that path, or a stat that fails for whatever reason,
// counts as absent.
bool FileExists(const Tarvo::CString& path) {
  struct stat info {};
  return stat(PathBytes(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// A memory container holding bytes, positioned at 0 for reading.
std::unique_ptr<Tarvo::CMemoryContainer> MakeReadContainer(const uint8_t* bytes, size_t count) {
  auto container = std::make_unique<Tarvo::CMemoryContainer>(4096);
  // With no bytes Put is skipped and bytes is never read, so an empty vector's data pointer may be
  // passed.
  if (count > 0)
    container->Put(bytes, count);
  container->SetReadPosition(0);
  return container;
}

// Decodes one image in place from a thumbnail block, at the offset and length ParseThumbnailBlock
// found. The caller has to keep the block alive during the call.
Velmira::PixelsPtr DecodeImage(const std::vector<uint8_t>& block, const ImageRecordRef& image) {
  auto container = MakeReadContainer(block.data() + image.jpegOffset, image.jpegLength);
  Velmira::PixelsPtr pixels =
      Velmira::Pixels::FromJPEGStream(container.get(), uint32_t(image.jpegLength), true);
  // Pixels with neither memory nor a file path behind them hold no image, so callers get an empty
  // pointer and need just one test.
  if (pixels && pixels->Base() == nullptr && pixels->path.IsEmpty())
    return Velmira::PixelsPtr();
  return pixels;
}

// The order FindLiveIndex searches by. fLive has to be sorted with the same comparison, or the
// binary search misses entries that are there.
int32_t CompareNames(const Tarvo::CString& a, const Tarvo::CString& b) {
  return a.CompareASCII(b, true);
}

} // namespace

// TFolderCacheEntry ------------------------------------------------------------------

bool TFolderCacheEntry::MarkPending(uint32_t bits) {
  // True only if nothing at all was pending before. From 0, marking metadata returns true; marking
  // thumbnails after that returns false, though the new bit is set.
  const bool none = fPending == 0;
  fPending |= bits;
  return none;
}

// Drops only the entry's own references, so callers copy out what they want to return before
// calling this. While kPendingThumbnails is set the images must stay, because SerializeThumbnails
// reads them from here.
void TFolderCacheEntry::ReleaseImages() {
  for (Velmira::PixelsPtr& image : fImages)
    image.reset();
}

// Changes memory only: no pending bit is set and nothing is written. WritePendingData serialises
// these two members once kPendingMetadata is set.
void TFolderCacheEntry::SetMetadata(const boost::shared_ptr<Metadata>& metadata,
                                    const Tarvo::CString& formatName) {
  fMetadata = metadata;
  fFormatName = formatName;
}

void TFolderCacheEntry::Save(TFolderCache& cache) { cache.WriteFields(*this, kAllFields); }

// Replaces all three images, empty ones included, and gives up the stored thumbnail block. True
// means no thumbnail write was pending yet. False means either an unused record, where nothing was
// stored, or a write already pending, which will pick up the new images. The pending bit itself is
// left to the caller.
bool TFolderCacheEntry::SetImages(TFolderCache& cache, const Velmira::PixelsPtr images[3]) {
  Tarvo::CMutexLocker lock(cache.fMutex);
  if (!fRecord.inUse)
    return false;
  for (int i = 0; i < 3; ++i)
    fImages[i] = images[i];
  if (fPending & kPendingThumbnails)
    return false;
  // The old block's space is handed to a free record so that it can be used again. For example, a
  // block at 4096 of 1000 bytes leaves slot 0 here and turns up as offset 4096, size 1000 in the
  // receiver's empty slot.
  if (fRecord.offset[0] != 0 && fRecord.size[0] != 0) {
    const int64_t offset = fRecord.offset[0];
    const uint32_t size = fRecord.size[0];
    // The entry lets go of the block before another record takes it, so a
    // write cut short leaves a block nobody owns rather than two owners.
    fRecord.offset[0] = 0;
    fRecord.size[0] = 0;
    cache.WriteFields(*this, kFieldOffset0 | kFieldSize0);
    int32_t slot = 0;
    // A free record with room in either slot is preferred, and slot tells which one. Otherwise a
    // new record joins fFree and takes the block in slot 0. If that fails too, the space simply
    // has no owner.
    TFolderCacheEntryRef receiver = cache.FindFreeEntryWithEmptySlot(slot);
    if (!receiver) {
      slot = 0;
      receiver = cache.TakeEmptyRecord(true);
      if (receiver)
        cache.fFree.push_back(receiver);
    }
    if (receiver) {
      receiver->fRecord.inUse = false;
      receiver->fRecord.offset[slot] = offset;
      receiver->fRecord.size[slot] = size;
      // Only the slot that was filled is written, so a block in the receiver's other slot keeps
      // its place on disk. The in-use field goes along because the record may have just been
      // taken.
      cache.WriteFields(*receiver, kFieldInUse | (slot == 0 ? kFieldOffset0 | kFieldSize0
                                                            : kFieldOffset1 | kFieldSize1));
    }
    // The block just freed may border on another free one, so the free space can no longer count
    // as merged.
    cache.fCoalesced = false;
  } else {
    // Without both an offset and a size there is no block to hand on. A leftover half is cleared
    // in memory only.
    fRecord.offset[0] = 0;
    fRecord.size[0] = 0;
  }
  return true;
}

// Returns one image, from memory if the entry holds it, else decoded from the thumbnail block. A
// read or decode that throws is swallowed, and the caller gets whatever the slot holds, usually an
// empty pointer.
Velmira::PixelsPtr TFolderCacheEntry::GetImage(const TFolderCacheRef& cache, int32_t slot) {
  if (!fRecord.inUse || slot < 0 || slot > 2 || !cache)
    return Velmira::PixelsPtr();
  CAbortPending hold(cache);
  if (fImages[slot])
    return fImages[slot];
  try {
    std::vector<uint8_t> block;
    if (cache->ReadBlock(0, *this, block)) {
      ThumbnailBlockImages found;
      ParseThumbnailBlock(block.data(), block.size(), found);
      if (found.single) {
        // A single block fills slots 0 and 2 only, so asking for slot 1 gives an empty pointer
        // here.
        for (int s : {0, 2})
          if (found.found[s])
            fImages[s] = DecodeImage(block, found.image[s]);
      } else if (found.found[slot]) {
        fImages[slot] = DecodeImage(block, found.image[slot]);
      }
    }
  } catch (...) {
  }
  // The result is copied before ReleaseImages clears the slots; the other way round it would
  // always be empty. Images still waiting to be written stay in the entry.
  Velmira::PixelsPtr result = fImages[slot];
  if (!(fPending & kPendingThumbnails))
    ReleaseImages();
  return result;
}

// Images the entry holds take precedence, and the stored block only fills gaps. Images decoded
// here go to the caller alone and are not kept in the entry.
void TFolderCacheEntry::GetImages(const TFolderCacheRef& cache, Velmira::PixelsPtr images[3]) {
  for (int i = 0; i < 3; ++i)
    images[i] = fImages[i];
  if (!fRecord.inUse || !cache)
    return;
  CAbortPending hold(cache);
  try {
    std::vector<uint8_t> block;
    if (cache->ReadBlock(0, *this, block)) {
      ThumbnailBlockImages found;
      ParseThumbnailBlock(block.data(), block.size(), found);
      if (found.single) {
        // A single block is used only when the entry holds no image at all, so its images are
        // never mixed with newer ones.
        if (!fImages[0] && !fImages[1] && !fImages[2])
          for (int s : {0, 2})
            if (found.found[s])
              images[s] = DecodeImage(block, found.image[s]);
      } else {
        for (int s = 0; s < 3; ++s)
          if (found.found[s] && !images[s])
            images[s] = DecodeImage(block, found.image[s]);
      }
    }
  } catch (...) {
  }
  if (!(fPending & kPendingThumbnails))
    ReleaseImages();
}

// Hands out the stored JPEG bytes without decoding them. Images held in memory are not looked at,
// so a pending thumbnail is not seen here until it has been written.
bool TFolderCacheEntry::ReadImageData(const TFolderCacheRef& cache, int32_t slot,
                                      Tarvo::CMemoryBlock& data) {
  if (!fRecord.inUse || slot < 0 || slot > 2 || !cache)
    return false;
  CAbortPending hold(cache);
  try {
    std::vector<uint8_t> block;
    if (!cache->ReadBlock(0, *this, block))
      return false;
    ThumbnailBlockImages found;
    ParseThumbnailBlock(block.data(), block.size(), found);
    // In a single block the requested slot is ignored: image 0 is taken, else image 2. Asking for
    // slot 1 can therefore succeed here where GetImage returns nothing.
    int32_t take = -1;
    if (found.single)
      take = found.found[0] ? 0 : found.found[2] ? 2 : -1;
    else if (found.found[slot])
      take = slot;
    if (take < 0)
      return false;
    const ImageRecordRef& image = found.image[take];
    data.BaseAlloc(image.jpegLength, false);
    std::memcpy(data.Data(), block.data() + image.jpegOffset, image.jpegLength);
    return true;
  } catch (...) {
    return false;
  }
}

bool TFolderCacheEntry::GetMetadata(const TFolderCacheRef& cache,
                                    boost::shared_ptr<Metadata>& metadata, int32_t& state) {
  // The record's state is given out even when the method returns false, so callers can read it for
  // an unused entry too.
  state = fRecord.metadataState;
  if (!fRecord.inUse || !cache)
    return false;
  CAbortPending hold(cache);
  // Metadata not yet written is newer than the stored block and is returned as it is, with the
  // record's state.
  if (fPending & kPendingMetadata) {
    metadata = fMetadata;
    return true;
  }
  try {
    std::vector<uint8_t> block;
    if (cache->ReadBlock(1, *this, block)) {
      // release() ends the unique_ptr's ownership; from here on the stream alone holds the
      // container.
      KelvraCommon::TReadStream stream(MakeReadContainer(block.data(), block.size()).release(),
                                       true);
      // Has to match the setting WritePendingData uses when it writes the block.
      stream.SetByteSwap(true);
      boost::shared_ptr<Metadata> read;
      Tarvo::CString formatName;
      int32_t readState = 0;
      if (ReadXMPStream(stream, read, formatName, readState)) {
        state = readState;
        metadata = read;
        // An empty name in the stream does not overwrite a format name the entry already has.
        if (formatName.NotEmpty())
          fFormatName = formatName;
      } else {
        state = 0;
      }
    }
  } catch (...) {
    state = 0;
  }
  return state == 1;
}

// CAbortPending -------------------------------------------------------------------------

CAbortPending::CAbortPending(const TFolderCacheRef& cache) : fCache(cache) {
  // The flag goes up before the wait for the mutex, so that a long run holding the mutex can
  // notice it and give way. The exchange lets one hold own the flag: a nested hold finds it
  // already true, leaves fSetFlag false and does not clear it early. The cache must not be null,
  // which callers check first.
  bool clear = false;
  fSetFlag = fCache->fAbortPending.compare_exchange_strong(clear, true);
  fCache->fMutex.Enter();
}

CAbortPending::~CAbortPending() {
  // Cleared while the mutex is still held, so the next thread to enter does not take this hold's
  // flag for a new request.
  if (fSetFlag)
    fCache->fAbortPending.store(false);
  fCache->fMutex.Leave();
}

// TFolderCache: construction and files ----------------------------------------------------

TFolderCache::TFolderCache(const Tarvo::CString& indexPath, const Tarvo::CString& dataPath,
                           const Tarvo::CString& folderPath, bool readOnly)
    : fFolderPath(folderPath), fIndexPath(indexPath), fDataPath(dataPath), fReadOnly(readOnly) {
  if (readOnly) {
    // An importer's cache writes nothing: without both files it is off.
    fEnabled = FileExists(indexPath) && FileExists(dataPath);
    return;
  }
  // A trial open that only decides fEnabled. The member files stay closed and no index is read
  // until Load.
  try {
    FolderCacheFile file;
    file.Open(PathBytes(indexPath), true, true);
    file.Open(PathBytes(dataPath), true, true);
  } catch (...) {
    fEnabled = false;
  }
}

TFolderCache::~TFolderCache() {
  // An exception leaving a destructor would end the program, so a failing Close is swallowed.
  try {
    Close();
  } catch (...) {
  }
}

// Opens only what is closed, so it can be called before each access. It may throw, and callers
// must expect that. A read-only cache passes false for both flags.
void TFolderCache::OpenFiles() {
  Tarvo::CMutexLocker lock(fMutex);
  if (!fIndexFile.IsOpen())
    fIndexFile.Open(PathBytes(fIndexPath), !fReadOnly, !fReadOnly);
  if (!fDataFile.IsOpen())
    fDataFile.Open(PathBytes(fDataPath), !fReadOnly, !fReadOnly);
}

void TFolderCache::CloseFiles() {
  Tarvo::CMutexLocker lock(fMutex);
  fIndexFile.Close();
  fDataFile.Close();
}

bool TFolderCache::AreFilesOpen() {
  Tarvo::CMutexLocker lock(fMutex);
  return fIndexFile.IsOpen() && fDataFile.IsOpen();
}

uint64_t TFolderCache::GetDataFileLength() {
  Tarvo::CMutexLocker lock(fMutex);
  // A closed data file also reports 0, so 0 does not prove that the file is empty.
  return fDataFile.IsOpen() ? fDataFile.Length() : 0;
}

bool TFolderCache::HasLegacyCacheFile() const { return IsCacheFile(fIndexPath); }

// Loading -------------------------------------------------------------------------------------

void TFolderCache::Load() {
  // Methods that hold fMutex call others that enter it again, as FindEntry does with Load and
  // OpenFiles, so the mutex has to be re-entrant.
  Tarvo::CMutexLocker lock(fMutex);
  if (!fEnabled)
    return;
  // The lists are read once. Later calls just reopen files that CloseFiles closed, and a failure
  // there leaves the loaded lists in place.
  if (fLoaded) {
    try {
      OpenFiles();
    } catch (...) {
    }
    return;
  }
  fLive.clear();
  fFree.clear();
  fEmpty.clear();
  try {
    OpenFiles();
  } catch (...) {
    fEnabled = false;
    CloseFiles();
    return;
  }
  bool valid = false;
  try {
    ReadIndex(valid);
  } catch (...) {
    valid = false;
  }
  // Set even for an invalid index, since Reset below replaces it with an empty one that needs no
  // reading.
  fLoaded = true;
  fCoalesced = false;
  if (!valid) {
    fLive.clear();
    fFree.clear();
    fEmpty.clear();
    // A damaged read-only cache is switched off, because it must not be changed; a writable one
    // starts again empty.
    if (fReadOnly) {
      fEnabled = false;
      CloseFiles();
    } else {
      Reset();
    }
    return;
  }
  // Records of version 19 are two bytes longer than the ones the writer
  // knows: the index is rewritten in the current layout before anything
  // is written into it.
  if (!fReadOnly && fVersion < 20)
    RewriteIndex();
}

// Fills the lists from the index. valid turns true only at the very end, so an early return or an
// exception leaves Load to discard whatever was read so far.
void TFolderCache::ReadIndex(bool& valid) {
  valid = false;
  const uint64_t length = fIndexFile.Length();
  if (length < kFolderCacheHeaderSize)
    return;
  uint8_t head[kFolderCacheHeaderSize];
  fIndexFile.ReadAt(0, head, sizeof head);
  FolderCacheHeader header;
  DecodeHeader(head, header);
  if (!IsValidHeader(header, length, fReadOnly))
    return;
  fVersion = header.version;
  fBigEndian = header.bigEndian;
  fRecordSize = header.recordSize;

  // Records are read in chunks of up to 64 KB. With records of 1000 bytes, 65536 / 1000 gives 65
  // per read; a record larger than the chunk is still read one at a time. The record size must not
  // be 0 here.
  const uint32_t perChunk = std::max<uint32_t>(1, 65536 / fRecordSize);
  std::vector<uint8_t> chunk(size_t(perChunk) * fRecordSize);
  for (uint32_t i = 0; i < header.recordCount;) {
    const uint32_t n = std::min(perChunk, header.recordCount - i);
    const uint64_t position = kFolderCacheHeaderSize + uint64_t(i) * fRecordSize;
    fIndexFile.ReadAt(position, chunk.data(), size_t(n) * fRecordSize);
    for (uint32_t j = 0; j < n; ++j) {
      TFolderCacheEntryRef entry = new TFolderCacheEntry();
      DecodeRecord(chunk.data() + size_t(j) * fRecordSize, fVersion, fBigEndian, entry->fRecord);
      // WriteFields later writes to this position. With 65 records per chunk, i = 65 and j = 2
      // give record 67, at the header size plus 67 record sizes.
      entry->fRecordPosition = position + uint64_t(j) * fRecordSize;
      AddToLists(entry);
    }
    i += n;
  }
  valid = ValidateBlocks(fDataFile.Length());
}

// Checks that each block lies within the data file and that no used block shares bytes with
// another. One bad block fails the whole index.
bool TFolderCache::ValidateBlocks(uint64_t dataLength) {
  struct Range {
    uint64_t start, end;
    bool used;
  };
  std::vector<Range> ranges;
  for (const auto* list : {&fLive, &fFree}) {
    for (const TFolderCacheEntryRef& entry : *list) {
      for (int slot = 0; slot < 2; ++slot) {
        const int64_t offset = entry->fRecord.offset[slot];
        const uint32_t size = entry->fRecord.size[slot];
        // Offset 0 means the slot has no block, whatever its size says.
        if (offset == 0)
          continue;
        // The lower bound is tested first, which also rejects negative offsets before the cast to
        // unsigned could turn them into huge ones.
        if (offset < int64_t(kFolderCacheDataHeaderSize) || size > kFolderCacheMaxBlockSize ||
            uint64_t(offset) + size > dataLength)
          return false;
        if (size > 0)
          ranges.push_back({uint64_t(offset), uint64_t(offset) + size, entry->fRecord.inUse});
      }
    }
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const Range& a, const Range& b) { return a.start < b.start; });
  // Works only on ranges sorted by start. A used block may not begin before the end of any earlier
  // block, a free one only not before the end of an earlier used block. Free 100-200 and free
  // 150-250 pass together, but a used block at 240 then fails, as 240 is below 250. Blocks that
  // merely touch pass.
  uint64_t endAll = 0, endUsed = 0;
  for (const Range& r : ranges) {
    if (r.start < (r.used ? endAll : endUsed))
      return false;
    endAll = std::max(endAll, r.end);
    if (r.used)
      endUsed = std::max(endUsed, r.end);
  }
  return true;
}

// Throws away all entries and replaces both files with bare headers. A read-only cache is left
// untouched.
void TFolderCache::Reset() {
  if (fReadOnly)
    return;
  Tarvo::CMutexLocker lock(fMutex);
  fLive.clear();
  fFree.clear();
  fEmpty.clear();
  // Set ahead of the fEnabled test, so a disabled cache reports the current version as well.
  fRecordSize = kFolderCacheRecordSize;
  fVersion = kFolderCacheVersion;
  if (!fEnabled)
    return;
  fBigEndian = false;
  try {
    uint8_t head[kFolderCacheHeaderSize];
    EncodeHeader(FolderCacheHeader(), head);
    uint8_t data[kFolderCacheDataHeaderSize];
    StoreU32(data, kFolderCacheDataMagic, false);
    StoreU32(data + 4, kFolderCacheDataVersion, false);
    // OpenFiles skips files that are open, so they are closed here for it to open the new ones.
    CloseFiles();
    ReplaceFile(PathBytes(fIndexPath), head, sizeof head);
    ReplaceFile(PathBytes(fDataPath), data, sizeof data);
    OpenFiles();
  } catch (...) {
    // Neither file could be replaced: the cache is given up.
    CloseFiles();
    fEnabled = false;
  }
}

// Lookup --------------------------------------------------------------------------------------

int32_t TFolderCache::FindLiveIndex(const Tarvo::CString& name) const {
  // Binary search over fLive; the caller holds fMutex. An empty list starts with high at -1 and
  // falls straight through to -1.
  int32_t low = 0, high = int32_t(fLive.size()) - 1;
  while (low <= high) {
    const int32_t middle = low + (high - low) / 2;
    const TFolderCacheEntry& entry = *fLive[size_t(middle)];
    // An entry no longer in use counts as greater than any name, so the search goes left. Such
    // entries must therefore stand at the end of the list.
    if (!entry.fRecord.inUse) {
      high = middle - 1;
      continue;
    }
    const int32_t order = CompareNames(name, entry.fRecord.name);
    if (order == 0)
      return middle;
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return -1;
}

TFolderCacheEntryRef TFolderCache::FindEntry(const Tarvo::CString& name) {
  Tarvo::CMutexLocker lock(fMutex);
  Load();
  if (!fEnabled)
    return TFolderCacheEntryRef();
  const int32_t index = FindLiveIndex(name);
  return index < 0 ? TFolderCacheEntryRef() : fLive[size_t(index)];
}

int32_t TFolderCache::GetEntryCount() {
  Tarvo::CMutexLocker lock(fMutex);
  Load();
  return fEnabled ? int32_t(fLive.size()) : 0;
}

bool TFolderCache::HasQuickMetadata() {
  // fVersion reflects the index on disk only after Load has read its header.
  Load();
  return fVersion > 18;
}

bool TFolderCache::IsCurrentVersion() {
  Load();
  return fVersion == kFolderCacheVersion;
}

// Writing ------------------------------------------------------------------------------------

void TFolderCache::WriteFields(TFolderCacheEntry& entry, uint32_t mask) {
  // For a read-only cache changes stay in memory, and callers are not told.
  if (fReadOnly)
    return;
  Tarvo::CMutexLocker lock(fMutex);
  OpenFiles();
  // The whole record is encoded in the current layout, but only the byte ranges of the masked
  // fields reach the file. Other fields changed in memory stay unwritten until their own bits are
  // passed.
  uint8_t record[kFolderCacheRecordSize];
  EncodeRecord(entry.fRecord, fBigEndian, record);
  for (const auto& [start, end] : FieldRanges(mask))
    fIndexFile.WriteAt(entry.fRecordPosition + start, record + start, end - start);
}

// Stores an element's values in a record and returns its entry, or an empty reference if the cache
// is read-only, disabled or has no record to give. Without update no lookup takes place, so a
// second entry of the same name can arise.
TFolderCacheEntryRef TFolderCache::StoreEntry(const CacheElementData& data, bool update) {
  if (fReadOnly)
    return TFolderCacheEntryRef();
  CAbortPending hold(TFolderCacheRef(this));
  Load();
  if (!fEnabled)
    return TFolderCacheEntryRef();
  TFolderCacheEntryRef entry;
  if (update)
    entry = FindEntry(data.name);
  const bool taken = !entry;
  if (taken)
    entry = TakeEmptyRecord(true);
  if (!entry)
    return entry;
  // Block offsets and sizes are not among the values copied, so an updated entry keeps its stored
  // thumbnails and metadata.
  FolderCacheRecord& r = entry->fRecord;
  r.name = data.name;
  r.label = data.label;
  r.orientation = data.orientation;
  r.created = data.created;
  r.modified = data.modified;
  r.width = data.width;
  r.height = data.height;
  r.xResolution = data.xResolution;
  r.fileSize = data.fileSize;
  r.v17Values[0] = data.v17Values[0];
  r.v17Values[1] = data.v17Values[1];
  r.colorMode = data.colorMode;
  r.metadataState = data.metadataState;
  r.flag1 = data.flag1;
  r.flag2 = data.flag2;
  r.rating = data.rating;
  r.flagWord = data.flagWord;
  r.quickMetadataCookie = data.quickMetadataCookie;
  r.thumbnailCookie = data.thumbnailCookie;
  r.previewCookie = data.previewCookie;
  r.bitDepth = data.bitDepth;
  r.colorProfile = data.colorProfile;
  r.yResolution = data.yResolution;
  r.inUse = true;
  // A new entry joins the lists only after its name is set, since fLive is ordered by name, and
  // after the write, so an exception from Save leaves it out of them.
  entry->Save(*this);
  if (taken)
    AddToLists(entry);
  entry->fPending |= kPendingRecord;
  return entry;
}

// Builds the thumbnail block from the entry's images, all or nothing: one image that cannot be
// turned into JPEG bytes fails the whole block. Empty slots are passed on as null.
bool TFolderCache::SerializeThumbnails(TFolderCacheEntry& entry, std::vector<uint8_t>& out) {
  ImageToWrite images[3];
  const ImageToWrite* slots[3] = {nullptr, nullptr, nullptr};
  for (int s = 0; s < 3; ++s) {
    const Velmira::PixelsPtr& pixels = entry.fImages[s];
    if (!pixels)
      continue;
    images[s].width = pixels->width;
    images[s].height = pixels->height;
    if (pixels->Base() != nullptr) {
      Tarvo::CMemoryBlock jpeg;
      if (!pixels->ToJPEGBlock(jpeg) || jpeg.Size() == 0)
        return false;
      const uint8_t* bytes = static_cast<const uint8_t*>(jpeg.Data());
      images[s].jpeg.assign(bytes, bytes + jpeg.Size());
    } else if (pixels->path.NotEmpty()) {
      // An image that exists only as a file is copied byte for byte, without decoding and encoding
      // it again.
      FolderCacheFile file;
      file.Open(PathBytes(pixels->path), false, false);
      const uint64_t length = file.Length();
      if (length == 0 || length > kFolderCacheMaxBlockSize)
        return false;
      images[s].jpeg.resize(size_t(length));
      file.ReadAt(0, images[s].jpeg.data(), size_t(length));
    } else {
      return false;
    }
    slots[s] = &images[s];
  }
  out = BuildThumbnailBlock(slots);
  // Checked again for the total: three images that each fit can be too large together.
  return out.size() <= kFolderCacheMaxBlockSize;
}

// Serialises whatever is pending and hands it to WriteBlocks. Data that cannot be serialised only
// loses its own pending bit, so it is not tried again; a failure to open or write resets the whole
// cache, and all its entries are lost.
void TFolderCache::WritePendingData(const TFolderCacheEntryRef& entry, bool skipThumbnails) {
  if (!fEnabled || fReadOnly || !entry)
    return;
  try {
    Load();
    if (!fEnabled)
      return;
    std::vector<uint8_t> metadata, thumbnails;
    if (entry->fPending & kPendingMetadata) {
      try {
        Tarvo::CMutexLocker lock(fMutex);
        Tarvo::CMemoryBlock block;
        std::unique_ptr<KelvraCommon::TWriteStream> stream(
            KelvraCommon::MakeWriteMemoryStream(block));
        stream->SetByteSwap(true);
        WriteXMPStream(*stream, entry->fMetadata, entry->fFormatName, entry->fRecord.metadataState);
        // The stream is destroyed before the block is read, so that it has finished writing into
        // it.
        stream.reset();
        const uint8_t* bytes = static_cast<const uint8_t*>(block.Data());
        metadata.assign(bytes, bytes + block.Size());
      } catch (...) {
        entry->fPending &= ~uint32_t(kPendingMetadata);
      }
    }
    // With skipThumbnails the pending bit stays set, so a later call can still write the images.
    if ((entry->fPending & kPendingThumbnails) && !skipThumbnails) {
      bool made = false;
      try {
        made = SerializeThumbnails(*entry, thumbnails);
      } catch (...) {
      }
      if (!made)
        entry->fPending &= ~uint32_t(kPendingThumbnails);
    }
    OpenFiles();
    int32_t result = 0;
    {
      Tarvo::CMutexLocker lock(fMutex);
      result = WriteBlocks(*entry, &metadata, &thumbnails, skipThumbnails);
    }
    // -1 from WriteBlocks is handled like an exception: the cache starts again empty.
    if (result == -1)
      Reset();
  } catch (...) {
    Reset();
  }
}

// Pairs -----------------------------------------------------------------------------------

namespace {

// Only builds the two paths and does not look whether the files exist. Both "/a/b" and "/a/b/"
// give "/a/b/" plus the name; an empty folder returns false and leaves the outputs alone.
bool MakePair(const Tarvo::CString& folder, const char* indexName, const char* dataName,
              Tarvo::CString& indexPath, Tarvo::CString& dataPath) {
  std::string base = folder.UTF8String();
  if (base.empty())
    return false;
  if (base.back() != '/')
    base += '/';
  indexPath = Tarvo::CString::FromUTF8(base + indexName);
  dataPath = Tarvo::CString::FromUTF8(base + dataName);
  return true;
}

} // namespace

bool GetHiddenCacheFilePair(const Tarvo::CString& folder, Tarvo::CString& indexPath,
                            Tarvo::CString& dataPath) {
  return MakePair(folder, kHiddenCacheIndexName, kHiddenCacheDataName, indexPath, dataPath);
}

bool GetVisibleCacheFilePair(const Tarvo::CString& folder, Tarvo::CString& indexPath,
                             Tarvo::CString& dataPath) {
  return MakePair(folder, kVisibleCacheIndexName, kVisibleCacheDataName, indexPath, dataPath);
}

} // namespace KelvraCore
