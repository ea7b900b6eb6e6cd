//===- formats/pluginhost/RaveloCache.cpp - The plug-in cache file --------===//
#include "formats/pluginhost/RaveloCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "formats/pluginruntime/RuntimeInternal.h"
#include "framework/runtime/KelvraLog.h"

namespace Velmira {

using qz::kFilesSuite;
using qz::kPropertiesSuite;

// Both sums stay nonzero only after CheckCacheValid succeeds. CacheQZFileList takes two nonzero
// values to mean that the cache on disk is still good and writes nothing, so each path that gives
// up on the cache has to set them back to 0.
int32_t RaveloCache::fCreateDateCheck = 0;
int32_t RaveloCache::fModDateCheck = 0;

namespace {

// Twelve characters with no terminating zero, so it is compared and written with an explicit
// length of 12, not as a C string.
constexpr char kMarker[12] = {'P', 'i', 'P', 'L', 'C', 'a', 'c', 'h', 'e', '2', '.', '0'};
// Files of these two types are left out of the date sums. ComputeSums and CacheQZFileList must
// leave out the same types, or the sums stored by one would not match those computed by the other.
constexpr uint32_t kPref = QZ_FOURCC('p', 'r', 'e', 'f');
constexpr uint32_t kText = QZ_FOURCC('T', 'E', 'X', 'T');

// False means the file could not be opened. An empty file answers true with an empty string, so
// callers check the contents themselves.
bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

/// Walks the runtime's file list.
template <class Fn> bool ForEachFile(Fn fn) {
  // Calls fn for each file until it answers false. The result is false when the iterator cannot be
  // made or when fn stopped the walk, so true means that the walk was not cut short by fn.
  QZFileList* list = nullptr;
  qz::kRuntimeSuite.GetRuntimeFileList(&list);
  QZFileListIterator* it = nullptr;
  if (kFilesSuite.NewFileListIterator(list, &it) != 0)
    return false;
  QZFile* file = nullptr;
  bool ok = true;
  while (ok && kFilesSuite.NextFile(it, &file) == 0 && file)
    ok = fn(file);
  kFilesSuite.DeleteFileListIterator(it);
  return ok;
}

// A cursor over the cache's bytes. It moves only after a successful check, so at stays within
// bytes.size() and the subtraction in Take cannot wrap. With 100 bytes and at 90, Take of 12 sees
// 10 left, answers false and leaves at at 90.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  bool Take(void* out, std::size_t n) {
    if (bytes.size() - at < n)
      return false;
    std::memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  }
};

// The name is a length byte followed by its characters. Only the characters in use are compared,
// because the rest of the array may differ between equal names.
bool SameSpec(const QZPlatformFileSpecification& a, const QZPlatformFileSpecification& b) {
  if (a.vRefNum != b.vRefNum || a.parID != b.parID || a.name[0] != b.name[0])
    return false;
  // The length byte may come from a damaged cache, so it is limited to the array to keep memcmp
  // inside it.
  const std::size_t n = std::min<std::size_t>(a.name[0], sizeof(a.name) - 1);
  return std::memcmp(a.name + 1, b.name + 1, n) == 0;
}

// Answers 0 for an index past the end of the record, so a short record does not lead to a read
// beyond the vector.
int32_t Word(const std::vector<uint32_t>& record, std::size_t index) {
  return index < record.size() ? int32_t(record[index]) : 0;
}

