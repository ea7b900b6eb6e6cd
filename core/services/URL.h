//===- core/services/URL.h - URLs split into parts, and built again -------===//
//
// URL holds one URL as its parts: scheme, user, password, host, port, path
// and query. It reads texts of the form
//   scheme "://" [user [":" password] "@"] host [":" port] [path] ["?" query]
// and absolute POSIX paths (which become "file" URLs), keeps the password
// and the path decoded, and prints the canonical, percent-escaped text on
// demand, caching it until a part changes.
//
// Credentials: a URL keeps its user name and password so that its own text
// comes back unchanged. Anything that outlives the URL as a name (a node
// URI, a stored path, a table key, a log line) takes DropPassword or
// AsStringWithoutPassword first; KelvraURI does so for every URL it holds.
//
// Storage: the scheme, host and path are kept in the URL itself; the port,
// user name, password, query and query parameters, which a file URL (the
// one every listed item's model holds) never has, in a block made with the
// first of them.
//
// A value type without a lock: one thread changes it at a time.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_URL_H
#define CORE_SERVICES_URL_H

#include <map>
#include <memory>

#include "core/nodes/CompareASCIIStrings.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class URL {
public:
  /// No "://", or neither host nor path.
  class InvalidURL {};
  /// Path mode with a text that does not start with "/".
  class InvalidPath {};

  /// How Set reads its text.
  enum Mode : int {
    kPathMode = 1, // an absolute POSIX path (0 means the same)
    kURLMode = 2,  // URL text (3 means the same)
  };

  using QueryParameters = std::map<Tarvo::CString, Tarvo::CString, CompareASCIIStrings>;

  // Construction ------------------------------------------------------------
  URL() = default;
  /// Set(text, mode); its exceptions propagate.
  URL(const Tarvo::CString& text, int mode);
  /// Copies the seven parts and the cached text, never the query
  /// parameters.
  URL(const URL& other);
  URL& operator=(const URL& other);

  // Reading texts -------------------------------------------------------------
  /// Clears, then reads the text by mode: 0 and 1 a path (InvalidPath),
  /// 2 and 3 URL text (InvalidURL); any other mode leaves the URL empty.
  void Set(const Tarvo::CString& text, int mode);
  /// Clears, then reads URL text. After a throw the URL holds whatever was
  /// read before the failure; callers discard it.
  void Parse(const Tarvo::CString& text);
  void Clear();

  // Printing ----------------------------------------------------------------
  /// The canonical text; empty when the scheme is empty. User information
  /// is written only with a host; without a user, a lone "@" comes before a
  /// host or port that holds "@", so the text reads back with that host.
  Tarvo::CString AsString();
  /// The canonical text with the password left out; for names that outlive
  /// the URL and for logs.
  Tarvo::CString AsStringWithoutPassword() const;

  // Parts ---------------------------------------------------------------------
  bool IsEmpty() const { return fScheme.IsEmpty(); }
  const Tarvo::CString& GetScheme() const { return fScheme; }
  const Tarvo::CString& GetHost() const { return fHost; }
  const Tarvo::CString& GetPort() const { return Rare().port; }
  /// As written: neither decoded nor escaped.
  const Tarvo::CString& GetUser() const { return Rare().user; }
  /// Decoded.
  const Tarvo::CString& GetPassword() const { return Rare().password; }
  /// Decoded; starts with "/" when not empty.
  Tarvo::CString GetPath() const { return fPath; }
  /// Raw text after "?".
  const Tarvo::CString& GetQuery() const { return Rare().query; }
  const QueryParameters& GetQueryParameters() const;

  /// Adds or replaces one query parameter; while any are held they are
  /// written in place of the query text.
  void SetQueryParameter(const Tarvo::CString& name, const Tarvo::CString& value);
  /// Forgets the password; the user name stays.
  void DropPassword();

  /// Scheme, host, port, user, password and query equal exactly; paths
  /// equal once one trailing "/" or ":" is taken from each path of two or
  /// more characters.
  bool operator==(const URL& other) const;
  bool operator!=(const URL& other) const { return !(*this == other); }

  // Conversions -----------------------------------------------------------------
  /// Every byte outside the unreserved set (letters, digits and
  /// "-_.!*~'()") becomes "%" and two upper-case hex digits.
  static Tarvo::CString Escape(const Tarvo::CString& text);
  /// Escape applied to each "/"-separated piece; the slashes stay.
  static Tarvo::CString EscapePath(const Tarvo::CString& path);
  /// "%" and two hex digits (either case) become that byte, "%2F" a plain
  /// "/" like any other (not a backslash and a slash). A "%" without two hex digits after it is
  /// kept as it stands, and so are the characters that follow it.
  static Tarvo::CString Unescape(const Tarvo::CString& text);

private:
  /// The parts most URLs leave empty.
  struct RareParts {
    Tarvo::CString port;
    Tarvo::CString user;
    Tarvo::CString password;
    Tarvo::CString query;
    /// Made with the first parameter.
    std::unique_ptr<QueryParameters> parameters;
  };
  /// The rare parts, all empty when the URL has none.
  const RareParts& Rare() const { return fRare ? *fRare : NoRareParts(); }
  /// The rare parts to write, made when the URL has none yet.
  RareParts& RareToWrite();
  static const RareParts& NoRareParts();
  /// Sets one rare part, making the block only for a text that is not
  /// empty.
  void SetRare(Tarvo::CString RareParts::*part, const Tarvo::CString& text);
  Tarvo::CString BuildText(bool withPassword) const;
  void MarkStale() { fCachedText.Clear(); }

  Tarvo::CString fHost;
  Tarvo::CString fScheme;
  Tarvo::CString fPath;
  std::unique_ptr<RareParts> fRare;
  /// Empty while the parts have changed since the text was last built.
  Tarvo::CString fCachedText;
};

} // namespace KelvraCore

#endif
