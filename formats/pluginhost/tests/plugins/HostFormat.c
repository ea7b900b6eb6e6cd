/* HostFormat.c - a file-format plug-in for the host's tests. A read
 * delivers a 600 x 400 RGB image through the image suite (layout, three
 * channel tiles and an alpha tile) and reports image mode 11; the check
 * answers 0. While reading it calls the host's "Test Reentry Suite" when
 * there is one, and it answers 'ovlp' when two reads overlap. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "formats/pluginruntime/QZPluginInterface.h"

typedef struct {
  QZMessageData d;
  void* handler;
  QZPlatformFileSpecification spec;
  uint16_t padding;
  int32_t selector;
} FFMessage;

typedef struct {
  uint8_t flags[4];
  int32_t width, height;
  uint8_t flags2[2];
  uint16_t reserved1;
  int32_t value;
  int16_t imageMode;
  int16_t reserved2;
} FFBrowserInfo;

typedef struct {
  int32_t (*AddData)(QZMessageData*, uint32_t, void*);
  QZBool (*HasData)(QZMessageData*, uint32_t);
  int32_t (*GetData)(QZMessageData*, uint32_t, void**);
} MessageInfo;

typedef int32_t (*SetLayout)(void*, uint32_t, int32_t, int32_t, int32_t, int32_t, void**);
typedef int32_t (*ChannelTile)(void*, int32_t, int32_t, int32_t, int32_t, const void*, int32_t,
                               int32_t, int32_t);
typedef int32_t (*AlphaTile)(void*, int32_t, int32_t, int32_t, int32_t, const void*, int32_t,
                             int32_t);
typedef void (*Reentry)(void);

int32_t gHostFormatReads = 0;
static volatile int sInside = 0;

static int32_t Read(FFMessage* m, const MessageInfo* info) {
  typedef void (*Proc)(void);
  const Proc* image = 0;
  const void* reentry = 0;
  void* tiles = 0;
  FFBrowserInfo* browser = 0;
  int32_t err = 0, c;
  uint8_t* plane;
  struct timespec pause = {0, 20 * 1000 * 1000};
  if (sInside)
    return QZ_FOURCC('o', 'v', 'l', 'p');
  sInside = 1;
  ++gHostFormatReads;
  info->GetData(&m->d, QZ_FOURCC('i', 'm', 'a', 'g'), &tiles);
  info->GetData(&m->d, QZ_FOURCC('b', 'r', 'n', 'f'), (void**)&browser);
  if (m->d.basic->AcquireSuite("Test Reentry Suite", 1, &reentry) == 0) {
    ((const Reentry*)reentry)[0]();
    m->d.basic->ReleaseSuite("Test Reentry Suite", 1);
  }
  nanosleep(&pause, 0);
  if (!tiles || m->d.basic->AcquireSuite("Image Suite", 257, (const void**)&image) != 0) {
    sInside = 0;
    return -1;
  }
  plane = (uint8_t*)malloc(600 * 400);
  err = ((SetLayout)image[20])(tiles, QZ_FOURCC('r', 'g', 'b', 'l'), 0, 600, 400, 0, 0);
  for (c = 0; err == 0 && c < 3; ++c) {
    memset(plane, 60 * (c + 1), 600 * 400);
    err = ((ChannelTile)image[51])(tiles, 0, 0, 600, 400, plane, c, 600, 1);
  }
  memset(plane, 255, 600 * 400);
  if (err == 0)
    err = ((AlphaTile)image[53])(tiles, 0, 0, 600, 400, plane, 600, 1);
  free(plane);
  if (browser)
    browser->imageMode = 11;
  m->d.basic->ReleaseSuite("Image Suite", 257);
  sInside = 0;
  return err;
}

QZErr HostFormatMain(QZWord caller, QZWord selector, void* message) {
  FFMessage* m = (FFMessage*)message;
  const MessageInfo* info = 0;
  int32_t result;
  if (!m || !m->d.basic->StringsEqual(caller, "FN File Format"))
    return 0;
  if (m->d.basic->AcquireSuite("XJ Message Info", 1, (const void**)&info) != 0)
    return -1;
  result = 0;
  if (m->d.basic->StringsEqual(selector, "FN Go") && m->selector == 1)
    result = Read(m, info);
  m->d.basic->ReleaseSuite("XJ Message Info", 1);
  return result;
}
