// The core-library double: pass-through allocation with bookkeeping and planned refusals.
#include "support/core_double.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "ruxcore.h"

namespace coretest {
namespace {

struct State {
    std::mutex lock;
    int32_t requests = 0;
    int32_t failAt = 0;  // 0: no refusal planned
    Fail mode = Fail::Once;
    int32_t badReleases = 0;
    std::vector<int32_t> lengths;
    std::unordered_set<void*> live;
};

// Built on first use, so that calls made before main (static constructors of other test
// objects) find it ready; never destroyed, so that late releases still find it.
State& state() {
    static State* s = new State;
    return *s;
}

bool refuses(const State& s) {
    if (s.failAt == 0) return false;
    return s.mode == Fail::Once ? s.requests == s.failAt : s.requests >= s.failAt;
}

}  // namespace

void reset() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.requests = 0;
    s.failAt = 0;
    s.mode = Fail::Once;
    s.badReleases = 0;
    s.lengths.clear();
}

void failRequest(int32_t n, Fail mode) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.failAt = n;
    s.mode = mode;
}

int32_t requests() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.requests;
}

std::vector<int32_t> requestedLengths() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.lengths;
}

int32_t liveBlocks() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return static_cast<int32_t>(s.live.size());
}

int32_t badReleases() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    return s.badReleases;
}

}  // namespace coretest

// The two services, with the core library's contract: null for a negative length or a
// refused request, a distinct block (malloc-aligned) for every other length, 0 included.
#if defined(__GNUC__) && !defined(_WIN32)
#define CORE_DOUBLE_VISIBLE __attribute__((visibility("default")))
#else
#define CORE_DOUBLE_VISIBLE
#endif

extern "C" CORE_DOUBLE_VISIBLE void* RUXCORE_CALL ruxMalloc(int32_t length) {
    using namespace coretest;
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    ++s.requests;
    s.lengths.push_back(length);
    if (length < 0 || refuses(s)) return nullptr;
    void* block = std::malloc(length == 0 ? 1u : static_cast<std::size_t>(length));
    if (block != nullptr) s.live.insert(block);
    return block;
}

extern "C" CORE_DOUBLE_VISIBLE void RUXCORE_CALL ruxFree(void* block) {
    using namespace coretest;
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (block == nullptr || s.live.erase(block) == 0) {
        ++s.badReleases;
        return;
    }
    std::free(block);
}
