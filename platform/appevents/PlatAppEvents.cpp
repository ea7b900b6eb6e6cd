//===- platform/appevents/PlatAppEvents.cpp - Apple events on Linux -------===//
#include "platform/appevents/PlatAppEvents.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/fs/PlatFS.h"
#include "platform/loop/PlatLoop.h"
#include "platform/loop/PlatLoopInternal.h"
#include "platform/win/PlatAlert.h"

namespace plat::appevents {

// Carries Apple events inside the process: descriptors hold either plain bytes or keyed child
// descriptors, and an event is a record with attributes beside its parameters. Plain copies of a
// descriptor share one DescData until Mutable separates them for a change, while DeepCopy detaches
// an event that is queued or sent. An event sent without waiting enters a locked queue and is
// announced on the main event queue; AEProcessAppleEvent later picks it out by class and ID and
// dispatches it through the handler table. A send that waits for its reply dispatches at once on
// the calling thread. Command-line files and quit signals enter through the same queue, the
// signals by way of a pipe.
struct DescData {
  std::vector<uint8_t> bytes;                           // plain data
  std::vector<std::pair<AEKeyword, AEDesc>> items;      // list, record, event parameters
  std::vector<std::pair<AEKeyword, AEDesc>> attributes; // Apple events only
  std::vector<AEKeyword> read;                          // parameters read so far
};

namespace {

constexpr DescType typeSInt16 = FourCharCode("shor");

bool IsList(DescType t) { return t == typeAEList; }
bool IsRecordLike(DescType t) { return t == typeAERecord || t == typeAppleEvent; }
// Composite types keep their content in items, not in bytes, so the functions that copy raw data
// out refuse them.
bool IsComposite(DescType t) { return IsList(t) || IsRecordLike(t); }

/// The descriptor's data, unshared first so that no copy sees the change.
DescData& Mutable(AEDesc& d) {
  // A use count above one means another descriptor holds the same data. The clone is one level
  // deep: nested descriptors go on sharing theirs until they are changed in turn.
  if (!d.data)
    d.data = std::make_shared<DescData>();
  else if (d.data.use_count() > 1)
    d.data = std::make_shared<DescData>(*d.data);
  return *d.data;
}

// A descriptor without data reads as an empty one, so callers can take sizes and loop over items
// without a null check. Writers must go through Mutable instead.
const DescData& Data(const AEDesc& d) {
  static const DescData empty;
  return d.data ? *d.data : empty;
}

/// A copy that shares nothing with the original, at any depth.
AEDesc DeepCopy(const AEDesc& d) {
  AEDesc out;
  out.descriptorType = d.descriptorType;
  if (!d.data)
    return out;
  auto data = std::make_shared<DescData>();
  data->bytes = d.data->bytes;
  // The read marks travel with the copy, so a copied event misses the same parameters as its
  // original did at that moment.
  data->read = d.data->read;
  for (const auto& [k, v] : d.data->items)
    data->items.emplace_back(k, DeepCopy(v));
  for (const auto& [k, v] : d.data->attributes)
    data->attributes.emplace_back(k, DeepCopy(v));
  out.data = std::move(data);
  return out;
}

// Data may be null when size is 0. The result has a DescData of its own even then, with no bytes
// in it.
AEDesc Plain(DescType type, const void* data, size_t size) {
  AEDesc d;
  d.descriptorType = type;
  d.data = std::make_shared<DescData>();
  if (size > 0)
    d.data->bytes.assign(static_cast<const uint8_t*>(data),
                         static_cast<const uint8_t*>(data) + size);
  return d;
}

// File URLs ----------------------------------------------------------------------

bool Unreserved(unsigned char c) {
  // The slash is let through with the unreserved characters so that the separators of a path stay
  // as they are in the URL.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

std::string URLFromPath(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (Unreserved(c)) {
      url += char(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// Takes both letter cases, though URLFromPath writes capitals only; -1 marks a character that is
// no hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

/// The absolute path of a local file URL; false for anything else.
bool PathFromURL(const std::vector<uint8_t>& bytes, std::string& path) {
  std::string url(bytes.begin(), bytes.end());
  const std::string scheme = "file://";
  if (url.size() < scheme.size() || url.compare(0, scheme.size(), scheme) != 0)
    return false;
  std::string rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  if (slash == std::string::npos)
    return false;
  std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost")
    return false;
  path.clear();
  for (size_t i = slash; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      // Both digits must lie inside the string: "%41" at the very end passes, "%4" does not.
      if (i + 2 >= rest.size())
        return false;
      int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
      if (hi < 0 || lo < 0)
        return false;
      // "%41" gives 4 * 16 + 1 = 65, the letter A. The index moves over the two digits here and
      // over the percent sign in the loop header.
      c = char(hi * 16 + lo);
      i += 2;
    }
    // Refuses a zero byte, whether raw or written as %00. The path goes on to fs::MakeRef as a C
    // string, which would end there and name another file.
    if (c == '\0')
      return false;
    path += c;
  }
  return true;
}

// Bytes before the path in the data of a typeFSRef: 8 of device, then 8 of inode. The path follows
// without a terminator, its length being the rest of the data.
constexpr size_t kRefHeader = 16;

AEDesc RefDesc(const fs::Ref& ref) {
  std::vector<uint8_t> bytes(kRefHeader + ref.path.size());
  std::memcpy(bytes.data(), &ref.device, 8);
  std::memcpy(bytes.data() + 8, &ref.inode, 8);
  std::memcpy(bytes.data() + kRefHeader, ref.path.data(), ref.path.size());
  return Plain(typeFSRef, bytes.data(), bytes.size());
}

// The inverse of RefDesc, which also checks the layout, since AECreateDesc lets a caller make a
// typeFSRef from arbitrary bytes. A bare header, a relative path or a path with a zero byte is
// refused.
bool RefFromBytes(const std::vector<uint8_t>& bytes, fs::Ref& ref) {
  if (bytes.size() <= kRefHeader || bytes[kRefHeader] != '/')
    return false;
  std::memcpy(&ref.device, bytes.data(), 8);
  std::memcpy(&ref.inode, bytes.data() + 8, 8);
  ref.path.assign(bytes.begin() + kRefHeader, bytes.end());
  return ref.path.find('\0') == std::string::npos;
}

// Tries the cases in order, and the order matters: an equal or wildcard type shares the data as it
// is, then anything else can become a list of one item, and only after that are composites turned
// away. A record can therefore be wrapped in a list but not turned into plain data. Out is written
// on success only.
OSErr Coerce(const AEDesc& d, DescType to, AEDesc& out) {
  if (to == typeWildCard || to == d.descriptorType) {
    out = d;
    return noErr;
  }
  if (IsList(to)) {
    AEDesc list;
    list.descriptorType = typeAEList;
    list.data = std::make_shared<DescData>();
    list.data->items.emplace_back(0, d);
    out = std::move(list);
    return noErr;
  }
  if (IsComposite(d.descriptorType))
    return errAECoercionFail;
  if (d.descriptorType == typeFileURL && to == typeFSRef) {
    std::string path;
    fs::Ref ref;
    // MakeRef has to succeed on the path, so this coercion can fail for a well-formed URL, while
    // the way back from a reference to a URL only rewrites the stored path.
    if (!PathFromURL(Data(d).bytes, path) || fs::MakeRef(path.c_str(), ref, nullptr) != 0)
      return errAECoercionFail;
    out = RefDesc(ref);
    return noErr;
  }
  if (d.descriptorType == typeFSRef && to == typeFileURL) {
    fs::Ref ref;
    if (!RefFromBytes(Data(d).bytes, ref))
      return errAECoercionFail;
    std::string url = URLFromPath(ref.path);
    out = Plain(typeFileURL, url.data(), url.size());
    return noErr;
  }
  if (d.descriptorType == typeType && to == typeKeyword) {
    out = Plain(typeKeyword, Data(d).bytes.data(), Data(d).bytes.size());
    return noErr;
  }
  return errAECoercionFail;
}

// The size reported is the full one, even when less is copied: 10 bytes read with a maxSize of 4
// copy 4, report 10 and return noErr. Callers compare the two to notice a cut, or pass null data
// to ask for the size first.
OSErr CopyOut(const AEDesc& d, DescType* typeCode, void* data, size_t maxSize, size_t* actualSize) {
  if (IsComposite(d.descriptorType))
    return errAEWrongDataType;
  const auto& bytes = Data(d).bytes;
  if (typeCode != nullptr)
    *typeCode = d.descriptorType;
  if (actualSize != nullptr)
    *actualSize = bytes.size();
  if (data != nullptr && maxSize > 0 && !bytes.empty())
    std::memcpy(data, bytes.data(), std::min(maxSize, bytes.size()));
  return noErr;
}

// The pointer leads into the list and holds only until the list is changed or freed.
const AEDesc* FindKey(const std::vector<std::pair<AEKeyword, AEDesc>>& list, AEKeyword key) {
  for (const auto& [k, v] : list)
    if (k == key)
      return &v;
  return nullptr;
}

// Replaces in place, so a key occurs once and keeps its position. That position decides which
// parameter FirstMissed reports.
void PutKey(std::vector<std::pair<AEKeyword, AEDesc>>& list, AEKeyword key, const AEDesc& desc) {
  for (auto& [k, v] : list) {
    if (k == key) {
      v = desc;
      return;
    }
  }
  list.emplace_back(key, desc);
}

// Gives 0 for a missing descriptor and for data that is not exactly four bytes long, so a
// malformed class or ID attribute looks like 0 to the callers.
uint32_t AppEventsWord(const AEDesc* d) {
  uint32_t v = 0;
  if (d != nullptr && Data(*d).bytes.size() == 4)
    std::memcpy(&v, Data(*d).bytes.data(), 4);
  return v;
}

/// The missed-keyword attribute: the first required parameter not read.
bool FirstMissed(const AppleEvent& e, AEKeyword& missed) {
  const DescData& data = Data(e);
  std::vector<AEKeyword> optional;
  // The optional keywords are a list kept as an attribute, one four-byte keyword per item. Without
  // that attribute each parameter counts as required.
  if (const AEDesc* optk = FindKey(data.attributes, keyOptionalKeywordAttr)) {
    for (const auto& item : Data(*optk).items)
      optional.push_back(AppEventsWord(&item.second));
  }
  for (const auto& [k, v] : data.items) {
    if (std::find(optional.begin(), optional.end(), k) != optional.end())
      continue;
    if (std::find(data.read.begin(), data.read.end(), k) == data.read.end()) {
      missed = k;
      return true;
    }
  }
  return false;
}

// Handler table and waiting events ------------------------------------------------

struct HandlerEntry {
  AEEventHandlerProcPtr proc;
  void* refcon;
};

// Guards Table(). It is not recursive, so no handler may be called while it is held.
std::mutex gTableLock;
std::map<std::pair<AEEventClass, AEEventID>, HandlerEntry>& Table() {
  // Allocated once and not freed, so the table still exists for code that runs while static
  // objects are destroyed at exit.
  static auto* table = new std::map<std::pair<AEEventClass, AEEventID>, HandlerEntry>;
  return *table;
}

// Guards Waiting(). It is separate from the table lock, and no function here holds both at once.
std::mutex gWaitingLock;
std::deque<AppleEvent>& Waiting() {
  static auto* waiting = new std::deque<AppleEvent>;
  return *waiting;
}

bool LookUp(AEEventClass cls, AEEventID id, HandlerEntry& entry) {
  std::lock_guard<std::mutex> guard(gTableLock);
  // From the most exact to the most general: a handler for the whole class wins over one for the
  // ID in any class, and the one for everything comes last.
  const std::pair<AEEventClass, AEEventID> keys[] = {
      {cls, id}, {cls, typeWildCard}, {typeWildCard, id}, {typeWildCard, typeWildCard}};
  for (const auto& key : keys) {
    auto it = Table().find(key);
    if (it != Table().end()) {
      // The entry is copied out under the lock and called after it is released, so a handler may
      // install or remove handlers, itself included.
      entry = it->second;
      return true;
    }
  }
  return false;
}

OSErr Dispatch(AppleEvent& event, AppleEvent& reply) {
  AEEventClass cls = AppEventsWord(FindKey(Data(event).attributes, keyEventClassAttr));
  AEEventID id = AppEventsWord(FindKey(Data(event).attributes, keyEventIDAttr));
  HandlerEntry entry{};
  OSErr err =
      LookUp(cls, id, entry) ? entry.proc(&event, &reply, entry.refcon) : errAEEventNotHandled;
  // A failure, including that of finding no handler, is also written into the reply, where a
  // sender that waits can read it. It is widened to 32 bits first to match typeSInt32.
  if (err != noErr && reply.descriptorType == typeAppleEvent) {
    int32_t code = err;
    AEPutParamPtr(&reply, keyErrorNumber, typeSInt32, &code, sizeof code);
  }
  return err;
}

OSErr Queue(const AppleEvent& event) {
  AEEventClass cls = AppEventsWord(FindKey(Data(event).attributes, keyEventClassAttr));
  AEEventID id = AppEventsWord(FindKey(Data(event).attributes, keyEventIDAttr));
  {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    // The deep copy cuts the queued event off from the sender's, which may be changed or disposed
    // of before the event is handled. It is stored before the announcement is posted, so whoever
    // receives the announcement finds it waiting.
    Waiting().push_back(DeepCopy(event));
  }
  EventPtr announce;
  CreateEvent(kEventClassAppleEvent, kEventAppleEvent, 0, announce);
  // The announcement carries only class and ID, not the event itself; these two are what
  // AEProcessAppleEvent searches the waiting events for.
  announce->SetParameter(kEventParamAEEventClass, cls);
  announce->SetParameter(kEventParamAEEventID, id);
  PostEventToQueue(GetMainEventQueue(), announce, kEventPriorityStandard);
  return noErr;
}

AppleEvent MakeEvent(AEEventClass cls, AEEventID id) {
  AppleEvent e;
  AECreateAppleEvent(cls, id, nullptr, -1, 0, &e);
  return e;
}

} // namespace

// Descriptors -----------------------------------------------------------------

OSErr AECreateDesc(DescType type, const void* data, size_t size, AEDesc* result) {
  // Composite types are refused because they hold items rather than bytes; AECreateList and
  // AECreateAppleEvent make those.
  if (result == nullptr || (size > 0 && data == nullptr) || IsComposite(type))
    return paramErr;
  *result = Plain(type, data, size);
  return noErr;
}

// The first two parameters are ignored. A record and a list start out alike and differ only in
// their type, which decides whether items are put by key or by index.
OSErr AECreateList(const void*, size_t, bool isRecord, AEDescList* result) {
  if (result == nullptr)
    return paramErr;
  result->descriptorType = isRecord ? typeAERecord : typeAEList;
  result->data = std::make_shared<DescData>();
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
  // Lets go of this descriptor's share of the data; other descriptors that share it keep theirs.
  // Null is accepted and the result is noErr either way.
  if (desc != nullptr)
    *desc = AEDesc();
  return noErr;
}

OSErr AEDuplicateDesc(const AEDesc* desc, AEDesc* result) {
  if (desc == nullptr || result == nullptr)
    return paramErr;
  *result = DeepCopy(*desc);
  return noErr;
}

OSErr AECoerceDesc(const AEDesc* desc, DescType toType, AEDesc* result) {
  if (desc == nullptr || result == nullptr)
    return paramErr;
  // Coerces into a local first, so a failure leaves the result untouched and desc and result may
  // be the same descriptor.
  AEDesc out;
  OSErr err = Coerce(*desc, toType, out);
  if (err == noErr)
    *result = std::move(out);
  return err;
}

size_t AEGetDescDataSize(const AEDesc* desc) {
  return desc == nullptr || IsComposite(desc->descriptorType) ? 0 : Data(*desc).bytes.size();
}

OSErr AEGetDescData(const AEDesc* desc, void* data, size_t maxSize) {
  if (desc == nullptr)
    return paramErr;
  return CopyOut(*desc, nullptr, data, maxSize, nullptr);
}

// Lists and records ---------------------------------------------------------------

OSErr AECountItems(const AEDescList* list, long* count) {
  if (list == nullptr || count == nullptr)
    return paramErr;
  if (!IsComposite(list->descriptorType))
    return errAEWrongDataType;
  *count = static_cast<long>(Data(*list).items.size());
  // For an Apple event this counts the parameters and not the attributes.
  return noErr;
}

OSErr AEPutDesc(AEDescList* list, long index, const AEDesc* desc) {
  if (list == nullptr || desc == nullptr)
    return paramErr;
  if (!IsList(list->descriptorType))
    return errAEWrongDataType;
  AEDesc item = *desc; // desc may live inside list
  // Comes after the copy above. When a list is put into itself, that copy shares its data, so
  // Mutable clones it and the item keeps the old content instead of forming a cycle.
  DescData& data = Mutable(*list);
  // With 3 items, index 0 or 4 appends, 2 replaces the second item, and 5 or -1 gives
  // errAEIllegalIndex.
  long count = static_cast<long>(data.items.size());
  if (index == 0 || index == count + 1)
    data.items.emplace_back(0, std::move(item));
  else if (index >= 1 && index <= count)
    data.items[size_t(index - 1)].second = std::move(item);
  else
    return errAEIllegalIndex;
  return noErr;
}

OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, size_t size) {
  AEDesc item;
  OSErr err = AECreateDesc(type, data, size, &item);
  return err != noErr ? err : AEPutDesc(list, index, &item);
}

OSErr AEGetNthDesc(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                   AEDesc* result) {
  if (list == nullptr || result == nullptr)
    return paramErr;
  if (!IsComposite(list->descriptorType))
    return errAEWrongDataType;
  const auto& items = Data(*list).items;
  // Indexes start at 1. The sign is tested first, as a negative index cast to size_t would become
  // a huge number.
  if (index < 1 || size_t(index) > items.size())
    return errAEIllegalIndex;
  const auto& [key, item] = items[size_t(index - 1)];
  AEDesc out;
  OSErr err = Coerce(item, desiredType, out);
  if (err != noErr)
    return err;
  // Items of a plain list have no keyword of their own, being stored under 0, so the wildcard is
  // reported for them. Records and events give the real key.
  if (keyword != nullptr)
    *keyword = IsList(list->descriptorType) ? typeWildCard : key;
  *result = std::move(out);
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                  DescType* typeCode, void* data, size_t maxSize, size_t* actualSize) {
  AEDesc item;
  OSErr err = AEGetNthDesc(list, index, desiredType, keyword, &item);
  return err != noErr ? err : CopyOut(item, typeCode, data, maxSize, actualSize);
}

// Apple events ---------------------------------------------------------------------

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc*,
                         int16_t returnID, int32_t transactionID, AppleEvent* result) {
  if (result == nullptr)
    return paramErr;
  AppleEvent e;
  e.descriptorType = typeAppleEvent;
  e.data = std::make_shared<DescData>();
  auto& attrs = e.data->attributes;
  // The class and ID must stay exactly four bytes long, since AppEventsWord reads any other length
  // as 0 and lookup and the waiting queue depend on both. The address parameter is not used.
  attrs.emplace_back(keyEventClassAttr, Plain(typeType, &eventClass, 4));
  attrs.emplace_back(keyEventIDAttr, Plain(typeType, &eventID, 4));
  attrs.emplace_back(keyReturnIDAttr, Plain(typeSInt16, &returnID, 2));
  attrs.emplace_back(keyTransactionIDAttr, Plain(typeSInt32, &transactionID, 4));
  *result = std::move(e);
  return noErr;
}

OSErr AEPutParamDesc(AppleEvent* event, AEKeyword key, const AEDesc* desc) {
  if (event == nullptr || desc == nullptr)
    return paramErr;
  if (!IsRecordLike(event->descriptorType))
    return errAEWrongDataType;
  // Copied before Mutable and PutKey run, as desc may point into this very event, whose data they
  // replace or move.
  AEDesc value = *desc;
  DescData& data = Mutable(*event);
  PutKey(data.items, key, value);
  // A new value has not been read yet, so an earlier read mark under this key is dropped and the
  // parameter can count as missed again.
  data.read.erase(std::remove(data.read.begin(), data.read.end(), key), data.read.end());
  return noErr;
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword key, DescType type, const void* data,
                    size_t size) {
  AEDesc value;
  OSErr err = AECreateDesc(type, data, size, &value);
  return err != noErr ? err : AEPutParamDesc(event, key, &value);
}

OSErr AEGetParamDesc(const AppleEvent* event, AEKeyword key, DescType desiredType, AEDesc* result) {
  if (event == nullptr || result == nullptr)
    return paramErr;
  if (!IsRecordLike(event->descriptorType))
    return errAEWrongDataType;
  const AEDesc* value = FindKey(Data(*event).items, key);
  if (value == nullptr)
    return errAEDescNotFound;
  AEDesc out;
  // A failed coercion returns before the mark is set: a parameter asked for in the wrong type
  // still counts as not read.
  OSErr err = Coerce(*value, desiredType, out);
  if (err != noErr)
    return err;
  // Reading is noted in the event itself: the handler sees a const event
  // and the manager asks afterwards what was read.
  auto& read = event->data->read;
  // The data exists here, since the key was found in it. The mark is set without unsharing, so
  // plain copies of the event that share the data see it too; only a deep copy keeps its own
  // marks.
  if (std::find(read.begin(), read.end(), key) == read.end())
    read.push_back(key);
  *result = std::move(out);
  return noErr;
}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword key, DescType desiredType,
                    DescType* typeCode, void* data, size_t maxSize, size_t* actualSize) {
  AEDesc value;
  // Goes through AEGetParamDesc, so reading by pointer marks the parameter as read as well.
  OSErr err = AEGetParamDesc(event, key, desiredType, &value);
  return err != noErr ? err : CopyOut(value, typeCode, data, maxSize, actualSize);
}

OSErr AEPutAttributeDesc(AppleEvent* event, AEKeyword key, const AEDesc* desc) {
  if (event == nullptr || desc == nullptr)
    return paramErr;
  if (event->descriptorType != typeAppleEvent)
    return errAEWrongDataType;
  AEDesc value = *desc;
  PutKey(Mutable(*event).attributes, key, value);
  return noErr;
}

OSErr AEPutAttributePtr(AppleEvent* event, AEKeyword key, DescType type, const void* data,
                        size_t size) {
  AEDesc value;
  OSErr err = AECreateDesc(type, data, size, &value);
  return err != noErr ? err : AEPutAttributeDesc(event, key, &value);
}

OSErr AEGetAttributeDesc(const AppleEvent* event, AEKeyword key, DescType desiredType,
                         AEDesc* result) {
  if (event == nullptr || result == nullptr)
    return paramErr;
  if (event->descriptorType != typeAppleEvent)
    return errAEWrongDataType;
  AEDesc value;
  // This attribute is worked out at each request rather than stored. A handler asks for it after
  // reading its parameters, and errAEDescNotFound is then the good answer: no required parameter
  // was left over.
  if (key == keyMissedKeywordAttr) {
    AEKeyword missed = 0;
    if (!FirstMissed(*event, missed))
      return errAEDescNotFound;
    value = Plain(typeKeyword, &missed, 4);
  } else {
    const AEDesc* found = FindKey(Data(*event).attributes, key);
    if (found == nullptr)
      return errAEDescNotFound;
    value = *found;
  }
  return Coerce(value, desiredType, *result);
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword key, DescType desiredType,
                        DescType* typeCode, void* data, size_t maxSize, size_t* actualSize) {
  AEDesc value;
  OSErr err = AEGetAttributeDesc(event, key, desiredType, &value);
  return err != noErr ? err : CopyOut(value, typeCode, data, maxSize, actualSize);
}

// Handlers and delivery -------------------------------------------------------------

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID,
                            AEEventHandlerProcPtr handler, void* refcon, bool) {
  if (handler == nullptr)
    return paramErr;
  std::lock_guard<std::mutex> guard(gTableLock);
  // Replaces the handler already installed for the same pair, if there is one. Either half may be
  // typeWildCard, which LookUp tries after the exact pair.
  Table()[{eventClass, eventID}] = HandlerEntry{handler, refcon};
  return noErr;
}

