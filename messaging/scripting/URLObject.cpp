//===- messaging/scripting/URLObject.cpp - URL texts split for scripts ----===//

#include "messaging/scripting/URLObject.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "core/services/URL.h"

namespace NbObjects {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

// Lets scripts read the parts of a URL text as properties. put stores the text and has
// ParseURLText fill a new ParsedURL, which replaces the one kept in the object's data pointer if
// the text is accepted; get answers from that structure without parsing again. ParseURLText takes
// off fragment and scheme first, then leaves the authority to KelvraCore::URL and the rest to
// SplitPathPart. The objects share one property table, whose life follows the instance count.
constexpr NbCore::LivePropertyInfo kRows[] = {
    {"url", URLObject::kURL, 0x42, "string"},
    {"valid", URLObject::kValid, 0x41, "boolean"},
    {"scheme", URLObject::kScheme, 0x41, "string"},
    {"host", URLObject::kHost, 0x41, "string"},
    {"location", URLObject::kLocation, 0x41, "string"},
    {"parameter", URLObject::kParameter, 0x41, "string"},
    {"query", URLObject::kQuery, 0x41, "string"},
    {"user", URLObject::kUser, 0x41, "string"},
    {"port", URLObject::kPort, 0x41, "number"},
    {"path", URLObject::kPath, 0x41, "string"},
    {"fragment", URLObject::kFragment, 0x41, "string"},
    {nullptr, 0, 0, nullptr}};

// Counts the living objects and so decides when gManager is made and deleted. It is a plain
// integer, so creating and destroying objects must stay on one thread.
int32_t gInstances = 0;
NbCore::LivePropertyManager* gManager = nullptr;

std::string Unescaped(std::string_view text) {
  return KelvraCore::URL::Unescape(Tarvo::CString::FromUTF8(text)).UTF8String();
}

// A scheme needs a letter first, so "1x" and the empty text fail while "a+b" passes. The casts
// matter because the ctype functions are undefined for negative char values.
bool IsSchemeText(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) {
    return false;
  }
  for (char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

/// Splits "path[;parameter][?query]" into out.
void SplitPathPart(std::string_view rest, ParsedURL& out) {
  // The text is split before anything is unescaped, so an escaped mark does not act as a
  // separator: "a%3Fb?c" gives the path "a?b" and the query "c".
  const std::size_t question = rest.find('?');
  std::string_view path = rest.substr(0, question);
  if (question != std::string_view::npos) {
    out.query = Unescaped(rest.substr(question + 1));
  }
  // Searches from the last slash on, so a semicolon in an earlier segment stays in the path:
  // "/a;x/b;p=1" gives the path "/a;x/b" and the parameter "p=1".
  const std::size_t semicolon = path.find(';', path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/'));
  if (semicolon != std::string_view::npos) {
    out.parameter = Unescaped(path.substr(semicolon + 1));
    path = path.substr(0, semicolon);
  }
  out.path = Unescaped(path);
}

} // namespace

// Resets out first, so port is -1 and the texts are empty unless found. True does not mean that
// the parts were split; decomposable tells that. After false, out may be partly filled and should
// be discarded. An empty text is accepted, with empty parts.
bool ParseURLText(const std::string& text, ParsedURL& out) {
  out = ParsedURL();
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
        c == '{' || c == '|' || c == '}') {
      return false;
    }
  }
  std::string_view t(text);
  // The fragment goes first, so a colon, slash or question mark inside it cannot be taken for a
  // separator.
  const std::size_t hash = t.find('#');
  if (hash != std::string_view::npos) {
    out.fragment = Unescaped(t.substr(hash + 1));
    t = t.substr(0, hash);
  }
  const std::size_t colon = t.find(':');
  const std::size_t firstMark = t.find_first_of("/?;");
  // A colon after the first "/", "?" or ";" belongs to a later part: in "a/b:c" the colon is at 3
  // and the slash at 1, so there is no scheme. "localhost:80", however, reads as the scheme
  // "localhost" with an opaque rest.
  if (colon != std::string_view::npos && (firstMark == std::string_view::npos || colon < firstMark) &&
      IsSchemeText(t.substr(0, colon))) {
    out.scheme = std::string(t.substr(0, colon));
    t = t.substr(colon + 1);
    if (t.empty() || t[0] != '/') {
      return true; // opaque: it cannot be decomposed
    }
  }
  out.decomposable = true;
  if (t.substr(0, 2) == "//") {
    const std::size_t end = t.find_first_of("/?;", 2);
    const std::string_view authority = t.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2);
    out.location = std::string(authority);
    const std::string_view rest = end == std::string_view::npos ? std::string_view() : t.substr(end);
    // The URL parser reads the authority; what follows it is split here as
    // for the other forms, so a parameter and a fragment have their parts.
    std::string_view pathPart = rest;
    const std::size_t semicolon = pathPart.find(';');
    std::string forParser = (out.scheme.empty() ? std::string("x") : out.scheme) + "://" + std::string(authority);
    forParser += std::string(semicolon == std::string_view::npos ? rest : rest.substr(0, semicolon));
    KelvraCore::URL url;
    try {
      url.Parse(Tarvo::CString::FromUTF8(forParser));
      out.user = Unescaped(url.GetUser().UTF8String());
      out.host = Unescaped(url.GetHost().UTF8String());
      const std::string port = url.GetPort().UTF8String();
      if (!port.empty()) {
        char* stop = nullptr;
        const long value = std::strtol(port.c_str(), &stop, 10);
        // A character left over after the digits, as in "80a", or a value beyond 65535 refuses the
        // whole text. A missing port is no error and stays -1.
        if (*stop != '\0' || value < 0 || value > 65535) {
          return false;
        }
        out.port = static_cast<int32_t>(value);
      }
    } catch (const KelvraCore::URL::InvalidURL&) {
      // "scheme://" alone: an empty authority and path.
    }
    SplitPathPart(rest, out);
    return true;
  }
  SplitPathPart(t, out);
  return true;
}

