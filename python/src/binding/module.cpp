// The extension module ruxdi._ruxdi: fields, Reed-Solomon codecs over byte strings and shard
// codecs over buffers. The Python package (ruxdi/__init__.py) adds reedsolo's parameters.
#include "common.hpp"

namespace rxpy {

namespace {

// ruxdi::Error names the C++ call ("Codec::encode"); the message names the Python one.
std::string pythonNames(std::string message) {
    static const char* const names[][2] = {{"ShardCodec::", "ShardCodec."},
                                           {"Codec::encodeInto", "RSCodec.encode"},
                                           {"Codec::decodeInto", "RSCodec.decode"},
                                           {"Codec::decodedSize", "RSCodec.decode"},
                                           {"Codec::", "RSCodec."},
                                           {"Field::", "Field."}};
    for (const auto& n : names) {
        const size_t at = message.find(n[0]);
        if (at != std::string::npos && (at == 0 || message[at - 1] == ' ')) {
            message.replace(at, std::char_traits<char>::length(n[0]), n[1]);
            break;
        }
    }
    return message;
}

}  // namespace

void registerErrors() {
    // The classes live in ruxdi/errors.py; kept for the life of the process.
    const py::module_ errors = py::module_::import("ruxdi.errors");
    static PyObject* base = py::object(errors.attr("RuxdiError")).release().ptr();
    static PyObject* decode = py::object(errors.attr("ReedSolomonError")).release().ptr();
    static const auto raise = [](RuxStatus status, const char* message) {
        PyObject* cls = status == ruxStatusDecodeFailure ? decode : base;
        py::object exc =
            py::reinterpret_borrow<py::object>(cls)(message, ruxdi::statusName(status), static_cast<int>(status));
        PyErr_SetObject(cls, exc.ptr());
    };
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const ruxdi::Error& e) {
            raise(e.status(), pythonNames(e.what()).c_str());
        } catch (const Refused& e) {
            raise(e.status, e.what());
        }
    });
}

}  // namespace rxpy

PYBIND11_MODULE(_ruxdi, m) {
    m.doc() = "The ruxdi library's Python binding (use the ruxdi package).";
    rxpy::registerErrors();
    rxpy::bindField(m);
    rxpy::bindRSCodec(m);
    rxpy::bindShardCodec(m);
    m.def("status_name", [](int code) { return ruxdi::statusName(static_cast<RuxStatus>(code)); },
          py::arg("code"), "The name of a library status code, e.g. -6 -> 'ruxStatusDecodeFailure'.");
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    m.attr("library_version") = v->versionText;
}
