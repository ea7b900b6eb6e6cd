// Cache searches built from the input: random fields (one unknown),
// operators (two out of range), conjunction, scope and operands (quotes,
// backslashes, pattern characters, NUL, invalid UTF-8, long texts) against
// a small store. A search answers rows or none; a set the server refused
// (IsValid false) is a fault.
//
// The store runs on one worker thread, as the program's searches do: the
// embedded server is much slower on the process's main thread.
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <zlib.h>

#include "core/cachedb/SqlStore.h"
#include "fuzz/FuzzFolder.h"
#include "core/cachedb/StoreServices.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/PersistentRecord.h"

using namespace KelvraCore;
using Tarvo::CString;

namespace {

// Turns fuzzer bytes into searches on a cache store that is filled once and then shared by the
// inputs. The first input runs Start, which sets up a scratch cache folder, launches the worker
// and waits until Fill has stored five records. After that each input is a handshake under gLock:
// the entry point publishes its pointer and size, sets gPending and sleeps, while the worker
// decodes them with Read, searches, walks the rows and clears gPending. At exit, Stop waits for
// the worker to end its store session.
const char* const kFields[] = {
    "filename",     "filesize",      "datemodified", "datecreated",  "filetype",        "description",
    "rating",       "label",         "width",        "height",       "keyword",         "xmp",
    "title",        "bitDepth",      "colorProfile", "colorMode",    "copyright",       "colorSpace",
    "mimetype",     "cameraModel",   "serialNumber", "preservedFilename", "urgency",    "exposure",
    "exposureMode", "exposureBias",  "exposureProgram", "flash",     "ISO",             "whiteBalance",
    "focalLength",  "focalLength35", "gpsAltitude",  "swatchGroup",  "swatchName",      "noSuchField",
};
constexpr size_t kFieldCount = sizeof(kFields) / sizeof(kFields[0]);
const char kFolder[] = "kelvra:fs:file:///pics";

uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Describes one file to the store without any file on disk. Name, paths, URL, id and metadata are
// set by Fill; the other getters return constants, so the rows differ only in those few values.
struct Record : PersistentRecord {
  std::string path, parent, name, url;
  uint32_t id = 0;
  boost::shared_ptr<Metadata> metadata;
  CString GetPath() const override { return CString::FromUTF8(path); }
  int32_t GetRecordId() const override { return static_cast<int32_t>(id); }
  CString GetExtensionName() const override { return CString("fileSystem"); }
  // Hashes the same UTF-8 bytes that GetPath converts, as GetParentPathHash does for the parent,
  // so a path and its hash cannot drift apart.
  uint32_t GetPathHash() const override { return Crc(path); }
  CString GetName() const override { return CString::FromUTF8(name); }
  CString GetParentPath() const override { return CString::FromUTF8(parent); }
  uint32_t GetParentPathHash() const override { return Crc(parent); }
  int64_t GetCreated() const override { return 3292489800; }
  boost::shared_ptr<void> GetEmptyPointer() const override { return {}; }
  int64_t GetModified() const override { return 3292489800; }
  uint64_t GetSize() const override { return 1234; }
  CString GetSortName() const override { return CString::FromUTF8(name); }
  CString GetDisplayPath() const override { return CString::FromUTF8(path); }
  CString GetFileUrl() const override { return CString::FromUTF8(url); }
  uint32_t GetImmediateDescriptors() const override { return 0; }
  uint32_t GetCapabilities() const override { return 0; }
  uint32_t GetItemFlags() const override { return 0; }
  CString GetFileFormat() const override { return CString("JPEG file"); }
  CString GetMimeType() const override { return CString("image/jpeg"); }
  uint32_t GetContentCapabilities() const override { return 0; }
  uint32_t GetContentThumbDescriptors() const override { return 0; }
  int32_t GetPageCount() const override { return 1; }
  CString GetTooltip() const override { return CString(); }
  uint32_t GetMediaType() const override { return 0; }
  CString GetLinkTargetPath() const override { return CString(); }
  int32_t GetWidth() const override { return 640; }
  int32_t GetHeight() const override { return 480; }
  int32_t GetRotation() const override { return 1; }
  int32_t GetRating() const override { return 3; }
  uint32_t GetAvailableImages() const override { return 0; }
  int32_t GetColorMode() const override { return 3; }
  CString GetLabel() const override { return CString("Red"); }
  CString GetColorProfile() const override { return CString("sRGB"); }
  uint32_t GetXResolution() const override { return 72; }
  uint32_t GetYResolution() const override { return 72; }
  XMP_DateTime GetBestCreated() const override {
    XMP_DateTime d;
    d.year = 2008;
    d.month = 3;
    d.day = 5;
    d.hasDate = true;
    return d;
  }
  CString GetBitDepth() const override { return CString("8"); }
  CString GetEmptyString() const override { return CString(); }
  CString GetImmediateCookie() const override { return CString("i"); }
  CString GetItemCookie() const override { return CString("i"); }
  CString GetItemContentCookie() const override { return CString("c"); }
  CString GetChildrenCookie() const override { return CString(); }
  CString GetThumbnailCookie() const override { return CString(); }
  CString GetPreviewCookie() const override { return CString(); }
  CString GetFullsizeCookie() const override { return CString(); }
  CString GetMetadataCookie() const override { return CString("m"); }
  CString GetQuickMetadataCookie() const override { return CString("q"); }
  boost::shared_ptr<Metadata> GetMetadata() const override { return metadata; }
  boost::shared_ptr<Velmira::Pixels> GetThumbnailPixels() const override { return {}; }
  boost::shared_ptr<Velmira::Pixels> GetFullsizePixels() const override { return {}; }
  boost::shared_ptr<Velmira::Pixels> GetPreviewPixels() const override { return {}; }
};

void Fill(SqlStore& store) {
  // Between them the names hold a percent sign, a quote, a backslash and an accented e both
  // decomposed (e, U+0301) and precomposed (U+00E9), so awkward operands have stored text to meet.
  const char* names[] = {"a50%b.jpg", "it's.ai", "back\\slash.jpg", "e\xCC\x81t\xC3\xA9.svg", "plain.jpg"};
  int i = 0;
  for (const char* name : names) {
    Record r;
    // Records 0, 2 and 4 lie directly in kFolder, 1 and 3 in its "sub" folder, so the subfolders
    // flag has rows to tell apart.
    r.parent = std::string(kFolder) + (i % 2 ? "/sub" : "");
    r.name = name;
    r.path = r.parent + "/" + name;
    r.url = "file:///pics/" + std::string(name);
    // Insertion comes first: r.id is handed over here, and the updates below can read it back only
    // through GetRecordId.
    store.InsertRecord(r, r.id);
    store.UpdateQuickMetadata(r);
    std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:tessaline='http://ns.adobe.com/photoshop/1.0/' "
        "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:xmpTPg='http://ns.adobe.com/xap/1.0/t/pg/' "
        "xmlns:xmpG='http://ns.adobe.com/xap/1.0/g/'><tessaline:Keywords><rdf:Bag><rdf:li>Beach</rdf:li>"
        "<rdf:li>50%_off</rdf:li></rdf:Bag></tessaline:Keywords><exif:FocalLength>35/1</exif:FocalLength>"
        "<exif:ISOSpeedRatings><rdf:Seq><rdf:li>400</rdf:li></rdf:Seq></exif:ISOSpeedRatings>"
        "<xmpTPg:SwatchGroups><rdf:Seq><rdf:li rdf:parseType='Resource'><xmpG:groupName>G</xmpG:groupName>"
        "<xmpG:Colorants><rdf:Seq><rdf:li rdf:parseType='Resource'><xmpG:swatchName>Red</xmpG:swatchName>"
        "</rdf:li></rdf:Seq></xmpG:Colorants></rdf:li></rdf:Seq></xmpTPg:SwatchGroups>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>";
    // The last record keeps a null metadata pointer and is still passed to UpdateMetadata, so
    // searches also meet a row that never had a packet.
    if (i != 4)
      r.metadata.reset(new Metadata(packet.data(), packet.size()));
    store.UpdateMetadata(r);
    ++i;
  }
}

/// Reads the input into conditions; false when it is too short.
bool Read(const uint8_t* data, size_t size, std::vector<SearchCondition>& conditions, bool& any, bool& subfolders) {
  if (size < 1)
    return false;
  uint8_t head = data[0];
  any = head & 1;
  subfolders = head & 2;
  // Bits 2 and 3 give one to four conditions. A head of 0x0D, for example, sets any, leaves
  // subfolders off and asks for 1 + 3 = 4.
  size_t count = 1 + ((head >> 2) & 3);
  size_t at = 1;
  // A condition needs four header bytes; when fewer remain the loop ends early. The list may
  // therefore be shorter than count, or empty for a one-byte input, and is still searched.
  for (size_t i = 0; i < count && at + 4 <= size; ++i) {
    SearchCondition c;
    c.searchField = CString(kFields[data[at] % kFieldCount]);
    // Gives -1 to 12: byte 0 becomes -1, byte 13 becomes 12, and byte 14 wraps round to -1.
    c.operatorType = static_cast<int32_t>(data[at + 1] % 14) - 1;
    size_t length = static_cast<size_t>(data[at + 2]) | (static_cast<size_t>(data[at + 3]) << 8);
    at += 4;
    // The 16-bit little-endian length is cut to what is left: 0x2C 0x01 asks for 300 bytes, but
    // gets 10 if only 10 remain. The loop condition keeps at within size, so the subtraction
    // cannot wrap.
    if (length > size - at)
      length = size - at;
    c.operand.AssignUTF8(data + at, length);
    at += length;
    conditions.push_back(c);
  }
  return true;
}

// One worker thread runs every search.
std::mutex gLock;
std::condition_variable gWake;
// Borrowed from the fuzzer, not copied: valid only because the entry point stays blocked until
// gPending is false again. gLock guards this and the fields below.
const uint8_t* gData = nullptr;
size_t gSize = 0;
bool gPending = false;
bool gStop = false;
bool gStopped = false;
bool gFilled = false;

void Worker() {
  SqlStore* store = GetSqlStore(true);
  if (!store)
    std::abort();
  Fill(*store);
  std::unique_lock<std::mutex> lock(gLock);
  gFilled = true;
  gWake.notify_all();
  for (;;) {
    // The wait returns holding gLock, which is kept through the whole search. The condition
    // variable is shared by waiters with different predicates, hence notify_all everywhere.
    gWake.wait(lock, [] { return gPending || gStop; });
    if (gStop) {
      // The server's session of this thread ends here, before exit ends
      // the server.
      EndStoreThreadUse();
      gStopped = true;
      gWake.notify_all();
      return;
    }
    std::vector<SearchCondition> conditions;
    bool any = false, subfolders = false;
    if (Read(gData, gSize, conditions, any, subfolders)) {
      QueryResultSetRef set =
          store->Search(CString("fileSystem"), CString(kFolder), conditions, any, subfolders);
      if (!set || !set->IsValid())
        std::abort();
      while (set->Next()) {
        uint32_t id = 0;
        set->GetId(id);
        CString path;
        set->GetPath(path);
      }
      // The result set is freed and goes out of scope on this thread before gPending is cleared,
      // so no search result outlives its input.
      set->FreeResult();
    }
    gPending = false;
    gWake.notify_all();
  }
}

// The thread is detached and cannot be joined, so gStopped takes the place of a join. Taking gLock
// first also lets a running search finish.
void Stop() {
  std::unique_lock<std::mutex> lock(gLock);
  gStop = true;
  gWake.notify_all();
  gWake.wait(lock, [] { return gStopped; });
}

void Start() {
  const std::string folder = fuzz::MakeScratchFolder("kelvra-fuzz-store-");
  if (folder.empty())
    std::abort();
  // Both variables are set before the worker exists, so store code on that thread sees them from
  // its first call, and no other thread of this harness reads the environment meanwhile.
  setenv("XDG_CACHE_HOME", folder.c_str(), 1);
  setenv("TZ", "UTC", 1);
  std::unique_lock<std::mutex> lock(gLock);
  std::thread(Worker).detach();
  // Waiting releases gLock, which the worker needs in order to report gFilled; no input is
  // published before the five records are in.
  gWake.wait(lock, [] { return gFilled; });
  // Registered after the server's own exit handler, so it runs first.
  std::atexit(Stop);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The replay runner calls no initializer: start on the first input.
  static std::once_flag started;
  std::call_once(started, Start);
  std::unique_lock<std::mutex> lock(gLock);
  gData = data;
  gSize = size;
  gPending = true;
  gWake.notify_all();
  gWake.wait(lock, [] { return !gPending; });
  return 0;
}
