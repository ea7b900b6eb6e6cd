//===- core/services/KelvraURI.h ------------------------------------------===//
//
// Node URIs: "kelvra:" extension ":" rest.
//
// KelvraURI splits a node URI into the extension that owns the item and
// either a URL or an opaque path, lets callers change the parts and builds
// the text again, cached until a part changes:
//   node URI = "kelvra" ":" extension [ ":" rest ]
// The rest is a URL when URL accepts it as URL text (it needs "://" and a
// host or a path), otherwise the opaque path: "kelvra:fs:file:///Users/a"
// holds a URL, "kelvra:special:computer" the opaque path "computer".
//
// A node URI names an item for as long as the item lives and is used as a
// registry key and a stored path, so it never carries a password: every URL
// it takes in (parsed or set) drops its password, keeping the user name.
//
// A value type without a lock: one thread uses it at a time.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_KELVRAURI_H
#define CORE_SERVICES_KELVRAURI_H

#include "core/services/URL.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class KelvraURI {
public:
  /// Raised and caught by the parser; never leaves this class.
  class InvalidURI {};

  // Construction ------------------------------------------------------------
  KelvraURI() = default;
  /// Never throws: a text that is no node URI gives an empty URI.
  explicit KelvraURI(const Tarvo::CString& text);
  KelvraURI(const KelvraURI& other) = default;
  /// Copies the parts and the cached text (the URL without its query
  /// parameters).
  KelvraURI& operator=(const KelvraURI& other);

  // Parts ---------------------------------------------------------------------
  bool IsEmpty() const { return fExtension.IsEmpty(); }
  const Tarvo::CString& GetExtension() const { return fExtension; }
  /// A copy, without query parameters.
  URL GetURL() const { return fURL; }
  /// The URL itself, without a copy: good until the URI next changes.
  const URL& PeekURL() const { return fURL; }
  const Tarvo::CString& GetOpaquePath() const { return fOpaquePath; }

  void SetExtension(const Tarvo::CString& extension);
  /// The opaque path stays; the URL, once set, is what prints. The URL's
  /// password is dropped.
  void SetURL(const URL& url);

  // Printing and comparing ------------------------------------------------------
  /// "kelvra:" extension, then ":" and the URL's text, or else ":" and the
  /// opaque path; empty when the extension is.
  Tarvo::CString AsString();
  /// Same extension (exactly), and then the same URL (URL::operator==) when
  /// this one has a URL, else the same opaque path. Empty URIs are never
  /// equal.
  bool operator==(const KelvraURI& other) const;
  bool operator!=(const KelvraURI& other) const { return !(*this == other); }

private:
  void Parse(const Tarvo::CString& text);

  Tarvo::CString fExtension;
  URL fURL;
  Tarvo::CString fOpaquePath;
  /// Empty while the parts have changed since the text was last built.
  Tarvo::CString fCachedText;
};

} // namespace KelvraCore

#endif