/// Restores one kind-1 record (already bounds-checked against L) into file.
bool RestoreLists(QZFile* file, const std::vector<uint32_t>& record, uint32_t length) {
  // The caller comes here only with a positive first word, so n is at least 1. A count larger than
  // the lists present is caught by the size check in the loop.
  const int32_t n = int32_t(record[0]);
  std::size_t at = 4; // byte offset
  for (int32_t i = 0; i < n; ++i) {
    // A list needs its length word, a version word and a count word, 12 bytes in all. at does not
    // pass length, so the subtraction cannot wrap.
    if (length - at < 12)
      return false;
    const uint32_t m = record[at / 4];
    // m counts the bytes after the length word: at least version and count, at most what is left,
    // and a multiple of 4 so that the divisions by 4 below give exact word indices. With length 40
    // and at 4, m may be at most 32.
    if (m < 8 || m > length - at - 4 || m % 4 != 0)
      return false;
    const std::size_t listStart = at + 4; // the version word
    const std::size_t listEnd = listStart + m;
    const int32_t k = Word(record, listStart / 4 + 1);
    if (k < 0)
      return false;
    // Every property's head and padded data within the list.
    std::size_t p = listStart + 8;
    for (int32_t j = 0; j < k; ++j) {
      // A property's head is four words: vendor, key, ID and data length. p stays at or below
      // listEnd, so this test also catches a count k larger than the properties present.
      if (listEnd - p < 16)
        return false;
      const uint64_t d = record[p / 4 + 3];
      // Data is padded to a multiple of 4, so d = 5 gives 16 + 8 = 24. The sum is made in 64 bits:
      // with d = 0xFFFFFFFF, 32-bit arithmetic would wrap the padded length to 0 and let the
      // property pass the next check.
      const uint64_t size = 16 + ((d + 3) & ~uint64_t(3));
      if (size > listEnd - p)
        return false;
      p += std::size_t(size);
    }
    // The whole list has been checked by now. The order matters, because AddPiPLProperties is
    // given a pointer and no length.
    QZPropertyList* list = nullptr;
    if (kPropertiesSuite.AllocatePropertyList(&list) != 0)
      return false;
    const auto* pipl = reinterpret_cast<const PIPropertyList*>(record.data() + listStart / 4);
    if (kPropertiesSuite.AddPiPLProperties(list, pipl, nullptr, 1) != 0 ||
        kFilesSuite.SetFilePropertyList(file, list) != 0) {
      // The list is freed here when either call fails. Once both have succeeded it is attached to
      // the file and is no longer this function's to free.
      kPropertiesSuite.FreePropertyList(list);
      return false;
    }
    at = listEnd;
  }
  return true;
}

// Appends the word in native byte order, the order in which RestoreLists reads it back.
void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

/// Builds a file's record; false when it does not fit the buffer.
bool BuildRecord(QZPropertyList* chain, std::string& record) {
  record.clear();
  std::vector<std::string> lists;
  // Counts the record's bytes as they will be written, beginning with the leading word that holds
  // the number of lists.
  std::size_t used = 4;
  for (QZPropertyList* list = chain; list;) {
    std::string body;
    Put32(body, 0);
    Put32(body, 0); // the count, set below
    // The list's length word, which is written at the end, plus the version and count words just
    // added to body.
    used += 12;
    uint32_t count = 0;
    QZPropertyListIterator* it = nullptr;
    if (kPropertiesSuite.NewPropertyListIterator(list, &it) != 0)
      return false;
    QZProperty* property = nullptr;
    bool fits = true;
    while (kPropertiesSuite.NextProperty(it, &property) == 0 && property) {
      const PIProperty* data = nullptr;
      // A property whose data cannot be read is left out and not counted, so the count word still
      // matches the properties in body.
      if (kPropertiesSuite.GetPropertyData(property, &data) != 0 || !data)
        continue;
      const uint64_t d = data->propertyLength;
      // Tested before the data is copied, so an oversized property is not appended first. With
      // used at 16 and d = 5 the sum is 37; after padding, used grows to 40.
      if (used + 16 + d > RaveloCache::kRecordBuffer) {
        fits = false;
        // Leaves the loop instead of the function, so that the iterator is deleted before false is
        // answered.
        break;
      }
      Put32(body, data->vendorID);
      Put32(body, data->propertyKey);
      Put32(body, data->propertyID);
      Put32(body, data->propertyLength);
      body.append(reinterpret_cast<const char*>(QZ_PROPERTY_DATA(data)), std::size_t(d));
      // Zero bytes up to the next multiple of 4: three for d = 5, none for d = 8. The outer
      // remainder turns a pad of 4 into 0.
      body.append(std::size_t((4 - d % 4) % 4), '\0');
      used += std::size_t(16 + ((d + 3) & ~uint64_t(3)));
      if (used > RaveloCache::kRecordBuffer) {
        fits = false;
        break;
      }
      ++count;
    }
    kPropertiesSuite.DeletePropertyListIterator(it);
    if (!fits)
      return false;
    // Fills in the count word at byte 4, after the version word, now that the number of properties
    // kept is known.
    std::memcpy(&body[4], &count, 4);
    lists.push_back(std::move(body));
    QZPropertyList* next = nullptr;
    // A failure to get the next list ends the chain like a null does, and the lists gathered so
    // far are kept.
    if (kPropertiesSuite.GetNextPropertyList(list, &next) != 0)
      break;
    list = next;
  }
  // The layout RestoreLists expects: the number of lists, then for each its byte length and its
  // body. The length leaves out its own word, so an empty list is written with length 8.
  Put32(record, uint32_t(lists.size()));
  for (const auto& body : lists) {
    Put32(record, uint32_t(body.size()));
    record += body;
  }
  return true;
}

} // namespace

