// The built library's image, read from the file the test process loaded it from:
//  - it imports nothing beyond the core library's ruxMalloc and ruxFree, the C runtime's
//    basics (memory copies and the toolchain's start-up hooks) and the system's read-only
//    answer about the processor's usable features (the kernels' run-time choice), and depends on
//    no shared library beyond the core library and the C and C++ runtimes;
//  - it has no writable data of its own: every data object in a writable section lies in
//    the part that becomes read-only after relocation, apart from the toolchain's own
//    start-up words.
// On Windows the DLL's imports from the core library must be exactly the two services.
// Which names are exported is checked against the header by the build's export check.
// A sanitizer build adds the sanitizers' own imports and data, and a static build has no
// library image of its own (the library is part of the test program), so these tests are
// skipped there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ruxdi.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(RUXDI_SANITIZED_BUILD)
#define RELIABILITY_SANITIZED 1
#endif
#if defined(RELIABILITY_SANITIZED)
#define SKIP_WITHOUT_LIBRARY_IMAGE() GTEST_SKIP() << "a sanitizer build carries the sanitizers' imports and data"
#elif defined(RUXDI_STATIC)
#define SKIP_WITHOUT_LIBRARY_IMAGE() GTEST_SKIP() << "a static build has no library image of its own"
#else
#define SKIP_WITHOUT_LIBRARY_IMAGE() static_cast<void>(0)
#endif

namespace {

std::string libraryPath() {
#if defined(_WIN32)
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ruxdiGetLibVersion), &module))
        return "";
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ruxdiGetLibVersion), &info) == 0 || info.dli_fname == nullptr) return "";
    return info.dli_fname;
#endif
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Offsets are 64-bit: a 32-bit build reads 64-bit images too.
template <typename T>
T at(const std::vector<uint8_t>& img, uint64_t offset) {
    T v{};
    if (offset + sizeof(T) <= img.size()) std::memcpy(&v, img.data() + static_cast<size_t>(offset), sizeof(T));
    return v;
}

std::string cstr(const std::vector<uint8_t>& img, uint64_t offset) {
    std::string s;
    for (; offset < img.size() && img[static_cast<size_t>(offset)] != 0; ++offset)
        s += static_cast<char>(img[static_cast<size_t>(offset)]);
    return s;
}

#if !defined(_WIN32)

// What the tests need from an ELF image, 32- or 64-bit.
struct ElfSymbol {
    std::string name;
    unsigned type;
    unsigned bind;
    uint16_t section;
    uint64_t value;
    uint64_t size;
};

struct ElfImage {
    std::vector<ElfSymbol> dynamic;  // .dynsym
    std::vector<ElfSymbol> all;      // .symtab, when not stripped
    std::vector<std::string> needed;
    std::vector<uint64_t> sectionFlags;
    std::vector<std::string> sectionNames;
    uint64_t relroStart = 0;
    uint64_t relroEnd = 0;
};

template <typename Ehdr, typename Shdr, typename Phdr, typename Sym, typename Dyn>
ElfImage parseElf(const std::vector<uint8_t>& img) {
    ElfImage out;
    const auto eh = at<Ehdr>(img, 0);
    std::vector<Shdr> sh;
    for (uint64_t i = 0; i < eh.e_shnum; ++i) sh.push_back(at<Shdr>(img, eh.e_shoff + i * sizeof(Shdr)));
    const Shdr names = eh.e_shstrndx < sh.size() ? sh[eh.e_shstrndx] : Shdr{};
    for (const Shdr& s : sh) {
        out.sectionFlags.push_back(s.sh_flags);
        out.sectionNames.push_back(cstr(img, names.sh_offset + s.sh_name));
    }
    for (uint64_t i = 0; i < eh.e_phnum; ++i) {
        const auto ph = at<Phdr>(img, eh.e_phoff + i * sizeof(Phdr));
        if (ph.p_type == PT_GNU_RELRO) {
            out.relroStart = ph.p_vaddr;
            out.relroEnd = ph.p_vaddr + ph.p_memsz;
        }
    }
    for (const Shdr& s : sh) {
        if (s.sh_type != SHT_DYNSYM && s.sh_type != SHT_SYMTAB && s.sh_type != SHT_DYNAMIC) continue;
        const Shdr& strings = sh[s.sh_link];
        if (s.sh_type == SHT_DYNAMIC) {
            for (uint64_t off = 0; off + sizeof(Dyn) <= s.sh_size; off += sizeof(Dyn)) {
                const auto dyn = at<Dyn>(img, s.sh_offset + off);
                if (dyn.d_tag == DT_NEEDED) out.needed.push_back(cstr(img, strings.sh_offset + dyn.d_un.d_val));
            }
            continue;
        }
        auto& list = s.sh_type == SHT_DYNSYM ? out.dynamic : out.all;
        for (uint64_t off = sizeof(Sym); off + sizeof(Sym) <= s.sh_size; off += sizeof(Sym)) {
            const auto sym = at<Sym>(img, s.sh_offset + off);
            list.push_back({cstr(img, strings.sh_offset + sym.st_name), static_cast<unsigned>(sym.st_info & 0xF),
                            static_cast<unsigned>(sym.st_info >> 4), sym.st_shndx, sym.st_value, sym.st_size});
        }
    }
    return out;
}

