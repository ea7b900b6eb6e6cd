//===- scripting/model/ObjectModel.cpp - The script object model's start -===//

#include "scripting/model/ObjectModel.h"

#include "application/dialogs/PreferencePanels.h"

#include "scripting/host/KelvraDomApp.h"
#include "scripting/host/ScriptingHost.h"
#include "scripting/model/BitmapData.h"
#include "scripting/model/CacheData.h"
#include "scripting/model/CacheElement.h"
#include "scripting/model/Infoset.h"
#include "scripting/model/InfosetMemberDescription.h"
#include "scripting/model/InfosetNames.h"
#include "scripting/model/KelvraDomFilterDescription.h"
#include "scripting/model/KelvraDomSearchDefinition.h"
#include "scripting/model/KelvraDomSearchSpecification.h"
#include "scripting/model/KelvraDomSortCriterion.h"
#include "scripting/model/MenuElement.h"
#include "scripting/model/Preferences.h"
#include "scripting/model/PreferencesDialog.h"
#include "scripting/model/ScriptExtension.h"
#include "scripting/model/ScriptOperator.h"
#include "scripting/model/Thumbnail.h"
#include "scripting/model/XMP.h"

namespace KelvraScripting {

namespace {

/// The app object's default sort criteria (the application's list without
/// the folder criterion) and default filter criteria (the core's), as new
/// criterion objects.
void ReadDefaultCriteria(bool sort, NbCore::Variant& result) {
  result = sort ? SortCriteriaToArray(KelvraUI::GetSortCriteria(false))
                : FilterDescriptionsToArray(KelvraCore::GetFilterCriteria());
}

} // namespace

void RegisterObjectModelClasses() {
  KelvraDomApp::SetCriteriaReader(&ReadDefaultCriteria);
  InstallThumbnailClass();
  RegisterScriptPrototype(new Thumbnail());
  RegisterScriptPrototype(new BitmapData());
  RegisterScriptPrototype(new CacheElement());
  RegisterScriptPrototype(new CacheData());
  RegisterScriptPrototype(new Infoset());
  RegisterScriptPrototype(new InfosetMemberDescription());
  RegisterScriptPrototype(new XMP());
  RegisterScriptPrototype(new KelvraDomSearchCondition());
  RegisterScriptPrototype(new KelvraDomSearchSpecification());
  RegisterScriptPrototype(new KelvraDomSearchDetails());
  RegisterScriptPrototype(new KelvraDomSearchDefinition());
  RegisterScriptPrototype(new KelvraDomSearchCriteria());
  RegisterScriptPrototype(new KelvraDomSearchOperand());
  RegisterScriptPrototype(new KelvraDomSearchRank());
  RegisterScriptPrototype(new KelvraDomSearchScope());
  RegisterScriptPrototype(new KelvraDomSearchQuickSearchItem());
  RegisterScriptPrototype(new KelvraDomSortCriterion());
  RegisterScriptPrototype(new KelvraDomFilterDescription());
  RegisterScriptPrototype(new ModalOperator());
  RegisterScriptPrototype(new ProgressOperator());
  RegisterScriptPrototype(new ExtensionHandler());
  RegisterScriptPrototype(new ExtensionModel());
  AddScriptDictionaryTable("MenuElement", MenuElementFactory::ElementTable());
  AddScriptDictionaryTable("MenuElement", MenuElementFactory::ClassMethodTable());
  RegisterScriptFactory(new MenuElementFactory());
  RegisterScriptPrototype(new Preferences());
  RegisterScriptPrototype(new KelvraDomPrefsDialog());
  InstallScriptExtensions();
  RegisterStandardInfosetMembers();
}

KelvraUI::PreferencesDialogObjects& GetPreferencesDialogObjects() {
  static struct PrefsDialogs final : KelvraUI::PreferencesDialogObjects {
    NbCore::LiveObject* MakePreferencesDialogObject(KelvraUI::PPreferencesDialog& dialog) override {
      return new KelvraDomPrefsDialog(&dialog);
    }
  } objects;
  return objects;
}

void InstallScriptObjectModel() {
  KelvraDomApp::SetCriteriaReader(&ReadDefaultCriteria);
  KelvraDomApp::SetPreferencesMaker([]() -> NbCore::LiveObject* { return new Preferences(); });
  InstallThumbnailClass();
  InstallScriptExtensions();
  SetScriptClassRegistrar(&RegisterObjectModelClasses);
}

} // namespace KelvraScripting
