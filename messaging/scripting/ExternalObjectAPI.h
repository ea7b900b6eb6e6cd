/*===- messaging/scripting/ExternalObjectAPI.h - For external libraries ---===
 *
 * What a native library that scripts load as an ExternalObject ("lib:name")
 * sees of the program, in C. The library is a shared object ("name.so")
 * that may export, each optional:
 *
 *   char*   CXInitialize(CXValue* args, int32_t argc);
 *       The constructor's further arguments; answers the library's
 *       functions, "name_letters" items separated by "," (or null). The
 *       text stays the library's: the program copies it and frees nothing.
 *   void    CXTerminate(void);
 *   int32_t CXGetVersion(void);
 *   void    CXFreeMem(void* memory);
 *   void*   CXMallocMem(size_t size);
 *   int32_t CXClientInterface(int32_t kind, const CXHostTable* host, void* client);
 *       kind 0 when the library is registered (it may add classes with
 *       host->addClass), 1 when it is unregistered.
 *
 * Every other export is a function scripts call by name:
 *   int32_t fn(CXValue* args, int32_t argc, CXValue* result);
 * answering 0 or an error code. The letters declared for a function give
 * its arguments' types: "a" any, "b" boolean, "d" signed integer, "f"
 * number, "o" object, "u" unsigned integer, any other letter string.
 *
 * Strings the program passes are its own and freed after the call; a
 * string the library answers is freed with CXFreeMem once copied.
 * Everything runs on the thread that runs scripts.
 *
 *===----------------------------------------------------------------------===*/
#ifndef MESSAGING_SCRIPTING_EXTERNALOBJECTAPI_H
#define MESSAGING_SCRIPTING_EXTERNALOBJECTAPI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kCXUndefined = 0,
  kCXBoolean = 2,
  kCXDouble = 3,
  kCXString = 4,       /* UTF-8, zero-ended */
  kCXObject = 6,       /* a script object; the reference stays with its owner */
  kCXObjectPassed = 7, /* a script object whose reference passes to the program */
  kCXInteger = 123,
  kCXUnsigned = 124,
  kCXScript = 125 /* script text the program evaluates (results only) */
};

/* One value: 16 bytes. */
typedef struct CXValue {
  union {
    int32_t intValue;
    uint32_t uintValue;
    double doubleValue;
    char* stringValue;
    void* objectValue;
  } value;
  int32_t type;
  int32_t filler;
} CXValue;

/* A member as the object callbacks get it. */
typedef struct CXMemberName {
  const char* name;
  int32_t id;
  int32_t reserved;
} CXMemberName;

/* The callbacks of a class a library defines; any may be null. */
typedef struct CXClassCallbacks {
  int32_t (*initialize)(void* object, int32_t argc, CXValue* args);
  int32_t (*put)(void* object, CXMemberName* name, CXValue* value);
  int32_t (*get)(void* object, CXMemberName* name, CXValue* result);
  int32_t (*call)(void* object, CXMemberName* name, int32_t argc, CXValue* args, CXValue* result);
  int32_t (*valueOf)(void* object, CXValue* result);
  int32_t (*toString)(void* object, CXValue* result);
  int32_t (*finalize)(void* object);
} CXClassCallbacks;

typedef struct CXEntry {
  const char* name;
  int32_t id;
} CXEntry;

/* The program's functions for a library. */
typedef struct CXHostTable {
  int32_t (*dumpServer)(void* client);
  int32_t (*dumpObject)(void* object);
  int32_t (*addClass)(void* client, const char* className, const CXClassCallbacks* callbacks);
  int32_t (*addMethod)(void* object, const char* nameAndSignature, int32_t id);
  int32_t (*addMethods)(void* object, const CXEntry* list);
  int32_t (*addProperty)(void* object, const char* name, int32_t id);
  int32_t (*addProperties)(void* object, const CXEntry* list);
  int32_t (*getClass)(void* object, char* buffer, int32_t size);
  int32_t (*getClient)(void* object, void** client, const struct CXHostTable** host);
  int32_t (*setClientData)(void* object, int32_t data);
  int32_t (*getClientData)(void* object, int32_t* data);
  int32_t (*eval)(void* client, const char* text, CXValue* result);
  int32_t (*initValue)(CXValue* value);
  int32_t (*freeValue)(CXValue* value);
  int32_t (*callMethod)(void* client, void* object, const char* name, int32_t argc, CXValue* args,
                        CXValue* result);
  int32_t (*getProperty)(void* client, void* object, const char* name, CXValue* result);
  int32_t (*putProperty)(void* client, void* object, const char* name, CXValue* value);
  void* reserved[7];
} CXHostTable;

#ifdef __cplusplus
}
#endif

#endif
