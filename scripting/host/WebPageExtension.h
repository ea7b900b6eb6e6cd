//===- scripting/host/WebPageExtension.h - Web pages as browse nodes ------===//
//
// A web page can stand where a folder would: a node whose URI has the
// extension "html" ("kelvra:html:" and the page's URL). HttpExtensionHandler
// (handler name "http") owns these nodes and makes an HttpExtensionModel
// for each; the browser shows a node whose display mode is "web" as a page
// loaded from its display path (the URL).
//
// Links that arrive through the program's own URL scheme ("tovikkelvra:")
// become page nodes only when they are "tovikkelvra:web:https://" links to
// a host of the trusted web domain, carry no query, and hold nothing but
// letters, digits, ":", "." and "/"; every other such link leads to the
// desktop node ("kelvra:desktop"). The trusted domain is a setting (the
// preference "TrustedWebDomain", two labels, "tovik.com" by default).
//
// A page node is complete at once: a container without children, every
// infoset good and an empty icon. The model touches no engine; its
// operations run on whatever thread serves the node and only call the
// cache element's setters, which lock the element themselves. The
// interest holder has a lock of its own.
//
// The scripting host makes one handler when scripting starts (stage 1),
// registers it for the prefixes "http", "kelvra:html", "tovikkelvra:html",
// "kelvra:web" and "tovikkelvra:web", and removes it when scripting stops;
// models still alive then answer an empty handler.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_WEBPAGEEXTENSION_H
#define SCRIPTING_HOST_WEBPAGEEXTENSION_H

#include <list>
#include <mutex>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/services/URL.h"
#include "framework/text/CString.h"

namespace KelvraScripting {

class HttpExtensionHandler : public KelvraCore::ExtensionHandler {
public:
  HttpExtensionHandler();

  Tarvo::CString GetKelvraUriForPath(const Tarvo::CString& path) override;
  /// Throws the URL parser's exception for a URL it cannot read.
  KelvraCore::ExtensionModelRef MakeModel(const Tarvo::CString& uri) override;
};

class HttpExtensionModel : public KelvraCore::ExtensionModel {
public:
  /// uri: "kelvra:html:" and a URL, or the URL alone. Throws
  /// KelvraCore::URL::InvalidURL when the URL cannot be read.
  explicit HttpExtensionModel(const Tarvo::CString& uri);

  KelvraCore::ExtensionHandlerRef GetHandler() override;
  int32_t GetCacheStatus(int32_t kind, const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                         const Tarvo::CString& cookie, int32_t level) override;
  void RefreshInfoset(const KelvraCore::CacheElementRef& element, int32_t kind,
                      const Tarvo::CString& nameSpace, const Tarvo::CString& name, int32_t priority,
                      int32_t level, int32_t extra, int32_t option) override;
  void RegisterInterest(const KelvraCore::CacheElementRef& element) override;
  void UnregisterInterest(const KelvraCore::CacheElementRef& element) override;
  Tarvo::CString SetName(const Tarvo::CString& name) override;
  /// "web".
  const Tarvo::CString& GetDisplayMode() override;
  /// The URL text.
  const Tarvo::CString& GetDisplayPath() override;

  Tarvo::CString GetName() const;
  const Tarvo::CString& GetURLText() const { return fURLText; }
  /// A display path a script gives the page (main thread).
  void SetDisplayPathText(const Tarvo::CString& path);

private:
  mutable std::mutex fLock; // the name, the flags and the interest holder
  Tarvo::CString fName;
  Tarvo::CString fURLText;
  KelvraCore::URL fURL;
  bool fIconLoaded = false;
  bool fImmediateLoaded = false;
  KelvraCore::CacheElementRef fInterest;
  // Display paths scripts gave, the last one read; each stays valid for
  // the model's life, as the core keeps the reference it is given.
  std::list<Tarvo::CString> fHandedOut;
};

/// A new handler (the host registers it).
boost::shared_ptr<KelvraCore::ExtensionHandler> CreateWebHandler();

/// Makes, registers and keeps the one handler; false when the registry
/// refused it. A second call changes nothing.
bool RegisterWebHandler();
/// Removes the handler from the registry and drops it.
void UnregisterWebHandler();
/// The registered handler; empty when none is.
KelvraCore::ExtensionHandlerRef GetWebHandler();

/// The trusted web domain: two labels, as in "tovik.com".
Tarvo::CString GetTrustedWebDomain();
/// Replaces the domain for this process (tests, and the setting's reader).
void SetTrustedWebDomain(const Tarvo::CString& domain);

} // namespace KelvraScripting

#endif
