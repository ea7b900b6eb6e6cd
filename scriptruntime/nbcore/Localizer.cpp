//===- scriptruntime/nbcore/Localizer.cpp - Localisers, dictionaries, modality -===//

#include "scriptruntime/nbcore/Localizer.h"

#include <algorithm>
#include <mutex>

#include "scriptruntime/nbcore/LiveObject.h"

namespace NbCore {

namespace {

// Keeps the library's process-wide state in file-level variables and function-local statics: the
// localiser stack, the current dictionary, the callbacks, the dialog presenter and the modal
// depth. The installed objects are held as plain pointers and never deleted here. Text goes to a
// localiser's lookup first and falls back to the default inside its key. Each dialog call needs a
// presenter and holds a DialogModality while it runs, which leads through setModal to the
// program's callback.
std::vector<Localizer*>& Stack() {
  static std::vector<Localizer*> stack;
  return stack;
}

Dialogs::ModalityCallback gModalityCallback = nullptr;
Dictionary* gCurrentDictionary = nullptr;
Dialogs::Presenter* gPresenter = nullptr;
int gModalDepth = 0;
bool gInitialised = false;
bool gMultiThreaded = false;

} // namespace

// Takes the object out of the stack, so current() cannot answer a destroyed localiser.
Localizer::~Localizer() {
  remove(this);
}

void Localizer::push(Localizer* localizer) {
  if (localizer) {
    Stack().push_back(localizer);
  }
}

void Localizer::pop() {
  if (!Stack().empty()) {
    Stack().pop_back();
  }
}

void Localizer::remove(Localizer* localizer) {
  // Erases every occurrence, since push accepts the same localiser more than once.
  auto& stack = Stack();
  stack.erase(std::remove(stack.begin(), stack.end(), localizer), stack.end());
}

Localizer* Localizer::current() {
  return Stack().empty() ? nullptr : Stack().back();
}

String Localizer::localizeText(const String& text) const {
  // rfind from position 0 tests the start only, so "$$$" further along does not make a key.
  if (text.units().rfind(u"$$$", 0) != 0) {
    return text;
  }
  String found = text;
  if (lookupText(found, getLocale(), String())) {
    return found;
  }
  // With the base lookup, "$$$/menu/open=Open" gives "Open", and "$$$/menu/open" gives an empty
  // text.
  const std::size_t equals = text.find(String("="));
  return equals == String::npos ? String() : text.substr(equals + 1);
}

bool Localizer::lookupText(String& text, const String&, const String&) const {
  return text.units().rfind(u"$$$", 0) != 0;
}

void Localizer::getScriptPath(String& path) const {
  const Callbacks* callbacks = Callbacks::get();
  path = callbacks ? callbacks->getScriptPath() : String();
}

namespace {
Callbacks* gCallbacks = nullptr;

std::recursive_mutex& LibraryMutex() {
  // Recursive, so a thread that already holds a Lock can make another without deadlock.
  static std::recursive_mutex mutex;
  return mutex;
}
} // namespace

Callbacks* Callbacks::get() {
  return gCallbacks;
}

void Callbacks::set(Callbacks* callbacks) {
  gCallbacks = callbacks;
}

Lock::Lock() {
  LibraryMutex().lock();
}

Lock::~Lock() {
  LibraryMutex().unlock();
}

String Localizer::localizedCaseConvert(const String& text, bool upper) const {
  if (!upper) {
    return text.toLower();
  }
  std::u16string units = text.units();
  // Only a to z change and the length stays the same: "né1" becomes "Né1".
  for (char16_t& c : units) {
    if (c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - u'a' + u'A');
    }
  }
  return String(units);
}

void Dictionary::addTable(const ClassRow* rows) {
  for (; rows && rows->className; ++rows) {
    fRows.push_back(*rows);
    // emplace keeps the first row of a class, while fRows takes repeats too. The copies are
    // shallow, so the member tables and names must outlive the dictionary.
    fClasses.emplace(String(rows->className), *rows);
  }
}

void Dictionary::set(Dictionary* dictionary) {
  gCurrentDictionary = dictionary;
}

Dictionary* Dictionary::get() {
  return gCurrentDictionary;
}

const LivePropertyInfo* Dictionary::find(const String& className) const {
  auto it = fClasses.find(className);
  return it == fClasses.end() ? nullptr : it->second.properties;
}

namespace Dialogs {

ModalityCallback setAppModalityCallback(ModalityCallback callback) {
  ModalityCallback previous = gModalityCallback;
  gModalityCallback = callback;
  return previous;
}

void setModal(bool modal) {
  if (modal) {
    // Depth counts even without a callback. For true, true, false, false the callback runs at 0 to
    // 1 and at 1 to 0; a surplus false is ignored.
    if (gModalDepth++ == 0 && gModalityCallback) {
      gModalityCallback(true);
    }
  } else if (gModalDepth > 0) {
    if (--gModalDepth == 0 && gModalityCallback) {
      gModalityCallback(false);
    }
  }
}

} // namespace Dialogs

namespace InitTerm {

int32_t init() {
  gInitialised = true;
  return 0;
}

void setMT(bool multiThreaded) {
  gMultiThreaded = multiThreaded;
}

bool isMT() {
  return gMultiThreaded;
}

void exit() {
  if (!gInitialised) {
    return;
  }
  // The names are collected first, so the loop does not walk the registry while removing from it.
  std::vector<String> names;
  LiveObject::getFactoryNames(names);
  for (const String& name : names) {
    LiveObject::removeFactory(name);
  }
  gInitialised = false;
}

} // namespace InitTerm

void Dialogs::setPresenter(Presenter* presenter) {
  gPresenter = presenter;
}

Dialogs::Presenter* Dialogs::getPresenter() {
  return gPresenter;
}

void Dialogs::alert(const String& title, const String& message, bool errorIcon) {
  if (gPresenter) {
    DialogModality modal;
    gPresenter->alert(title, message, errorIcon);
  }
}

bool Dialogs::confirm(const String& title, const String& message, bool noAsDefault) {
  if (!gPresenter) {
    return false;
  }
  DialogModality modal;
  // The answer is obtained before modal is destroyed, so the period ends after the presenter
  // returns.
  return gPresenter->confirm(title, message, noAsDefault);
}

void Dialogs::prompt(const String& title, const String& message, const String& defaultText, Variant& result) {
  // Set first, so a missing presenter and a cancelled prompt both leave null, distinct from an
  // empty entry.
  result.setNull();
  if (!gPresenter) {
    return;
  }
  DialogModality modal;
  String text = defaultText;
  if (gPresenter->prompt(title, message, text)) {
    result.setString(text);
  }
}

} // namespace NbCore
