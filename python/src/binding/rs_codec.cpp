// ruxdi._RSCodec: Reed-Solomon coding of byte strings of any length, cut into chunks of
// k message bytes (the last one shorter), each stored as its message then its parity.
#include "common.hpp"

#include <memory>

namespace rxpy {

namespace {

// Couples the code with the decoder chosen for it. The codec is constructed before the decoder
// name is looked at, so bad code parameters are reported ahead of an unknown name. The field is
// kept beside the codec to serve the Python property of that name.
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

// Accepts None or any iterable of ints. Positions are offsets into the whole data rather than into
// one chunk; order and duplicates are kept, and no upper limit is tested at this point.
std::vector<size_t> erasureList(py::handle obj) {
    std::vector<size_t> out;
    if (obj.is_none()) return out;
    for (py::handle item : py::iter(obj)) {
        if (!PyLong_Check(item.ptr()))
            throw py::type_error("erase_pos: expected ints, got '" +
                                 std::string(py::str(py::type::handle_of(item).attr("__name__"))) + "'");
        int overflow = 0;
        const long long p = PyLong_AsLongLongAndOverflow(item.ptr(), &overflow);
        // An int beyond long long is caught through overflow, so it gets the same refusal as a
        // negative position.
        if (overflow || p < 0) fail(ruxStatusBadArgument, "erase_pos: position " + std::string(py::str(item)) +
                                                              " is not an offset into the data");
        out.push_back(static_cast<size_t>(p));
    }
    return out;
}

// Passing no source leaves the new bytes uninitialised, so the codec call that follows has to fill
// the whole length. Creating the object needs the GIL, which is why this happens before it is
// released.
py::bytearray newByteArray(size_t size) {
    auto b = py::reinterpret_steal<py::bytearray>(PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size)));
    if (!b) throw py::error_already_set();
    return b;
}

// The pointer holds only until the bytearray is resized; no Python code can do that before the
// object is returned.
uint8_t* bytes(py::bytearray& b) { return reinterpret_cast<uint8_t*>(PyByteArray_AS_STRING(b.ptr())); }

// The results are written by the C++ layer straight into the bytearrays returned, with
// the GIL released.
py::bytearray encode(const RSCodec& c, py::handle data) {
    const Buffer in(data, false, "data", -1, true);
    const size_t size = c.codec.encodedSize(in.size());
    py::bytearray out = newByteArray(size);
    {
        // The inner scope gives the GIL back before out is returned, also when encodeInto throws.
        // Inside it only raw pointers are used, and in keeps the source memory from being resized.
        py::gil_scoped_release nogil;
        c.codec.encodeInto(in.data(), in.size(), bytes(out), size);
    }
    return out;
}

py::tuple decode(const RSCodec& c, py::handle data, py::handle erasePos, bool onlyErasures) {
    const Buffer in(data, false, "data", -1, true);
    const std::vector<size_t> erasures = erasureList(erasePos);
    const size_t len = in.size(), size = c.codec.decodedSize(len);
    // The corrected data keeps its parity bytes and so has the length of the input, while message
    // has them removed.
    py::bytearray message = newByteArray(size), ecc = newByteArray(len);
    ruxdi::DecodeOptions options;
    // The options store a bare pointer, so the erasures vector has to live until decodeInto is
    // done.
    options.erasures = erasures.data();
    options.erasureCount = erasures.size();
    options.decoder = c.dec;
    options.onlyErasures = onlyErasures;
    std::vector<size_t> found;
    {
        py::gil_scoped_release nogil;
        // Errata positions are collected in a C++ vector because no Python list may be touched
        // without the GIL; the list is built from it afterwards.
        c.codec.decodeInto(in.data(), len, bytes(message), size, bytes(ecc), len, &found, options);
    }
    py::list positions;
    for (size_t p : found) positions.append(p);
    return py::make_tuple(message, ecc, positions);
}

}  // namespace

void bindRSCodec(py::module_& m) {
    py::class_<RSCodec>(m, "_RSCodec")
        .def(py::init([](const ruxdi::Field& f, int n, int k, py::handle root, const std::string& decoder) {
                 // The root is checked as 0 ... 255 before the constructor runs, so an
                 // out-of-range int is refused rather than cut down to a byte.
                 return std::make_unique<RSCodec>(f, n, k, element(root, "root"), decoder);
             }),
             py::arg("field"), py::arg("n"), py::arg("k"), py::arg("root"), py::arg("decoder") = "bm")
        .def_property_readonly("field", [](const RSCodec& c) { return c.field; })
        .def_property_readonly("decoder", [](const RSCodec& c) {
            return c.dec == ruxdi::Decoder::Euclid ? "euclid" : "bm";
        })
        .def("encode", &encode, py::arg("data"))
        .def("decode", &decode, py::arg("data"), py::arg("erase_pos") = py::none(),
             py::arg("only_erasures") = false)
        .def("check", [](const RSCodec& c, py::handle data) {
            const Buffer in(data, false, "data", -1, true);
            std::vector<bool> ok;
            {
                py::gil_scoped_release nogil;
                // The result holds one flag for each chunk, gathered without the GIL and turned
                // into Python bools below.
                ok = c.codec.check(in.data(), in.size());
            }
            py::list out;
            for (bool b : ok) out.append(py::bool_(b));
            return out;
        }, py::arg("data"));
}

}  // namespace rxpy
