// Test double of the core library. Its ruxMalloc and ruxFree take the place of the shared
// ruxcore's in any test executable that uses this interface: on Linux the executable's
// definitions interpose over the shared library's for calls from libruxdi.
//
// By default every request passes through to malloc. The double counts requests and live
// blocks, records the requested lengths, notes releases of pointers it never handed out,
// and can refuse the N-th request after a reset, once or from then on.
#pragma once

#include <cstdint>
#include <vector>

namespace coretest {

enum class Fail { Once, FromThenOn };

// Forgets the requests counted so far and any planned failure. Live blocks stay counted.
void reset();

// Refuses request number n (1 for the first request after the last reset) and, with
// Fail::FromThenOn, every later one. A refused request returns null and hands out nothing.
void failRequest(int32_t n, Fail mode = Fail::Once);

// Requests since the last reset, refused ones included.
int32_t requests();

// The lengths of those requests, in order.
std::vector<int32_t> requestedLengths();

// Blocks handed out and not yet released.
int32_t liveBlocks();

// Releases of null or of a pointer that is not a live block, since the last reset.
int32_t badReleases();

}  // namespace coretest
