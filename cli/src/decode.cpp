#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "errors.h"
#include "files.h"
#include "jobs.h"
#include "pipeline.h"
#include "progress.h"
#include "worker_pool.h"

namespace ruxrs {

namespace {

using Outcome = RecordCode::Outcome;

struct BlockDesc {
    uint64_t index = 0;
    uint32_t depth = 0;
    uint64_t dataOffset = 0;  // of its first data byte in the output
    uint64_t dataBytes = 0;   // bytes of the original it carries
    size_t offset = 0;        // in the batch buffer
};

bool startsLikeContainer(const uint8_t* bytes, size_t count) {
    // A damaged header may have lost a byte or two of its magic number.
    size_t same = 0;
    for (size_t i = 0; i < kMagic.size() && i < count; ++i) same += bytes[i] == kMagic[i];
    return count > 0 && same * 4 >= std::min(count, kMagic.size()) * 3;
}

// A container written from a pipe to a pipe has its length in the trailer only.
constexpr const char* kNoLength =
    ": truncated, or its trailer is damaged beyond repair: the header does not record the "
    "original length, the trailer does";

std::string plural(uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void noteRepair(DamageReport& report, const char* which, int bytes) {
    report.notes.push_back(std::string(which) + ": repaired " +
                           plural(static_cast<uint64_t>(bytes), "damaged byte", "damaged bytes"));
    report.recordsDamaged = true;
}

// Reads the blocks of a container after its header, one at a time, and then its trailer.
// With the original length known (from the header, or from the trailer of a file) the
// layout is fixed in advance. A stream whose header does not record the length is read
// with a look-ahead of one block and a trailer: a block followed by more than a trailer's
// worth of bytes is a full one, and what is left at the end is the last block and the
// trailer, which gives the length.
class BlockSource {
public:
    BlockSource(Input& in, InputWindow& window, const RecordCode& records, const Record& rec,
                bool trailerRead)
        : in_(in), win_(window), records_(records), rec_(rec), trailerRead_(trailerRead) {
        if (rec.lengthKnown) layout_.emplace(rec.params, rec.length);
    }

    // Copies the next block to dst; false after the last one.
    bool next(uint8_t* dst, BlockDesc& d) {
        const CodeParams& p = rec_.params;
        const size_t n = static_cast<size_t>(p.n);
        if (!layout_) {
            const size_t full = p.depth * n;
            if (win_.fill(full + kHeaderSize + 1) > full + kHeaderSize) {
                deliver(dst, d, p.depth, full, static_cast<uint64_t>(p.depth) * static_cast<uint64_t>(p.k));
                return true;
            }
            learnLengthFromTrailer();
        }
        if (index_ >= layout_->blockCount()) return false;
        const uint64_t bytes = layout_->blockBytes(index_);
        if (win_.fill(static_cast<size_t>(bytes)) < bytes)
            throw ToolError(in_.name() + ": truncated: block " + std::to_string(index_) +
                            " of " + std::to_string(layout_->blockCount()) + " is incomplete");
        deliver(dst, d, layout_->depthOf(index_), static_cast<size_t>(bytes),
                layout_->dataBytesOf(index_));
        return true;
    }

    uint64_t length() const { return layout_ ? layout_->length() : 0; }

    // Checks the trailer (when it was not read already) and what follows it, and adds the
    // notes about them to report. (Blocks are read on the I/O thread: the notes wait here.)
    void finish(DamageReport& report) {
        if (!trailerRead_) {
            if (win_.fill(kHeaderSize) < kHeaderSize)
                throw ToolError(in_.name() + ": truncated: the trailer is missing");
            RecordCode::Decoded t = records_.decode(win_.data());
            if (t.outcome != Outcome::Ok || t.record.kind != RecordKind::Trailer)
                noteDamage("trailer damaged beyond repair (the header was enough)");
            else if (!sameContainer(t.record))
                report_.notes.push_back("the trailer describes another container; ignored");
            else if (t.corrected > 0)
                noteRepair(report_, "trailer", t.corrected);
        }
        win_.consume(std::min<size_t>(win_.fill(kHeaderSize), kHeaderSize));  // the trailer
        uint64_t extra = 0;
        if (in_.isRegularFile()) {
            const uint64_t used = win_.consumed();
            extra = in_.size() > used ? in_.size() - used : 0;
        } else {
            while (win_.fill(1 << 20) > 0) {
                extra += win_.available();
                win_.consume(win_.available());
            }
        }
        if (extra > 0)
            report_.notes.push_back(plural(extra, "byte", "bytes") +
                                    " after the end of the container ignored");
        report.notes.insert(report.notes.end(), report_.notes.begin(), report_.notes.end());
        report.recordsDamaged = report.recordsDamaged || report_.recordsDamaged;
    }

private:
    void noteDamage(const std::string& text) {
        report_.notes.push_back(text);
        report_.recordsDamaged = true;
    }

    bool sameContainer(const Record& t) const {
        return t.params == rec_.params && (!rec_.lengthKnown || t.length == rec_.length);
    }

    void deliver(uint8_t* dst, BlockDesc& d, uint32_t depth, size_t bytes, uint64_t dataBytes) {
        std::memcpy(dst, win_.data(), bytes);
        win_.consume(bytes);
        d.index = index_;
        d.depth = depth;
        d.dataOffset = index_ * static_cast<uint64_t>(rec_.params.depth) *
                       static_cast<uint64_t>(rec_.params.k);
        d.dataBytes = dataBytes;
        ++index_;
    }

    // At the end of a stream of unknown length: the trailer is the last kHeaderSize bytes.
    void learnLengthFromTrailer() {
        const size_t left = win_.available();
        RecordCode::Decoded t;
        if (left >= kHeaderSize) t = records_.decode(win_.data() + left - kHeaderSize);
        if (t.outcome != Outcome::Ok || t.record.kind != RecordKind::Trailer)
            throw ToolError(in_.name() + kNoLength);
        if (t.record.params != rec_.params)
            throw ToolError(in_.name() + ": the trailer does not match the header");
        if (t.corrected > 0) noteRepair(report_, "trailer", t.corrected);
        layout_.emplace(rec_.params, t.record.length);
        const uint64_t lastBytes = left - kHeaderSize;
        const uint64_t blocks = layout_->blockCount();
        const bool fits = lastBytes == 0 ? blocks == index_
                                         : blocks == index_ + 1 && layout_->blockBytes(index_) == lastBytes;
        if (!fits)
            throw ToolError(in_.name() + ": truncated: the trailer records " +
                            std::to_string(t.record.length) +
                            " bytes of data, which do not fit the container's size");
        trailerRead_ = true;
        // The window now ends with the trailer: finish() consumes it.
    }

    Input& in_;
    InputWindow& win_;
    const RecordCode& records_;
    Record rec_;
    bool trailerRead_;
    DamageReport report_;  // notes only
    std::optional<Layout> layout_;
    uint64_t index_ = 0;
};

// Finds the container's code and length from its header or, for a file whose header is
// damaged beyond repair or does not record the length, from its trailer.
Record readRecords(Input& in, InputWindow& win, const RecordCode& records, DamageReport& report,
                   bool& trailerRead) {
    trailerRead = false;
    const size_t got = win.fill(kHeaderSize);
    if (got == 0) throw ToolError(in.name() + ": empty, not a ruxrs container");
    if (got < kHeaderSize) {
        if (startsLikeContainer(win.data(), got))
            throw ToolError(in.name() + ": truncated: " + plural(got, "byte", "bytes") +
                            ", a container has at least " + std::to_string(2 * kHeaderSize));
        throw ToolError(in.name() + ": not a ruxrs container");
    }
    RecordCode::Decoded h = records.decode(win.data());
    const auto refuse = [&](const RecordCode::Decoded& d, const char* which) {
        if (d.outcome == Outcome::Unsupported) throw ToolError(in.name() + ": " + d.problem);
        if (d.outcome == Outcome::Invalid)
            throw ToolError(in.name() + ": invalid " + which + ": " + d.problem);
    };
    refuse(h, "header");
    if (h.outcome == Outcome::Ok && h.record.kind != RecordKind::Header)
        throw ToolError(in.name() + ": invalid header: it is a trailer record");

    std::optional<RecordCode::Decoded> t;
    const bool needTrailer = h.outcome != Outcome::Ok || !h.record.lengthKnown;
    if (needTrailer && in.isRegularFile() && in.size() >= 2 * kHeaderSize) {
        uint8_t bytes[kHeaderSize];
        in.readAt(bytes, kHeaderSize, in.size() - kHeaderSize);
        t = records.decode(bytes);
        if (t->outcome == Outcome::Ok && t->record.kind != RecordKind::Trailer)
            t->outcome = Outcome::Unrepairable;
    }

    if (h.outcome == Outcome::Ok) {
        Record rec = h.record;
        if (h.corrected > 0) noteRepair(report, "header", h.corrected);
        if (rec.lengthKnown || !t) return rec;  // a stream of unknown length: BlockSource
        if (t->outcome != Outcome::Ok) throw ToolError(in.name() + kNoLength);
        if (t->record.params != rec.params)
            throw ToolError(in.name() + ": the trailer does not match the header");
        if (t->corrected > 0) noteRepair(report, "trailer", t->corrected);
        rec.lengthKnown = true;
        rec.length = t->record.length;
        trailerRead = true;
        return rec;
    }

    const bool looksLike = startsLikeContainer(win.data(), kHeaderSize);
    if (t) {
        refuse(*t, "trailer");
        if (t->outcome == Outcome::Ok) {
            report.notes.push_back("header damaged beyond repair; used its copy in the trailer");
            report.recordsDamaged = true;
            trailerRead = true;
            Record rec = t->record;
            rec.kind = RecordKind::Header;
            return rec;
        }
        if (looksLike)
            throw ToolError(in.name() + ": header and trailer are both damaged beyond repair");
    } else if (looksLike) {
        throw ToolError(in.name() +
                        ": header damaged beyond repair; its copy in the trailer can be used "
                        "only when the input is a file, not a stream");
    }
    if (!in.isRegularFile())
        throw ToolError(in.name() + ": not a ruxrs container, or its header is damaged beyond "
                                    "repair (the trailer's copy can be used only when the input "
                                    "is a file)");
    throw ToolError(in.name() + (t ? ": not a ruxrs container, or its header and trailer are "
                                     "both damaged beyond repair"
                                   : ": not a ruxrs container"));
}

using Batch = BlockBatch<BlockDesc>;

struct WorkerState {
    Scratch scratch;
    uint64_t corrected = 0, symbols = 0;
    std::vector<size_t> failed;  // codeword numbers within the batch
};

// Decodes every codeword of the batch in place: corrected symbols are written back into
// the block's data bytes; a codeword that cannot be repaired keeps the bytes as read.
void decodeBatch(const Code& code, DecoderKind kind, WorkerPool& pool,
                 std::vector<WorkerState>& states, uint8_t* batch,
                 const std::vector<BlockDesc>& blocks, uint32_t depth, DamageReport& report) {
    size_t codewords = 0;
    for (const BlockDesc& b : blocks) codewords += b.depth;
    const size_t n = static_cast<size_t>(code.n()), k = static_cast<size_t>(code.k());
    for (WorkerState& w : states) w.failed.clear();
    pool.run(codewords, [&](size_t begin, size_t end, unsigned worker) {
        WorkerState& w = states[worker];
        Scratch& s = w.scratch;
        for (size_t c = begin; c < end; ++c) {
            const BlockDesc& b = blocks[c / depth];  // only the last block is shorter
            const size_t j = c % depth, d = b.depth;
            uint8_t* blk = batch + b.offset;
            for (size_t i = 0; i < n; ++i) s.received[i] = blk[i * d + j];
            WordResult r = code.decode(kind, s);
            // The last block's padding is zero in every true codeword.
            for (size_t i = 0; r.repaired && i < k; ++i)
                if (i * d + j >= b.dataBytes && s.codeword[i] != 0) r.repaired = false;
            if (!r.repaired) {
                w.failed.push_back(c);
                continue;
            }
            if (r.corrected == 0) continue;
            ++w.corrected;
            w.symbols += static_cast<uint64_t>(r.corrected);
            for (size_t i = 0; i < k; ++i) blk[i * d + j] = s.codeword[i];
        }
    });
    std::vector<size_t> failed;
    for (WorkerState& w : states) {
        report.codewordsCorrected += w.corrected;
        report.symbolsCorrected += w.symbols;
        w.corrected = w.symbols = 0;
        failed.insert(failed.end(), w.failed.begin(), w.failed.end());
    }
    std::sort(failed.begin(), failed.end());  // workers took their pieces in any order
    for (size_t i = 0; i < failed.size();) {
        size_t e = i;
        const size_t blockNo = failed[i] / depth;
        while (e + 1 < failed.size() && failed[e + 1] == failed[e] + 1 &&
               failed[e + 1] / depth == blockNo)
            ++e;
        const BlockDesc& b = blocks[blockNo];
        report.addUnrepaired(b.index, b.depth, b.dataOffset, b.dataBytes, code.k(),
                             static_cast<uint32_t>(failed[i] % depth),
                             static_cast<uint32_t>(failed[e] % depth));
        i = e + 1;
    }
    report.blocks += blocks.size();
    report.codewords += codewords;
}

}  // namespace

DecodeSummary decodeFile(const std::string& inPath, const std::string* outPath,
                         const DecodeOptions& options) {
    DecodeSummary summary;
    Input in(inPath);
    InputWindow win(in, 1 << 20);
    RecordCode records;
    bool trailerRead = false;
    const Record rec = readRecords(in, win, records, summary.report, trailerRead);
    const CodeParams& p = rec.params;
    summary.params = p;

    std::unique_ptr<Field> field;
    try {
        field = std::make_unique<Field>(p.fieldPoly);
    } catch (const ToolError& e) {
        throw ToolError(in.name() + ": invalid header: " + e.what());
    }
    Code code(*field, p.n, p.k, p.root);

    if (rec.lengthKnown && in.isRegularFile()) {
        const uint64_t expected = Layout(p, rec.length).containerBytes();
        if (in.size() < expected)
            throw ToolError(in.name() + ": truncated: " + std::to_string(in.size()) +
                            " bytes, the header describes " + std::to_string(expected));
    }
    win.consume(kHeaderSize);

    std::unique_ptr<Output> out;
    if (outPath != nullptr) out = std::make_unique<Output>(*outPath, &in);

    WorkerPool pool(options.threads);
    std::vector<WorkerState> states(pool.size());
    for (WorkerState& w : states) w.scratch = code.makeScratch();

    BlockSource source(in, win, records, rec, trailerRead);
    const size_t n = static_cast<size_t>(p.n);
    const size_t perBatch = static_cast<size_t>(blocksPerBatch(p.depth));
    Progress progress(options.progress, outPath ? "decoding" : "verifying",
                      in.isRegularFile() ? in.size() : 0);
    bool more = true;
    runPipeline<Batch>(
        [&](Batch& b) {
            if (b.bytes.empty()) b.bytes.resize(perBatch * p.depth * n);
            BlockDesc d;
            while (more && b.blocks.size() < perBatch &&
                   (more = source.next(b.bytes.data() + b.used, d))) {
                d.offset = b.used;
                b.used += d.depth * n;
                b.blocks.push_back(d);
            }
            progress.update(win.consumed());
        },
        [&](Batch& b) {
            decodeBatch(code, options.decoder, pool, states, b.bytes.data(), b.blocks, p.depth,
                        summary.report);
        },
        [&](Batch& b) {
            if (!out) return;
            for (const BlockDesc& d : b.blocks)
                out->write(b.bytes.data() + d.offset, static_cast<size_t>(d.dataBytes));
        });
    progress.finish();
    source.finish(summary.report);
    summary.length = source.length();
    if (out) out->commit();
    return summary;
}

}  // namespace ruxrs
