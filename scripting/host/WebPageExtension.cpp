//===- scripting/host/WebPageExtension.cpp - Web pages as browse nodes ----===//

#include "scripting/host/WebPageExtension.h"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "application/shell/PPreferences.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/services/KelvraURI.h"
#include "scriptruntime/nbcore/String.h"

namespace KelvraScripting {

using KelvraCore::CacheElementRef;
using KelvraCore::InfosetStatus;
using Tarvo::CString;

namespace {

// Turns web addresses and program links into "kelvra:html:" node URIs and serves the nodes behind
// them. GetKelvraUriForPath answers a page URI, the desktop or an empty string; MakeModel builds a
// model from a page URI, and RefreshInfoset fills cache elements from that model, one infoset kind
// per call. The handler and the trusted domain are process-wide and share gHandlerLock, while each
// model guards its changing fields with its own fLock. Both are plain std::mutex locks, so a
// function that takes one must not be called by a thread that already holds it.
constexpr uint32_t kIsContainer = 0x4;
constexpr const char* kDefaultTrustedDomain = "tovik.com";

std::mutex gHandlerLock; // the registered handler and the domain
KelvraCore::ExtensionHandlerRef gHandler;
std::string gTrustedDomain;
bool gDomainRead = false;

// A text shorter than the prefix compares unequal, so the substr calls that follow a match need no
// length check.
bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

/// Every character a letter of any script, a digit 0 to 9, ":", "." or
/// "/"; a text that is no valid UTF-8 is not acceptable.
bool HoldsOnlyLinkCharacters(const std::string& text) {
  // An empty text passes. Characters such as "-", "?", "%" and "@" are refused, so a link with a
  // query fails before its URL is parsed.
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      const char c = static_cast<char>(lead);
      const bool ok = (c >= '0' && c <= '9') || c == ':' || c == '.' || c == '/' ||
                      (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (!ok) {
        return false;
      }
      ++i;
      continue;
    }
    std::size_t count = 0;
    char32_t code = 0;
    // The lead byte tells how many continuation bytes follow and gives the top bits of the code
    // point. For C3 A9, count is 1 and code starts as 3; the loop makes (3 << 6) | 0x29 = 0xE9,
    // the letter é, and i moves on by 2.
    if ((lead & 0xE0) == 0xC0) {
      count = 1;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      count = 2;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      count = 3;
      code = lead & 0x07;
    } else {
      // A continuation byte in lead position (80 to BF) or a byte from F8 up lands here.
      return false;
    }
    for (std::size_t k = 1; k <= count; ++k) {
      if (i + k >= text.size()) {
        return false;
      }
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      code = (code << 6) | (next & 0x3F);
    }
    if (!NbCore::UnicodeUtils::isLetter(code)) {
      return false;
    }
    i += count + 1;
  }
  return true;
}

std::vector<std::string> Labels(const std::string& host) {
  std::vector<std::string> labels;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    labels.push_back(host.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) {
      break;
    }
    start = dot + 1;
  }
  return labels;
}

/// The host's last two labels equal the domain's two labels.
bool IsTrustedHost(const std::string& host, const std::string& domain) {
  const std::vector<std::string> hostLabels = Labels(host);
  const std::vector<std::string> domainLabels = Labels(domain);
  // A domain setting without exactly two labels matches no host, so no program link becomes a page
  // then.
  if (hostLabels.size() < 2 || domainLabels.size() != 2) {
    return false;
  }
  const std::size_t n = hostLabels.size();
  return hostLabels[n - 2] == domainLabels[0] && hostLabels[n - 1] == domainLabels[1];
}

const InfosetStatus kGood(CString(), KelvraCore::kStatusGood, 0);

} // namespace

// The domain ---------------------------------------------------------------------------------

CString GetTrustedWebDomain() {
  std::lock_guard<std::mutex> hold(gHandlerLock);
  if (!gDomainRead) {
    // Set before the lookup, so the preference is consulted once. If it is missing or empty, or
    // there are no preferences yet, the default stays until SetTrustedWebDomain replaces it.
    gDomainRead = true;
    gTrustedDomain = kDefaultTrustedDomain;
    if (KelvraUI::PPreferences* preferences = KelvraUI::GetPreferences()) {
      CString stored;
      if (preferences->GetString(CString("TrustedWebDomain"), stored) && !stored.IsEmpty()) {
        gTrustedDomain = stored.UTF8String();
      }
    }
  }
  return CString::FromUTF8(gTrustedDomain);
}

