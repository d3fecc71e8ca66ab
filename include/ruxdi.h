/*
 * ruxdi: data-integrity primitives over binary Galois fields GF(2^m), 1 <= m <= 8.
 *
 * Field arithmetic, polynomials over those fields and Reed-Solomon codes of length
 * n <= 2^m - 1 with systematic encoding and error-and-erasure decoding.
 *
 * Memory: every block (field context, polynomial, encoder, decoder) is allocated and owned
 * by the caller. Ask the block's size function for its size, allocate at least that many
 * bytes aligned for pointers (malloc alignment is enough), then fill it with the matching
 * init function. An initialised block points into itself and to the field context it was
 * built on: it must not be moved or copied byte for byte, and the field context must stay
 * alive and unchanged while anything built on it is used. There is no free function: the
 * caller releases the memory when done.
 *
 * Statuses: every function except ruxdiGetLibVersion returns a RuxStatus. Arguments are
 * checked in a fixed order -- null pointers, then block tags, then ranges and capacities,
 * then domain -- and the first failing check is returned. A call that fails a check writes
 * nothing: every output and every block is left byte for byte as it was.
 *
 * Threads: every function is reentrant. Initialised contexts and source polynomials are
 * only read, so any number of threads may share them, each with its own outputs and work
 * buffer.
 *
 * Static library: a program linked with the static archives (libruxdi.a, libruxcore.a) is
 * compiled with RUXDI_STATIC defined, which on Windows declares the functions as plain
 * functions rather than DLL imports. The CMake package and ruxdi.pc of a static build
 * define it for their users.
 *
 * Element values are single bytes; the valid elements of a field with 2^m elements are
 * 0 ... 2^m - 1, bit i being the coefficient of x^i. Counts, sizes, degrees and exponents
 * are signed 32-bit integers.
 */
#ifndef RUXDI_H
#define RUXDI_H

#include <stdint.h>

#if defined(_WIN32) && !defined(RUXDI_STATIC)
#  if defined(RUXDI_BUILDING)
#    define RUXDI_API __declspec(dllexport)
#  else
#    define RUXDI_API __declspec(dllimport)
#  endif
#elif defined(RUXDI_BUILDING) && defined(__GNUC__) && !defined(_WIN32)
#  define RUXDI_API __attribute__((visibility("default")))
#else
#  define RUXDI_API
#endif
#if defined(_WIN32)
   /* The Windows library uses the standard Win32 convention. A caller compiled with another
    * default convention still calls correctly, since every declaration names it. */
#  define RUXDI_CALL __stdcall
#else
#  define RUXDI_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------
 * Status codes. The values are part of the ABI and never change.
 * ------------------------------------------------------------------------------------- */
typedef int32_t RuxStatus;

#define ruxStatusOk                 0   /* the operation did its work */
#define ruxStatusNoMemory           (-4)  /* ruxMalloc gave no block for a work polynomial */
#define ruxStatusBadArgument        (-5)  /* a value in its type's range that the operation refuses */
#define ruxStatusDecodeFailure      (-6)  /* more errors than the code can correct */
#define ruxStatusOutOfRange         (-7)  /* a size or element outside what the field or code allows */
#define ruxStatusNullPointer        (-8)  /* a required pointer is null */
#define ruxStatusDivideByZero       (-10) /* element division or inverse of zero */
#define ruxStatusCapacityTooSmall   (-11) /* a destination polynomial cannot hold the result */
#define ruxStatusContextMismatch    (-17) /* a block's tag is not the one its kind requires */
#define ruxStatusNegativeShift      (-32) /* a shift count is negative */

/* ---------------------------------------------------------------------------------------
 * Block types. Their layouts are private; use the size functions.
 * ------------------------------------------------------------------------------------- */
typedef struct RuxsGFContext_8u RuxsGFContext_8u;
typedef struct RuxsPolyGF_8u RuxsPolyGF_8u;
typedef struct RuxsRSEncodeContext_8u RuxsRSEncodeContext_8u;
typedef struct RuxsRSDecodeContext_8u RuxsRSDecodeContext_8u;

/* ---------------------------------------------------------------------------------------
 * Version record
 * ------------------------------------------------------------------------------------- */
typedef struct RuxLibraryVersion {
    int32_t versionMajor;
    int32_t versionMinor;
    int32_t buildMajor;
    int32_t buildNumber;
    char processorCode[4];     /* ASCII letters and digits, padded with zero bytes */
    const char* fileName;      /* "ruxdi" + processor code + "-" + major.minor + extension */
    const char* versionText;   /* "major.minor build buildMajor.buildNumber" */
    const char* buildDateText; /* "Mon D YYYY" */
} RuxLibraryVersion;

/* Returns the library's static, read-only version record; the same pointer on every call.
 * Cannot fail. Do not write through it or free it. */
RUXDI_API const RuxLibraryVersion* RUXDI_CALL ruxdiGetLibVersion(void);

