//===- wendlin/element/ElementResource.cpp - Resource and source text -----===//
//
// Resource text builds a whole element tree from one object literal: its
// members set properties through put, and a member written as a class name
// with a braced body becomes a child of that class, made as "add" makes a
// child of its type. Source text writes an element's stored values back.
//
//===----------------------------------------------------------------------===//

#include <cstdio>

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {


} // namespace

void ElementBase::parseResource(const String& text, NbCore::Error* error) {
  int32_t code = kErrBadValue;
  int32_t line = -1;
  int32_t offset = -1;
  if (text.find(u'{') != String::npos) {
    // Children made by the text must outlive a handler that removes us.
    Variant hold;
    hold.setLiveObject(this);
    code = parse(text, kScriptUIRealm, &line, &offset);
    if (code == 0) {
      initializeProperties();
      return;
    }
  }
  String message;
  if (error && code == NbCore::kErrSyntax && line >= 0) {
    char where[96];
    std::snprintf(where, sizeof where, ": Invalid resource format. Error in line %d, at character offset %d, in '",
                  line, offset);
    message = String(where) + text + String("'");
  } else {
    message = String(": Invalid resource format. Error: ") + NbCore::Error::textOfCode(code) + String(" in '") +
              text + String("'");
  }
  const RuntimeError failure(kErrBadValue, Variant(message));
  if (error) {
    *error = failure;
  }
  throw failure;
}

int32_t ElementBase::createLocal(LiveObject** out, const String& className, uint32_t id) {
  *out = nullptr;
  ElementBase* prototype = findElementClass(className);
  if (!prototype) {
    return LiveObject::createLocal(out, className, id);
  }
  Variant type;
  prototype->get(MemberIDs::kType, type, nullptr);
  if (type.isUndefined()) {
    return kErrNoObject;
  }
  Array arguments;
  arguments[0] = type;
  Variant child;
  NbCore::Error error;
  if (const int32_t code = call(NbCore::MemberID("add "), arguments, child, &error)) {
    return code;
  }
  LiveObject* made = child.getLiveObject();
  if (!made) {
    return kErrNoObject;
  }
  made->addRef();
  *out = made;
  return 0;
}

void ElementBase::toSource(String& out) {
  out = getClassName() + String(" {");
  writeProperties(out);
  out += String("}");
}

void ElementBase::writeProperties(String& out) {
  std::vector<uint32_t> ids;
  enumerateIDs(ids, 0x20ff0000);
  bool first = true;
  for (uint32_t id : ids) {
    // Source text is read back as resource text: only members a script can
    // set are written (not children, parent or window).
    const NbCore::LiveComponent* group = lookupComponent(id);
    const NbCore::LivePropertyInfo* row = group ? group->getClassInfo()->findByID(id) : nullptr;
    if (!row || (row->flags & 7) != NbCore::kReadWrite || !hasPropertyValue(id)) {
      continue;
    }
    Variant value;
    if (get(id, value, nullptr) != 0 || value.isUndefined()) {
      continue;
    }
    String name;
    if (getNameForID(id, name, 0xff0000) != 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(id));
      name = String(hex);
    }
    if (!first) {
      out += String(",");
    }
    first = false;
    out += name + String(":") + value.toString();
  }
}

bool ElementBase::putArgument(uint32_t id, int32_t index, const Array& arguments, int32_t* result) {
  if (index >= 0 && static_cast<uint32_t>(index) < arguments.length() && !arguments[index].isUndefined()) {
    const int32_t code = put(id, arguments[index], nullptr);
    if (result) {
      *result = code;
    }
    return true;
  }
  if (result) {
    *result = 0;
  }
  return false;
}

bool ElementBase::putElementArgument(int32_t index, const Array& arguments) {
  if (index < 0 || static_cast<uint32_t>(index) >= arguments.length()) {
    return false;
  }
  const Variant& given = arguments[index];
  Variant object;
  if (LiveObject* live = given.getLiveObject()) {
    object.setLiveObject(live);
  } else if (const NbCore::ScriptObject* script = given.getScriptObject(); script && !script->isFunction()) {
    NbCore::HashTable table;
    if (!given.getObjectProperties(table, 0, nullptr)) {
      return false;
    }
    auto* copy = new LiveObject(String(), true);
    std::vector<String> keys;
    table.getKeys(keys);
    for (const String& key : keys) {
      copy->createProperty(key, *table.find(key, false));
    }
    object.setLiveObject(copy);
    copy->release();
  } else {
    return false;
  }
  return put(MemberIDs::kCreationProperties, object, nullptr) == 0;
}

} // namespace Wendlin