void SetTrustedWebDomain(const CString& domain) {
  std::lock_guard<std::mutex> hold(gHandlerLock);
  // Without this the next GetTrustedWebDomain could overwrite the new domain with the preference
  // or the default.
  gDomainRead = true;
  gTrustedDomain = domain.UTF8String();
}

// The handler --------------------------------------------------------------------------------

HttpExtensionHandler::HttpExtensionHandler() {
  SetName(CString("http"));
}

CString HttpExtensionHandler::GetKelvraUriForPath(const CString& path) {
  const std::string text = path.UTF8String();
  // Tested first, so that a page URI is not parsed as a URL and wrapped a second time.
  if (StartsWith(text, "kelvra:html:")) {
    return path;
  }
  const CString desktop("kelvra:desktop");
  if (StartsWith(text, "tovikkelvra:")) {
    if (!HoldsOnlyLinkCharacters(text) || !StartsWith(text, "tovikkelvra:web:https://")) {
      return desktop;
    }
    const std::string rest = text.substr(5); // "kelvra:web:https://..."
    const KelvraCore::KelvraURI uri{CString::FromUTF8(rest)};
    const KelvraCore::URL url = uri.GetURL();
    if (url.GetQuery().IsEmpty() && IsTrustedHost(url.GetHost().UTF8String(), GetTrustedWebDomain().UTF8String())) {
      return CString::FromUTF8("kelvra:html:" + rest.substr(11));
    }
    return desktop;
  }
  // Parsing or building may throw; the caller then gets the same empty string as for a text
  // without a scheme.
  try {
    KelvraCore::URL url(path, KelvraCore::URL::kURLMode);
    if (url.IsEmpty()) {
      return CString(); // no scheme: the URL prints nothing, so no page of it
    }
    KelvraCore::KelvraURI uri;
    uri.SetExtension(CString("html"));
    uri.SetURL(url);
    return uri.AsString();
  } catch (...) {
    return CString();
  }
}

KelvraCore::ExtensionModelRef HttpExtensionHandler::MakeModel(const CString& uri) {
  return boost::make_shared<HttpExtensionModel>(uri);
}

boost::shared_ptr<KelvraCore::ExtensionHandler> CreateWebHandler() {
  return boost::make_shared<HttpExtensionHandler>();
}

bool RegisterWebHandler() {
  {
    // The lock is let go before the registry is called, so registry code that asks GetWebHandler
    // would not block on it.
    std::lock_guard<std::mutex> hold(gHandlerLock);
    if (gHandler) {
      return true;
    }
  }
  const KelvraCore::ExtensionHandlerRef handler = CreateWebHandler();
  // A refusal leaves gHandler empty, so a later call tries again.
  if (!KelvraCore::RegisterExtensionHandler(handler)) {
    return false;
  }
  for (const char* prefix : {"http", "kelvra:html", "tovikkelvra:html", "kelvra:web", "tovikkelvra:web"}) {
    KelvraCore::RegisterExtensionPrefix(CString(prefix), handler);
  }
  std::lock_guard<std::mutex> hold(gHandlerLock);
  // Stored last: GetWebHandler answers empty until the prefixes are registered too.
  gHandler = handler;
  return true;
}

void UnregisterWebHandler() {
  KelvraCore::ExtensionHandlerRef handler;
  {
    std::lock_guard<std::mutex> hold(gHandlerLock);
    // The swap empties gHandler under the lock, and the local keeps the handler alive through the
    // registry call. A second call swaps out an empty handler and does nothing.
    handler.swap(gHandler);
  }
  if (handler) {
    KelvraCore::UnregisterExtensionHandler(handler);
  }
}

KelvraCore::ExtensionHandlerRef GetWebHandler() {
  std::lock_guard<std::mutex> hold(gHandlerLock);
  return gHandler;
}

// The model ----------------------------------------------------------------------------------