/* ---------------------------------------------------------------------------------------
 * Field contexts and element arithmetic
 * ------------------------------------------------------------------------------------- */

/* Size in bytes of a field context for GF(2^m): a header and two tables of 2^m bytes,
 * 2*2^m + 28 with 32-bit pointers (540 for m = 8), 2*2^m + 40 on 64-bit targets.
 * Statuses, in check order: ruxStatusNullPointer (size null); ruxStatusOutOfRange (m outside
 * 1...8); ruxStatusOk with *size written (only then). */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFGetSize_8u(int32_t m, int32_t* size);

/* Builds GF(2^m) from a binary field polynomial of degree m: coeffs[i] (i = 0...m) is the
 * coefficient of x^i, each 0 or 1, coeffs[m] = 1. The polynomial must be irreducible. The
 * primitive element is 2 (x) when the polynomial is primitive, otherwise the smallest
 * generator of the multiplicative group. ctx must hold ruxsGFGetSize_8u(m) bytes.
 * Statuses, in check order: ruxStatusNullPointer (ctx or coeffs null);
 * ruxStatusOutOfRange (m outside 1...8); ruxStatusBadArgument (coeffs[m] != 1, then any
 * other coefficient above 1, examined from the highest down); the irreducibility test's
 * failure status (ruxStatusNoMemory) unchanged; ruxStatusBadArgument (reducible); the
 * primitivity test's failure status (ruxStatusNoMemory) unchanged; ruxStatusOk.
 * The block is written only on success. Uses ruxMalloc/ruxFree for work memory. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFInit_8u(int32_t m, const uint8_t* coeffs,
                                             RuxsGFContext_8u* ctx);

/* Element operations: a and b are elements, r receives the result, ctx is an initialised
 * field context, only read (any number of threads may share it). Each writes its one
 * result byte *r on success only; nothing else is ever written.
 * Common statuses, in check order: ruxStatusNullPointer (r or ctx null);
 * ruxStatusContextMismatch (ctx not a field context); ruxStatusOutOfRange (an element
 * argument not below 2^m); then the domain checks each names; ruxStatusOk. */

/* *r = a + b (exclusive or). Add and Sub are one operation. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFAdd_8u(uint8_t a, uint8_t b, uint8_t* r,
                                            const RuxsGFContext_8u* ctx);
/* *r = a - b, identical to ruxsGFAdd_8u. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFSub_8u(uint8_t a, uint8_t b, uint8_t* r,
                                            const RuxsGFContext_8u* ctx);
/* *r = -a = a. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFNeg_8u(uint8_t a, uint8_t* r, const RuxsGFContext_8u* ctx);
/* *r = a * b. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFMul_8u(uint8_t a, uint8_t b, uint8_t* r,
                                            const RuxsGFContext_8u* ctx);
/* *r = a / b. Domain: ruxStatusDivideByZero when b = 0 (also when a = 0). */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFDiv_8u(uint8_t a, uint8_t b, uint8_t* r,
                                            const RuxsGFContext_8u* ctx);
/* *r = 1 / a. Domain: ruxStatusDivideByZero when a = 0. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFInv_8u(uint8_t a, uint8_t* r, const RuxsGFContext_8u* ctx);
/* *r = a^e for any 32-bit e, INT32_MIN included (negative e: powers of the inverse; e is
 * taken modulo 2^m - 1, so a^(2^m - 1) = 1 and a^-1 = 1/a); 0^e = 0 for every e, 0^0 and
 * negative e included; a^0 = 1 for a != 0. Only a is range-checked. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFPow_8u(uint8_t a, int32_t e, uint8_t* r,
                                            const RuxsGFContext_8u* ctx);
/* *r = alpha^e, e in 0 ... 2^m - 1 (range-checked like an element); alpha^(2^m - 1) = 1. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFExpAlpha_8u(uint8_t e, uint8_t* r,
                                                 const RuxsGFContext_8u* ctx);
/* *r = log_alpha(a), in 0 ... 2^m - 2. Domain: ruxStatusBadArgument when a = 0. */
RUXDI_API RuxStatus RUXDI_CALL ruxsGFLogAlpha_8u(uint8_t a, uint8_t* r,
                                                 const RuxsGFContext_8u* ctx);

/* ---------------------------------------------------------------------------------------
 * Polynomials. A polynomial has a fixed capacity (its largest degree + 1), a degree, a field
 * and coefficients, coefficient of x^i at index i. Results of computing functions are
 * normalised: the degree is lowered past zero leading coefficients, not below 0; the zero
 * polynomial has degree 0 and coefficient 0. A destination too small for the result is
 * refused with ruxStatusCapacityTooSmall, never truncated.
 *
 * Functions that look coefficients up in the field's tables (product, evaluation,
 * division, remainder, gcd, roots) refuse a coefficient that is not an element of the field
 * they use (>= 2^m) with ruxStatusOutOfRange, writing nothing; each function's comment gives
 * the place of that check in its order.
 * ------------------------------------------------------------------------------------- */

