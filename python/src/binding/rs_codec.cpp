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

py::tuple decode(const RSCodec& c, py::handle data, py::handle erasePos, bool onlyErasures) {
    const Buffer in(data, false, "data", -1, true);
    const std::vector<size_t> erasures = erasureList(erasePos);
    ruxdi::Codec::Decoded d;
    {
        py::gil_scoped_release nogil;
        d = c.codec.decode(in.data(), in.size(), erasures.empty() ? nullptr : erasures.data(), erasures.size(),
                           c.dec);
    }
    if (onlyErasures) {
        for (size_t p : d.positions)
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
    for (size_t p : d.positions) positions.append(p);
    return py::make_tuple(toByteArray(d.message), toByteArray(d.messageWithEcc), positions);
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
