/* Killer.c - a plug-in that ends its process while it starts (the host's
 * crash-journal test runs it in a child process). */
#include <signal.h>
#include <unistd.h>

#include "formats/pluginruntime/QZPluginInterface.h"

QZErr KillerMain(QZWord caller, QZWord selector, void* message) {
  const QZMessageData* d = (const QZMessageData*)message;
  (void)caller;
  if (d && d->basic->StringsEqual(selector, "Startup"))
    kill(getpid(), SIGKILL);
  return 0;
}
