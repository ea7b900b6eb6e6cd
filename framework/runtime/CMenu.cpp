//===- framework/runtime/CMenu.cpp - What the runtime asks of menus -------===//
#include "framework/runtime/CMenu.h"

#include <map>

#include "framework/runtime/CMessenger.h"

namespace Tarvo {

namespace {
std::map<uint32_t, bool>& Commands() {
  static std::map<uint32_t, bool> commands;
  return commands;
}
} // namespace

CMenu::~CMenu() {
  if (gPopup == this)
    gPopup = nullptr;
}

CMenuItem* CMenu::LocateItem(CObjID id) const {
  if (id == CObjID())
    return nullptr;
  for (CMenuItem* item : fItems)
    if (item->CommandID() == id)
      return item;
  return nullptr;
}

void CMenu::Update(bool flag, bool skipPrepare) {
  if (!skipPrepare)
    if (CMessenger* receiver = CMessenger::Bullseye())
      receiver->PropagateMenuPrepare(this, flag);
}

void CMenu::SetItemEnabled(unsigned long index, bool enabled) {
  if (index >= fEnabled.size())
    fEnabled.resize(index + 1, -1);
  fEnabled[index] = enabled ? 1 : 0;
}

int CMenu::ItemEnabled(unsigned long index) const {
  return index < fEnabled.size() ? fEnabled[index] : -1;
}

void CMenu::SetCommandEnabled(uint32_t command, bool enabled) { Commands()[command] = enabled; }

int CMenu::CommandEnabled(uint32_t command) {
  auto it = Commands().find(command);
  return it == Commands().end() ? -1 : (it->second ? 1 : 0);
}

CMenuItem* CMenuBar::LocateItem(CObjID id) const {
  for (CMenu* menu : fMenus)
    if (CMenuItem* item = menu->LocateItem(id))
      return item;
  return nullptr;
}

void CMenuBar::Update(bool flag, bool skipPrepare) {
  if (!skipPrepare)
    if (CMessenger* receiver = CMessenger::Bullseye())
      receiver->PropagateMenuPrepare(nullptr, flag);
  for (CMenu* menu : fMenus)
    menu->Update(flag, skipPrepare);
}

} // namespace Tarvo