/* Size in bytes of a polynomial block of maximum degree d: the header plus d + 1
 * coefficient bytes (d + 21 with 32-bit pointers, d + 33 with 64-bit ones).
 * Statuses, in check order: ruxStatusNullPointer (size null); ruxStatusBadArgument (d < 0,
 * or d so large that the size would not fit a signed 32-bit integer); ruxStatusOk with
 * *size written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFGetSize_8u(int32_t d, int32_t* size);

/* Initialises the block poly, of at least ruxsPolyGFGetSize_8u(d) bytes, as the zero
 * polynomial of capacity d + 1 over field; only the header and coefficient 0 are written.
 * poly points to field and to its own storage: it must not be moved, and field must stay
 * alive and unchanged while poly is used.
 * Statuses, in check order: ruxStatusNullPointer (field or poly null); ruxStatusBadArgument
 * (d < 0 or too large, as for the size; checked before the field's tag);
 * ruxStatusContextMismatch (field is not a field context); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFInit_8u(const RuxsGFContext_8u* field, int32_t d,
                                                 RuxsPolyGF_8u* poly);

/* Copies coeffs[0 ... d] into poly and sets its degree to d, as given: the degree is not
 * lowered and the values are not examined. coeffs may point into poly's own storage.
 * Statuses, in check order: ruxStatusNullPointer (coeffs or poly null);
 * ruxStatusContextMismatch (poly is not a polynomial); ruxStatusBadArgument (d < 0 or
 * d >= capacity); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFSetCoeffs_8u(const uint8_t* coeffs, int32_t d,
                                                      RuxsPolyGF_8u* poly);

/* Sets poly's degree to d, as given (not lowered). Raising it zeroes the coefficients of
 * x^(old degree + 1) ... x^d; lowering it leaves the storage as it is.
 * Statuses, in check order: ruxStatusNullPointer (poly null); ruxStatusContextMismatch;
 * ruxStatusBadArgument (d < 0 or d >= capacity); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFSetDegree_8u(int32_t d, RuxsPolyGF_8u* poly);

/* Reports poly's parts through each result pointer that is not null: *coeffs its coefficient
 * storage (writable: writing through it changes poly, and the caller keeps the degree
 * right), *degree its stored degree, *field its field. Null result pointers receive nothing.
 * Statuses, in check order: ruxStatusNullPointer (poly null); ruxStatusContextMismatch;
 * ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFGetRef_8u(uint8_t** coeffs, int32_t* degree,
                                                   const RuxsGFContext_8u** field,
                                                   RuxsPolyGF_8u* poly);

/* dst = src, normalised: dst's degree becomes src's degree lowered past zero leading
 * coefficients, its coefficients 0 ... that degree become src's, and its field src's field.
 * dst may be src (the copy then only lowers the degree).
 * Statuses, in check order: ruxStatusNullPointer (src or dst null); ruxStatusContextMismatch;
 * ruxStatusCapacityTooSmall (src's lowered degree >= dst's capacity); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFCopy_8u(const RuxsPolyGF_8u* src, RuxsPolyGF_8u* dst);

/* r = a + b, normalised; Add and Sub are one operation. r may be a or b or both. No field
 * is read and the coefficients are not examined; r keeps its field.
 * Statuses, in check order: ruxStatusNullPointer (a, b or r null); ruxStatusContextMismatch;
 * ruxStatusCapacityTooSmall (max(deg a, deg b) >= r's capacity, stored degrees, even when
 * the sum has a lower degree); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFAdd_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                RuxsPolyGF_8u* r);
/* r = a - b, identical to ruxsPolyGFAdd_8u. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFSub_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                RuxsPolyGF_8u* r);

/* r = a * b in a's field, normalised; r keeps its field. r may be a or b or both: each
 * coefficient of the product is complete before it is stored, highest first.
 * Statuses, in check order: ruxStatusNullPointer (a, b or r null); ruxStatusContextMismatch;
 * ruxStatusCapacityTooSmall (deg a + deg b >= r's capacity, stored degrees);
 * ruxStatusOutOfRange (a coefficient of a or b not an element of a's field); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFMul_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                RuxsPolyGF_8u* r);

/* dst = src * x^n, normalised; dst keeps its field. dst may be src. The coefficients are
 * not examined.
 * Statuses, in check order: ruxStatusNullPointer (src or dst null); ruxStatusContextMismatch;
 * ruxStatusNegativeShift (n < 0); ruxStatusCapacityTooSmall (deg src + n >= dst's
 * capacity, without overflow for any n); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFShlC_8u(const RuxsPolyGF_8u* src, int32_t n,
                                                 RuxsPolyGF_8u* dst);

/* dst = src / x^n: the n lowest coefficients dropped, normalised; n > deg src gives the zero
 * polynomial. dst keeps its field. dst may be src. The coefficients are not examined.
 * Statuses, in check order: ruxStatusNullPointer (src or dst null); ruxStatusContextMismatch;
 * ruxStatusNegativeShift (n < 0); ruxStatusCapacityTooSmall (deg src - n >= dst's
 * capacity); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFShrC_8u(const RuxsPolyGF_8u* src, int32_t n,
                                                 RuxsPolyGF_8u* dst);

/* dst = the formal derivative of src, normalised: in characteristic 2, x^i gives x^(i-1)
 * for odd i and 0 for even i. dst keeps its field. dst may be src. No field is read.
 * Statuses, in check order: ruxStatusNullPointer (src or dst null); ruxStatusContextMismatch;
 * ruxStatusCapacityTooSmall (deg src > dst's capacity: deg src coefficients suffice);
 * ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFDerive_8u(const RuxsPolyGF_8u* src, RuxsPolyGF_8u* dst);

/* *result = p(x) in p's field, by Horner's rule from p's stored degree.
 * Statuses, in check order: ruxStatusNullPointer (p or result null);
 * ruxStatusContextMismatch; ruxStatusOutOfRange (x >= 2^m of p's field, then a coefficient
 * of p not an element of that field); ruxStatusOk with *result written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFValue_8u(const RuxsPolyGF_8u* p, uint8_t x,
                                                  uint8_t* result);

/* Euclidean division in a's field: a = q*b + r with deg r < deg b, where b is taken at its
 * degree k lowered past zero leading coefficients. k = 0: a zero b gives q = r = 0, a
 * nonzero constant gives q = a/b (normalised) and r = 0. k > deg a: q = 0 and r = a at a's
 * stored degree. Otherwise q keeps degree deg a - k (not lowered) and r is normalised. q
 * and r keep their fields. q and r must differ from each other and from a and b.
 * Statuses, in check order: ruxStatusNullPointer (a, b, q or r null);
 * ruxStatusContextMismatch; ruxStatusCapacityTooSmall (deg a - k + 1 > q's capacity, then
 * k >= r's capacity: the remainder is worked out in r's storage); ruxStatusOutOfRange (a
 * coefficient of a or b not an element of a's field); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFDiv_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                RuxsPolyGF_8u* q, RuxsPolyGF_8u* r);

/* r = a mod b, as ruxsPolyGFDiv_8u without the quotient; a constant b, zero included, gives
 * r = 0. r must be neither a nor b.
 * Statuses, in check order: ruxStatusNullPointer (a, b or r null); ruxStatusContextMismatch;
 * ruxStatusCapacityTooSmall (k >= r's capacity, k being b's lowered degree);
 * ruxStatusOutOfRange (a coefficient of a or b not an element of a's field); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFMod_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                RuxsPolyGF_8u* r);

/* dst = gcd(a, b) by Euclid's algorithm: the last nonzero remainder as it comes out,
 * normalised but not made monic, so its constant factor depends on the order of a and b;
 * gcd(a, 0) = a and gcd(0, 0) = 0. Each remainder is computed in the field of the
 * polynomial holding the dividend, and dst takes the field of the one that held the result
 * (a's, b's, or its own). dst may be a or b.
 * Statuses, in check order: ruxStatusNullPointer (a, b or dst null);
 * ruxStatusContextMismatch; ruxStatusCapacityTooSmall (the smaller stored degree of a and b
 * >= dst's capacity); ruxStatusOutOfRange (a or b of degree above 255, lowered);
 * ruxStatusCapacityTooSmall (one operand zero and the other, lowered, too large for dst);
 * ruxStatusOutOfRange (a coefficient of a or b not an element of its own field);
 * ruxStatusBadArgument (the fields of a, b and dst not all of one size); ruxStatusOk. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFGCD_8u(const RuxsPolyGF_8u* a, const RuxsPolyGF_8u* b,
                                                RuxsPolyGF_8u* dst);

/* Finds the nonzero roots of poly in its field by trying 1, 2, ..., 2^m - 1 in turn,
 * stopping once as many roots are known as poly's stored degree d. The roots go to
 * roots[0 ...] in increasing order, a repeated root once; roots must hold min(d, 2^m - 1)
 * bytes, and the bytes beyond the roots found are not written. A polynomial of stored
 * degree 0 has no roots; the zero polynomial stored with degree d gives 1 ... d.
 * Statuses, in check order: ruxStatusNullPointer (poly, roots or rootCount null);
 * ruxStatusContextMismatch; ruxStatusOutOfRange (a coefficient not an element of poly's
 * field); ruxStatusOk with *rootCount written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFRoots_8u(const RuxsPolyGF_8u* poly, uint8_t* roots,
                                                  int32_t* rootCount);

/* Tests a binary polynomial f (coefficients 0 ... stored degree d each 0 or 1) for
 * irreducibility over GF(2^m), m that of f's field, by Ben-Or's test with d/2 steps for the
 * stored degree. A constant is not irreducible. Work memory: four blocks from ruxMalloc
 * (none for a constant), all released before returning.
 * Statuses, in check order: ruxStatusNullPointer (poly or isIrreducible null);
 * ruxStatusContextMismatch (poly's tag); ruxStatusOutOfRange (a coefficient above 1);
 * ruxStatusNoMemory (a work block refused, or too large for a 32-bit size; flag not
 * written); ruxStatusOk with *isIrreducible 1 or 0. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFIrreducible_8u(const RuxsPolyGF_8u* poly,
                                                        int32_t* isIrreducible);

/* Tests a binary polynomial f of stored degree d <= 32 for primitivity over GF(2): x has
 * order 2^d - 1 modulo f. knownIrreducible = 1 vouches that f is irreducible; any other
 * value runs ruxsPolyGFIrreducible_8u (in f's field) first. A constant, a polynomial of
 * degree 1 and one whose stored coefficient d is 0 are not primitive. Work memory: three
 * blocks from ruxMalloc, all released before returning.
 * Statuses, in check order: ruxStatusNullPointer (poly or isPrimitive null);
 * ruxStatusContextMismatch (poly's tag); ruxStatusOutOfRange (a coefficient above 1, then
 * d > 32); the irreducibility test's ruxStatusNoMemory unchanged (flag not written);
 * ruxStatusNoMemory for this test's own blocks, with *isPrimitive already set to 1 (read
 * the status first); ruxStatusOk with *isPrimitive 1 or 0. Nothing is written on the
 * other failures. */
