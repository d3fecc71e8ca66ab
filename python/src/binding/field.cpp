// ruxdi.Field: GF(2^m) built from a polynomial, with element arithmetic.
#include "common.hpp"

namespace rxpy {

namespace {

// An element operation of two operands, its arguments range-checked as elements.
auto binary(uint8_t (ruxdi::Field::*op)(uint8_t, uint8_t) const) {
    // The member pointer is captured by value because the lambda lives on in the Python class
    // after binary has returned. Both operands pass through element before the field sees them, so
    // a non-int gives a TypeError that names a or b.
    return [op](const ruxdi::Field& f, py::handle a, py::handle b) { return (f.*op)(element(a, "a"), element(b, "b")); };
}

}  // namespace

void bindField(py::module_& m) {
    py::class_<ruxdi::Field> field(m, "Field", R"doc(
GF(2^c_exp) built from a binary polynomial of degree c_exp given as bits (bit i is the
coefficient of x^i: 0x11d is x^8 + x^4 + x^3 + x^2 + 1). The polynomial must be
irreducible; the primitive element is 2 when it is primitive, otherwise the smallest
generator of the multiplicative group. Elements are ints 0 ... 2^c_exp - 1.
)doc");
    field
        .def(py::init([](int c_exp, unsigned prim) {
                 // This test has to precede the shift below, which is only defined for a c_exp
                 // that is not negative and is smaller than the width of prim.
                 if (c_exp < 1 || c_exp > 8)
                     fail(ruxStatusOutOfRange, "c_exp " + std::to_string(c_exp) + " is outside 1 ... 8");
                 // The shifted value is 1 exactly when the top set bit is bit c_exp. With c_exp 8,
                 // 0x11d gives 1 and passes, 0x1d gives 0 (degree too low) and 0x21d gives 2
                 // (degree too high).
                 if (prim >> c_exp != 1u)
                     fail(ruxStatusBadArgument, "prim " + std::to_string(prim) + " is not of degree " +
                                                    std::to_string(c_exp));
                 try {
                     return ruxdi::Field(c_exp, prim);
                 } catch (const ruxdi::Error& e) {
                     // Range and degree were checked above, so a bad-argument status left at this
                     // point is reported as a reducible polynomial. Other statuses travel on
                     // unchanged.
                     if (e.status() != ruxStatusBadArgument) throw;
                     fail(e.status(), "prim " + std::string(py::str("{:#x}").format(prim)) +
                                          " is not irreducible over GF(2)");
                 }
             }),
             py::arg("c_exp"), py::arg("prim"))
        .def_property_readonly("c_exp", &ruxdi::Field::m)
        .def_property_readonly("prim", &ruxdi::Field::polynomial)
        .def_property_readonly("primitive", &ruxdi::Field::primitive, "The primitive element alpha.")
        .def_property_readonly("size", &ruxdi::Field::size, "The number of elements, 2^c_exp.")
        .def("add", binary(&ruxdi::Field::add), py::arg("a"), py::arg("b"))
        .def("sub", binary(&ruxdi::Field::sub), py::arg("a"), py::arg("b"))
        .def("mul", binary(&ruxdi::Field::mul), py::arg("a"), py::arg("b"))
        .def("div", binary(&ruxdi::Field::div), py::arg("a"), py::arg("b"))
        .def("inv", [](const ruxdi::Field& f, py::handle a) { return f.inv(element(a, "a")); }, py::arg("a"))
        .def("pow", [](const ruxdi::Field& f, py::handle a, long long e) {
                 // e modulo the group order, so any Python int is taken.
                 const long long order = (1LL << f.m()) - 1;
                 // In C++ the remainder takes the sign of e, hence the added order and the second
                 // remainder. For c_exp 8 the order is 255, and e = -1 becomes -1, then 254, which
                 // is the exponent of the inverse. The result is below 255, so the cast to int
                 // loses nothing.
                 return f.pow(element(a, "a"), static_cast<int>(((e % order) + order) % order));
             }, py::arg("a"), py::arg("e"), "a^e; 0^e = 0 for every e, a^0 = 1 for a != 0.")
        .def("exp", [](const ruxdi::Field& f, long long e) {
                 const long long order = (1LL << f.m()) - 1;
                 // The same reduction as in pow: with c_exp 4 the order is 15, so e = -1 turns
                 // into 14 and e = 15 into 0.
                 return f.exp(static_cast<int>(((e % order) + order) % order));
             }, py::arg("e"), "alpha^e for any int e.")
        .def("log", [](const ruxdi::Field& f, py::handle a) { return f.log(element(a, "a")); },
             py::arg("a"), "The e in 0 ... 2^c_exp - 2 with alpha^e = a (a != 0).")
        .def("__repr__", [](const ruxdi::Field& f) {
            // The text repeats the constructor's keyword arguments with prim in hex, for example
            // Field(c_exp=8, prim=0x11d).
            return "Field(c_exp=" + std::to_string(f.m()) + ", prim=" +
                   std::string(py::str("{:#x}").format(f.polynomial())) + ")";
        });
    // The polynomial methods are added to this same class object, so Python sees them as methods
    // of Field.
    bindPoly(field);
}

}  // namespace rxpy
