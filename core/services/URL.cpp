//===- core/services/URL.cpp - URLs split into parts, and built again -----===//

#include "core/services/URL.h"

#include "core/services/TextScan.h"

#include <string>
#include <string_view>

namespace KelvraCore {

using Tarvo::CString;
using TextScan::BytesOf;
using TextScan::FindMark;
using TextScan::FindText;

namespace {

// Splits URL text into parts and joins them again. Parse cuts at the marks first and decodes the
// password and path last; BuildText escapes those two again, and AsString keeps the result in
// fCachedText. The rarely used parts are read through Rare, which falls back to one shared empty
// block, and written through RareToWrite, which makes the URL's own block. A method that changes a
// part has to leave the cached text empty, or AsString would go on returning the old text.
const char kHexDigits[] = "0123456789ABCDEF";

/// "file", one text shared by every URL of a path.
const CString& FileScheme() {
  // Never deleted, so it stays valid for URLs still in use while static objects are destroyed.
  static const CString* scheme = new CString("file");
  return *scheme;
}

/// Which bytes an escaped text keeps as they are: ASCII letters and
/// digits and -_.!*~'(); in a path, its "/" separators too.
struct KeptBytes {
  bool text[256] = {};
  bool path[256] = {};
};

// Runs at compile time. Bytes from 128 up are marked in neither table, so each byte of a
// multi-byte character is escaped by itself: C3 A9 becomes "%C3%A9".
constexpr KeptBytes MakeKeptBytes() {
  KeptBytes kept;
  for (int c = 0; c < 256; ++c) {
    const bool unreserved = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                            (c >= 'a' && c <= 'z') || c == '-' || c == '_' || c == '.' ||
                            c == '!' || c == '*' || c == '~' || c == '\'' || c == '(' || c == ')';
    kept.text[c] = unreserved;
    kept.path[c] = unreserved || c == '/';
  }
  return kept;
}

constexpr KeptBytes kKeptBytes = MakeKeptBytes();

// The value 0 to 15 of a hex digit in either case, or -1 for another byte, which Unescape takes as
// "not an escape".
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

/// Appends the escaped form of bytes to out, keeping the bytes that kept
/// marks. Runs of bytes that stay as they are go in one append each.
void AppendEscapedKeeping(std::string& out, std::string_view bytes, const bool (&kept)[256]) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  for (;;) {
    // The run of kept bytes is found in a loop of its own, with nothing
    // appended until it ends.
    const char* const run = at;
    // The cast matters where char is signed: a byte of 128 or more would otherwise index before
    // the table.
    while (at != end && kept[static_cast<unsigned char>(*at)])
      ++at;
    out.append(run, static_cast<size_t>(at - run));
    if (at == end)
      return;
    const auto c = static_cast<unsigned char>(*at++);
    // High half first: a space, 0x20, gives digits 2 and 0 and so "%20".
    const char escaped[3] = {'%', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
    out.append(escaped, 3);
  }
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  AppendEscapedKeeping(out, bytes, kKeptBytes.text);
}

/// Each segment of the path escaped, the "/" between them kept.
void AppendEscapedPath(std::string& out, std::string_view path) {
  AppendEscapedKeeping(out, path, kKeptBytes.path);
}

/// One trailing "/" or ":" removed from a path of two or more characters.
std::string_view ComparablePath(const CString& path) {
  // The view points into path's own bytes, so path has to outlive it. "/a/" compares as "/a",
  // "/a//" as "/a/", and a lone "/" stays whole.
  std::string_view p = BytesOf(path);
  if (path.Count() >= 2 && (p.back() == '/' || p.back() == ':'))
    p.remove_suffix(1);
  return p;
}

} // namespace

URL::URL(const CString& text, int mode) { Set(text, mode); }

const URL::QueryParameters& URL::GetQueryParameters() const {
  static const QueryParameters kNone;
  const RareParts& rare = Rare();
  return rare.parameters ? *rare.parameters : kNone;
}

const URL::RareParts& URL::NoRareParts() {
  static const RareParts* none = new RareParts();
  return *none;
}

URL::RareParts& URL::RareToWrite() {
  if (!fRare)
    fRare = std::make_unique<RareParts>();
  return *fRare;
}

void URL::SetRare(CString RareParts::*part, const CString& text) {
  if (text.NotEmpty() || (fRare && ((*fRare).*part).NotEmpty()))
    RareToWrite().*part = text;
}

namespace {

/// Whether a URL's rare parts hold a text (the parameters aside).
bool HoldsRareText(const CString& port, const CString& user, const CString& password,
                   const CString& query) {
  return port.NotEmpty() || user.NotEmpty() || password.NotEmpty() || query.NotEmpty();
}

} // namespace

URL::URL(const URL& other)
    : fHost(other.fHost), fScheme(other.fScheme), fPath(other.fPath),
      fCachedText(other.fCachedText) {
  const RareParts& rare = other.Rare();
  if (HoldsRareText(rare.port, rare.user, rare.password, rare.query)) {
    fRare = std::make_unique<RareParts>();
    fRare->port = rare.port;
    fRare->user = rare.user;
    fRare->password = rare.password;
    fRare->query = rare.query;
  }
}

URL& URL::operator=(const URL& other) {
  // More than a shortcut: assigning a URL to itself would otherwise drop its query parameters
  // below.
  if (this == &other)
    return *this;
  fHost = other.fHost;
  fScheme = other.fScheme;
  fPath = other.fPath;
  const RareParts& rare = other.Rare();
  if (HoldsRareText(rare.port, rare.user, rare.password, rare.query)) {
    RareParts& mine = RareToWrite();
    mine.port = rare.port;
    mine.user = rare.user;
    mine.password = rare.password;
    mine.query = rare.query;
    // The block may be this URL's old one, whose parameters would otherwise outlive the
    // assignment.
    mine.parameters.reset();
  } else {
    fRare.reset();
  }
  fCachedText = other.fCachedText;
  return *this;
}

void URL::Clear() {
  fHost.Clear();
  fScheme.Clear();
  fPath.Clear();
  fRare.reset();
  MarkStale();
}

void URL::Set(const CString& text, int mode) {
  Clear();
  switch (mode) {
  case 0:
  case kPathMode:
    if (text.IsEmpty() || text.UTF8Bytes()[0] != '/')
      throw InvalidPath();
    // Taken as it stands, with no decoding: "/a%20b" is a name holding a percent sign and prints
    // as "/a%2520b".
    fPath = text;
    fScheme = FileScheme();
    MarkStale();
    break;
  case kURLMode:
  case 3: Parse(text); break;
  default: break;
  }
}

void URL::Parse(const CString& text) {
  Clear();
  const std::string_view t = BytesOf(text);
  const size_t mark = FindText(t, 0, "://");
  if (mark == std::string_view::npos)
    throw InvalidURL();
  fScheme = t.substr(0, mark) == "file" ? FileScheme() : CString::FromUTF8(t.substr(0, mark));

  const size_t authorityStart = mark + 3;
  // Ending the authority here first keeps an "@" or ":" in the path or query from being read as
  // user or port marks.
  const size_t authorityEnd = FindMark(t, authorityStart, "/?");
  std::string_view authority = t.substr(authorityStart, authorityEnd == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : authorityEnd - authorityStart);
  if (!authority.empty()) {
    const size_t at = FindMark(authority, 0, "@");
    if (at != std::string_view::npos) {
      const std::string_view userInfo = authority.substr(0, at);
      // The first ":" divides, so a password may hold more of them: "u:a:b" is user "u" with
      // password "a:b".
      const size_t colon = FindMark(userInfo, 0, ":");
      if (colon != std::string_view::npos) {
        SetRare(&RareParts::user, CString::FromUTF8(userInfo.substr(0, colon)));
        SetRare(&RareParts::password, CString::FromUTF8(userInfo.substr(colon + 1)));
      } else {
        SetRare(&RareParts::user, CString::FromUTF8(userInfo));
      }
      authority.remove_prefix(at + 1);
    }
    const size_t colon = FindMark(authority, 0, ":");
    if (colon != std::string_view::npos) {
      fHost = CString::FromUTF8(authority.substr(0, colon));
      SetRare(&RareParts::port, CString::FromUTF8(authority.substr(colon + 1)));
    } else {
      fHost = CString::FromUTF8(authority);
    }
  }

  if (authorityEnd != std::string_view::npos) {
    if (t[authorityEnd] == '/') {
      const size_t question = FindMark(t, authorityEnd, "?");
      fPath = CString::FromUTF8(t.substr(authorityEnd, question == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : question - authorityEnd));
      if (question != std::string_view::npos)
        SetRare(&RareParts::query, CString::FromUTF8(t.substr(question + 1)));
    } else {
      SetRare(&RareParts::query, CString::FromUTF8(t.substr(authorityEnd + 1)));
    }
  }

  if (fHost.IsEmpty() && fPath.IsEmpty())
    throw InvalidURL();
  // Decoding waits until the text is cut up, so an escaped mark stays data: in "u:a%40b@h" the
  // password becomes "a@b" and the host is still "h".
  if (fRare && fRare->password.NotEmpty())
    fRare->password = Unescape(fRare->password);
  fPath = Unescape(fPath);
}

CString URL::BuildText(bool withPassword) const {
  // Built in this thread's room, kept from the last text, with room for
  // the parts as they stand and a few escapes, so the text is rarely moved
  // while it is built.
  const RareParts& rare = Rare();
  const CString& user = rare.user;
  const CString& port = rare.port;
  const CString& query = rare.query;
  thread_local std::string out;
  out.clear();
  out.reserve(fScheme.Bytes() + user.Bytes() + fHost.Bytes() + port.Bytes() + fPath.Bytes() +
              query.Bytes() + 24);
  out += BytesOf(fScheme);
  out += "://";
  if (fHost.NotEmpty()) {
    if (user.NotEmpty()) {
      // Parse keeps the user name undecoded, so it goes out unescaped; escaping it here would turn
      // its "%" into "%25".
      out += BytesOf(user);
      if (withPassword && rare.password.NotEmpty()) {
        out.push_back(':');
        // Stored decoded, so it is escaped again: an "@" in the password returns as "%40" and
        // cannot end the user information early.
        AppendEscaped(out, BytesOf(rare.password));
      }
      out.push_back('@');
    } else if (BytesOf(fHost).find('@') != std::string_view::npos ||
               BytesOf(port).find('@') != std::string_view::npos) {
      // Without it the text would read back with the part after that "@"
      // as its host.
      out.push_back('@');
    }
    out += BytesOf(fHost);
    if (port.NotEmpty()) {
      out.push_back(':');
      out += BytesOf(port);
    }
  }
  if (fPath.NotEmpty())
    AppendEscapedPath(out, BytesOf(fPath));
  if (rare.parameters && !rare.parameters->empty()) {
    char separator = '?';
    // Parameters come out in the map's sorted order, not the order they were set, as in
    // "?a=1&b=2".
    for (const auto& [name, value] : *rare.parameters) {
      out.push_back(separator);
      separator = '&';
      AppendEscaped(out, BytesOf(name));
      out.push_back('=');
      AppendEscaped(out, BytesOf(value));
    }
  } else if (query.NotEmpty()) {
    out.push_back('?');
    out += BytesOf(query);
  }
  CString text = CString::FromUTF8(out);
  if (out.capacity() > 64 * 1024)
    std::string().swap(out); // a rare long text's room is not kept
  return text;
}

// Fills the cache on first use, so even this call writes to the URL, and threads that share one
// need their own lock.
CString URL::AsString() {
  if (fScheme.IsEmpty())
    return CString();
  // A built text is never empty: it holds at least the scheme and "://".
  if (fCachedText.IsEmpty())
    fCachedText = BuildText(true);
  return fCachedText;
}

CString URL::AsStringWithoutPassword() const {
  if (fScheme.IsEmpty())
    return CString();
  // Built afresh each time; the cached text is not used because it may hold the password.
  return BuildText(false);
}

void URL::SetQueryParameter(const CString& name, const CString& value) {
  RareParts& rare = RareToWrite();
  if (!rare.parameters)
    rare.parameters = std::make_unique<QueryParameters>();
  (*rare.parameters)[name] = value;
  MarkStale();
}

void URL::DropPassword() {
  if (!fRare || fRare->password.IsEmpty())
    return;
  fRare->password.Clear();
  // Frees the block once nothing is left in it; query parameters alone are reason to keep it.
  if (!HoldsRareText(fRare->port, fRare->user, fRare->password, fRare->query) &&
      !fRare->parameters)
    fRare.reset();
  // The cached text may still spell out the password, so it has to go too.
  MarkStale();
}

// Query parameters and the cached text take no part: URLs differing only in parameters compare
// equal.
bool URL::operator==(const URL& other) const {
  const RareParts& mine = Rare();
  const RareParts& theirs = other.Rare();
  return BytesOf(fScheme) == BytesOf(other.fScheme) && BytesOf(fHost) == BytesOf(other.fHost) &&
         BytesOf(mine.port) == BytesOf(theirs.port) && BytesOf(mine.user) == BytesOf(theirs.user) &&
         BytesOf(mine.password) == BytesOf(theirs.password) &&
         ComparablePath(fPath) == ComparablePath(other.fPath) &&
         BytesOf(mine.query) == BytesOf(theirs.query);
}

CString URL::Escape(const CString& text) {
  if (text.IsEmpty())
    return CString();
  std::string out;
  // Room for the worst case, in which each byte grows to three.
  out.reserve(text.Bytes() * 3 + 1);
  AppendEscaped(out, BytesOf(text));
  return CString::FromUTF8(out);
}

CString URL::EscapePath(const CString& path) {
  std::string out;
  out.reserve(path.Bytes() * 3 + 1);
  AppendEscapedPath(out, BytesOf(path));
  return CString::FromUTF8(out);
}

CString URL::Unescape(const CString& text) {
  const std::string_view in = BytesOf(text);
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    // Both digits have to lie inside the text, so a trailing "%4" is copied as it stands.
    if (c == '%' && i + 2 < in.size()) {
      const int high = HexValue(static_cast<unsigned char>(in[i + 1]));
      const int low = HexValue(static_cast<unsigned char>(in[i + 2]));
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high << 4 | low));
        // With the loop's own step this passes all three bytes. The result is not decoded again:
        // "%2541" gives "%41", not "A".
        i += 2;
        continue;
      }
    }
    // Only this one byte is copied and the next is examined afresh, so "%%41" gives "%A".
    out.push_back(static_cast<char>(c));
  }
  return CString::FromUTF8(out);
}

} // namespace KelvraCore
