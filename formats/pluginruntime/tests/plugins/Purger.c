/* Purger.c - accepts purge requests ('AcpM' 4) and says it freed memory. */
#include "formats/pluginruntime/tests/plugins/TestJournal.h"

QZErr PurgerMain(QZWord caller, QZWord selector, void* message) {
  QZMessageData* d = (QZMessageData*)message;
  TestNote(caller, selector, message);
  if (TestIs(d, caller, "QZ Cache") && TestIs(d, selector, "Plug-in Purge"))
    return kQZPluginFlushedMemory;
  return 0;
}
