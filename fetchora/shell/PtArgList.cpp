// PtArgList.cpp - parsing the command line into launch arguments.
#include "fetchora/shell/PtArgList.h"

#include <algorithm>

// Turns the command-line words into an ordered list of keys and values and answers lookups by
// exact key. Parsing tests each word's prefix in a fixed order; a word that matches no prefix is
// kept as unknown until the params word has been seen, and after it becomes a pair unless it
// starts with an equals sign. Lookups return the first match, so the earlier of two equal keys
// wins.
const QString kModuleName = QStringLiteral("module");
const QString kModuleParams = QStringLiteral("params");
const QString kUnknownParam = QStringLiteral("unknown");
const QString kBackGroundParam = QStringLiteral("bg");
const QString kDefaultModulePath = QStringLiteral("../Frameworks/VandelithUI.framework");

namespace {

// "key=value" (value trimmed; empty without "="), or "key" alone.
PtArg SplitPair(const QString& s)
{
  // Only the first equals sign splits, so "a=b=c" gives the key "a" and the value "b=c".
  const qsizetype eq = s.indexOf(QLatin1Char('='));
  if (eq < 0)
    return {s, QStringLiteral("")};
  return {s.left(eq), s.mid(eq + 1).trimmed()};
}

} // namespace

bool PtArgList::hasArg(const QString& key) const
{
  return std::any_of(begin(), end(), PtArgEquals(key));
}

QString PtArgList::getArgValue(const QString& key) const
{
  const auto it = std::find_if(begin(), end(), PtArgEquals(key));
  return it == end() ? QString() : it->value;
}

void PtArgList::parse(const QStringList& args)
{
  clear();
  if (args.isEmpty()) {
    push_back({kModuleName, kDefaultModulePath});
    return;
  }
  bool afterParams = false;
  for (const QString& s : args) {
    if (s.startsWith(kModuleName, Qt::CaseInsensitive)) {
      const qsizetype eq = s.indexOf(QLatin1Char('='));
      push_back({kModuleName, eq < 0 ? QStringLiteral("") : s.mid(eq + 1).trimmed()});
    } else if (s.startsWith(kBackGroundParam, Qt::CaseInsensitive)) {
      push_back({kBackGroundParam, QString()});
    } else if (s.startsWith(kModuleParams, Qt::CaseInsensitive)) {
      const qsizetype bar = s.indexOf(QLatin1Char('|'));
      const QString rest = bar < 0 ? QString() : s.mid(bar + 1);
      if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('=')))
        push_back(SplitPair(rest));
      // Set even when the params word carries no pair itself, so "params" followed by "x=1" still
      // yields the key "x" with the value "1".
      afterParams = true;
    } else if (afterParams && !s.startsWith(QLatin1Char('='))) {
      push_back(SplitPair(s));
    } else {
      push_back({kUnknownParam, s});
    }
  }
}
