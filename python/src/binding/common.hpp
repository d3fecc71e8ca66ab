// Shared pieces of the extension: the C++ layer it builds on, buffer access and errors.
#pragma once

#include <pybind11/pybind11.h>

#include <ruxdi.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;

namespace rxpy {

// A call the binding refuses itself, with the status the library gives such a call. Like
// ruxdi::Error it is raised as ruxdi.RuxdiError (ruxdi.ReedSolomonError for a decoding
// failure) carrying the status's name.
class Refused : public std::runtime_error {
public:
    Refused(RuxStatus s, const std::string& message) : std::runtime_error(message), status(s) {}
    RuxStatus status;
};

[[noreturn]] inline void fail(RuxStatus status, const std::string& message) {
    throw Refused(status, std::string(ruxdi::statusName(status)) + ": " + message);
}

// Installs the translation of ruxdi::Error into the package's exception classes.
void registerErrors();

// A contiguous buffer of bytes held for the lifetime of this object (the exporter cannot
// resize it meanwhile), so that it may be used with the GIL released. A str is taken as
// its UTF-8 bytes when allowStr is set. what (and shard, unless -1) name the argument in
// the error raised for an object that is no buffer or a read-only one where one is written.
class Buffer {
public:
    Buffer(py::handle obj, bool writable, const char* what, long shard = -1, bool allowStr = false);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    Buffer(Buffer&& o) noexcept;
    Buffer& operator=(Buffer&&) = delete;

    uint8_t* data() const { return static_cast<uint8_t*>(view_.buf); }
    size_t size() const { return static_cast<size_t>(view_.len); }

private:
    Py_buffer view_{};
    bool held_ = false;
    py::object utf8_;
};

// Each item of a sequence of expected shards as a buffer, writable ones where writable (or
// *writableOnly, per shard, when given) says; commonLength checks they are all of one
// length (length, when given). Shards of 0 bytes are an empty stripe, with nothing to do.
std::vector<Buffer> shardBuffers(py::handle seq, size_t expected, bool writable, const char* what,
                                 const std::vector<bool>* writableOnly = nullptr);
size_t commonLength(const std::vector<Buffer>& shards, const char* what, size_t length = 0);
// Refuses a written shard that shares memory with another shard of the call (shards only
// read may share memory, e.g. one zero buffer passed for several data shards).
void refuseOverlaps(const std::vector<Buffer>& shards, const std::vector<bool>& written, const char* what);

// The field element a Python int names, refused as ruxStatusOutOfRange outside 0 ... 255
// (the field itself refuses elements not below 2^m).
uint8_t element(py::handle v, const char* what);

void bindField(py::module_& m);
void bindPoly(py::class_<ruxdi::Field>& field);
void bindRSCodec(py::module_& m);
void bindShardCodec(py::module_& m);

}  // namespace rxpy