RUXDI_API RuxStatus RUXDI_CALL ruxsPolyGFPrimitive_8u(const RuxsPolyGF_8u* poly,
                                                      int32_t knownIrreducible,
                                                      int32_t* isPrimitive);

/* ---------------------------------------------------------------------------------------
 * Reed-Solomon codes. A codeword is n field elements; byte i is the coefficient of
 * x^(n-1-i). The code's roots are r * alpha^i, i = 0 ... n-k-1, for the root element r.
 * ------------------------------------------------------------------------------------- */

/* Size in bytes of an encoder context for RS(n, k): n - k + 41 on 32-bit platforms,
 * n - k + 65 on 64-bit ones. No field is involved, so n is bounded by 255 only.
 * Statuses, in check order: ruxStatusNullPointer (size null); ruxStatusOutOfRange (n < 2,
 * n > 255, k < 1 or k >= n); ruxStatusOk with *size written (on failure it is not). */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSEncodeGetSize_8u(int32_t n, int32_t k, int32_t* size);

/* Initialises an encoder context for RS(n, k) over field with root element root: stores
 * n, k, the field and the generator g(x) = (x + r)(x + r alpha)...(x + r alpha^(n-k-1)),
 * alpha the field's primitive element. ctx: at least ruxsRSEncodeGetSize_8u(n, k) bytes,
 * aligned for pointers; its old content is not examined. field must outlive ctx.
 * Statuses, in check order: ruxStatusNullPointer (field or ctx null);
 * ruxStatusContextMismatch (field not a field context); ruxStatusOutOfRange (n < 2,
 * n >= 2^m, then k < 1 or k >= n); ruxStatusBadArgument (root 0 or not below 2^m);
 * ruxStatusOk. A failed call writes nothing to ctx. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSEncodeInit_8u(int32_t n, int32_t k,
                                                   const RuxsGFContext_8u* field, uint8_t root,
                                                   RuxsRSEncodeContext_8u* ctx);

/* Size in bytes of the work buffer of ruxsRSEncode_8u: 2n - k.
 * Statuses, in check order: ruxStatusNullPointer (ctx or size null);
 * ruxStatusContextMismatch (ctx not an encoder context); ruxStatusOk with *size written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSEncodeGetBufferSize_8u(const RuxsRSEncodeContext_8u* ctx,
                                                            int32_t* size);

/* Systematic encoding. message: k field elements, byte 0 the highest power. codeword:
 * n bytes, written: the k message bytes, then the n - k parity bytes (the remainder of
 * x^(n-k) u(x) by the generator, highest power first). ctx: an initialised encoder
 * context, only read. buffer: ruxsRSEncodeGetBufferSize_8u bytes (2n - k); no byte past
 * them is written. The codeword may be the message array, and the message, the codeword
 * or both may start at the buffer's first byte; the codeword is the same in every case.
 * Statuses, in check order, each failure writing nothing: ruxStatusNullPointer (message,
 * codeword, ctx or buffer null); ruxStatusContextMismatch (ctx not an encoder context);
 * ruxStatusOutOfRange (a message byte not below 2^m); ruxStatusOk with all n codeword
 * bytes written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSEncode_8u(const uint8_t* message, uint8_t* codeword,
                                               const RuxsRSEncodeContext_8u* ctx,
                                               uint8_t* buffer);

/* Size in bytes of a decoder context for RS(n, k): n - k + 20 on 32-bit platforms,
 * n - k + 32 on 64-bit ones. No field is involved, so n is bounded by 255 only.
 * Statuses, in check order: ruxStatusNullPointer (size null); ruxStatusOutOfRange (n < 2,
 * n > 255, k < 1 or k >= n); ruxStatusOk with *size written (on failure it is not). */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSDecodeGetSize_8u(int32_t n, int32_t k, int32_t* size);

