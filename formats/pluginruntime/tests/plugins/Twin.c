/* Twin.c - one bundle holding two plug-ins ("Twin A" and "Twin B"). It
 * counts in its globals every "Test" / "Bump" message it receives. */
#include <stdint.h>

#include "formats/pluginruntime/tests/plugins/TestJournal.h"

QZErr TwinMain(QZWord caller, QZWord selector, void* message) {
  QZMessageData* d = (QZMessageData*)message;
  TestNote(caller, selector, message);
  if (TestIs(d, caller, "Test") && TestIs(d, selector, "Bump"))
    d->globals = (void*)((intptr_t)d->globals + 1);
  return 0;
}
