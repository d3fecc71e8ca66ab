/*
 * Wraps one libfec code handle: the constructor makes it, encode and decode borrow it, and the
 * destructor frees it. The handle stays null in a build without libfec or when the constructor
 * turns the parameters down. Then encode leaves the parity bytes zero and decode returns -1, as it
 * does for an uncorrectable word, so callers check ok() first.
 */
#include "support/libfec_ref.h"

#include <algorithm>

#ifdef RUXDI_HAVE_LIBFEC
extern "C" {
#include <fec.h>
}
#endif

namespace reftest {

bool libfecAvailable() {
#ifdef RUXDI_HAVE_LIBFEC
    return true;
#else
    return false;
#endif
}

LibfecCode::LibfecCode(const RuxsGFContext_8u* field, int n, int k, uint8_t root) : n_(n), k_(k) {
#ifdef RUXDI_HAVE_LIBFEC
    // Root 0 has no logarithm, and n above q - 1 would make the pad negative.
    if (field->primitive != 2 || root == 0 || n >= field->q || k < 1 || k >= n) return;
    const int fcr = field->logTable[root];
    handle_ = init_rs_char(field->m, field->fieldPoly, fcr, 1, n - k, field->q - 1 - n);
#else
    (void)field;
    (void)root;
#endif
}

LibfecCode::~LibfecCode() {
#ifdef RUXDI_HAVE_LIBFEC
    if (handle_ != nullptr) free_rs_char(handle_);
#endif
}

std::vector<uint8_t> LibfecCode::encode(const std::vector<uint8_t>& msg) const {
    std::vector<uint8_t> word(static_cast<size_t>(n_), 0);
    std::copy(msg.begin(), msg.end(), word.begin());
#ifdef RUXDI_HAVE_LIBFEC
    if (handle_ != nullptr) encode_rs_char(handle_, word.data(), word.data() + k_);
#endif
    return word;
}

int LibfecCode::decode(std::vector<uint8_t>& word, const std::vector<int32_t>& erasures,
                       std::vector<int32_t>* located) const {
    if (located != nullptr) located->clear();
#ifdef RUXDI_HAVE_LIBFEC
    if (handle_ == nullptr) return -1;
    // libfec reports the corrected positions back through the erasure array, which must
    // therefore hold n - k entries.
    std::vector<int> pos(static_cast<size_t>(n_ - k_) + erasures.size(), 0);
    // The vector's extra erasures.size() entries keep this copy in bounds even for a list longer
    // than n - k.
    for (size_t i = 0; i < erasures.size(); ++i) pos[i] = erasures[i];
    const int count = decode_rs_char(handle_, word.data(), pos.data(), static_cast<int>(erasures.size()));
    if (located != nullptr && count > 0) located->assign(pos.begin(), pos.begin() + count);
    return count;
#else
    (void)word;
    (void)erasures;
    return -1;
#endif
}

}  // namespace reftest