/* Initialises a decoder context for RS(n, k) over field with root element root: stores
 * n, k, the field and the n - k roots r * alpha^i, i = 0 ... n-k-1 (the roots of the
 * generator of an encoder built alike). ctx: at least ruxsRSDecodeGetSize_8u(n, k) bytes,
 * aligned for pointers; its old content is not examined. field must outlive ctx.
 * Statuses, in check order: ruxStatusNullPointer (field or ctx null);
 * ruxStatusContextMismatch (field not a field context); ruxStatusOutOfRange (n < 2,
 * n >= 2^m, then k < 1 or k >= n); ruxStatusBadArgument (root 0 or not below 2^m);
 * ruxStatusOk. A failed call writes nothing to ctx. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSDecodeInit_8u(int32_t n, int32_t k,
                                                   const RuxsGFContext_8u* field, uint8_t root,
                                                   RuxsRSDecodeContext_8u* ctx);

/* Size in bytes of the work buffer of ruxsRSDecodeBM_8u: 4n - 3k + 3.
 * Statuses, in check order: ruxStatusNullPointer (ctx or size null);
 * ruxStatusContextMismatch (ctx not a decoder context); ruxStatusOk with *size written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSDecodeBMGetBufferSize_8u(const RuxsRSDecodeContext_8u* ctx,
                                                              int32_t* size);

/* Size in bytes of the work buffer of ruxsRSDecodeEE_8u: 6n - 5k + 5.
 * Statuses, in check order: ruxStatusNullPointer (ctx or size null);
 * ruxStatusContextMismatch (ctx not a decoder context); ruxStatusOk with *size written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSDecodeEEGetBufferSize_8u(const RuxsRSDecodeContext_8u* ctx,
                                                              int32_t* size);

/* Decodes a received word in place by the Berlekamp-Massey algorithm. nu errors and e
 * erasures at distinct positions are corrected whenever 2 nu + e <= n - k.
 * erasures: positions (byte indices 0 ... n-1 of codeword) known to be unreliable, or
 * null; erasureCount: their number, 0 ... n - k (a null array or a count of 0 means no
 * erasures, whatever the count; a position listed twice is accepted). codeword: n field
 * elements, byte 0 the highest power, read and written. ctx: an initialised decoder
 * context, only read. buffer: ruxsRSDecodeBMGetBufferSize_8u bytes (4n - 3k + 3); it may be
 * the codeword array itself, and its content afterwards is of no use.
 * Statuses, in check order, the first four writing nothing at all:
 * ruxStatusNullPointer (codeword, ctx or buffer null); ruxStatusContextMismatch (ctx not a
 * decoder context); ruxStatusBadArgument (a non-null array with a count below 0 or above
 * n - k, or a position outside 0 ... n-1); ruxStatusOutOfRange (a codeword byte not below
 * 2^m); then ruxStatusDecodeFailure with the codeword exactly as passed, or ruxStatusOk
 * with the corrected word in codeword (unchanged when it was a codeword).
 * ruxStatusOk always leaves a codeword: a correction whose error values do not account for
 * the word's syndromes is a decoding failure. A word beyond the capacity gives
 * ruxStatusDecodeFailure, or is changed at 1 ... n - k positions into another codeword (a
 * miscorrection, which no decoder can tell apart) and reported ruxStatusOk. A list that
 * names a position twice decodes only a codeword; any other word gives
 * ruxStatusDecodeFailure. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSDecodeBM_8u(const int32_t* erasures, int32_t erasureCount,
                                                 uint8_t* codeword,
                                                 const RuxsRSDecodeContext_8u* ctx,
                                                 uint8_t* buffer);

/* Decodes a received word in place by the extended Euclidean algorithm, with the same
 * corrections as ruxsRSDecodeBM_8u. Arguments, statuses in their check order, what is
 * written and the behaviour beyond the capacity are as there, except for the buffer:
 * ruxsRSDecodeEEGetBufferSize_8u bytes (6n - 5k + 5), of which a call with e erasures
 * writes only the first 5n - 4k + e + 5. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSDecodeEE_8u(const int32_t* erasures, int32_t erasureCount,
                                                 uint8_t* codeword,
                                                 const RuxsRSDecodeContext_8u* ctx,
                                                 uint8_t* buffer);

/* Decodes a received word in place as ruxsRSDecodeBM_8u does and reports where the word
 * was corrected. Arguments, the work buffer, the corrections, the check order and the
 * behaviour beyond the capacity are those of ruxsRSDecodeBM_8u, with two more outputs:
 * positions: room for n - k entries, written only on ruxStatusOk; it must not overlap
 * codeword or buffer. corrected: receives the number of errata, written only on
 * ruxStatusOk.
 * The errata are every distinct listed erasure and every error position the decoder
 * located (the roots of the errata locator). On ruxStatusOk positions[0 ... *corrected-1]
 * holds their byte positions in codeword (0 ... n-1), ascending, each once; *corrected is
 * at most n - k and the entries past it are not written. An erasure whose byte was already
 * right is listed too (its correction is 0); every other position listed is a byte that
 * changed, so the positions are exactly the changed bytes and the distinct erasures. A
 * word that already is a codeword is left as it was and gives its distinct erasures (none,
 * *corrected = 0, without erasures).
 * Statuses, in check order, the first four writing nothing at all:
 * ruxStatusNullPointer (codeword, positions, corrected, ctx or buffer null);
 * ruxStatusContextMismatch (ctx not a decoder context); ruxStatusBadArgument (the erasure
 * list, as for ruxsRSDecodeBM_8u); ruxStatusOutOfRange (a codeword byte not below 2^m);
 * then ruxStatusDecodeFailure with the codeword exactly as passed and neither positions nor
 * *corrected written, or ruxStatusOk with the corrected word and the positions. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSDecodeBMPositions_8u(const int32_t* erasures,
                                                          int32_t erasureCount, uint8_t* codeword,
                                                          int32_t* positions, int32_t* corrected,
                                                          const RuxsRSDecodeContext_8u* ctx,
                                                          uint8_t* buffer);

/* Decodes a received word in place as ruxsRSDecodeEE_8u does (its work buffer,
 * ruxsRSDecodeEEGetBufferSize_8u bytes) and reports where the word was corrected:
 * positions, corrected, what they receive, the statuses and their check order are as for
 * ruxsRSDecodeBMPositions_8u. For the same word and erasure list both functions return
 * the same status, word and positions whenever 2 (errors) + (distinct erasures) <= n - k. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSDecodeEEPositions_8u(const int32_t* erasures,
                                                          int32_t erasureCount, uint8_t* codeword,
                                                          int32_t* positions, int32_t* corrected,
                                                          const RuxsRSDecodeContext_8u* ctx,
                                                          uint8_t* buffer);

/* ---------------------------------------------------------------------------------------
 * Reed-Solomon shards: many codewords per call. A stripe is n shards of len bytes each;
 * column j (byte j of every shard) is codeword j, shard i holding its byte i (position i,
 * the coefficient of x^(n-1-i)). Shards 0 ... k-1 are the data shards, k ... n-1 the
 * parity shards. Each function is byte for byte the per-codeword function applied to
 * every column, computed as multiply-accumulates over whole shards.
 *
 * Shard pointers may point anywhere, unaligned; the shards of one call must not overlap
 * one another (nor the work buffer). len is at least 1. Work buffers are a size query's
 * bytes, any alignment; their size depends on the code only, never on len (columns are
 * coded in blocks). A call reads no byte of its work buffer that it has not written
 * itself, so a buffer needs no clearing and may serve call after call, one at a time.
 * Over a field with m < 8 the shards that a call reads are checked to
 * hold field elements before anything is written: one extra pass over them, which m = 8
 * does not need.
 *
 * Check order: null pointers of the arguments; the context's tag; then each shard pointer
 * the function takes (their number comes from the context, so they are looked at only
 * once its tag is known), null ones giving ruxStatusNullPointer; then ranges; then domain.
 * A refused call writes nothing.
 * ------------------------------------------------------------------------------------- */