ElfImage loadElf(const std::vector<uint8_t>& img) {
    if (img.size() < EI_NIDENT || std::memcmp(img.data(), ELFMAG, SELFMAG) != 0) return {};
    if (img[EI_CLASS] == ELFCLASS64) return parseElf<Elf64_Ehdr, Elf64_Shdr, Elf64_Phdr, Elf64_Sym, Elf64_Dyn>(img);
    return parseElf<Elf32_Ehdr, Elf32_Shdr, Elf32_Phdr, Elf32_Sym, Elf32_Dyn>(img);
}

// The C runtime's basics a freestanding C++ library may need: the memory routines the
// compiler emits for copies and fills, and the weak start-up hooks of the toolchain; and
// what the kernels' choice reads: the dynamic loader's record of the usable CPU features
// (x86) or the kernel's hardware capabilities (getauxval, aarch64).
const std::set<std::string> kAllowedImports = {
    "ruxMalloc", "ruxFree", "memcpy", "memmove", "memset", "memcmp", "__cxa_finalize", "__gmon_start__",
    "_ITM_deregisterTMCloneTable", "_ITM_registerTMCloneTable", "__stack_chk_fail",
    "__x86_get_cpuid_feature_leaf", "getauxval"};

// Start-up data of the toolchain's crtbegin/crtend objects, not of the library.
const std::set<std::string> kToolchainData = {"__dso_handle", "__TMC_END__", "completed.0", "completed.1",
                                              "__bss_start", "_edata", "_end"};

class LibraryImage : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_LIBRARY_IMAGE();
        path_ = libraryPath();
        ASSERT_FALSE(path_.empty());
        elf_ = loadElf(readFile(path_));
        ASSERT_FALSE(elf_.dynamic.empty()) << path_;
    }
    std::string path_;
    ElfImage elf_;
};

TEST_F(LibraryImage, ImportsOnlyTheCoreServicesAndTheRuntimeBasics) {
    std::vector<std::string> extra;
    for (const ElfSymbol& s : elf_.dynamic)
        if (s.section == SHN_UNDEF && !s.name.empty() && kAllowedImports.count(s.name) == 0) extra.push_back(s.name);
    EXPECT_TRUE(extra.empty()) << "unexpected imports: " << ::testing::PrintToString(extra);
    for (const std::string& lib : elf_.needed) {
        const bool allowed = lib.rfind("libruxcore", 0) == 0 || lib.rfind("libc.so", 0) == 0 ||
                             lib.rfind("libm.so", 0) == 0 || lib.rfind("libstdc++.so", 0) == 0 ||
                             lib.rfind("libgcc_s.so", 0) == 0 || lib.rfind("ld-linux", 0) == 0;
        EXPECT_TRUE(allowed) << "depends on " << lib;
    }
    EXPECT_TRUE(std::any_of(elf_.needed.begin(), elf_.needed.end(),
                            [](const std::string& l) { return l.rfind("libruxcore", 0) == 0; }));
}

