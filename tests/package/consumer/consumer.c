/* Uses the installed library from C: the version record names the file that was actually
 * loaded (a static build's library is part of the program instead), and a field and a
 * Reed-Solomon code work end to end. Exit status 0 on success. */
#if !defined(_WIN32)
#define _GNU_SOURCE
#endif
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ruxdi.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

/* The do/while wrapper makes the macro one statement, so it nests in an unbraced if. It returns 1
   from the enclosing function, which in main becomes the exit status. */
#define CHECK(cond)                                                   \
    do {                                                              \
        if (!(cond)) {                                                \
            fprintf(stderr, "consumer_c: failed: %s (line %d)\n", #cond, __LINE__); \
            return 1;                                                 \
        }                                                             \
    } while (0)

#if !defined(RUXDI_STATIC)
/* Whether the module that holds ruxdiGetLibVersion has this file name. On Windows also
 * whether the DLL exports the function under its plain name, as the loader resolves it. */
static int loadedFileIs(const char* fileName) {
#if defined(_WIN32)
    /* This finds only a module that is already loaded and takes no reference on it, so there is
       nothing to release. */
    HMODULE module = GetModuleHandleA(fileName);
    FARPROC byName;
    const RuxLibraryVersion* (RUXDI_CALL *fn)(void) = ruxdiGetLibVersion;
    void* direct;
    if (module == NULL) return 0;
    byName = GetProcAddress(module, "ruxdiGetLibVersion");
    /* ISO C defines no conversion from a function pointer to void*, so the pointer's bytes are
       copied instead. */
    memcpy(&direct, &fn, sizeof direct);
    return byName != NULL && (void*)byName == direct && GetProcAddress(module, "ruxsGFMul_8u") != NULL;
#else
    Dl_info info;
    const char* base;
    void* symbol;
    const RuxLibraryVersion* (*fn)(void) = ruxdiGetLibVersion;
    memcpy(&symbol, &fn, sizeof symbol);
    /* dladdr returns 0 on failure and non-zero on success, the reverse of the usual convention. */
    if (dladdr(symbol, &info) == 0 || info.dli_fname == NULL) return 0;
    base = strrchr(info.dli_fname, '/');
    /* A path without a slash is already the bare file name. */
    base = base != NULL ? base + 1 : info.dli_fname;
    return strcmp(base, fileName) == 0;
#endif
}
#else
/* Whether ruxdiGetLibVersion lies in this program's own image, as a static build's
 * library does. */
static int linkedIntoProgram(void) {
    const RuxLibraryVersion* (RUXDI_CALL *fn)(void) = ruxdiGetLibVersion;
    void* symbol;
#if defined(_WIN32)
    HMODULE module = NULL;
    memcpy(&symbol, &fn, sizeof symbol);
    /* With the FROM_ADDRESS flag the second argument is an address inside the module, not a name,
       hence the cast. The other flag leaves the reference count alone. */
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)symbol, &module))
        return 0;
    return module == GetModuleHandleA(NULL);
#else
    /* Its address lies in the program's own image, which gives dladdr a reference point to compare
       the library's function with. */
    static const int inProgram = 0;
    Dl_info lib, program;
    memcpy(&symbol, &fn, sizeof symbol);
    if (dladdr(symbol, &lib) == 0 || dladdr(&inProgram, &program) == 0) return 0;
    return lib.dli_fname != NULL && program.dli_fname != NULL && strcmp(lib.dli_fname, program.dli_fname) == 0;
#endif
}
#endif

int main(void) {
    /* Coefficients run from the constant term up, so the last entry is the leading x^8. */
    static const uint8_t poly11D[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1}; /* x^8+x^4+x^3+x^2+1 */
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    int32_t size = 0, bufSize = 0, i;
    RuxsGFContext_8u* field;
    RuxsRSEncodeContext_8u* enc;
    RuxsRSDecodeContext_8u* dec;
    uint8_t message[223], sent[255], received[255], product = 0;
    uint8_t* buffer;

    CHECK(v != NULL && v->fileName != NULL);
#if defined(RUXDI_STATIC)
    CHECK(linkedIntoProgram());
#else
    CHECK(loadedFileIs(v->fileName));
#endif

    CHECK(ruxsGFGetSize_8u(8, &size) == ruxStatusOk);
    /* The exact size is pinned: 552 bytes with 8-byte pointers, 540 otherwise. A change in the
       context's size must be matched here. */
    CHECK(size == 2 * 256 + (sizeof(void*) == 8 ? 40 : 28));
    field = (RuxsGFContext_8u*)malloc((size_t)size);
    CHECK(field != NULL);
    CHECK(ruxsGFInit_8u(8, poly11D, field) == ruxStatusOk);
    /* 2 is x and 0x80 is x^7, so the product x^8 reduces to x^4+x^3+x^2+1, which is 0x1D. */
    CHECK(ruxsGFMul_8u(2, 0x80, &product, field) == ruxStatusOk && product == 0x1D);

    CHECK(ruxsRSEncodeGetSize_8u(255, 223, &size) == ruxStatusOk);
    enc = (RuxsRSEncodeContext_8u*)malloc((size_t)size);
    CHECK(enc != NULL);
    CHECK(ruxsRSEncodeInit_8u(255, 223, field, 1, enc) == ruxStatusOk);
    CHECK(ruxsRSEncodeGetBufferSize_8u(enc, &bufSize) == ruxStatusOk);
    buffer = (uint8_t*)malloc((size_t)bufSize);
    CHECK(buffer != NULL);
    /* The cast wraps modulo 256: i = 36 gives 255, i = 37 gives 6. */
    for (i = 0; i < 223; ++i) message[i] = (uint8_t)(i * 7 + 3);
    CHECK(ruxsRSEncode_8u(message, sent, enc, buffer) == ruxStatusOk);
    /* The codeword starts with the message unchanged; the other 32 bytes are check symbols. */
    CHECK(memcmp(sent, message, sizeof message) == 0);
    free(buffer);

    CHECK(ruxsRSDecodeGetSize_8u(255, 223, &size) == ruxStatusOk);
    dec = (RuxsRSDecodeContext_8u*)malloc((size_t)size);
    CHECK(dec != NULL);
    CHECK(ruxsRSDecodeInit_8u(255, 223, field, 1, dec) == ruxStatusOk);
    CHECK(ruxsRSDecodeBMGetBufferSize_8u(dec, &bufSize) == ruxStatusOk);
    buffer = (uint8_t*)malloc((size_t)bufSize);
    CHECK(buffer != NULL);
    memcpy(received, sent, sizeof sent);
    /* The XOR values 1 to 16 are non-zero, so each hit changes its byte. Positions 0, 15 ... 210
       fall in the message and 225 in the check symbols; 32 check symbols correct 32 / 2 = 16
       errors. */
    for (i = 0; i < 16; ++i) received[i * 15] ^= (uint8_t)(i + 1); /* 16 errors: capacity */
    /* Null with count 0 means no erasures; the correction happens in place in received. */
    CHECK(ruxsRSDecodeBM_8u(NULL, 0, received, dec, buffer) == ruxStatusOk);
    CHECK(memcmp(received, sent, sizeof sent) == 0);

    printf("consumer_c: %s, version %s: ok\n", v->fileName, v->versionText);
    free(buffer);
    free(dec);
    free(enc);
    free(field);
    return 0;
}