/* Size in bytes of the work buffer of ruxsRSEncodeShards_8u: 33 d k + 128 d + 3104 with
 * d = n - k, whatever len (242,688 bytes for RS(255, 223)).
 * Statuses, in check order: ruxStatusNullPointer (ctx or size null);
 * ruxStatusContextMismatch (ctx not an encoder context); ruxStatusOk with *size written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSEncodeShardsGetBufferSize_8u(const RuxsRSEncodeContext_8u* ctx,
                                                                  int32_t* size);

/* Systematic encoding of a stripe. data: k pointers to len bytes each, the data shards,
 * only read. parity: n - k pointers to len bytes each, written: parity[t][j] is byte k + t
 * of the codeword that ruxsRSEncode_8u makes of the message data[0][j] ... data[k-1][j].
 * len: bytes per shard, at least 1. ctx: an initialised encoder context, only read.
 * buffer: ruxsRSEncodeShardsGetBufferSize_8u bytes.
 * Statuses, in check order, each failure writing nothing: ruxStatusNullPointer (data,
 * parity, ctx or buffer null); ruxStatusContextMismatch (ctx not an encoder context);
 * ruxStatusNullPointer (a data or parity shard pointer null); ruxStatusOutOfRange (len
 * below 1); ruxStatusOutOfRange (a data byte not below 2^m); ruxStatusOk with every
 * parity byte written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSEncodeShards_8u(const uint8_t* const* data, uint8_t* const* parity,
                                                     int32_t len, const RuxsRSEncodeContext_8u* ctx,
                                                     uint8_t* buffer);

/* Size in bytes of the work buffer of ruxsRSCheckShards_8u: 33 d k + 128 d + 3104 with
 * d = n - k, whatever len (242,688 bytes for RS(255, 223)).
 * Statuses, in check order: ruxStatusNullPointer (ctx or size null);
 * ruxStatusContextMismatch (ctx not a decoder context); ruxStatusOk with *size written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSCheckShardsGetBufferSize_8u(const RuxsRSDecodeContext_8u* ctx,
                                                                 int32_t* size);

/* Finds the columns of a stripe that are not codewords (whose syndromes are not all zero),
 * in one pass over the shards. shards: n pointers to len bytes each, only read. len: bytes
 * per shard, at least 1. badCount: receives the number of such columns. firstBad:
 * receives the first of them, or -1 when every column is a codeword. badMap: null, or
 * (len + 7) / 8 bytes, all written: bit j % 8 (value 1 << (j % 8)) of byte j / 8 is set
 * when column j is not a codeword, the bits past len are 0. ctx: an initialised decoder
 * context, only read. buffer: ruxsRSCheckShardsGetBufferSize_8u bytes.
 * Statuses, in check order, each failure writing nothing: ruxStatusNullPointer (shards,
 * badCount, firstBad, ctx or buffer null); ruxStatusContextMismatch (ctx not a decoder
 * context); ruxStatusNullPointer (a shard pointer null); ruxStatusOutOfRange (len below 1);
 * ruxStatusOutOfRange (a shard byte not below 2^m); ruxStatusOk with the results written.
 * A column that is not a codeword is what a per-codeword decoder works on. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSCheckShards_8u(const uint8_t* const* shards, int32_t len,
                                                    int32_t* badCount, int32_t* firstBad,
                                                    uint8_t* badMap,
                                                    const RuxsRSDecodeContext_8u* ctx,
                                                    uint8_t* buffer);

/* Size in bytes of the work buffer of ruxsRSRebuildShards_8u: 33 d n + 128 d + 3104 with
 * d = n - k, whatever len and the number of erasures (276,480 bytes for RS(255, 223)).
 * Statuses, in check order: ruxStatusNullPointer (ctx or size null);
 * ruxStatusContextMismatch (ctx not a decoder context); ruxStatusOk with *size written. */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSRebuildShardsGetBufferSize_8u(const RuxsRSDecodeContext_8u* ctx,
                                                                   int32_t* size);

