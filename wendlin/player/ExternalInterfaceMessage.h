//===- wendlin/player/ExternalInterfaceMessage.h - Player messages --------===//
//
// The animation player and scripts exchange function calls and values as
// short XML texts, the player's external-interface format. A message holds
// a value, a call (a function name and its arguments) or XML text, and
// converts between the forms on demand: values and calls to XML for the
// player, XML to calls and values when the player calls a script or
// answers it.
//
// Values: <undefined/>, <null/>, <true/>, <false/>, <number>3</number>
// (integers as such, other numbers with six decimals), <string>text
// </string>, <array> and <object> of <property id="..."> elements. A call:
// <invoke name="f" returntype="xml"><arguments>...</arguments></invoke>,
// the arguments element only when there are arguments. Texts are escaped
// ("&" then "<"), and so are function and member names, which sit in
// attribute values and also have their double quotes escaped; a message
// without such characters is written the same either way.
//
// XML from the player is outside input: it is read by Expat without
// entities or external references, nesting deeper than kMaxDepth is an
// error, and array ids outside 0 .. kMaxArrayIndex are refused. Errors are
// RuntimeErrors: 25 with the item expected ("invoke", "arguments", "data
// type", ...), -36 for dates and classes, -33 for a missing node, 19 for a
// value that cannot be written, 1 with the parser's message for text that
// is not well-formed.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PLAYER_EXTERNALINTERFACEMESSAGE_H
#define WENDLIN_PLAYER_EXTERNALINTERFACEMESSAGE_H

#include <cstdint>

#include "scriptruntime/nbcore/LiveObject.h"

namespace Wendlin {

/// An expected XML item is missing or wrong (argument: the item).
constexpr int32_t kErrXmlItem = 25;

class ExternalInterfaceMessage {
public:
  static constexpr int32_t kMaxDepth = 64;
  static constexpr int32_t kMaxArrayIndex = 65535;

  static ExternalInterfaceMessage* fromValue(const NbCore::Variant& value);
  static ExternalInterfaceMessage* fromCall(const NbCore::String& functionName, const NbCore::Array& arguments);
  /// Read later as a call or as a value; empty text is the undefined value.
  static ExternalInterfaceMessage* fromXml(const NbCore::String& text, bool readAsCall);
  void destroy() { delete this; }

  /// The text it was made from, else the call or the value written.
  NbCore::String toXml() const;
  NbCore::Variant getValue();
  NbCore::Array getArguments();
  NbCore::String getFunctionName();
  /// Reads the text as a call or a value; pending stays set on failure.
  void parse();

  bool isCall() const { return fIsCall; }
  bool isPending() const { return fPending; }

  static NbCore::String valueToXml(const NbCore::Variant& value);
  static NbCore::String escapeText(const NbCore::String& text);
  /// escapeText, and the double quote as "&quot;".
  static NbCore::String escapeName(const NbCore::String& name);

private:
  ExternalInterfaceMessage() = default;

  bool fIsCall = false;
  bool fHasText = false;
  bool fPending = false;
  NbCore::String fFunctionName;
  NbCore::Array fArguments;
  NbCore::Variant fValue;
  NbCore::String fText;
};

} // namespace Wendlin

#endif