URLObject::URLObject() : LiveObject(String("URL"), true) {
  if (gInstances++ == 0) {
    gManager = new NbCore::LivePropertyManager(kRows);
  }
  fProperties = gManager;
}

// The data pointer is untyped, so it must be cast back to ParsedURL for the right destructor to
// run. The shared table goes with the last object, after this object's own pointer to it is
// cleared.
URLObject::~URLObject() {
  delete static_cast<ParsedURL*>(getData());
  setData(nullptr);
  fProperties = nullptr;
  if (--gInstances == 0) {
    delete gManager;
    gManager = nullptr;
  }
}

int32_t URLObject::instanceCount() {
  return gInstances;
}

int32_t URLObject::clone(LiveObject*& out) {
  return clone(out, false);
}

int32_t URLObject::clone(LiveObject*& out, bool deep) {
  URLObject* copy = nullptr;
  try {
    copy = new URLObject();
  } catch (const std::bad_alloc&) {
    return -28;
  }
  if (deep && !fURLText.empty()) {
    // Going through put gives the copy a ParsedURL of its own, so the two destructors do not
    // delete the same one. If the text is refused, the copy has the text but no parse, and clone
    // still returns 0.
    copy->put(kURL, Variant(fURLText), nullptr);
  }
  out = copy;
  return 0;
}

int32_t URLObject::initialize(const Array& arguments, Error* error) {
  if (arguments.length() == 0) {
    return 0;
  }
  return put(kURL, arguments[0], error);
}

int32_t URLObject::get(uint32_t id, Variant& result, Error* error) {
  // Erased up front, so a part asked for before any text was accepted comes back as the erased
  // value with code 0. "valid" is false in that case.
  result.doErase();
  const ParsedURL* url = parsed();
  auto text = [&](const std::string& part) { result.setString(String(part.c_str())); };
  switch (id) {
  case kURL: result.setString(fURLText); return 0;
  case kValid: result.setBool(url && url->decomposable); return 0;
  case kScheme:
  case kHost:
  case kLocation:
  case kParameter:
  case kQuery:
  case kUser:
  case kPort:
  case kPath:
  case kFragment:
    if (!url) {
      return 0;
    }
    switch (id) {
    case kScheme: text(url->scheme); break;
    case kHost: text(url->host); break;
    case kLocation: text(url->location); break;
    case kParameter: text(url->parameter); break;
    case kQuery: text(url->query); break;
    case kUser: text(url->user); break;
    case kPort: result.setInteger(url->port); break;
    case kPath: text(url->path); break;
    default: text(url->fragment); break;
    }
    return 0;
  default: return LiveObject::get(id, result, error);
  }
}

int32_t URLObject::put(uint32_t id, const Variant& value, Error* error) {
  if (id != kURL) {
    return LiveObject::put(id, value, error);
  }
  // Stored before parsing, so after a refusal "url" reads the new text while the parts still come
  // from the last accepted one.
  fURLText = value.toString();
  auto url = std::make_unique<ParsedURL>();
  if (!ParseURLText(fURLText.encode(), *url)) {
    return -28;
  }
  // The old parse is deleted after the new one has succeeded, and release() hands the new one to
  // the object, whose destructor deletes it.
  delete static_cast<ParsedURL*>(getData());
  setData(url.release());
  return 0;
}

int32_t URLObject::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  return LiveObject::call(id, arguments, result, error);
}

int32_t URLObject::toString(String& out) {
  out = fURLText;
  return 0;
}

} // namespace NbObjects
