# The script engine's interpreter: the amalgamated Duktape source that the
# duktape-dev package ships, built here with the options the program needs
# and the shared library lacks: the interrupt counter with an execution
# time-out check, debugger support and Proxy objects. It is compiled as C++
# with C++ exceptions for its errors, so that the engine's own C++ frames
# unwind normally when a script error passes through them.
#
# Two small changes are made to the copied source, each checked to apply:
#   - loose equality ('==') of two distinct objects asks the engine first,
#     so that a class's equality member can answer for two script objects
#     that stand for one thing;
#   - while a time-out is unwinding a run, 'catch' and 'finally' clauses
#     are passed over, so that a script cannot catch its own time-out and
#     loop again;
#   - the regular expression matcher asks for the time-out every 65536
#     steps, so that a pattern that backtracks without end is stopped like
#     any other run.
set(duktape_dir /usr/share/duktape)
if(NOT EXISTS ${duktape_dir}/duktape.c OR NOT EXISTS ${duktape_dir}/duk_config.h)
  message(FATAL_ERROR "The Duktape amalgamation was not found in ${duktape_dir}: install duktape-dev (tools/dev.sh deps)")
endif()
set(duktape_out ${CMAKE_CURRENT_BINARY_DIR}/duktape)
file(MAKE_DIRECTORY ${duktape_out})

file(READ ${duktape_dir}/duk_config.h config)
set(overrides [=[
/* The program's options. */
#define DUK_USE_INTERRUPT_COUNTER
#define DUK_USE_DEBUGGER_SUPPORT
#define DUK_USE_ES6_PROXY
#define DUK_USE_CPP_EXCEPTIONS
#if defined(__cplusplus)
extern "C++" duk_bool_t kelvra_duk_exec_timeout_check(void *udata);
#endif
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) kelvra_duk_exec_timeout_check((udata))
]=])
string(REPLACE "/* __OVERRIDE_DEFINES__ */" "${overrides}" patched "${config}")
if(patched STREQUAL config)
  message(FATAL_ERROR "duk_config.h of ${duktape_dir} has no override anchor")
endif()
file(WRITE ${duktape_out}/duk_config.h.in "${patched}")
configure_file(${duktape_out}/duk_config.h.in ${duktape_out}/duk_config.h COPYONLY)
configure_file(${duktape_dir}/duktape.h ${duktape_out}/duktape.h COPYONLY)

file(READ ${duktape_dir}/duktape.c source)
function(kelvra_duktape_patch what from_var to_var)
  string(FIND "${source}" "${${from_var}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The Duktape source of ${duktape_dir} does not take the change for ${what}")
  endif()
  string(REPLACE "${${from_var}}" "${${to_var}}" patched_source "${source}")
  set(source "${patched_source}" PARENT_SCOPE)
endfunction()

set(from [=[
		case DUK_TAG_STRING:
		case DUK_TAG_OBJECT: {
			/* Heap pointer comparison suffices for strings and objects.]=])
set(to [=[
		case DUK_TAG_OBJECT:
			if (flags == 0 && thr != NULL && DUK_TVAL_GET_HEAPHDR(tv_x) != DUK_TVAL_GET_HEAPHDR(tv_y)) {
				int kelvra_answer = kelvra_duk_loose_equals(thr->heap->heap_udata,
				                                            (void *) DUK_TVAL_GET_HEAPHDR(tv_x),
				                                            (void *) DUK_TVAL_GET_HEAPHDR(tv_y));
				if (kelvra_answer >= 0) {
					return (duk_bool_t) kelvra_answer;
				}
			}
			return DUK_TVAL_GET_HEAPHDR(tv_x) == DUK_TVAL_GET_HEAPHDR(tv_y);
		case DUK_TAG_STRING: {
			/* Heap pointer comparison suffices for strings and objects.]=])
kelvra_duktape_patch("object equality" from to)

set(from [=[
				if (DUK_CAT_HAS_CATCH_ENABLED(cat)) {
					DUK_ASSERT(DUK_CAT_GET_TYPE(cat) == DUK_CAT_TYPE_TCF);

					DUK_DDD(DUK_DDDPRINT("before catch part 1: thr=%p, act=%p, cat=%p",]=])
set(to [=[
				if (DUK_CAT_HAS_CATCH_ENABLED(cat) && !kelvra_duk_halting(thr->heap->heap_udata)) {
					DUK_ASSERT(DUK_CAT_GET_TYPE(cat) == DUK_CAT_TYPE_TCF);

					DUK_DDD(DUK_DDDPRINT("before catch part 1: thr=%p, act=%p, cat=%p",]=])
kelvra_duktape_patch("uncatchable time-out (catch)" from to)

set(from [=[
				if (DUK_CAT_HAS_FINALLY_ENABLED(cat)) {
					DUK_ASSERT(DUK_CAT_GET_TYPE(cat) == DUK_CAT_TYPE_TCF);
					DUK_ASSERT(!DUK_CAT_HAS_CATCH_ENABLED(cat));

					duk__handle_finally(thr, &thr->heap->lj.value1, DUK_LJ_TYPE_THROW);]=])
set(to [=[
				if (DUK_CAT_HAS_FINALLY_ENABLED(cat) && !kelvra_duk_halting(thr->heap->heap_udata)) {
					DUK_ASSERT(DUK_CAT_GET_TYPE(cat) == DUK_CAT_TYPE_TCF);

					duk__handle_finally(thr, &thr->heap->lj.value1, DUK_LJ_TYPE_THROW);]=])
kelvra_duktape_patch("uncatchable time-out (finally)" from to)

set(from [=[
		re_ctx->steps_count++;
]=])
set(to [=[
		re_ctx->steps_count++;
		if ((re_ctx->steps_count & 0xffffUL) == 0 &&
		    kelvra_duk_exec_timeout_check(re_ctx->thr->heap->heap_udata)) {
			DUK_ERROR_RANGE(re_ctx->thr, "execution timeout");
			DUK_WO_NORETURN(return NULL;);
		}
]=])
kelvra_duktape_patch("regular expression time-out" from to)

set(hooks [=[
/* The engine's answers to the two changes above (scriptruntime/engine). */
extern "C++" int kelvra_duk_loose_equals(void *udata, void *x, void *y);
extern "C++" duk_bool_t kelvra_duk_halting(void *udata);
]=])
set(from [=[#include "duktape.h"]=])
set(to "${from}\n${hooks}")
kelvra_duktape_patch("hook declarations" from to)
# Written through a copy that changes only with its text, so that configuring
# again does not rebuild the interpreter.
file(WRITE ${duktape_out}/duktape.cpp.in "${source}")
configure_file(${duktape_out}/duktape.cpp.in ${duktape_out}/duktape.cpp COPYONLY)

add_library(scriptruntime_duktape STATIC ${duktape_out}/duktape.cpp)
target_include_directories(scriptruntime_duktape PUBLIC ${duktape_out})
set_target_properties(scriptruntime_duktape PROPERTIES CXX_STANDARD 17 UNITY_BUILD OFF)
# Third-party code: its own warnings are not ours to mend.
target_compile_options(scriptruntime_duktape PRIVATE -w -O2 -fno-fast-math)
target_link_libraries(scriptruntime_duktape PUBLIC m)