// Adds in unsigned arithmetic, where overflow wraps in a defined way: 0xFFFFFFFF + 2 gives 1.
// Files whose information cannot be read add nothing. If the list cannot be walked both sums are
// 0, which CheckCacheValid does not accept as a match.
void RaveloCache::ComputeSums(int32_t& createSum, int32_t& modSum) {
  uint32_t c = 0, m = 0;
  ForEachFile([&](QZFile* file) {
    QZFileInfo info = {};
    if (kFilesSuite.GetFileInfo(file, &info) == 0 && info.fileType != kPref &&
        info.fileType != kText) {
      c += info.creationDate;
      m += info.modificationDate;
    }
    return true;
  });
  createSum = int32_t(c);
  modSum = int32_t(m);
}

bool RaveloCache::CheckCacheValid(const std::string& path, int32_t createSum, int32_t modSum) {
  // Cleared first, so that each early return below leaves the cache marked as not valid and
  // CacheQZFileList will write a new one.
  fCreateDateCheck = fModDateCheck = 0;
  try {
    std::ifstream in(path, std::ios::binary);
    char head[13] = {};
    if (!in || !in.read(head, 13) || std::memcmp(head, kMarker, 12) != 0)
      return false; // missing, 12 bytes or less, or another marker
    // A sum of 0 is what CacheQZFileList answers when it could not write the cache, so it stands
    // for "nothing remembered" and is refused before the files are walked.
    if (createSum == 0 || modSum == 0)
      return false;
    int32_t c = 0, m = 0;
    ComputeSums(c, m);
    if (c != createSum || m != modSum)
      return false;
    fCreateDateCheck = createSum;
    fModDateCheck = modSum;
    return true;
  } catch (...) {
    fCreateDateCheck = fModDateCheck = 0;
    return false;
  }
}

bool RaveloCache::RestoreQZFileList(const std::string& path) {
  std::string bytes;
  bool ok = false;
  try {
    // The string_view has to be spelled out. Passing the string itself would choose the overload
    // that takes a path, which is this function, and it would call itself with the contents as a
    // path.
    ok = ReadAll(path, bytes) && RestoreQZFileList(std::string_view(bytes));
  } catch (...) {
    ok = false;
  }
  if (!ok) // so that the next shut-down writes a fresh cache
    fCreateDateCheck = fModDateCheck = 0;
  return ok;
}

