// Memory services on top of the C runtime's heap, whose blocks are aligned for every
// fundamental type.
#include "ruxcore.h"

#include <cstdlib>

extern "C" RUXCORE_API void* RUXCORE_CALL ruxMalloc(int32_t length) {
    if (length < 0) return nullptr;
    return std::malloc(length == 0 ? 1u : static_cast<std::size_t>(length));
}

extern "C" RUXCORE_API void RUXCORE_CALL ruxFree(void* block) { std::free(block); }
