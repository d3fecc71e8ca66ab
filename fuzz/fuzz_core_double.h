// The core library's two memory services as the fuzz targets see them: every request is
// counted, every block is tracked until it is released, and one planned request (or every
// request from it on) is refused. On Linux the definitions interpose over the shared
// ruxcore for calls from libruxdi; where the platform binds the library to ruxcore itself
// (Windows), the double sees no requests and active() says so.
#pragma once

#include <cstdint>

namespace fuzzcore {

// Forgets the count and the plan. failAt = 0 plans no refusal; otherwise request number
// failAt (1 = the next one) is refused, and with fromThenOn every later one too.
void plan(int32_t failAt, bool fromThenOn);

// Requests since the last plan, refused ones included, and the number refused.
int32_t requests();
int32_t refused();

// Blocks handed out and not yet released; releases of a pointer that is not a live block
// (null included).
int32_t liveBlocks();
int32_t badReleases();

// True once a request from the library has reached the double.
bool active();

}  // namespace fuzzcore
