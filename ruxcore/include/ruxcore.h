/* ruxcore: memory services for ruxdi.
 *
 * ruxMalloc(length) returns a block of at least length bytes, aligned for 32-bit words and
 * pointers, or null when no block can be had (length < 0 included; length 0 gives a valid
 * block of its own). ruxFree(block) releases a block that ruxMalloc returned; null is
 * ignored. Both may be called from any thread. A program linked with the static archive
 * libruxcore.a is compiled with RUXDI_STATIC defined, as for ruxdi.h. */
#ifndef RUXCORE_H
#define RUXCORE_H

#include <stdint.h>

#if defined(_WIN32) && !defined(RUXDI_STATIC)
#  if defined(RUXCORE_BUILDING)
#    define RUXCORE_API __declspec(dllexport)
#  else
#    define RUXCORE_API __declspec(dllimport)
#  endif
#elif defined(RUXCORE_BUILDING) && defined(__GNUC__) && !defined(_WIN32)
#  define RUXCORE_API __attribute__((visibility("default")))
#else
#  define RUXCORE_API
#endif
#if defined(_WIN32)
#  define RUXCORE_CALL __stdcall
#else
#  define RUXCORE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

RUXCORE_API void* RUXCORE_CALL ruxMalloc(int32_t length);
RUXCORE_API void RUXCORE_CALL ruxFree(void* block);

#ifdef __cplusplus
}
#endif

#endif /* RUXCORE_H */
