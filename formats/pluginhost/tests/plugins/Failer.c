/* Failer.c - a plug-in whose start fails. */
#include "formats/pluginruntime/QZPluginInterface.h"

QZErr FailerMain(QZWord caller, QZWord selector, void* message) {
  const QZMessageData* d = (const QZMessageData*)message;
  (void)caller;
  if (d && d->basic->StringsEqual(selector, "Startup"))
    return QZ_FOURCC('f', 'a', 'i', 'l');
  return 0;
}