/* Rebuilds erased shards in place. erasures: the positions (shard indices 0 ... n-1) of
 * the e erased shards, or null; count: their number, 0 ... n - k (a null array or a count
 * of 0 means none, whatever the count). Unlike the decoders' lists, a position may not be
 * listed twice. shards: n pointers to len bytes each; the erased shards are only written
 * (their old bytes are never read and need not be field elements), the others only read.
 * len: bytes per shard, at least 1. badCount, firstBad: receive the number of columns that
 * are not codewords after the rebuild and the first of them (-1 when none).
 * ctx: an initialised decoder context, only read. buffer:
 * ruxsRSRebuildShardsGetBufferSize_8u bytes.
 * Every column's erased bytes become the unique values that satisfy the first e of the
 * code's n - k checks given the surviving bytes. A column that is a codeword apart from its
 * erased bytes thus becomes exactly what ruxsRSDecodeBM_8u and ruxsRSDecodeEE_8u make of it
 * with this erasure list. The other n - k - e checks tell the columns that still are not
 * codewords, because their surviving bytes hold errors too; those are counted in badCount
 * and keep the values computed for them: ruxsRSDecodeBM_8u or ruxsRSDecodeEE_8u with the
 * same erasure list corrects such a column whenever 2 (errors) + e <= n - k, whatever its
 * erased bytes hold. With e = n - k no check is left: every column is rebuilt into a
 * codeword and badCount is 0.
 * Statuses, in check order, each failure writing nothing: ruxStatusNullPointer (shards,
 * badCount, firstBad, ctx or buffer null); ruxStatusContextMismatch (ctx not a decoder
 * context); ruxStatusNullPointer (a shard pointer null); ruxStatusOutOfRange (len below 1);
 * ruxStatusBadArgument (a non-null array with a count below 0 or above n - k, a position
 * outside 0 ... n-1, or a position listed twice); ruxStatusOutOfRange (a byte of a
 * surviving shard not below 2^m); ruxStatusOk with the erased shards and the results
 * written (with no erasures nothing but the results is written). */
RUXDI_API RuxStatus RUXDI_CALL ruxsRSRebuildShards_8u(const int32_t* erasures, int32_t count,
                                                      uint8_t* const* shards, int32_t len,
                                                      int32_t* badCount, int32_t* firstBad,
                                                      const RuxsRSDecodeContext_8u* ctx,
                                                      uint8_t* buffer);

#ifdef __cplusplus
}
#endif

#endif /* RUXDI_H */
