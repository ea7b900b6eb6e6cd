//===- platform/xmp/XmpDocOps.h -------------------------------------------===//
//
// Document operations: the identity and history bookkeeping a document's XMP
// gets when the document is changed and saved.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_XMP_XMPDOCOPS_H
#define PLATFORM_XMP_XMPDOCOPS_H

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmp/XMPTypes.h"

namespace plat::xmp {

class Meta;

// Works on one meta object, which it keeps alive by holding a reference.
// Changes noted since the last save are recorded in the history at the next
// PrepareForSave.
class DocOps {
public:
  DocOps() = default;
  ~DocOps();
  DocOps(const DocOps&) = delete;
  DocOps& operator=(const DocOps&) = delete;

  // The application name recorded as the agent of saves, process-wide.
  static void SetAppName(std::string_view name);

  void openXMP(XMPMetaObject* meta, std::string_view mimeType, std::uint32_t options);
  void noteChange(std::string_view partName);
  // Sets new identities, dates, the format and a "saved" history event.
  void prepareForSave(std::string_view mimeType, std::uint32_t options);
  // Gives the document a document and an instance id where missing;
  // answers whether one was added.
  bool ensureIDsExist(std::uint32_t options);

private:
  Meta& meta();

  XMPMetaObject* meta_ = nullptr; // one reference held
  std::string mimeType_;
  std::vector<std::string> changedParts_;
};

// A new random identifier: 32 upper-case hex digits.
std::string NewGuid();

} // namespace plat::xmp

struct XMPDocOpsObject {
  std::atomic<std::int32_t> refCount{1};
  plat::xmp::DocOps ops;
};

#endif // PLATFORM_XMP_XMPDOCOPS_H
