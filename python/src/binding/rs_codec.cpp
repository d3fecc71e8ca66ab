// ruxdi._RSCodec: Reed-Solomon coding of byte strings of any length, cut into chunks of
// k message bytes (the last one shorter), each stored as its message then its parity.
#include "common.hpp"

#include <algorithm>
#include <memory>

namespace rxpy {

namespace {

struct RSCodec {
    RSCodec(const ruxdi::Field& f, int n, int k, uint8_t root, const std::string& decoder)
        : field(f), codec(f, n, k, root) {
        if (decoder == "bm")
            dec = ruxdi::Decoder::BerlekampMassey;
        else if (decoder == "euclid")
            dec = ruxdi::Decoder::Euclid;
        else
            fail(ruxStatusBadArgument, "decoder '" + decoder + "' is neither 'bm' nor 'euclid'");
    }
    ruxdi::Field field;
    ruxdi::Codec codec;
    ruxdi::Decoder dec = ruxdi::Decoder::BerlekampMassey;
};

py::bytearray toByteArray(const std::vector<uint8_t>& v) {
    return py::reinterpret_steal<py::bytearray>(
        PyByteArray_FromStringAndSize(reinterpret_cast<const char*>(v.data()), static_cast<Py_ssize_t>(v.size())));
}

std::vector<size_t> erasureList(py::handle obj) {
    std::vector<size_t> out;
    if (obj.is_none()) return out;
    for (py::handle item : py::iter(obj)) {
        if (!PyLong_Check(item.ptr()))
            throw py::type_error("erase_pos: expected ints, got '" +
                                 std::string(py::str(py::type::handle_of(item).attr("__name__"))) + "'");
        int overflow = 0;
        const long long p = PyLong_AsLongLongAndOverflow(item.ptr(), &overflow);
        if (overflow || p < 0) fail(ruxStatusBadArgument, "erase_pos: position " + std::string(py::str(item)) +
                                                              " is not an offset into the data");
        out.push_back(static_cast<size_t>(p));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Codec::decode's work, written straight into the caller's message and messageWithEcc
// (len - chunks * nsym and len bytes), so that the results need no copies.
void decodeChunks(const ruxdi::Codec& codec, const uint8_t* data, size_t len, const size_t* erasures, size_t erasureCount,
                  uint8_t* message, uint8_t* messageWithEcc, std::vector<size_t>& out, ruxdi::Decoder dec) {
    const auto nn = static_cast<size_t>(codec.n());
    const auto parity = static_cast<size_t>(codec.nsym());
    const size_t rest = len % nn;
    if (rest != 0 && rest <= parity)
        fail(ruxStatusBadArgument, "the last chunk holds no message bytes (length " + std::to_string(len) + ")");
    if (erasureCount > 0 && erasures[erasureCount - 1] >= len)
        fail(ruxStatusBadArgument, "erase_pos: an erasure at or past the data's end");
    uint8_t word[255];
    int32_t list[255], positions[255];
    size_t next = 0, to = 0;
    for (size_t at = 0, chunk = 0; at < len; at += nn, ++chunk) {
        const size_t bytes = std::min(nn, len - at), pad = nn - bytes;
        const auto where = [&] {
            return "chunk " + std::to_string(chunk) + " (bytes " + std::to_string(at) + " ... " +
                   std::to_string(at + bytes - 1) + ")";
        };
        std::fill(word, word + pad, uint8_t{0});
        std::copy(data + at, data + at + bytes, word + pad);
        size_t e = 0;
        for (; next < erasureCount && erasures[next] < at + bytes; ++next, ++e) {
            if (e == parity) fail(ruxStatusDecodeFailure, where() + ": more erasures than parity bytes");
            list[e] = static_cast<int32_t>(erasures[next] - at + pad);
        }
        int count = 0;
        try {
            count = codec.decodeWord(word, list, static_cast<int>(e), positions, dec);
        } catch (const ruxdi::Error& err) {
            fail(err.status(), where());
        }
        if (count > 0 && static_cast<size_t>(positions[0]) < pad)
            fail(ruxStatusDecodeFailure, where() + ": a correction in the missing leading bytes");
        for (int i = 0; i < count; ++i) out.push_back(at + static_cast<size_t>(positions[i]) - pad);
        std::copy(word + pad, word + nn, messageWithEcc + at);
        std::copy(word + pad, word + nn - parity, message + to);
        to += bytes - parity;
    }
}

py::bytearray newByteArray(size_t size) {
    auto b = py::reinterpret_steal<py::bytearray>(PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
    if (!b) throw py::error_already_set();
    return b;
}

uint8_t* bytes(py::bytearray& b) { return reinterpret_cast<uint8_t*>(PyByteArray_AS_STRING(b.ptr())); }

py::tuple decode(const RSCodec& c, py::handle data, py::handle erasePos, bool onlyErasures) {
    const Buffer in(data, false, "data", -1, true);
    const std::vector<size_t> erasures = erasureList(erasePos);
    const size_t n = static_cast<size_t>(c.codec.n()), nsym = static_cast<size_t>(c.codec.nsym()), len = in.size();
    const size_t chunks = (len + n - 1) / n;
    py::bytearray message = newByteArray(len >= chunks * nsym ? len - chunks * nsym : 0), ecc = newByteArray(len);
    std::vector<size_t> found;
    {
        py::gil_scoped_release nogil;
        decodeChunks(c.codec, in.data(), len, erasures.data(), erasures.size(), bytes(message), bytes(ecc), found,
                     c.dec);
    }
    if (onlyErasures) {
        for (size_t p : found)
            if (!std::binary_search(erasures.begin(), erasures.end(), p)) {
                const size_t n = static_cast<size_t>(c.codec.n()), chunk = p / n;
                fail(ruxStatusDecodeFailure, "chunk " + std::to_string(chunk) + " (bytes " +
                                                 std::to_string(chunk * n) + " ... " +
                                                 std::to_string(std::min(in.size(), (chunk + 1) * n) - 1) +
                                                 "): an error at byte " + std::to_string(p) +
                                                 ", outside the given erasures (only_erasures)");
            }
    }
    py::list positions;
    for (size_t p : found) positions.append(p);
    return py::make_tuple(message, ecc, positions);
}

}  // namespace

void bindRSCodec(py::module_& m) {
    py::class_<RSCodec>(m, "_RSCodec")
        .def(py::init([](const ruxdi::Field& f, int n, int k, py::handle root, const std::string& decoder) {
                 return std::make_unique<RSCodec>(f, n, k, element(root, "root"), decoder);
             }),
             py::arg("field"), py::arg("n"), py::arg("k"), py::arg("root"), py::arg("decoder") = "bm")
        .def_property_readonly("field", [](const RSCodec& c) { return c.field; })
        .def_property_readonly("decoder", [](const RSCodec& c) {
            return c.dec == ruxdi::Decoder::Euclid ? "euclid" : "bm";
        })
        .def("encode", [](const RSCodec& c, py::handle data) {
            const Buffer in(data, false, "data", -1, true);
            std::vector<uint8_t> out;
            {
                py::gil_scoped_release nogil;
                out = c.codec.encode(in.data(), in.size());
            }
            return toByteArray(out);
        }, py::arg("data"))
        .def("decode", &decode, py::arg("data"), py::arg("erase_pos") = py::none(),
             py::arg("only_erasures") = false)
        .def("check", [](const RSCodec& c, py::handle data) {
            const Buffer in(data, false, "data", -1, true);
            std::vector<bool> ok;
            {
                py::gil_scoped_release nogil;
                ok = c.codec.check(in.data(), in.size());
            }
            py::list out;
            for (bool b : ok) out.append(py::bool_(b));
            return out;
        }, py::arg("data"));
}

}  // namespace rxpy