bool RaveloCache::RestoreQZFileList(std::string_view bytes) {
  try {
    Reader in{bytes};
    char marker[12];
    if (!in.Take(marker, 12) || std::memcmp(marker, kMarker, 12) != 0)
      return false;
    QZFileList* list = nullptr;
    qz::kRuntimeSuite.GetRuntimeFileList(&list);
    QZFileListIterator* it = nullptr;
    if (kFilesSuite.NewFileListIterator(list, &it) != 0)
      return false;
    // Deletes the iterator on each way out of the loop, including the many early returns and an
    // exception.
    struct Done {
      QZFileListIterator* it;
      ~Done() { kFilesSuite.DeleteFileListIterator(it); }
    } done{it};
    QZFile* file = nullptr;
    std::vector<uint32_t> record;
    while (kFilesSuite.NextFile(it, &file) == 0 && file) {
      QZPropertyList* chain = nullptr;
      kFilesSuite.GetFilePropertyList(file, &chain);
      // A file that already has a property list keeps it and takes no entry from the bytes.
      if (chain != nullptr)
        continue;
      QZPlatformFileSpecification cached, own = {};
      if (!in.Take(&cached, sizeof cached))
        return false;
      kFilesSuite.GetFileSpecification(file, &own);
      // Entries follow the order of the file list. If the cache holds A and C while the list holds
      // A, B and C, the entry for C fails to match B, the walk moves on to C, and B is left
      // without a list. The entry is not read again; only the file advances.
      if (!SameSpec(cached, own)) {
        // One file new since the cache was written is tolerated.
        if (kFilesSuite.NextFile(it, &file) != 0 || !file)
          return false;
        kFilesSuite.GetFileSpecification(file, &own);
        if (!SameSpec(cached, own))
          return false;
        chain = nullptr;
        kFilesSuite.GetFilePropertyList(file, &chain);
        if (chain != nullptr)
          return false;
      }
      uint32_t length = 0;
      // The length is checked before it sizes the vector, so damaged bytes cannot ask for more
      // than kRecordBuffer. It must cover the first word, and it must be a multiple of 4 because
      // the record is held as words.
      if (!in.Take(&length, 4) || length > kRecordBuffer || length < 4 || length % 4 != 0)
        return false;
      record.assign(length / 4, 0);
      if (!in.Take(record.data(), length))
        return false;
      // The first word chooses the kind of record: 0 for no list, -1 for a record that was too
      // large to store, and a positive number for that many lists.
      const int32_t first = int32_t(record[0]);
      if (first == 0) {
        if (length < 16)
          return false;
        // The fourth word tells two empty states apart: 0 restores a null list and -1 the
        // kChainReadEmpty mark. CacheQZFileList writes the same two values.
        const int32_t cell = int32_t(record[3]);
        if (cell != 0 && cell != -1)
          return false;
        kFilesSuite.SetFilePropertyList(file, cell == 0 ? nullptr : qz::kChainReadEmpty);
      } else if (first == -1) {
        // The cache does not hold this file's lists, so the whole restore fails. The overload that
        // takes a path then clears the sums, which has the cache written again later.
        return false;
      } else if (first > 0) {
        if (!RestoreLists(file, record, length))
          return false;
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

void RaveloCache::CacheQZFileList(const std::string& path, int32_t& createSum, int32_t& modSum) {
  // With a valid cache the remembered sums are handed back unchanged and the file is not touched.
  // An empty path also returns here, as there is nowhere to write.
  if ((fCreateDateCheck != 0 && fModDateCheck != 0) || path.empty()) {
    createSum = fCreateDateCheck;
    modSum = fModDateCheck;
    return;
  }
  try {
    // The whole cache is built in memory and written in one replacement at the end, so a failure
    // during the walk leaves the old file as it was.
    std::string out(kMarker, 12);
    uint32_t c = 0, m = 0;
    std::string record;
    const bool walked = ForEachFile([&](QZFile* file) {
      QZPlatformFileSpecification spec = {};
      kFilesSuite.GetFileSpecification(file, &spec);
      out.append(reinterpret_cast<const char*>(&spec), sizeof spec);
      QZPropertyList* chain = nullptr;
      kFilesSuite.GetFilePropertyList(file, &chain);
      // A null chain and the kChainReadEmpty mark have no lists to walk. Both get a four-word
      // record whose last word says which of the two it was.
      if (!qz::IsRealChain(chain)) {
        record.clear();
        Put32(record, 0);
        Put32(record, 0);
        Put32(record, uint32_t(-1));
        Put32(record, chain ? uint32_t(-1) : 0);
      } else if (!BuildRecord(chain, record)) {
        record.clear();
        Put32(record, uint32_t(-1));
        Put32(record, 0);
        Put32(record, uint32_t(-1));
        Put32(record, 0);
      }
      Put32(out, uint32_t(record.size()));
      out += record;
      QZFileInfo info = {};
      // The same choice of files as in ComputeSums, made during the same walk that writes the
      // entries.
      if (kFilesSuite.GetFileInfo(file, &info) == 0 && info.fileType != kPref &&
          info.fileType != kText) {
        c += info.creationDate;
        m += info.modificationDate;
      }
      return true;
    });
    if (!walked || !ReplaceFileAtomically(path, out)) {
      // Zero sums make CheckCacheValid refuse the cache at the next run.
      createSum = modSum = 0;
      return;
    }
    createSum = int32_t(c);
    modSum = int32_t(m);
  } catch (...) {
    createSum = modSum = 0;
  }
}

// Atomic replacement ---------------------------------------------------------------

bool ReplaceFileAtomically(const std::string& path, std::string_view data) {
  // The temporary file goes into the folder of path, because rename replaces a file in one step
  // only within one file system. "/a/b/cache" gives "/a/b", "cache" gives ".", and "/cache" gives
  // an empty folder, which still forms a name directly under the root.
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string temp = folder + "/.kelvra-tmp-XXXXXX";
  // mkstemp replaces the X characters in place, so it needs a writable buffer with a terminating
  // zero.
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0)
    return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < data.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done. An interrupted call is
    // repeated, and an answer of 0 counts as failure so that the loop cannot spin forever.
    const ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR)
      continue;
    ok = put > 0;
    if (ok)
      done += std::size_t(put);
  }
  // The data is flushed before the rename. Otherwise a power loss could leave path naming a file
  // whose contents had not reached the disk.
  ok = ok && fsync(fd) == 0;
  // close stands on the left of && so that it runs even when an earlier step has failed; its own
  // failure also keeps the rename from happening.
  ok = close(fd) == 0 && ok;
  if (ok)
    ok = rename(name.data(), path.c_str()) == 0;
  if (!ok)
    unlink(name.data());
  return ok;
}

// Journal and skip list -------------------------------------------------------------------

bool PluginFileIdentity::Of(const std::string& path, PluginFileIdentity& out) {
  // stat follows symbolic links, so the identity is that of the file a link points to. out is left
  // alone when the file cannot be examined.
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return false;
  out.path = path;
  out.device = uint64_t(st.st_dev);
  out.inode = uint64_t(st.st_ino);
  out.size = uint64_t(st.st_size);
  out.modSeconds = int64_t(st.st_mtim.tv_sec);
  out.modNanoseconds = int64_t(st.st_mtim.tv_nsec);
  return true;
}

// One line a file: device, inode, size, seconds, nanoseconds, then the path
// to the end of the line (a path holding a line break is not recorded).
std::vector<PluginFileIdentity> PluginJournal::Parse(std::string_view bytes) {
  std::vector<PluginFileIdentity> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    // A last line without a line break is still parsed.
    if (end == std::string_view::npos)
      end = bytes.size();
    const std::string line(bytes.substr(at, end - at));
    at = end + 1;
    PluginFileIdentity id;
    unsigned long long dev, ino, size;
    long long sec, nsec;
    int consumed = 0;
    // %n is not counted in the result, hence the test for 5; it stores where the path begins. For
    // "1 2 3 4 5 /a b" consumed is 10 and line[10] is '/'. The path is cut from the line instead
    // of being scanned, so its spaces are kept. Lines without an absolute path are passed over.
    if (std::sscanf(line.c_str(), "%llu %llu %llu %lld %lld %n", &dev, &ino, &size, &sec, &nsec,
                    &consumed) != 5 ||
        consumed <= 0 || std::size_t(consumed) >= line.size() || line[std::size_t(consumed)] != '/')
      continue;
    id.device = dev;
    id.inode = ino;
    id.size = size;
    id.modSeconds = sec;
    id.modNanoseconds = nsec;
    id.path = line.substr(std::size_t(consumed));
    if (id.path.find('\0') != std::string::npos)
      continue;
    out.push_back(std::move(id));
  }
  return out;
}

