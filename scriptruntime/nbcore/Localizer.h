//===- scriptruntime/nbcore/Localizer.h - Localisers, dictionaries, modality -===//
//
// The smaller services of the script library:
//   - Localizer: a stack of localisers of script text; the top one answers.
//   - Dictionary: class descriptions (member tables by class and program)
//     and settings by name.
//   - Dialogs and DialogModality: the script alert, confirmation and prompt,
//     shown by the presenter the program installs, and the program is told
//     when a script dialog begins and ends.
//   - Lockable: a re-entrant lock for objects shared with other threads.
//   - InitTerm: start and end of the library.
// Main thread only, apart from Lockable.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTRUNTIME_NBCORE_LOCALIZER_H
#define SCRIPTRUNTIME_NBCORE_LOCALIZER_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

namespace NbCore {

struct LivePropertyInfo;

class Localizer {
public:
  virtual ~Localizer();

  /// Makes localizer the one that answers; the stack does not own it.
  static void push(Localizer* localizer);
  /// Removes the top one.
  static void pop();
  /// Removes localizer wherever it is in the stack.
  static void remove(Localizer* localizer);
  /// The top one; null when the stack is empty.
  static Localizer* current();

  /// The text for a key: a text that begins with "$$$" ("$$$/key=default")
  /// is looked up (lookupText, in this localiser's locale) and, when the
  /// lookup declines, becomes its default text after the first "=" (empty
  /// without one); any other text is answered as it is.
  virtual String localizeText(const String& text) const;
  virtual String localizedCaseConvert(const String& text, bool upper) const;
  virtual int32_t localizedCompare(const String& a, const String& b) const { return a.cmp(b); }
  virtual String getErrorMsg(int32_t code) const { return Error::textOfCode(code); }
  /// A locale name such as "en_US".
  virtual String getLocale() const { return String("en_US"); }
  /// Replaces a "$$$" text by its translation for locale and info; true
  /// when text is no key or was found, false (text unchanged) otherwise.
  /// The base knows no translations.
  virtual bool lookupText(String& text, const String& locale, const String& info) const;
  /// The path of the script file being run, from the library's callbacks;
  /// empty when none is known.
  virtual void getScriptPath(String& path) const;
};

/// What the library asks of the program that runs scripts. The script
/// engine installs one; without it every answer is empty.
class Callbacks {
public:
  virtual ~Callbacks() = default;
  /// Null when none is installed.
  static Callbacks* get();
  /// Not owned; null removes it.
  static void set(Callbacks* callbacks);
  /// The path of the script file being run; empty when the running text
  /// came from no file or nothing runs.
  virtual String getScriptPath() const = 0;
};

/// The library's own lock: a scoped hold of one process-wide re-entrant
/// mutex, for work that other threads may reach at the same time.
class Lock {
public:
  Lock();
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
};

class Dictionary {
public:
  explicit Dictionary(int32_t unused) { (void)unused; }
  /// One row of a class table: the member table, the class's name and the
  /// program's name.
  struct ClassRow {
    const LivePropertyInfo* properties;
    const char* className;
    const char* applicationName;
  };
  /// Adds rows up to one whose class name is null (the rows are copied).
  void addTable(const ClassRow* rows);
  /// The member table of the first row of a class; null when unknown.
  const LivePropertyInfo* find(const String& className) const;
  /// Every row added, in order.
  const std::vector<ClassRow>& rows() const { return fRows; }
  /// Makes dictionary (not owned; null: none) the current one.
  static void set(Dictionary* dictionary);
  static Dictionary* get();
  void set(const String& name, const Variant& value) { fSettings[name] = value; }
  const Variant* setting(const String& name) const { return fSettings.find(name, false); }

private:
  std::vector<ClassRow> fRows;
  std::map<String, ClassRow> fClasses;
  HashTable fSettings;
};

namespace Dialogs {
/// callback(true) as a script dialog begins, callback(false) as it ends.
using ModalityCallback = void (*)(bool modal);
/// Answers the callback installed before.
ModalityCallback setAppModalityCallback(ModalityCallback callback);
/// Begins (true) or ends (false) one modal period; nested periods count.
void setModal(bool modal);

/// Shows the script dialogs (the program's alerts; a recording one in
/// tests).
class Presenter {
public:
  virtual ~Presenter() = default;
  virtual void alert(const String& title, const String& message, bool errorIcon) = 0;
  virtual bool confirm(const String& title, const String& message, bool noAsDefault) = 0;
  /// false when cancelled; otherwise text holds what was entered.
  virtual bool prompt(const String& title, const String& message, String& text) = 0;
};
/// Not owned; null: the dialogs show nothing (confirm answers false and
/// prompt is cancelled).
void setPresenter(Presenter* presenter);
Presenter* getPresenter();
/// Each runs modally (one modal period) on the main thread.
void alert(const String& title, const String& message, bool errorIcon);
bool confirm(const String& title, const String& message, bool noAsDefault);
/// result: the text entered, or null (type 1) when cancelled.
void prompt(const String& title, const String& message, const String& defaultText, Variant& result);
} // namespace Dialogs

/// Tells the program that a modal script dialog runs while it lives.
class DialogModality {
public:
  DialogModality() { Dialogs::setModal(true); }
  ~DialogModality() { Dialogs::setModal(false); }
  DialogModality(const DialogModality&) = delete;
  DialogModality& operator=(const DialogModality&) = delete;
};

class Lockable {
public:
  /// A new re-entrant lock.
  static std::shared_ptr<std::recursive_mutex> createLock() {
    return std::make_shared<std::recursive_mutex>();
  }
};

namespace InitTerm {
/// Starts the library; answers 0. Calls after the first do nothing.
int32_t init();
/// Says whether other threads use the library's locks.
void setMT(bool multiThreaded);
bool isMT();
/// Ends it: forgets every registered factory.
void exit();
} // namespace InitTerm

} // namespace NbCore

#endif
