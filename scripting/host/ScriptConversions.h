//===- scripting/host/ScriptConversions.h - Values between program and scripts ===//
//
// The routines through which the script classes exchange values with the
// rest of the program: text in its three forms (always through UTF-8),
// integers, drop actions, colours (0xAARRGGBB), dates, nodes, lists of
// strings, metadata values and script names; and the report of a failed
// script (ReportScriptError).
//
// None of them throws for a value of an unexpected kind: it gives the
// stated default (empty text, null node, opaque black, nothing appended).
// Main thread only, where the engine runs.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_SCRIPTCONVERSIONS_H
#define SCRIPTING_HOST_SCRIPTCONVERSIONS_H

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"
#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

namespace Tarvo {
class CDrop;
} // namespace Tarvo

namespace KelvraCore {
class KelvraNode;
class Metadata;
} // namespace KelvraCore

namespace RiReravi {
class Engine;
} // namespace RiReravi

namespace KelvraScripting {

// Text
/// The UTF-8 bytes up to the first zero byte.
Tarvo::CString ToCString(const NbCore::String& text);
/// All of the bytes.
Tarvo::CString ToCString(const std::string& utf8);
NbCore::String ToNbString(const Tarvo::CString& text);
/// The text up to its first zero byte.
NbCore::String ToNbString(const std::string& utf8);
std::string ToStdString(const Tarvo::CString& text);
std::string ToStdString(const NbCore::String& text);
NbCore::Variant ToVariant(const Tarvo::CString& text);
/// The value's text: a string as it is, anything else converted as the
/// library converts in place (undefined gives "undefined").
Tarvo::CString ScriptValueText(const NbCore::Variant& value);
/// Booleans, numbers, strings and files as their text; objects through
/// their toString when they have one; anything else empty.
Tarvo::CString VariantToCString(const NbCore::Variant& value);
/// A script object with the own property name, or a live object with the
/// method name.
bool HasMember(const NbCore::Variant& value, const NbCore::String& name);

// Names
bool IsSymbolName(const NbCore::String& name);
bool IsValidMemberName(const NbCore::String& name);
bool IsValidInfosetName(const NbCore::String& name);
/// A symbol name that starts with a lower-case letter.
bool IsValidHandlerName(const NbCore::String& name);

// Numbers, drops, colours, dates
NbCore::Variant IntegerToVariant(int32_t n);
/// "none", "move", "copy", "link" or "unknown".
NbCore::Variant DropActionToVariant(const Tarvo::CDrop& drop);
/// 0xAARRGGBB; opaque black (0xFF000000) for what is no colour.
uint32_t VariantToColor(const NbCore::Variant& value);
/// The script text that makes the date: "new Date(y,m-1,d,h,min,s,ms);".
std::string DateTimeSource(const XMP_DateTime& date);
/// A Date made in the main script engine from the wall-clock fields (the
/// zone is not used); undefined without an engine.
NbCore::Variant DateTimeToVariant(const XMP_DateTime& date);

// Nodes and lists
/// The text VariantToNode looks up: a path holding "/..", "./" or "~/" is
/// replaced by the full path of a file specification made from it.
Tarvo::CString NodeLookupText(const Tarvo::CString& text);
/// The node of a Thumbnail, or of a string or file value (a node URI or a
/// path); null for other kinds and for texts that name no node.
boost::shared_ptr<KelvraCore::KelvraNode> VariantToNode(const NbCore::Variant& value);
NbCore::Variant StringVectorToArray(const std::vector<Tarvo::CString>& strings);
std::vector<Tarvo::CString> ArrayToStringVector(const NbCore::Array& array);
std::list<Tarvo::CString> ArrayToStringList(const NbCore::Array& array);

/// The value of a metadata key ("namespace#path") for scripts: structures
/// as objects, arrays as arrays of strings, dates as their XMP text, and
/// otherwise the key's display text. metadata may be null.
NbCore::Variant GetMetadataValue(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                 const boost::shared_ptr<KelvraCore::Metadata>& metadata,
                                 const Tarvo::CString& key);
/// GetMetadataValue of the key "ns#path", given in its two parts.
NbCore::Variant GetMetadataValue(const boost::shared_ptr<KelvraCore::KelvraNode>& node,
                                 const boost::shared_ptr<KelvraCore::Metadata>& metadata, std::string_view ns,
                                 std::string_view path);

/// Reports the engine's current error: an alert (a script file's always, an
/// extension's at most once every 300 seconds) and the log's heading, stack
/// trace and text; then clears the error. fileName (a path, a class name or
/// "EventHandler") is replaced by the error's own file when empty or when it
/// holds "EventHandler". Answers true when there was no error.
bool ReportScriptError(RiReravi::Engine* engine, Tarvo::CString& fileName, bool isScriptFile);
/// Forgets the time of the last report (tests).
void ForgetLastScriptErrorReport();

} // namespace KelvraScripting

#endif
