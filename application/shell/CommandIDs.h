//===- application/shell/CommandIDs.h - Commands that carry data ----------===//
//
// A menu item answers with one item identifier. Items that stand for data
// (a folder, a preset, a workspace, a panel, a window, a sort criterion, a
// recent file) carry it inside the identifier's name: the base name, then
// per pair "?", the parameter name, "?" and the escaped value. Values escape
// "&" as "&amp;" and then "?" as "&#63;"; bases and parameter names are
// written as they are and must not hold "?".
//
// Every distinct name made is interned for the rest of the run. Main thread.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_SHELL_COMMANDIDS_H
#define APPLICATION_SHELL_COMMANDIDS_H

#include <utility>
#include <vector>

#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"

namespace KelvraUI {

using CommandIDPairs = std::vector<std::pair<Tarvo::CString, Tarvo::CString>>;

/// The base's name followed by the pairs, interned as an item identifier;
/// without pairs, the base name itself.
Tarvo::CItemID MakeCommandID(const Tarvo::CObjID& base, const CommandIDPairs& pairs);
/// The pairs of an identifier whose name begins with prefix and "?". False,
/// and out untouched, for another base, a bare base or a name that holds no
/// whole pairs.
bool ParseCommandID(const Tarvo::CObjID& id, const Tarvo::CString& prefix, CommandIDPairs& out);
/// Whether the identifier's name begins with prefix followed by "?".
bool IsCommandID(const Tarvo::CObjID& id, const Tarvo::CString& prefix);

/// The value escapes of command identifiers.
Tarvo::CString EscapeCommandValue(const Tarvo::CString& value);
Tarvo::CString UnescapeCommandValue(const Tarvo::CString& value);

} // namespace KelvraUI

#endif