OSErr AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID,
                           AEEventHandlerProcPtr handler, bool) {
  std::lock_guard<std::mutex> guard(gTableLock);
  auto it = Table().find({eventClass, eventID});
  // A null handler removes whatever is installed; any other must be the one in the table, so that
  // a caller does not remove a handler that has since replaced its own.
  if (it == Table().end() || (handler != nullptr && it->second.proc != handler))
    return errAEHandlerNotFound;
  Table().erase(it);
  return noErr;
}

OSErr AEGetEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerProcPtr* handler,
                        void** refcon, bool) {
  std::lock_guard<std::mutex> guard(gTableLock);
  // Looks for this exact pair only. The wildcard fallback of LookUp does not apply here.
  auto it = Table().find({eventClass, eventID});
  if (it == Table().end())
    return errAEHandlerNotFound;
  if (handler != nullptr)
    *handler = it->second.proc;
  if (refcon != nullptr)
    *refcon = it->second.refcon;
  return noErr;
}

OSErr AEProcessAppleEvent(const EventRecord& record) {
  if (record.what != kHighLevelEvent)
    return paramErr;
  AEEventClass cls = record.message;
  // The ID is split over the point: v holds the upper half, h the lower. With v = 0x6F64 and h =
  // 0x6F63 the ID is 0x6F646F63. The casts to uint16_t keep a negative half from spreading its
  // sign over the other one.
  AEEventID id = (uint32_t(uint16_t(record.where.v)) << 16) | uint16_t(record.where.h);
  AppleEvent event;
  {
    std::lock_guard<std::mutex> guard(gWaitingLock);
    auto& waiting = Waiting();
    // Takes the oldest waiting event that matches, so events of the same class and ID are handled
    // in the order they were queued.
    auto it = std::find_if(waiting.begin(), waiting.end(), [&](const AppleEvent& e) {
      return AppEventsWord(FindKey(Data(e).attributes, keyEventClassAttr)) == cls &&
             AppEventsWord(FindKey(Data(e).attributes, keyEventIDAttr)) == id;
    });
    if (it == waiting.end())
      return errAEEventNotHandled;
    // Moved out of the queue under the lock, then dispatched without it, so a handler may send
    // further events itself.
    event = std::move(*it);
    waiting.erase(it);
  }
  AppleEvent reply = MakeEvent(kCoreEventClass, kAEAnswer);
  return Dispatch(event, reply);
}

OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode mode, int16_t, int32_t, void*,
             void*) {
  if (event == nullptr || event->descriptorType != typeAppleEvent)
    return paramErr;
  // Only the two lowest bits of the mode choose the kind of reply; other flags are masked off.
  // Without a wait no answer comes back, so the caller's reply is emptied.
  if ((mode & 3) != kAEWaitReply) {
    if (reply != nullptr)
      *reply = AEDesc();
    return Queue(*event);
  }
  // The handler works on a copy, so neither its changes nor its read marks reach the caller's
  // event.
  AppleEvent copy = DeepCopy(*event);
  AppleEvent answer = MakeEvent(kCoreEventClass, kAEAnswer);
  // The handler's error is not returned from AESend. It reaches the caller in the reply under
  // keyErrorNumber, and is lost when no reply was asked for.
  Dispatch(copy, answer);
  if (reply != nullptr)
    *reply = std::move(answer);
  return noErr;
}

size_t WaitingAppleEvents() {
  std::lock_guard<std::mutex> guard(gWaitingLock);
  return Waiting().size();
}

void FlushWaitingAppleEvents() {
  // Declared before the guard and so destroyed after it: the events are freed once the lock has
  // been released.
  std::deque<AppleEvent> dropped;
  std::lock_guard<std::mutex> guard(gWaitingLock);
  dropped.swap(Waiting());
}

