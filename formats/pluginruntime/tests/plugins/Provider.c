/* Provider.c - publishes "Test Provided Suite" (version 1) while it starts,
 * through the Suites suite it acquires from the Basic suite. */
#include "formats/pluginruntime/tests/plugins/TestJournal.h"

static QZErr Answer(void) { return 7; }
static const struct { QZErr (*Answer)(void); } sProvided = {Answer};

QZErr ProviderMain(QZWord caller, QZWord selector, void* message) {
  QZMessageData* d = (QZMessageData*)message;
  TestNote(caller, selector, message);
  if (TestIs(d, caller, "QZ Interface") && TestIs(d, selector, "Startup")) {
    const QZSuitesSuite* suites = 0;
    QZSuite* suite = 0;
    void* block = 0;
    QZErr err;
    /* The Basic suite's blocks work while a plug-in starts. */
    if (d->basic->AllocateBlock(64, &block) != 0 || d->basic->FreeBlock(block) != 0)
      return QZ_FOURCC('B', 'l', 'k', '!');
    err = d->basic->AcquireSuite(kQZSuitesSuite, 2, (const void**)&suites);
    if (err)
      return err;
    err = suites->AddSuite(0, d->self, kTestProvidedSuite, 1, 1, &sProvided, &suite);
    d->basic->ReleaseSuite(kQZSuitesSuite, 2);
    return err;
  }
  return 0;
}
