//===- scripting/model/MenuElement.h - The script class "MenuElement" ----===//
//
// A menu or command of the program's menus as scripts see it. A script
// element is one a script made (new MenuElement(type, text, location, id)
// or MenuElement.create): it is registered with the browser's menu code,
// which holds a reference on it until MenuElement.remove(id), shows it
// around its anchor and runs its "onSelect" and "onDisplay" functions. An
// element that MenuElement.find(id) makes of a built-in item is a view: it
// keeps no pointer to the item but looks the item up by its id for every
// member, so a removed item leaves it answering its stored values.
//
// The location text is "[-]placement target[-]": a leading or trailing
// dash asks for a separator before or after; the placement is "before",
// "after", "at the end of" or "at the beginning of" (any ASCII case), and
// the target a menu or command id. An element whose target names nothing
// lands at the end of "Tools". Elements without an id get
// "JavaScriptCommand0", "JavaScriptCommand1", ... (one counter for the
// program); blanks inside an id are removed.
//
// The modifier members read the live keyboard (Command is Ctrl, Option
// Alt, Control Meta) and keep what they answered; "altDown" answers the
// stored alt flag, which nothing sets.
//
// A failing "onSelect" or "onDisplay" is reported as a script error (with
// the class name, or the element's text) and never stops the menu code.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_MENUELEMENT_H
#define SCRIPTING_MODEL_MENUELEMENT_H

#include <cstdint>

#include "application/browser/ScriptMenuElement.h"
#include "scripting/host/ScriptClass.h"

namespace Tarvo {
class CMenuItem;
} // namespace Tarvo

namespace KelvraScripting {

class MenuElement : public ScriptClass {
public:
  /// An element without an item: every field at its initial value.
  MenuElement();
  /// A view of a built-in menu or command.
  explicit MenuElement(Tarvo::CMenuItem* item);
  ~MenuElement() override;

  /// What the menu code holds of the element.
  KelvraUI::ScriptMenuElement& Entry() { return fEntry; }
  const KelvraUI::ScriptMenuElement& Entry() const { return fEntry; }

  int32_t clone(NbCore::LiveObject*& out) override;
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

  /// The placement keyword's number (1 before, 2 after, 3 at the end of,
  /// 4 at the beginning of) and the target of a location text; the
  /// separator flags are set in entry.
  static int32_t ParseLocation(const Tarvo::CString& location, Tarvo::CString& target,
                               KelvraUI::ScriptMenuElement& entry);

protected:
  /// For the factory: the element table and the class methods.
  MenuElement(bool factory);

  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result) override;

private:
  void InstallHandlers();
  /// Runs the script's function of that name with the element, then
  /// reports an error it left under context.
  void RunHandler(const char* name, const Tarvo::CString& context);
  bool Register(int32_t placement, const Tarvo::CString& target);
  /// Gives up the menu code's reference (after UnregisterMenuElement).
  void Unregistered();
  int32_t PutChecked(bool value);

  KelvraUI::ScriptMenuElement fEntry;
  Tarvo::CString fIcon;
  Tarvo::CString fHelp;
  bool fShift = false;
  bool fAlt = false;
  bool fControl = false;
  bool fCommand = false;
  bool fOption = false;
  bool fHeldByMenus = false;
};

/// The class object of "MenuElement": an element without item that also
/// answers create, find and remove.
class MenuElementFactory : public MenuElement {
public:
  MenuElementFactory();
  /// The element's own member table.
  static const NbCore::LivePropertyInfo* ElementTable();
  /// The class methods the factory adds to the element's table.
  static const NbCore::LivePropertyInfo* ClassMethodTable();
};

} // namespace KelvraScripting

#endif
