/* A library for the external-object tests: the six entry points, functions
 * that describe what they received, and a class "Counter" with a method and
 * a property. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "messaging/scripting/ExternalObjectAPI.h"

static int gInitialized;
static int gFreed;
static int gTerminated;
static const CXHostTable* gHost;

static char* Copy(const char* text) {
  char* out = (char*)malloc(strlen(text) + 1);
  if (out)
    strcpy(out, text);
  return out;
}

static void Describe(const CXValue* v, char* out, size_t size) {
  switch (v->type) {
  case kCXBoolean: snprintf(out, size, "b:%d", v->value.intValue); break;
  case kCXDouble: snprintf(out, size, "f:%g", v->value.doubleValue); break;
  case kCXString: snprintf(out, size, "s:%s", v->value.stringValue ? v->value.stringValue : ""); break;
  case kCXInteger: snprintf(out, size, "d:%d", v->value.intValue); break;
  case kCXUnsigned: snprintf(out, size, "u:%u", v->value.uintValue); break;
  case kCXObject: snprintf(out, size, "o"); break;
  default: snprintf(out, size, "%d", v->type); break;
  }
}

static void DescribeAll(const CXValue* args, int32_t argc, CXValue* result) {
  char text[512] = "";
  for (int32_t i = 0; i < argc; ++i) {
    char one[128];
    Describe(&args[i], one, sizeof one);
    if (i > 0)
      strncat(text, "|", sizeof text - strlen(text) - 1);
    strncat(text, one, sizeof text - strlen(text) - 1);
  }
  result->type = kCXString;
  result->value.stringValue = Copy(text);
}

char* CXInitialize(CXValue* args, int32_t argc) {
  (void)args;
  (void)argc;
  ++gInitialized;
  return "probe_ds,describe,script,stats";
}

void CXTerminate(void) { ++gTerminated; }
int32_t CXGetVersion(void) { return 7; }
void* CXMallocMem(size_t size) { return malloc(size); }
void CXFreeMem(void* memory) {
  ++gFreed;
  free(memory);
}

int32_t probe(CXValue* args, int32_t argc, CXValue* result) {
  DescribeAll(args, argc, result);
  return 0;
}

int32_t describe(CXValue* args, int32_t argc, CXValue* result) {
  DescribeAll(args, argc, result);
  return 0;
}

int32_t script(CXValue* args, int32_t argc, CXValue* result) {
  (void)args;
  (void)argc;
  result->type = kCXScript;
  result->value.stringValue = Copy("1+2");
  return 0;
}

int32_t stats(CXValue* args, int32_t argc, CXValue* result) {
  (void)args;
  (void)argc;
  char text[64];
  snprintf(text, sizeof text, "%d %d %d", gInitialized, gFreed, gTerminated);
  result->type = kCXString;
  result->value.stringValue = Copy(text);
  return 0;
}

int32_t failing(CXValue* args, int32_t argc, CXValue* result) {
  (void)args;
  (void)argc;
  (void)result;
  return 54;
}

/* The class "Counter". */

static int32_t CounterInitialize(void* object, int32_t argc, CXValue* args) {
  gHost->addMethod(object, "sum_dd", 0);
  gHost->addMethod(object, "probe_au", 0);
  gHost->addProperty(object, "value", 0);
  gHost->setClientData(object, argc > 0 && args[0].type == kCXInteger ? args[0].value.intValue : 0);
  return 0;
}

static int32_t CounterGet(void* object, CXMemberName* name, CXValue* result) {
  if (strcmp(name->name, "value") == 0) {
    int32_t data = 0;
    gHost->getClientData(object, &data);
    result->type = kCXInteger;
    result->value.intValue = data;
  }
  return 0;
}

static int32_t CounterPut(void* object, CXMemberName* name, CXValue* value) {
  if (strcmp(name->name, "value") == 0 && value->type == kCXInteger)
    gHost->setClientData(object, value->value.intValue);
  return 0;
}

static int32_t CounterCall(void* object, CXMemberName* name, int32_t argc, CXValue* args, CXValue* result) {
  (void)object;
  if (strcmp(name->name, "sum") == 0 && argc == 2) {
    char text[128];
    char a[48];
    char b[48];
    Describe(&args[0], a, sizeof a);
    Describe(&args[1], b, sizeof b);
    snprintf(text, sizeof text, "%s+%s=%d", a, b, args[0].value.intValue + args[1].value.intValue);
    result->type = kCXString;
    result->value.stringValue = (char*)CXMallocMem(strlen(text) + 1);
    strcpy(result->value.stringValue, text);
    return 0;
  }
  if (strcmp(name->name, "probe") == 0) {
    char text[512] = "";
    for (int32_t i = 0; i < argc; ++i) {
      char one[128];
      Describe(&args[i], one, sizeof one);
      if (i > 0)
        strncat(text, "|", sizeof text - strlen(text) - 1);
      strncat(text, one, sizeof text - strlen(text) - 1);
    }
    result->type = kCXString;
    result->value.stringValue = (char*)CXMallocMem(strlen(text) + 1);
    strcpy(result->value.stringValue, text);
    return 0;
  }
  return 24;
}

static const CXClassCallbacks kCounter = {CounterInitialize, CounterPut, CounterGet, CounterCall, NULL, NULL, NULL};

int32_t CXClientInterface(int32_t kind, const CXHostTable* host, void* client) {
  if (kind == 0) {
    gHost = host;
    return host->addClass(client, "Counter", &kCounter);
  }
  return 0;
}
