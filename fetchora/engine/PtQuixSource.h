// PtQuixSource.h - a source record with the push/pull status of the manager that listed it.
#ifndef FETCHORA_ENGINE_PTQUIXSOURCE_H
#define FETCHORA_ENGINE_PTQUIXSOURCE_H

#include "fetchora/engine/QuixInterfaces.h"

#include <QString>

#include <cstring>

// The form in which sources travel between the worker and the dialog. A new
// one is all zero with a (2, 3640) header.
struct PtQuixSource {
  PtQuixSource()
  {
    std::memset(static_cast<void*>(&source), 0, sizeof source);
    QuixSetHeader(source);
  }

  QString name() const { return text(source.name); }
  QString displayName() const { return text(source.displayName); }

  template <std::size_t N> static QString text(const uint16_t (&t)[N])
  {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(t), QuixTextLength(t));
  }

  CPropSource source;
  eSourceManagerCap pushPullStatus = 0;
};

#endif
