// Single-threaded bookkeeping: fuzz targets run one input at a time.
#include "fuzz_core_double.h"

#include <cstdlib>
#include <set>

#include "ruxcore.h"

namespace fuzzcore {
namespace {

struct State {
    int32_t requests = 0;
    int32_t refused = 0;
    int32_t failAt = 0;
    bool fromThenOn = false;
    int32_t badReleases = 0;
    bool active = false;
    std::set<void*> live;
};

State& state() {
    static State* s = new State;  // never destroyed: late releases still find it
    return *s;
}

}  // namespace

void plan(int32_t failAt, bool fromThenOn) {
    State& s = state();
    s.requests = 0;
    s.refused = 0;
    s.failAt = failAt;
    s.fromThenOn = fromThenOn;
    s.badReleases = 0;
}

int32_t requests() { return state().requests; }
int32_t refused() { return state().refused; }
int32_t liveBlocks() { return static_cast<int32_t>(state().live.size()); }
int32_t badReleases() { return state().badReleases; }
bool active() { return state().active; }

}  // namespace fuzzcore

// On Windows the DLL is bound to ruxcore's own exports, so there is nothing to interpose
// on: the services are not defined here and the double stays inactive.
#if !defined(_WIN32)
#if defined(__GNUC__)
#define FUZZ_CORE_VISIBLE __attribute__((visibility("default")))
#else
#define FUZZ_CORE_VISIBLE
#endif

extern "C" FUZZ_CORE_VISIBLE void* RUXCORE_CALL ruxMalloc(int32_t length) {
    fuzzcore::State& s = fuzzcore::state();
    s.active = true;
    ++s.requests;
    const bool refuse = s.failAt != 0 &&
                        (s.fromThenOn ? s.requests >= s.failAt : s.requests == s.failAt);
    if (refuse || length < 0) {
        ++s.refused;
        return nullptr;
    }
    void* block = std::malloc(length == 0 ? 1u : static_cast<size_t>(length));
    if (block != nullptr) s.live.insert(block);
    return block;
}

extern "C" FUZZ_CORE_VISIBLE void RUXCORE_CALL ruxFree(void* block) {
    fuzzcore::State& s = fuzzcore::state();
    if (block == nullptr || s.live.erase(block) == 0) {
        ++s.badReleases;
        return;
    }
    std::free(block);
}

#endif  // !_WIN32
