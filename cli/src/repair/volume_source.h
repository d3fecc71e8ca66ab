// The volumes of a split recovery file read as one recovery file that is not split: its
// headers, set records and region records (their middle copies too) from the volume named
// (each 128-byte chunk of a record that fails its check there from the first other volume
// where it passes), each parity slice from the volume that holds it, and zeros where that
// volume is missing or ends early (bytes that fail their checks, so that its slices are erasures). And the
// description of a volume whose own header and trailer are lost, from the others.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/format.h"
#include "repair/byte_source.h"
#include "repair/restore_parts.h"

namespace ruxrs {

// A volume named as its split names it (SET.vol3-of-4.rux) whose own header, trailer and
// header copies cannot be read: the description the other volumes of its split beside it
// give, the header most of them agree on (of the lowest volume among equals) with this
// volume's index in it. nullopt when path is not named as a volume or no other volume
// beside it describes its split.
std::optional<Description> describeByOtherVolumes(const std::string& path);
// Path named as a volume of a split (SET.vol3-of-4.rux) that is not there: the first other
// volume of that split found beside it, which reads the set and reports path missing; ""
// when path is not named as a volume or none of the others is there.
std::string otherVolumeBeside(const std::string& path);
// The description of the file at path read from src (describe), or where that fails, of a
// volume by the others (describeByOtherVolumes); describe's ToolError when neither gives one.
Description describeVolume(ByteSource& src, const std::string& path, const std::string& name);

class VolumeSource : public ByteSource {
public:
    // merged: the split's layout for kAllVolumes; volumes: one source per volume, null
    // where it is missing; primary: the volume the records are read from (present).
    VolumeSource(const Layout& merged, std::vector<ByteSource*> volumes, int primary);
    size_t readAt(uint8_t* dst, size_t count, uint64_t offset) override;
    uint64_t size() override { return merged_.totalBytes(); }
    bool sizeKnown() const override { return true; }
    // Volume v read for its parity slices alone: none of its records' chunks is taken (a
    // volume whose header is lost, whose records nothing vouches for).
    void parityOnly(int v) { recordsFrom_[static_cast<size_t>(v)] = 0; }
    // Whether some chunk of a record was taken from another volume than the primary.
    bool mended() const { return mended_.load(); }

private:
    // The run of bytes at offset in the merged file: which volume holds them, where, and
    // how many follow it there. Bytes every volume holds (all but the parity slices) are
    // taken from volume from.
    struct Piece {
        int volume = 0;
        uint64_t at = 0, count = 0;
        bool parity = false;
    };
    Piece pieceAt(uint64_t offset, int from) const;
    uint64_t regionAt(uint64_t offset) const;  // the last region starting at or before offset
    // The chunks of records within [offset, offset + count), read into dst from the primary,
    // that fail their checks: each taken from another volume where it passes.
    void mendRecords(uint8_t* dst, uint64_t offset, size_t count);
    void mendRecord(uint8_t* dst, uint64_t offset, size_t count, uint64_t record, uint64_t bytes);

    Layout merged_;
    std::vector<Layout> layouts_;  // of each volume
    std::vector<ByteSource*> volumes_;
    std::vector<char> recordsFrom_;  // per volume: whether its records' chunks are read
    int primary_;
    std::atomic<bool> mended_{false};
};

}  // namespace ruxrs