HttpExtensionModel::HttpExtensionModel(const CString& uri) {
  std::string rest = uri.UTF8String();
  if (StartsWith(rest, "kelvra:html:")) {
    rest = rest.substr(12);
  }
  const CString restText(rest.c_str());
  fURL.Set(restText, KelvraCore::URL::kURLMode);
  // Not changed after construction, which is why RefreshInfoset and GetURLText read it without
  // fLock.
  fURLText = restText;
  SetDisplayPath(restText);
  if (StartsWith(rest, "http://")) {
    fName = CString::FromUTF8(rest.substr(7));
  } else if (StartsWith(rest, "https://")) {
    fName = CString::FromUTF8(rest.substr(8));
  }
}

KelvraCore::ExtensionHandlerRef HttpExtensionModel::GetHandler() {
  return GetWebHandler();
}

CString HttpExtensionModel::GetName() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fName;
}

int32_t HttpExtensionModel::GetCacheStatus(int32_t kind, const CString&, const CString&, const CString&, int32_t) {
  std::lock_guard<std::mutex> hold(fLock);
  // Kinds 1 and 4 are bad until RefreshInfoset has served them once; the other kinds are good from
  // the start.
  if (kind == 1) {
    return fImmediateLoaded ? KelvraCore::kStatusGood : KelvraCore::kStatusBad;
  }
  if (kind == 4) {
    return fIconLoaded ? KelvraCore::kStatusGood : KelvraCore::kStatusBad;
  }
  return KelvraCore::kStatusGood;
}

void HttpExtensionModel::RefreshInfoset(const CacheElementRef& given, int32_t kind, const CString&, const CString&,
                                        int32_t, int32_t, int32_t, int32_t) {
  CacheElementRef element = given;
  CString name;
  {
    // Holder and name are copied under fLock, which is released before the element's setters run,
    // so the two locks are not nested.
    std::lock_guard<std::mutex> hold(fLock);
    if (!element) {
      element = fInterest;
    }
    name = fName;
  }
  // With no element nothing is marked loaded, so a kind not yet served keeps its bad status.
  if (!element) {
    return;
  }
  switch (kind) {
  case 1:
    element->SetName(name);
    element->SetDisplayPath(fURLText);
    element->AddDescriptors(kIsContainer);
    // Follows the name, path and descriptor, so the element is not called good before it holds
    // them.
    element->SetImmediateStatus(kGood);
    {
      std::lock_guard<std::mutex> hold(fLock);
      fImmediateLoaded = true;
    }
    return;
  case 2: element->SetItemStatus(kGood); return;
  case 3: element->SetItemContentStatus(kGood); return;
  case 5: element->SetBadgesStatus(kGood); return;
  case 7: element->SetThumbnailStatus(kGood); return;
  case 8: element->SetPreviewStatus(kGood); return;
  case 9: element->SetFullsizeStatus(kGood); return;
  case 4:
    element->SetIcon(boost::shared_ptr<Tarvo::CMaskIcon>());
    element->SetIconStatus(kGood);
    {
      std::lock_guard<std::mutex> hold(fLock);
      fIconLoaded = true;
    }
    return;
  case 6: element->SetChildrenStatus(kGood); return;
  // Kinds outside 1 to 9 count as metadata.
  default: element->SetMetadataStatus(kGood); return;
  }
}

void HttpExtensionModel::RegisterInterest(const CacheElementRef& element) {
  std::lock_guard<std::mutex> hold(fLock);
  // One holder is kept; a new registration replaces the earlier one.
  fInterest = element;
}

void HttpExtensionModel::UnregisterInterest(const CacheElementRef&) {
  std::lock_guard<std::mutex> hold(fLock);
  fInterest.reset();
}

CString HttpExtensionModel::SetName(const CString& name) {
  std::lock_guard<std::mutex> hold(fLock);
  // A cache element gets the new name with the next refresh of kind 1.
  fName = name;
  return CString();
}

const CString& HttpExtensionModel::GetDisplayMode() {
  static const CString kWeb("web");
  return kWeb;
}

const CString& HttpExtensionModel::GetDisplayPath() {
  std::lock_guard<std::mutex> hold(fLock);
  return fHandedOut.empty() ? fURLText : fHandedOut.back();
}

void HttpExtensionModel::SetDisplayPathText(const CString& path) {
  std::lock_guard<std::mutex> hold(fLock);
  // A std::list leaves its strings in place as it grows, so references GetDisplayPath gave out
  // earlier stay valid; a vector could move them.
  fHandedOut.push_back(path);
}

} // namespace KelvraScripting