// Files ------------------------------------------------------------------------------

OSErr AECreateFileItem(const std::string& path, AEDesc* result) {
  if (result == nullptr || path.empty() || path.find('\0') != std::string::npos)
    return paramErr;
  std::string absolute = path;
  if (absolute[0] != '/') {
    std::vector<char> cwd(4096);
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
      // Only a buffer that is too small is worth another try. It doubles from 4096 bytes, and 2
      // MiB is the last size attempted.
      if (errno != ERANGE || cwd.size() > (1u << 20))
        return paramErr;
      cwd.resize(cwd.size() * 2);
    }
    std::string base = cwd.data();
    // In the root directory the base already ends in a slash, and a second one is not added. The
    // file itself need not exist.
    absolute = base + (base.size() > 0 && base.back() == '/' ? "" : "/") + path;
  }
  std::string url = URLFromPath(absolute);
  *result = Plain(typeFileURL, url.data(), url.size());
  return noErr;
}

OSErr AEGetFSRef(const AEDesc* desc, fs::Ref& ref) {
  if (desc == nullptr)
    return paramErr;
  AEDesc asRef;
  // A descriptor that already is a typeFSRef passes through Coerce unchecked, so its bytes are
  // validated below.
  OSErr err = Coerce(*desc, typeFSRef, asRef);
  if (err != noErr)
    return err;
  return RefFromBytes(Data(asRef).bytes, ref) ? noErr : errAECoercionFail;
}

