// Polynomials over a Field for Python users: coefficient lists, highest power first (as a
// codeword's bytes and reedsolo's gf_poly functions), through the library's polynomial blocks.
#include "common.hpp"

#include <algorithm>

namespace rxpy {

namespace {

// A polynomial block over a field, of a given largest degree.
class Poly {
public:
    // The library reports how many bytes a polynomial of this degree needs, and the block is then
    // set up in that storage. The degree is a capacity: results of lower degree fit as well. This
    // form makes the empty targets for products, quotients and remainders.
    Poly(const ruxdi::Field& f, int32_t degree) {
        int32_t size = 0;
        check(ruxsPolyGFGetSize_8u(degree, &size));
        block_.resize(static_cast<size_t>(size));
        check(ruxsPolyGFInit_8u(f.get(), degree, get()));
    }
    // coeffs highest power first.
    Poly(const ruxdi::Field& f, const std::vector<uint8_t>& coeffs) : Poly(f, static_cast<int32_t>(coeffs.size()) - 1) {
        // The library stores the lowest power first, so the list is reversed: x^2 + 3, given as
        // [1, 0, 3], is passed as 3, 0, 1. The list must not be empty, which coefficients ensures.
        const std::vector<uint8_t> low(coeffs.rbegin(), coeffs.rend());
        check(ruxsPolyGFSetCoeffs_8u(low.data(), static_cast<int32_t>(low.size()) - 1, get()));
    }
    // The pointer leads into block_, which is resized only in the constructor, so it stays good
    // while the object is neither moved nor destroyed.
    RuxsPolyGF_8u* get() { return reinterpret_cast<RuxsPolyGF_8u*>(block_.data()); }
    // Highest power first, leading zeros dropped ([0] for the zero polynomial).
    py::list list() {
        uint8_t* c = nullptr;
        int32_t d = 0;
        // The degree reported may include zero coefficients at the top, so the loop below trims
        // them. It stops at 0 and thereby keeps one entry for the zero polynomial: c = 5, 1, 0, 0
        // with d = 3 shrinks to d = 1 and yields [1, 5].
        check(ruxsPolyGFGetRef_8u(&c, &d, nullptr, get()));
        while (d > 0 && c[d] == 0) --d;
        py::list out;
        for (int32_t i = d; i >= 0; --i) out.append(c[i]);
        return out;
    }
    // A failing status becomes a Refused exception through fail, so it reaches Python with its
    // status name.
    static void check(RuxStatus s) {
        if (s != ruxStatusOk) fail(s, "polynomial");
    }

private:
    std::vector<unsigned char> block_;
};

// Coefficients of a Python sequence of ints, highest first, leading zeros dropped.
std::vector<uint8_t> coefficients(py::handle p, const char* what) {
    std::vector<uint8_t> c;
    for (py::handle v : py::iter(p)) c.push_back(element(v, what));
    const auto first = std::find_if(c.begin(), c.end(), [](uint8_t x) { return x != 0; });
    // An empty or all-zero list becomes the single coefficient 0, so the vector is never empty and
    // degree never returns -1.
    if (first == c.end()) return {0};
    c.erase(c.begin(), first);
    return c;
}

// This is the true degree only because coefficients has dropped leading zeros: [0, 0, 3, 1] is
// kept as 3, 1 and has degree 1.
int32_t degree(const std::vector<uint8_t>& c) { return static_cast<int32_t>(c.size()) - 1; }

}  // namespace

void bindPoly(py::class_<ruxdi::Field>& field) {
    field
        .def("poly_mul", [](const ruxdi::Field& f, py::handle p, py::handle q) {
                 const std::vector<uint8_t> a = coefficients(p, "p"), b = coefficients(q, "q");
                 // Degrees add up in a product, so factors of degree 2 and 1 need room for degree
                 // 3.
                 Poly pa(f, a), pb(f, b), r(f, degree(a) + degree(b));
                 Poly::check(ruxsPolyGFMul_8u(pa.get(), pb.get(), r.get()));
                 return r.list();
             }, py::arg("p"), py::arg("q"), "The product p * q (coefficient lists, highest power first).")
        .def("poly_divmod", [](const ruxdi::Field& f, py::handle p, py::handle q) {
                 const std::vector<uint8_t> a = coefficients(p, "p"), b = coefficients(q, "q");
                 if (b.size() == 1 && b[0] == 0) fail(ruxStatusDivideByZero, "poly_divmod by the zero polynomial");
                 // When p has the lower degree the difference is negative, and max keeps room for
                 // a quotient of 0: degrees 3 and 5 give max(-2, 0) = 0. The remainder gets the
                 // larger of both degrees as capacity, and list() trims what is unused.
                 Poly pa(f, a), pb(f, b), quot(f, std::max(degree(a) - degree(b), 0)),
                     rem(f, std::max(degree(a), degree(b)));
                 Poly::check(ruxsPolyGFDiv_8u(pa.get(), pb.get(), quot.get(), rem.get()));
                 return py::make_tuple(quot.list(), rem.list());
             }, py::arg("p"), py::arg("q"), "(quotient, remainder) of p / q, highest power first.")
        .def("poly_eval", [](const ruxdi::Field& f, py::handle p, py::handle x) {
                 Poly pa(f, coefficients(p, "p"));
                 uint8_t r = 0;
                 Poly::check(ruxsPolyGFValue_8u(pa.get(), element(x, "x"), &r));
                 return r;
             }, py::arg("p"), py::arg("x"), "p(x), p's coefficients highest power first.")
        .def("poly_roots", [](const ruxdi::Field& f, py::handle p) {
                 const std::vector<uint8_t> a = coefficients(p, "p");
                 // Each field element is a root of the zero polynomial, so there is no useful list
                 // to return.
                 if (a.size() == 1 && a[0] == 0) fail(ruxStatusBadArgument, "poly_roots of the zero polynomial");
                 Poly pa(f, a);
                 // A nonzero polynomial of degree d has at most d roots, so d + 1 entries suffice,
                 // and even a constant gets a valid pointer.
                 std::vector<uint8_t> roots(a.size());
                 int32_t count = 0;
                 Poly::check(ruxsPolyGFRoots_8u(pa.get(), roots.data(), &count));
                 py::list out;
                 for (int32_t i = 0; i < count; ++i) out.append(roots[static_cast<size_t>(i)]);
                 return out;
             }, py::arg("p"), "The distinct nonzero roots of p, ascending.");
}

}  // namespace rxpy
