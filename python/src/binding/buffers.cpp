// Buffer access for the binding: contiguous views of any buffer-protocol object.
#include "common.hpp"

namespace rxpy {

namespace {
// Error messages name a type by its bare __name__, so a list argument shows up as 'list'.
std::string typeName(py::handle obj) { return py::str(py::type::handle_of(obj).attr("__name__")); }
}  // namespace

// A str is first encoded to UTF-8 bytes held in utf8_, and the view is then taken on those bytes,
// so the pointer from data() stays valid as long as this object lives. A failed encoding passes
// Python's own exception on.
Buffer::Buffer(py::handle obj, bool writable, const char* what, long shard, bool allowStr) {
    py::handle source = obj;
    if (allowStr && PyUnicode_Check(obj.ptr())) {
        PyObject* b = PyUnicode_AsUTF8String(obj.ptr());
        if (!b) throw py::error_already_set();
        utf8_ = py::reinterpret_steal<py::object>(b);
        source = utf8_;
    }
    // Both request flags accept only plain contiguous memory, so data() and size() describe the
    // whole content without any strides.
    if (PyObject_GetBuffer(source.ptr(), &view_, writable ? PyBUF_WRITABLE : PyBUF_SIMPLE) == 0) {
        held_ = true;
        return;
    }
    // Python's own error is dropped because the type_error raised below names the argument and the
    // shard instead.
    PyErr_Clear();
    const std::string name = std::string(what) + (shard < 0 ? "" : " shard " + std::to_string(shard));
    // A second, read-only request tells two failures apart: if it succeeds, the object was merely
    // read-only. If it fails too, the general message below applies. The probe is released before
    // the throw, as it would otherwise keep the exporter locked.
    if (writable && PyObject_CheckBuffer(source.ptr())) {
        Py_buffer probe{};
        if (PyObject_GetBuffer(source.ptr(), &probe, PyBUF_SIMPLE) == 0) {
            PyBuffer_Release(&probe);
            throw py::type_error(name + " is read-only ('" + typeName(obj) +
                                 "'); it is written, so pass a writable buffer such as a bytearray");
        }
        PyErr_Clear();
    }
    throw py::type_error(name + ": expected a contiguous bytes-like object" +
                         std::string(allowStr ? " or str" : "") + ", not '" + typeName(obj) + "'");
}

// Clearing held_ in the source leaves one owner of the view, so it is released once when a vector
// moves its elements.
Buffer::Buffer(Buffer&& o) noexcept : view_(o.view_), held_(o.held_), utf8_(std::move(o.utf8_)) {
    o.held_ = false;
}

Buffer::~Buffer() {
    if (held_) PyBuffer_Release(&view_);
}

std::vector<Buffer> shardBuffers(py::handle seq, size_t expected, bool writable, const char* what,
                                 const std::vector<bool>* writableOnly) {
    // Strings and byte strings are Python sequences too, but their items are characters or ints,
    // so they are turned away here with a message about the whole argument.
    if (PyUnicode_Check(seq.ptr()) || PyBytes_Check(seq.ptr()) || PyByteArray_Check(seq.ptr()) ||
        !PySequence_Check(seq.ptr()))
        throw py::type_error(std::string(what) + ": expected a sequence of " + std::to_string(expected) +
                             " buffers, not '" + typeName(seq) + "'");
    // A list or tuple as it is; anything else (a 2-D numpy array: its rows) as a list.
    const auto items = py::reinterpret_steal<py::object>(PySequence_Fast(seq.ptr(), what));
    if (!items) throw py::error_already_set();
    const size_t count = static_cast<size_t>(PySequence_Fast_GET_SIZE(items.ptr()));
    if (count != expected)
        fail(ruxStatusBadArgument, std::string(what) + ": expected " + std::to_string(expected) +
                                       " shards, got " + std::to_string(count));
    // The views keep their own references to the exporters, so the buffers outlive the temporary
    // list in items.
    std::vector<Buffer> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.emplace_back(PySequence_Fast_GET_ITEM(items.ptr(), static_cast<Py_ssize_t>(i)),
                         writableOnly ? (*writableOnly)[i] : writable, what, static_cast<long>(i));
    return out;
}

size_t commonLength(const std::vector<Buffer>& shards, const char* what, size_t length) {
    // A length of 0 stands for "take the first shard's size"; with no shards at all the result is
    // then 0.
    if (length == 0 && !shards.empty()) length = shards[0].size();
    for (size_t i = 0; i < shards.size(); ++i)
        if (shards[i].size() != length)
            fail(ruxStatusBadArgument, std::string(what) + " shard " + std::to_string(i) + " holds " +
                                           std::to_string(shards[i].size()) + " bytes, not " +
                                           std::to_string(length) + " as the others");
    return length;
}

void refuseOverlaps(const std::vector<Buffer>& shards, const std::vector<bool>& written, const char* what) {
    for (size_t i = 0; i < shards.size(); ++i) {
        // Two shards that are only read are never compared as a conflict. The inner loop still
        // runs over all j, since a read-only partner gets no turn of its own in the outer loop.
        if (!written[i]) continue;
        const uint8_t* a = shards[i].data();
        for (size_t j = 0; j < shards.size(); ++j) {
            const uint8_t* b = shards[j].data();
            // The ranges are half-open, so neighbours may touch: 10 bytes at 100 and 10 bytes at
            // 110 pass, because 110 < 110 is false, while a second shard at 109 is refused.
            if (j != i && a < b + shards[j].size() && b < a + shards[i].size())
                fail(ruxStatusBadArgument, std::string(what) + ": shard " + std::to_string(i) +
                                               ", which is written, overlaps shard " + std::to_string(j));
        }
    }
}

uint8_t element(py::handle v, const char* what) {
    if (!PyLong_Check(v.ptr()))
        throw py::type_error(std::string(what) + ": expected an int, not '" + typeName(v) + "'");
    int overflow = 0;
    // An int too big for long long, such as 2**70, sets overflow without raising a Python
    // exception, so it ends in the same out-of-range refusal as 256 or -1.
    const long long x = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    if (overflow || x < 0 || x > 255)
        fail(ruxStatusOutOfRange, std::string(what) + " " + std::string(py::str(v)) + " is not a field element");
    return static_cast<uint8_t>(x);
}

}  // namespace rxpy
