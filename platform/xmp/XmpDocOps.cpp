//===- platform/xmp/XmpDocOps.cpp -----------------------------------------===//
//
// Document identity, dates and history on save.
//
//===----------------------------------------------------------------------===//
#include "platform/xmp/XmpDocOps.h"

#include <mutex>
#include <random>

#include "platform/xmp/XmpMeta.h"
#include "platform/xmp/XmpUtilsImpl.h"

namespace plat::xmp {

namespace {

// Keeps a document's identity, dates and save history in its XMP. openXMP takes a reference to a
// meta object, noteChange collects the names of changed parts, and prepareForSave writes both into
// the properties and starts a new list. The calls that touch properties go through meta(), which
// fails while no object is open. The application name is shared by the whole process and is read
// and written under one lock.
std::mutex& AppNameLock() {
  static std::mutex lock;
  return lock;
}

std::string& AppName() {
  static std::string name;
  return name;
}

// fetch_sub returns the count before the decrement, so 1 means this was the last reference. Null
// is accepted, as a DocOps that never opened anything holds none.
void Release(XMPMetaObject* meta) {
  if (meta && meta->refCount.fetch_sub(1) == 1)
    delete meta;
}

} // namespace

std::string NewGuid() {
  static std::mutex lock;
  static std::random_device device;
  static std::mt19937_64 engine{(std::uint64_t(device()) << 32) ^ device()};
  std::uint64_t a, b;
  {
    // The engine is shared by all threads, and drawing from it changes its state.
    std::lock_guard<std::mutex> guard(lock);
    a = engine();
    b = engine();
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Highest four bits first, 16 digits per value, leading zeros kept: 0x1F gives fourteen zeros,
  // then "1F".
  for (std::uint64_t v : {a, b})
    for (int shift = 60; shift >= 0; shift -= 4)
      out += kHex[(v >> shift) & 0xF];
  return out;
}

DocOps::~DocOps() { Release(meta_); }

void DocOps::SetAppName(std::string_view name) {
  std::lock_guard<std::mutex> guard(AppNameLock());
  AppName() = std::string(name);
}

Meta& DocOps::meta() {
  if (!meta_)
    Fail(kXMPErr_BadObject, "No XMP object is open");
  return meta_->meta;
}

void DocOps::openXMP(XMPMetaObject* meta, std::string_view mimeType, std::uint32_t /*options*/) {
  if (!meta)
    Fail(kXMPErr_BadParam, "Null XMP object");
  // Taken before the old reference is dropped: reopening the object already held must not bring
  // its count to zero.
  meta->refCount.fetch_add(1);
  Release(meta_);
  meta_ = meta;
  mimeType_ = std::string(mimeType);
  changedParts_.clear();
}

void DocOps::noteChange(std::string_view partName) {
  // Called only for its check that an object is open.
  meta();
  std::string part(partName.empty() ? "/" : partName);
  for (const auto& p : changedParts_)
    if (p == part)
      return;
  changedParts_.push_back(part);
}

bool DocOps::ensureIDsExist(std::uint32_t /*options*/) {
  Meta& m = meta();
  bool added = false;
  if (!m.doesPropertyExist(kXMP_NS_XMP_MM, "DocumentID")) {
    m.setProperty(kXMP_NS_XMP_MM, "DocumentID", ("xmp.did:" + NewGuid()).c_str(), 0);
    added = true;
  }
  if (!m.doesPropertyExist(kXMP_NS_XMP_MM, "InstanceID")) {
    m.setProperty(kXMP_NS_XMP_MM, "InstanceID", ("xmp.iid:" + NewGuid()).c_str(), 0);
    added = true;
  }
  return added;
}

void DocOps::prepareForSave(std::string_view mimeType, std::uint32_t /*options*/) {
  Meta& m = meta();
  if (!mimeType.empty())
    mimeType_ = std::string(mimeType);
  // Matters here for a missing DocumentID, which then stays across saves; the InstanceID is
  // replaced below on each save.
  ensureIDsExist(0);
  std::string instance = "xmp.iid:" + NewGuid();
  m.setProperty(kXMP_NS_XMP_MM, "InstanceID", instance.c_str(), 0);

  XMP_DateTime now = CurrentDateTime();
  ConvertToLocalTime(&now);
  std::string when = ConvertFromDate(now);
  m.setProperty(kXMP_NS_XMP, "MetadataDate", when.c_str(), 0);
  // Changes to "/metadata" alone, or none noted, leave ModifyDate as it was; "/metadata" with "/"
  // updates it.
  bool contentChanged = false;
  for (const auto& p : changedParts_)
    contentChanged = contentChanged || p != "/metadata";
  if (contentChanged)
    m.setProperty(kXMP_NS_XMP, "ModifyDate", when.c_str(), 0);
  if (!mimeType_.empty())
    m.setProperty(kXMP_NS_DC, "format", mimeType_.c_str(), 0);

  std::string agent;
  {
    std::lock_guard<std::mutex> guard(AppNameLock());
    agent = AppName();
  }
  constexpr std::uint32_t kSeq = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered;
  // The empty struct must be appended first, since "History[last()]" then names this event for the
  // fields that follow.
  m.appendArrayItem(kXMP_NS_XMP_MM, "History", kSeq, nullptr, kXMP_PropValueIsStruct);
  const std::string item = "History[last()]";
  m.setStructField(kXMP_NS_XMP_MM, item, kXMP_NS_XMP_ResourceEvent, "action", "saved", 0);
  m.setStructField(kXMP_NS_XMP_MM, item, kXMP_NS_XMP_ResourceEvent, "instanceID", instance.c_str(),
                   0);
  m.setStructField(kXMP_NS_XMP_MM, item, kXMP_NS_XMP_ResourceEvent, "when", when.c_str(), 0);
  if (!agent.empty())
    m.setStructField(kXMP_NS_XMP_MM, item, kXMP_NS_XMP_ResourceEvent, "softwareAgent",
                     agent.c_str(), 0);
  if (!changedParts_.empty()) {
    std::string changed;
    // Parts "/" and "/metadata" become "/;/metadata".
    for (const auto& p : changedParts_)
      changed += (changed.empty() ? "" : ";") + p;
    m.setStructField(kXMP_NS_XMP_MM, item, kXMP_NS_XMP_ResourceEvent, "changed", changed.c_str(),
                     0);
  }
  // The next event then lists only changes noted after this save.
  changedParts_.clear();
}

} // namespace plat::xmp
