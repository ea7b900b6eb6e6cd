//===- core/cache/NodeSidecars.cpp - Companion files of a selection -===//
//
// Which masters of a selection are searched for which companion files: raw
// files for XMP sidecars, camera thumbnails, JPEGs taken with them, lock
// files and voice memos; JPEGs (not the raw files' own) for thumbnails and
// lock files; MPEG video and DNG files for XMP sidecars and lock files;
// everything else for lock files. A DNG is no raw master here, but its
// edited metadata goes into its sidecar, which must travel with it. The
// search itself is the extension handler's.
//
//===----------------------------------------------------------------------===//

#include "core/cache/KelvraNode.h"

#include <algorithm>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/CacheElement.h"
#include "formats/handlers/BuiltInFormats.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Raw-file extensions when no raw converter is there to tell.
constexpr const char* kRawExtensions[] = {"arw", "crw", "cr2", "dcr", "erf", "kdc", "mef", "mfw",
                                          "mos", "mrw", "nef", "nrw", "orf", "pef", "raf", "raw",
                                          "rwl", "rw2", "srf", "sr2", "tif", "x3f"};

std::vector<CString> Texts(std::initializer_list<const char*> texts) {
  std::vector<CString> out;
  for (const char* text : texts)
    out.emplace_back(text);
  return out;
}

bool IsRawExtension(const CString& extension) {
  for (const char* raw : kRawExtensions)
    if (extension.EqualsASCII(raw))
      return true;
  return false;
}

void Merge(SidecarMap& into, const SidecarMapRef& answer) {
  if (!answer)
    return;
  for (const auto& entry : *answer)
    into.insert(entry); // an earlier class's entry is kept
}

} // namespace

SidecarMapRef KelvraNode::GetSidecars(const NodeList& nodes) {
  if (nodes.empty())
    return SidecarMapRef();
  const NodeRef& first = nodes.front();
  auto firstElement = first ? first->GetCacheElement() : boost::shared_ptr<CacheElement>();
  ExtensionHandlerRef handler =
      FindExtensionHandler(firstElement ? firstElement->GetPath() : CString());
  SidecarMapRef result(new SidecarMap());
  if (!handler)
    return result;

  const bool rawConverter = Velmira::GloamFormat::Instance() != nullptr;
  NodeList raws, jpegs, withXmp, others;
  for (const NodeRef& node : nodes) {
    if (!node)
      continue;
    auto element = node->GetCacheElement();
    if (!element || node->IsAssortment() || node->IsContainer())
      continue;
    if (element->GetDisplayPath().EndsWithASCII(".collection", true))
      continue;
    ExtensionModelRef model = node->GetModel();
    const CString fileName = model ? model->GetPhysicalFileName() : CString();
    CString base, extension;
    fileName.FileNameExtension(base, extension, true);
    extension.SetLowercaseASCII();

    if (!extension.EqualsASCII("gif"))
      node->WaitForInfoset(kItemContentInfoset, CString(), CString(), kLevelUnlimited);
    CString mime;
    node->GetMimeType(&mime, CallbackRef());

    bool raw;
    if (rawConverter)
      raw = node->TestCapability(0x1, CallbackRef()) == 1 && !extension.EqualsASCII("dng") &&
            !mime.EqualsASCII("image/jpeg") && !mime.EqualsASCII("image/tiff");
    else
      raw = IsRawExtension(extension);

    if (raw)
      raws.push_back(node);
    else if (mime.EqualsASCII("image/jpeg"))
      jpegs.push_back(node);
    else if (mime.EqualsASCII("video/mpeg") || extension.EqualsASCII("dng"))
      withXmp.push_back(node);
    else
      others.push_back(node);
  }

  if (!raws.empty())
    Merge(*result,
          handler->GetSidecars(raws, Texts({"xmp", "thm", "jpeg", "jpg", "jpe", "lck", "wav"})));
  if (!jpegs.empty()) {
    // A JPEG taken with a raw file goes with it, not on its own. Only the
    // node's identity matters here, so it is not waited for.
    for (const auto& entry : *result)
      for (const CString& uri : entry.second) {
        NodeRef companion = MakeNode(uri, CString());
        if (companion)
          jpegs.remove(companion);
      }
    Merge(*result, handler->GetSidecars(jpegs, Texts({"thm", "lck"})));
  }
  if (!withXmp.empty())
    Merge(*result, handler->GetSidecars(withXmp, Texts({"xmp", "lck"})));
  if (!others.empty())
    Merge(*result, handler->GetSidecars(others, Texts({"lck"})));
  return result;
}

} // namespace KelvraCore