std::string PluginJournal::Format(const std::vector<PluginFileIdentity>& entries) {
  std::string out;
  for (const auto& e : entries) {
    // Leaves out the entries that Parse would refuse or split. The set of characters is built with
    // an explicit length of 2, because a plain literal would end at the zero character.
    if (e.path.empty() || e.path[0] != '/' ||
        e.path.find_first_of(std::string("\n\0", 2)) != std::string::npos)
      continue;
    // Large enough for five 64-bit numbers of at most 20 characters each, five spaces and the
    // terminating zero, 106 bytes together.
    char head[128];
    std::snprintf(head, sizeof head, "%llu %llu %llu %lld %lld ", (unsigned long long)e.device,
                  (unsigned long long)e.inode, (unsigned long long)e.size, (long long)e.modSeconds,
                  (long long)e.modNanoseconds);
    out += head;
    out += e.path;
    out += '\n';
  }
  return out;
}

void PluginJournal::Open(const std::string& cachePath) {
  fJournalPath = cachePath + " Journal";
  fSkipPath = cachePath + " Skip List";
  fInside.clear();
  fSkip.clear();
  std::string bytes;
  // The skip list is loaded before the journal is examined, so that entries left in the journal
  // are merged into it and do not replace it.
  if (ReadAll(fSkipPath, bytes))
    fSkip = Parse(bytes);
  bytes.clear();
  if (ReadAll(fJournalPath, bytes)) {
    // The program ended while these were loading or running.
    for (const auto& id : Parse(bytes)) {
      KelvraCommon::LogString(
          "Plug-in %s did not return at the last run; it is skipped until it changes",
          id.path.c_str());
      AddToSkipList(id);
    }
    // The skip list is written before the journal is removed. If the program ends between the two
    // steps, the journal is still there and the next Open adds the same entries again.
    WriteSkipList();
    unlink(fJournalPath.c_str());
  }
}

