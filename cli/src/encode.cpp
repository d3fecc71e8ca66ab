/*
 * Turns an input into a container: a header record, blocks of interleaved Reed-Solomon codewords,
 * and a trailer record. encodeFile drives a three-stage pipeline in which the first stage reads
 * data into a batch, the second has encodeBatch fill in the parity on the worker pool, and the
 * third writes the batch out. The header goes out before the data is read, so its length may be
 * unknown or outdated; the trailer carries the count of bytes actually read, and the header is
 * rewritten afterwards where the output allows it.
 */
#include <unistd.h>

#include <cstring>
#include <vector>

#include "errors.h"
#include "files.h"
#include "jobs.h"
#include "pipeline.h"
#include "progress.h"
#include "worker_pool.h"

namespace ruxrs {

namespace {

struct PendingBlock {
    size_t offset;   // in the batch buffer
    uint32_t depth;  // codewords
};

using Batch = BlockBatch<PendingBlock>;

// Computes the parity of every codeword of the batch. Symbol i of codeword j of a block of
// depth d sits at block byte i*d + j, so the message bytes are the block's data as read and
// the parity fills the rest of the block.
void encodeBatch(const Code& code, WorkerPool& pool, std::vector<Scratch>& scratch,
                 uint8_t* batch, const std::vector<PendingBlock>& blocks, uint32_t depth) {
    size_t codewords = 0;
    for (const PendingBlock& b : blocks) codewords += b.depth;
    const size_t n = static_cast<size_t>(code.n()), k = static_cast<size_t>(code.k());
    // Workers need no locking: each codeword has its own column j in its block, and each worker
    // its own scratch.
    pool.run(codewords, [&](size_t begin, size_t end, unsigned worker) {
        Scratch& s = scratch[worker];
        for (size_t c = begin; c < end; ++c) {
            const PendingBlock& b = blocks[c / depth];  // only the last block is shorter
            const size_t j = c % depth, d = b.depth;
            uint8_t* blk = batch + b.offset;
            for (size_t i = 0; i < k; ++i) s.message[i] = blk[i * d + j];
            code.encode(s.message.data(), s.codeword.data(), s);
            for (size_t i = k; i < n; ++i) blk[i * d + j] = s.codeword[i];
        }
    });
}

}  // namespace

EncodeSummary encodeFile(const std::string& inPath, const std::string& outPath,
                         const EncodeOptions& options) {
    const CodeParams& p = options.params;
    Input in(inPath);
    if (outPath == "-" && isatty(STDOUT_FILENO) == 1)
        throw ToolError("standard output is a terminal: refusing to write a container to it");
    Output out(outPath, &in);
    const bool sizeKnown = in.isRegularFile();
    const uint64_t announced = in.size();

    Field field(p.fieldPoly);
    Code code(field, p.n, p.k, p.root);
    RecordCode records;
    WorkerPool pool(options.threads);
    std::vector<Scratch> scratch;
    for (unsigned w = 0; w < pool.size(); ++w) scratch.push_back(code.makeScratch());

    Record header;
    header.kind = RecordKind::Header;
    header.lengthKnown = sizeKnown;
    header.params = p;
    header.length = announced;
    out.write(records.encode(header).data(), kHeaderSize);

    const size_t n = static_cast<size_t>(p.n), k = static_cast<size_t>(p.k);
    const size_t fullData = p.depth * k, fullBlock = p.depth * n;
    const size_t perBatch = static_cast<size_t>(blocksPerBatch(p.depth));
    Progress progress(options.progress, "encoding", sizeKnown ? announced : 0);
    uint64_t total = 0, written = kHeaderSize;
    bool end = false;
    runPipeline<Batch>(
        [&](Batch& b) {  // the next blocks' data, straight into their places in the batch
            if (b.bytes.empty()) b.bytes.resize(perBatch * fullBlock);
            while (!end && b.blocks.size() < perBatch) {
                const size_t got = in.readFull(b.bytes.data() + b.used, fullData);
                // Reached when the input is empty or ends exactly on a block boundary; no short
                // block is added then.
                if (got == 0) {
                    end = true;
                    break;
                }
                uint32_t depth = p.depth;
                if (got < fullData) {  // the last block: just enough codewords, zero padding
                    // Rounds up to whole codewords: with k = 223, 31424 bytes need 141 codewords,
                    // which hold 31443, so 19 bytes are zeroed. The decoder relies on that padding
                    // being zero.
                    depth = static_cast<uint32_t>((got + k - 1) / k);
                    std::memset(b.bytes.data() + b.used + got, 0, depth * k - got);
                    end = true;
                }
                b.blocks.push_back({b.used, depth});
                // Advances past the parity space as well, so blocks lie back to back and the batch
                // can be written in one piece.
                b.used += depth * n;
                total += got;
            }
            progress.update(total);
        },
        [&](Batch& b) { encodeBatch(code, pool, scratch, b.bytes.data(), b.blocks, p.depth); },
        [&](Batch& b) {
            out.write(b.bytes.data(), b.used);
            written += b.used;
        });
    progress.finish();

    Record trailer = header;
    trailer.kind = RecordKind::Trailer;
    trailer.lengthKnown = true;
    trailer.length = total;
    out.write(records.encode(trailer).data(), kHeaderSize);
    written += kHeaderSize;
    if (!out.isStdout()) {
        // The header written at the start lacks the length or has a wrong one, so it is replaced
        // in place.
        if (!sizeKnown || total != announced) {
            header.lengthKnown = true;
            header.length = total;
            out.writeAt(records.encode(header).data(), kHeaderSize, 0);
        }
    } else if (sizeKnown && total != announced) {
        throw ToolError(in.name() + ": changed size while being read (" +
                        std::to_string(announced) + " bytes at the start, " +
                        std::to_string(total) + " read)");
    }
    out.commit();
    return {total, written};
}

}  // namespace ruxrs
