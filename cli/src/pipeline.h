// Overlaps the file I/O of one batch of blocks with the coding of the next: while the
// workers code batch i, one I/O thread writes batch i - 1 and reads batch i + 1 into the
// same buffer. Two batch buffers in all, whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <vector>

namespace ruxrs {

// Blocks laid out one after another as they are in the container, with what the job needs
// to know of each (Block has its offset in bytes).
template <typename Block>
struct BlockBatch {
    std::vector<uint8_t> bytes;
    std::vector<Block> blocks;
    size_t used = 0;  // bytes of the blocks
    bool empty() const { return blocks.empty(); }
    void clear() {
        blocks.clear();
        used = 0;
    }
};

// Batch: default-constructible, with empty() and clear(). read(Batch&) fills a cleared
// batch, leaving it empty at the end of the input; code(Batch&) works on a full one;
// write(Batch&) stores a coded one. read and write run on the I/O thread, one at a time
// and in order; code runs on the calling thread.
template <typename Batch, typename Read, typename Code, typename Write>
void runPipeline(Read&& read, Code&& code, Write&& write) {
    Batch buffers[2];
    read(buffers[0]);
    int current = 0;
    bool pending = false;  // the other buffer holds a coded batch not yet written
    while (!buffers[current].empty()) {
        Batch& other = buffers[1 - current];
        // A future from std::async waits for its task when destroyed, also when code()
        // throws, so the I/O thread never outlives the buffers.
        std::future<void> io = std::async(std::launch::async, [&] {
            if (pending) write(other);
            other.clear();
            read(other);
        });
        code(buffers[current]);
        io.get();
        pending = true;
        current = 1 - current;
    }
    if (pending) write(buffers[1 - current]);
}

}  // namespace ruxrs
