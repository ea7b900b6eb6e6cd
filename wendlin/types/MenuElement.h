//===- wendlin/types/MenuElement.h - Menus, commands and pop-up menus -----===//
//
// MenuElement is the script class "MenuElement": menus placed in the menu
// bar or in other menus, commands, and free pop-up menus. A script makes
// one with (type, text, location, id); the location names an existing menu
// or command by its id and where the new one goes ("before", "after", "at
// the end of", "at the beginning of"), hyphens around it add separators.
//
// Every menu element is known by its id (its element name) in one
// process-wide registry that holds a reference to each; looking up an id
// that only the application's native menus know makes an element that
// wraps that entry. The class prototype is the menu bar ("menubar"). Ids
// made for scripts that give none are "__ID__<n>" and never one that is
// registered. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_TYPES_MENUELEMENT_H
#define WENDLIN_TYPES_MENUELEMENT_H

#include "wendlin/element/ElementBase.h"

namespace Wendlin {

enum MenuKind : int32_t {
  kMenuBar = 1,
  kMenuInMenuBar = 2,
  kSubmenu = 3,
  kMenuCommand = 4,
  kMenuUnplaced = 5,
  kPopUpMenu = 6,
};

class MenuElement : public ElementBase {
public:
  /// The menu bar and class prototype; the registry keeps it.
  explicit MenuElement(WidgetCreator creator);
  /// The script constructor's element, placed by initialize.
  MenuElement();
  /// The element of a native entry, registered under id.
  MenuElement(const NbCore::String& id, int32_t kind);

  using ElementBase::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  int32_t clone(NbCore::LiveObject*& out) override;
  /// (type, text, location, id): registers, places and makes the native
  /// entry. 20 for missing arguments or an id in use, 19 for a location
  /// that names no usable place.
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  /// Menus are made by their constructor only: null.
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;
  void detachWidget() override;

  virtual int32_t getMenuKind() const { return fKind; }
  /// The id with the element-id prefix in front.
  virtual NbCore::String getFullId() const;
  virtual int32_t getPosition() const { return fPosition; }
  /// Takes the element and its entries out of the menus and the registry.
  virtual void removeMenu();
  /// "__ID__<n>" that no element is registered under.
  virtual NbCore::String makeUniqueId();

  /// The element of id (with a reference for the caller); null when none
  /// or while lookups are off.
  static MenuElement* findMenuElement(const NbCore::String& id);
  /// Turns lookups on.
  static void configureMenuIds(const NbCore::String& elementPrefix, const NbCore::String& menuPrefix,
                               const NbCore::String& commandPrefix);
  static NbCore::String stripIdPrefix(const NbCore::String& id);
  /// The prefixes configureMenuIds set (empty until then).
  static const NbCore::String& applicationPrefix();
  static const NbCore::String& menuPrefix();
  static const NbCore::String& commandPrefix();
  /// Turns lookups off and lets go of every registered element.
  static void shutdownMenus();

protected:
  ~MenuElement() override;

private:
  void registerAs(const NbCore::String& id);
  void refreshFromWidget();

  int32_t fKind;
  int32_t fPosition = 0;
};

} // namespace Wendlin

#endif
