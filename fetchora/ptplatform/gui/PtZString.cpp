//===- fetchora/ptplatform/gui/PtZString.cpp ------------------------------===//
//
// Loads the language's dictionary file and looks localised texts up.
//
//===----------------------------------------------------------------------===//
#include "fetchora/ptplatform/gui/PtZString.h"

#include "fetchora/ptplatform/gui/AppUtils.h"
#include "fetchora/ptplatform/gui/Dictionary.h"
#include "fetchora/ptplatform/gui/LocaleSettings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

vantic::Dictionary* PtZString::smpDictionary = nullptr;

bool PtZString::openZStringDict(bool force) {
  if (!force && LocaleSettings::mCurrentLocale == 1)
    return true;
  try {
    delete smpDictionary;
    smpDictionary = nullptr;
    smpDictionary = new vantic::Dictionary;
    const QChar sep = QDir::separator();
    const QString path = AppUtils::getSharedAssetPath(QStringLiteral("locales")) + sep +
                         LocaleSettings::mCurrentLocaleToken + sep +
                         QStringLiteral("QXFStrings.dct");
    vantic::basic_ifstream in(QFile::encodeName(path).constData(), std::ios::binary);
    smpDictionary->Read(in);
    return true;
  } catch (...) {
    return false;
  }
}

void PtZString::closeZStringDict() {
  delete smpDictionary;
  smpDictionary = nullptr;
}

QString PtZString::getZString(const QString& literal) {
  const qsizetype eq = literal.indexOf(QLatin1Char('='));
  if (eq < 0) {
    qDebug().noquote()
        << QStringLiteral("ERROR: getZString(\"%1\") HAS MISSING OR IMPROPER TOKEN!!").arg(literal);
    return literal;
  }
  if (!smpDictionary)
    return literal.mid(eq + 1);

  const vantic::ZString found = smpDictionary->Lookup(literal.toLocal8Bit().constData(), nullptr);
  QString text(reinterpret_cast<const QChar*>(found.Data()), qsizetype(found.Length()));

  // Japanese, Korean and Chinese texts carry no mnemonic suffix such as "(&Y)".
  const int id = LocaleSettings::mCurrentLocale;
  if (id == 2 || id == 12 || id == 13 || id == 14) {
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"),
                                             QRegularExpression::DotMatchesEverythingOption);
    text.remove(mnemonic);
  }
  return text;
}

QString PtZString::getYesString() { return getZString(QStringLiteral("$$$/PtZString/Yes=&Yes")); }

QString PtZString::getNoString() { return getZString(QStringLiteral("$$$/PtZString/No=&No")); }

QString PtZString::getOKString() { return getZString(QStringLiteral("$$$/PtZString/OK=OK")); }

QString PtZString::getCancelString() {
  return getZString(QStringLiteral("$$$/PtZString/Cancel=Cancel"));
}

QString PtZString::getStopString() { return getZString(QStringLiteral("$$$/PtZString/Stop=Stop")); }

QString PtZString::getDontShowAgainString() {
  return getZString(QStringLiteral("$$$/PtZString/DontShowAgain=Don't Show Again"));
}