// Launch and quit --------------------------------------------------------------------

OSErr LaunchEventsFromCommandLine(int argc, const char* const* argv) {
  AEDescList files;
  AECreateList(nullptr, 0, false, &files);
  bool switches = true;
  for (int i = 1; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    std::string arg = argv[i];
    if (switches && arg == "--") {
      switches = false;
      continue;
    }
    // For the arguments "-v a.txt -- -b" the files are a.txt and -b: switches are skipped until
    // "--", after which a leading dash is part of a name.
    if (arg.empty() || (switches && arg[0] == '-'))
      continue;
    AEDesc item;
    if (AECreateFileItem(arg, &item) == noErr)
      AEPutDesc(&files, 0, &item);
  }
  long count = 0;
  AECountItems(&files, &count);
  // One event is queued in either case: open application when no file was named, otherwise a
  // single open documents event with all the files in one list.
  if (count == 0)
    return Queue(MakeEvent(kCoreEventClass, kAEOpenApplication));
  AppleEvent open = MakeEvent(kCoreEventClass, kAEOpenDocuments);
  AEPutParamDesc(&open, keyDirectObject, &files);
  return Queue(open);
}

namespace {

// -1 marks an end that is not open. The signal handler writes to the second end, and the loop
// watches the first.
int gSignalPipe[2] = {-1, -1};
struct sigaction gOldTerm;
struct sigaction gOldInt;
bool gSignalsInstalled = false;

void OnQuitSignal(int) {
  // The write may change errno, which the code interrupted by the signal could be about to read.
  int saved = errno;
  char byte = 'q';
  // Nothing else is safe here; a full pipe already holds enough quits.
  ssize_t ignored = write(gSignalPipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

void OnSignalPipe(int fd, void*) {
  char buffer[64];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    // The read end does not block, so an emptied pipe gives -1 and ends the loop. Each byte read
    // before that queues one quit event.
    if (n <= 0)
      break;
    for (ssize_t i = 0; i < n; ++i)
      Queue(MakeEvent(kCoreEventClass, kAEQuitApplication));
  }
  // The quit is handled once an alert that shows has ended: nobody may be
  // there to answer it.
  EndStandardAlerts();
}

} // namespace

bool InstallQuitSignalHandlers() {
  // A second installation would save this file's own handler as the old one, and removal could
  // then no longer restore the original.
  if (gSignalsInstalled)
    return true;
  if (pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  // The pipe and its watcher are set up before the signals are taken over, so the handler finds an
  // open pipe from its first call on.
  if (!loopinternal::WatchReadable(gSignalPipe[0], OnSignalPipe, nullptr)) {
    close(gSignalPipe[0]);
    close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
    return false;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Restarts many system calls that the signal interrupts, so that fewer of them fail with EINTR
  // elsewhere in the program.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &gOldTerm);
  sigaction(SIGINT, &action, &gOldInt);
  gSignalsInstalled = true;
  return true;
}

void RemoveQuitSignalHandlers() {
  if (!gSignalsInstalled)
    return;
  // The old handlers come back before the pipe is closed; otherwise a signal in between would
  // write to a closed descriptor, or to one reused for something else.
  sigaction(SIGTERM, &gOldTerm, nullptr);
  sigaction(SIGINT, &gOldInt, nullptr);
  loopinternal::UnwatchReadable(gSignalPipe[0]);
  close(gSignalPipe[0]);
  close(gSignalPipe[1]);
  gSignalPipe[0] = gSignalPipe[1] = -1;
  gSignalsInstalled = false;
}

} // namespace plat::appevents
