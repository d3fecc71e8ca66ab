// Internal frame shared by every module: block tags, the check helpers that make each
// argument check one line, and the export shorthand for the extern "C" definitions.
#pragma once

#include <cstdint>

#include "ruxdi.h"

namespace rux {

// Tag words at the start of every block the library initialises.
inline constexpr uint32_t kTagField = 0x434D416Eu;
inline constexpr uint32_t kTagPoly = 0x434D416Fu;
inline constexpr uint32_t kTagEncoder = 0x434D4170u;
inline constexpr uint32_t kTagDecoder = 0x434D4171u;

// Every block begins with its tag word; reading it through uint32_t is valid for each
// block layout, since the tag is the first member of each.
template <typename Block>
inline bool hasTag(const Block* block, uint32_t tag) noexcept {
    return block->tag == tag;
}

}  // namespace rux

// Check helpers: return the status when the condition holds. Checks run in the fixed
// order null pointers, tags, ranges and capacities, domain; nothing is written before the
// last check.
#define RUX_RETURN_IF(cond, status) \
    do {                            \
        if (cond) return (status);  \
    } while (0)

#define RUX_CHECK_TAG(block, tagValue) \
    RUX_RETURN_IF(!::rux::hasTag((block), (tagValue)), ruxStatusContextMismatch)

// Passes on the status of a check or a call at once when it is a failure: the one way
// the library forwards an error.
#define RUX_FORWARD_IF_ERROR(expr)                      \
    do {                                                \
        const RuxStatus forwarded_ = (expr);            \
        if (forwarded_ != ruxStatusOk) return forwarded_; \
    } while (0)

// Definition shorthand for exported functions.
#define RUX_EXPORT extern "C" RUXDI_API
