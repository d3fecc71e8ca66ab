// The version record: one static record, texts formed from the build's numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ruxdi.h"
#include "version_config.h"

TEST(Version, SamePointerEveryCall) {
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v, ruxdiGetLibVersion());
}

TEST(Version, TextsFollowTheNumbers) {
    const RuxLibraryVersion* v = ruxdiGetLibVersion();
    const std::string mm = std::to_string(v->versionMajor) + "." + std::to_string(v->versionMinor);
    const std::string code(v->processorCode, strnlen(v->processorCode, 4));
    EXPECT_EQ(std::string(v->versionText),
              mm + " build " + std::to_string(v->buildMajor) + "." + std::to_string(v->buildNumber));
#ifdef _WIN32
    EXPECT_EQ(std::string(v->fileName), "ruxdi" + code + "-" + mm + ".dll");
#else
    EXPECT_EQ(std::string(v->fileName), "ruxdi" + code + "-" + mm + ".so");
#endif
#if defined(__aarch64__)
    EXPECT_EQ(code, "a64");
#else
    EXPECT_EQ(code, sizeof(void*) == 8 ? "x64" : "x86");
#endif
    for (char c : code) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    for (size_t i = code.size(); i < 4; ++i) EXPECT_EQ(v->processorCode[i], 0);
}

TEST(Version, BuildDateIsMonthDayYear) {
    const std::string d = ruxdiGetLibVersion()->buildDateText;
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    bool monthOk = false;
    for (const char* mo : kMonths) monthOk = monthOk || d.rfind(std::string(mo) + " ", 0) == 0;
    EXPECT_TRUE(monthOk) << d;
    const size_t sp = d.find(' ', 4);
    ASSERT_NE(sp, std::string::npos) << d;
    const int day = std::stoi(d.substr(4, sp - 4));
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    EXPECT_NE(d[4], '0');
    EXPECT_EQ(d.size() - sp - 1, 4u);
}

#ifndef _WIN32
#include <dlfcn.h>
// The record names the file the library was actually loaded from; a static build's library
// is part of the program itself.
TEST(Version, FileNameIsTheLoadedFile) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ruxdiGetLibVersion), &info), 0);
    std::string path = info.dli_fname;
#if defined(RUXDI_STATIC)
    Dl_info program{};
    static const int kInTheProgram = 0;
    ASSERT_NE(dladdr(&kInTheProgram, &program), 0);
    EXPECT_EQ(path, program.dli_fname);
#else
    std::string base = path.substr(path.find_last_of('/') + 1);
    EXPECT_EQ(base, ruxdiGetLibVersion()->fileName);
#endif
}
#endif
