// PtWindowStyle.cpp - the program's style over Fusion.
#include "fetchora/shell/PtWindowStyle.h"

#include <QStyleFactory>

// Wraps a Fusion style made by the style factory, which the proxy base then owns. Both overrides
// pass their arguments straight to that base, so painting and element geometry stay those of
// Fusion.
PtWindowStyle::PtWindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PtWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QRect PtWindowStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
  return QProxyStyle::subElementRect(element, option, widget);
}
