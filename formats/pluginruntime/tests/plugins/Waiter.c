/* Waiter.c - cannot start until "Test Provided Suite" exists: it answers
 * 'S!Fd' to "Startup" until then. Its 'mi32' is empty, so the runtime
 * enters it through PluginMain. */
#include "formats/pluginruntime/tests/plugins/TestJournal.h"

QZErr PluginMain(QZWord caller, QZWord selector, void* message) {
  QZMessageData* d = (QZMessageData*)message;
  TestNote(caller, selector, message);
  if (TestIs(d, caller, "QZ Interface") && TestIs(d, selector, "Startup")) {
    const void* procs = 0;
    if (d->basic->AcquireSuite(kTestProvidedSuite, 1, &procs) != 0)
      return kQZSuiteNotFound;
    d->basic->ReleaseSuite(kTestProvidedSuite, 1);
  }
  return 0;
}

/* Never entered: PluginMain comes first. */
int main(void) { return 99; }
