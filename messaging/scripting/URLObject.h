//===- messaging/scripting/URLObject.h - URL texts split for scripts ------===//
//
// NbObjects::URLObject is the script class "URL": it holds one URL text and
// answers its parts (scheme, host, net location, parameter, query, user,
// port, path, fragment) as read-only properties. URLs with an authority
// ("scheme://...") are read by the node model's URL parser
// (core/services/URL.h); "scheme:/path" and relative texts are split here
// the same way; an opaque text ("mailto:x") has only its scheme and reads
// "valid" false. Parameter, query, fragment, user and host come back with
// every escape replaced; the path as the URL parser gives it (decoded).
//
// A text with a space, a control character or one of "\"<>\\^`{|}" is
// refused (put answers -28 and the previous parse stays), as the system's
// URL parser refuses them. The property table is shared by all URL
// objects: the first one makes it, the last one deletes it.
//
// Main thread only, like every script object.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_URLOBJECT_H
#define MESSAGING_SCRIPTING_URLOBJECT_H

#include <cstdint>
#include <string>

#include "scriptruntime/nbcore/LiveObject.h"

namespace NbObjects {

/// The parts of one URL text (UTF-8).
struct ParsedURL {
  bool decomposable = false;
  std::string scheme, host, location, parameter, query, user, path, fragment;
  int32_t port = -1;
};

/// Splits text; false when it is refused (see above).
bool ParseURLText(const std::string& text, ParsedURL& out);

class URLObject : public NbCore::LiveObject {
public:
  enum MemberID : uint32_t {
    kURL = 1,
    kValid = 2,
    kScheme = 3,
    kHost = 4,
    kLocation = 5,
    kParameter = 6,
    kQuery = 7,
    kUser = 8,
    kPort = 10,
    kPath = 11,
    kFragment = 12,
  };

  URLObject();
  ~URLObject() override;

  int32_t clone(NbCore::LiveObject*& out) override;
  /// A deep clone parses the same text again; a shallow one is empty.
  int32_t clone(NbCore::LiveObject*& out, bool deep);
  /// put(kURL, arguments[0]) with an argument; 0 without.
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t toString(NbCore::String& out) override;

  /// The parsed URL; null before a text was taken.
  const ParsedURL* parsed() const { return static_cast<const ParsedURL*>(getData()); }
  const NbCore::String& urlText() const { return fURLText; }

  /// URL objects alive, for the shared table's tests.
  static int32_t instanceCount();

private:
  NbCore::String fURLText;
};

} // namespace NbObjects

#endif