// Only forgets the paths and the calls in progress; the files on disk are not touched. fSkip is
// kept, so ShouldSkip still answers after a Close.
void PluginJournal::Close() {
  fJournalPath.clear();
  fSkipPath.clear();
  fInside.clear();
}

// Keeps one entry for each path. A newer identity replaces the old one, so a file that changed and
// failed again is skipped in its new form.
void PluginJournal::AddToSkipList(const PluginFileIdentity& id) {
  for (auto& e : fSkip)
    if (e.path == id.path) {
      e = id;
      return;
    }
  fSkip.push_back(id);
}

// With no call in progress the journal is removed instead of written empty. Enter and Leave call
// this after each change of fInside, so the file names the calls that have not yet returned.
void PluginJournal::WriteJournal() {
  if (fInside.empty())
    unlink(fJournalPath.c_str());
  else
    ReplaceFileAtomically(fJournalPath, Format(fInside));
}

void PluginJournal::WriteSkipList() {
  if (fSkip.empty())
    unlink(fSkipPath.c_str());
  else
    ReplaceFileAtomically(fSkipPath, Format(fSkip));
}

void PluginJournal::Enter(const std::string& path) {
  if (!IsOpen())
    return;
  PluginFileIdentity id;
  if (!PluginFileIdentity::Of(path, id))
    return;
  // The entry reaches the disk before the caller goes on to run the plug-in, so a crash inside it
  // leaves its name for the next Open. A file that cannot be examined is not recorded.
  fInside.push_back(id);
  WriteJournal();
}

void PluginJournal::Leave(const std::string& path, bool failed) {
  if (!IsOpen())
    return;
  // Calls may nest, so the search runs from the newest entry. With A, B, A inside, leaving A
  // removes the last A and keeps the first.
  for (auto it = fInside.rbegin(); it != fInside.rend(); ++it)
    if (it->path == path) {
      if (failed) {
        KelvraCommon::LogString(
            "Plug-in %s failed while loading or starting; it is skipped until it changes",
            path.c_str());
        // Uses the identity taken at Enter, so the skip list describes the file as it was when the
        // call began.
        AddToSkipList(*it);
        WriteSkipList();
      }
      // Turns the reverse iterator into a forward one for the same element; it.base() alone would
      // point one element further on.
      fInside.erase(std::next(it).base());
      WriteJournal();
      return;
    }
}

bool PluginJournal::ShouldSkip(const std::string& path) const {
  for (const auto& e : fSkip) {
    if (e.path != path)
      continue;
    PluginFileIdentity now;
    // Each field of the identity has to match, so a file that was replaced or modified is tried
    // again. Its old entry stays in the list but no longer matches.
    if (PluginFileIdentity::Of(path, now) && now == e) {
      KelvraCommon::LogString("Skipping plug-in %s: it crashed or failed at an earlier start",
                              path.c_str());
      return true;
    }
  }
  return false;
}

} // namespace Velmira
