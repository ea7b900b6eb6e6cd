//===- scripting/model/ObjectModel.h - The script object model's start ---===//
//
// InstallScriptObjectModel has the scripting host register the object
// model's classes (Thumbnail, BitmapData, CacheElement, CacheData, Infoset,
// InfosetMemberDescription, Metadata, SearchCondition, SearchSpecification,
// SearchDetails, SearchDefinition, SearchCriteria, Operand, Rank, Scope,
// QuickSearchItem, SortCriterion, FilterDescription, ModalOperator,
// ProgressOperator, ExtensionHandler, ExtensionModel, MenuElement,
// Preferences) at every engine start, install the app methods that serve
// script extensions and the maker of the app's preferences object, and
// fill the member-id registry for the thirteen standard infoset kinds.
// The program calls it once before scripting starts, and hands the
// preferences dialog's script objects to the application object with its
// other services.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_OBJECTMODEL_H
#define SCRIPTING_MODEL_OBJECTMODEL_H

namespace KelvraUI {
class PreferencesDialogObjects;
} // namespace KelvraUI

namespace KelvraScripting {

void InstallScriptObjectModel();
/// The preferences dialog's script objects ("prefsDialog"), which the
/// preferences' script events carry; one for the program.
KelvraUI::PreferencesDialogObjects& GetPreferencesDialogObjects();
/// The registration the host runs (tests call it directly).
void RegisterObjectModelClasses();

} // namespace KelvraScripting

#endif