TEST_F(LibraryImage, HasNoWritableDataOfItsOwn) {
    if (elf_.all.empty()) GTEST_SKIP() << "the library is stripped: no symbol table to read";
    std::vector<std::string> writable;
    int objects = 0;
    for (const ElfSymbol& s : elf_.all) {
        if (s.type != STT_OBJECT && s.type != STT_TLS) continue;
        if (s.section == SHN_UNDEF || s.section >= elf_.sectionFlags.size()) continue;
        ++objects;
        if ((elf_.sectionFlags[s.section] & SHF_WRITE) == 0) continue;
        const bool relro = s.type != STT_TLS && s.value >= elf_.relroStart && s.value + s.size <= elf_.relroEnd;
        if (relro || kToolchainData.count(s.name) != 0) continue;
        writable.push_back(s.name + " in " + elf_.sectionNames[s.section]);
    }
    EXPECT_GT(objects, 0);
    EXPECT_TRUE(writable.empty()) << "writable data: " << ::testing::PrintToString(writable);
}

#else  // _WIN32

// The names a PE image imports from each DLL.
std::vector<std::pair<std::string, std::vector<std::string>>> peImports(const std::vector<uint8_t>& img) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    const auto peOff = at<uint32_t>(img, 0x3C);
    const auto sections = at<uint16_t>(img, peOff + 6);
    const auto optSize = at<uint16_t>(img, peOff + 20);
    const size_t opt = peOff + 24;
    const bool pe32plus = at<uint16_t>(img, opt) == 0x20B;
    const size_t dirs = opt + (pe32plus ? 112 : 96);
    const auto importRva = at<uint32_t>(img, dirs + 8);
    const size_t secTable = opt + optSize;
    auto rvaToOffset = [&](uint32_t rva) -> size_t {
        for (unsigned i = 0; i < sections; ++i) {
            const size_t s = secTable + i * 40;
            const auto va = at<uint32_t>(img, s + 12);
            const auto rawSize = at<uint32_t>(img, s + 16);
            const auto raw = at<uint32_t>(img, s + 20);
            const auto vsize = std::max(at<uint32_t>(img, s + 8), rawSize);
            if (rva >= va && rva < va + vsize) return raw + (rva - va);
        }
        return img.size();
    };
    if (importRva == 0) return out;
    for (size_t d = rvaToOffset(importRva); d + 20 <= img.size(); d += 20) {
        const auto lookup = at<uint32_t>(img, d);
        const auto nameRva = at<uint32_t>(img, d + 12);
        const auto iat = at<uint32_t>(img, d + 16);
        if (nameRva == 0) break;
        std::vector<std::string> names;
        const size_t width = pe32plus ? 8 : 4;
        for (size_t t = rvaToOffset(lookup != 0 ? lookup : iat); t + width <= img.size(); t += width) {
            const uint64_t entry = pe32plus ? at<uint64_t>(img, t) : at<uint32_t>(img, t);
            if (entry == 0) break;
            const bool byOrdinal = pe32plus ? (entry >> 63) != 0 : (entry >> 31) != 0;
            names.push_back(byOrdinal ? "#ordinal" : cstr(img, rvaToOffset(static_cast<uint32_t>(entry)) + 2));
        }
        out.push_back({cstr(img, rvaToOffset(nameRva)), names});
    }
    return out;
}

TEST(LibraryImage, ImportsExactlyTheTwoServicesFromTheCoreLibrary) {
    SKIP_WITHOUT_LIBRARY_IMAGE();
    const std::string path = libraryPath();
    ASSERT_FALSE(path.empty());
    const auto imports = peImports(readFile(path));
    ASSERT_FALSE(imports.empty()) << path;
    bool sawCore = false;
    for (const auto& [dll, names] : imports) {
        std::string lower = dll;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("ruxcore") == std::string::npos) continue;
        sawCore = true;
        // Undecorated: a leading underscore and an @N suffix of the stdcall convention go.
        std::vector<std::string> sorted;
        for (std::string n : names) {
            if (!n.empty() && n[0] == '_') n.erase(0, 1);
            n = n.substr(0, n.find('@'));
            sorted.push_back(n);
        }
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::string>{"ruxFree", "ruxMalloc"})) << dll;
    }
    EXPECT_TRUE(sawCore);
}

#endif

}  // namespace
