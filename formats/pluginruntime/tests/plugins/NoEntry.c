/* NoEntry.c - a plug-in whose properties name no entry procedure ('mi32'),
 * and (built without a section) a shared object without resources. */
#include "formats/pluginruntime/tests/plugins/TestJournal.h"

QZErr PluginMain(QZWord caller, QZWord selector, void* message) {
  TestNote(caller, selector, message);
  return 0;
}
