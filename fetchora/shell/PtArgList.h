// PtArgList.h - the download program's launch arguments as an ordered key and value list.
#ifndef FETCHORA_SHELL_PTARGLIST_H
#define FETCHORA_SHELL_PTARGLIST_H

#include <QString>
#include <QStringList>

#include <vector>

// Keys the command line gives special meaning.
extern const QString kModuleName;      // "module": the module to run (a path)
extern const QString kModuleParams;    // "params": the module's key=value parameters follow
extern const QString kUnknownParam;    // "unknown": an argument no rule takes
extern const QString kBackGroundParam; // "bg": start the background thumbnail workers
// The module named when the program is started without arguments.
extern const QString kDefaultModulePath;

struct PtArg {
  QString key;
  QString value;
};

// True for an argument whose key is exactly the given text (case counts).
class PtArgEquals {
public:
  explicit PtArgEquals(const QString& key) : mKey(key) {}
  bool operator()(const PtArg& arg) const { return arg.key == mKey; }

private:
  QString mKey;
};

// The arguments in the order they were found; keys may repeat. Built once at
// start-up and read-only afterwards.
class PtArgList : public std::vector<PtArg> {
public:
  bool hasArg(const QString& key) const;
  // The first argument's value for key; a null string when there is none.
  QString getArgValue(const QString& key) const;

  // Replaces the list by the parse of args (the command line without the
  // program name, already decoded). Without arguments the list names the
  // default module. Prefix tests ignore case: "module..." and "bg..." always
  // take their rule; after "params|k=v" every further "k=v" is a parameter
  // whose key keeps its case.
  void parse(const QStringList& args);
};

#endif
