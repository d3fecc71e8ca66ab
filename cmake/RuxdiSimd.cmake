# Reed-Solomon kernels (src/rs/rs_<stage>_<isa>.cpp).
#
# RUXDI_SIMD chooses the version the codec runs, fixed at build time:
#   auto      what the compiler's target flags guarantee (__AVX2__, __SSSE3__ from -march);
#             plain x86-64 and i686 flags give the portable path
#   portable  the portable path only (the reference; what CI's tests compare against)
#   ssse3     SSSE3 kernels (the library then needs an SSSE3 CPU)
#   avx2      AVX2 kernels (the library then needs an AVX2 CPU)
#   native    the best of these that the configuring machine supports
#   probe     the best the running CPU supports, probed on every codec call (CPUID into the
#             call's own tables): portable binaries, but CPUID traps under a hypervisor
#             and can then cost more than a whole decode
# Every kernel is compiled whatever the choice, so the differential tests check each one
# the test machine supports against the portable version.
set(RUXDI_SIMD "auto" CACHE STRING "Reed-Solomon kernels: auto, portable, ssse3, avx2, native or probe")
set_property(CACHE RUXDI_SIMD PROPERTY STRINGS auto portable ssse3 avx2 native probe)

set(_ruxdi_isa "")
if(RUXDI_SIMD STREQUAL "portable")
    set(_ruxdi_isa 0)
elseif(RUXDI_SIMD STREQUAL "ssse3")
    set(_ruxdi_isa 1)
elseif(RUXDI_SIMD STREQUAL "avx2")
    set(_ruxdi_isa 2)
elseif(RUXDI_SIMD STREQUAL "probe")
    set(_ruxdi_isa 3)
elseif(RUXDI_SIMD STREQUAL "native" AND CMAKE_CROSSCOMPILING)
    message(WARNING "RUXDI_SIMD=native cannot probe the target machine when cross-compiling; using the portable path")
    set(_ruxdi_isa 0)
elseif(RUXDI_SIMD STREQUAL "native")
    include(CheckCXXSourceRuns)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_runs("int main() { return __builtin_cpu_supports(\"avx2\") ? 0 : 1; }"
                          RUXDI_NATIVE_AVX2)
    check_cxx_source_runs("int main() { return __builtin_cpu_supports(\"ssse3\") ? 0 : 1; }"
                          RUXDI_NATIVE_SSSE3)
    unset(CMAKE_REQUIRED_QUIET)
    if(RUXDI_NATIVE_AVX2)
        set(_ruxdi_isa 2)
    elseif(RUXDI_NATIVE_SSSE3)
        set(_ruxdi_isa 1)
    else()
        set(_ruxdi_isa 0)
    endif()
elseif(NOT RUXDI_SIMD STREQUAL "auto")
    message(FATAL_ERROR "RUXDI_SIMD must be auto, portable, ssse3, avx2, native or probe, not '${RUXDI_SIMD}'")
endif()

# What the choice means, for messages and the benchmarks' headings: RUXDI_SIMD_ISA is
# 0, 1 or 2 as RUXDI_RS_ISA; for auto, what the compiler flags select (the header then
# decides the same way from __AVX2__ and __SSSE3__).
if(_ruxdi_isa STREQUAL "")
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles("#ifndef __AVX2__\n#error no AVX2\n#endif\nint main() { return 0; }"
                              RUXDI_FLAGS_AVX2)
    check_cxx_source_compiles("#ifndef __SSSE3__\n#error no SSSE3\n#endif\nint main() { return 0; }"
                              RUXDI_FLAGS_SSSE3)
    unset(CMAKE_REQUIRED_QUIET)
    if(RUXDI_FLAGS_AVX2)
        set(RUXDI_SIMD_ISA 2)
    elseif(RUXDI_FLAGS_SSSE3)
        set(RUXDI_SIMD_ISA 1)
    else()
        set(RUXDI_SIMD_ISA 0)
    endif()
else()
    set(RUXDI_SIMD_ISA ${_ruxdi_isa})
endif()
if(RUXDI_SIMD_ISA EQUAL 3)
    set(RUXDI_SIMD_KERNELS "kernels the CPU supports, probed on each call")
elseif(RUXDI_SIMD_ISA EQUAL 2)
    set(RUXDI_SIMD_KERNELS "AVX2 kernels")
elseif(RUXDI_SIMD_ISA EQUAL 1)
    set(RUXDI_SIMD_KERNELS "SSSE3 kernels")
else()
    set(RUXDI_SIMD_KERNELS "portable path")
endif()

# The kernel sources, and the SIMD ones among them.
file(GLOB RUXDI_RS_KERNEL_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/rs/rs_*_portable.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/src/rs/rs_*_ssse3.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/src/rs/rs_*_avx2.cpp)
file(GLOB RUXDI_RS_SIMD_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/src/rs/rs_*_ssse3.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/src/rs/rs_*_avx2.cpp)
# The SIMD functions enable their instruction sets with target attributes. A 32-bit
# Windows caller may call the DLL with a stack aligned to 4 bytes only, so 32-bit builds
# realign the stack in these files, where vector registers are spilled.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set_source_files_properties(${RUXDI_RS_SIMD_SOURCES} PROPERTIES COMPILE_OPTIONS -mstackrealign)
endif()

# Applies the choice to the library target.
function(ruxdi_simd_choice target)
    if(NOT _ruxdi_isa STREQUAL "")
        target_compile_definitions(${target} PRIVATE RUXDI_RS_ISA=${_ruxdi_isa})
    endif()
    message(STATUS "ruxdi: Reed-Solomon codec runs the ${RUXDI_SIMD_KERNELS} (RUXDI_SIMD=${RUXDI_SIMD})")
endfunction()

# The kernels once more as a static library for the differential tests, which call the
# versions directly (the shared library exports none of them).
function(ruxdi_kernel_test_library)
    add_library(ruxdi_rs_kernels STATIC ${RUXDI_RS_KERNEL_SOURCES})
    target_include_directories(ruxdi_rs_kernels PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                       ${CMAKE_CURRENT_SOURCE_DIR}/include)
    ruxdi_strict_warnings(ruxdi_rs_kernels)
    ruxdi_no_exceptions(ruxdi_rs_kernels)
    # The library itself once per choice, for the codec-level comparison
    # (tests/test_rs_kernels_codec.cpp loads each with dlopen).
    if(NOT WIN32)
        foreach(variant portable:0 ssse3:1 avx2:2 probe:3)
            string(REPLACE ":" ";" parts ${variant})
            list(GET parts 0 name)
            list(GET parts 1 isa)
            set(t ruxdi_variant_${name})
            add_library(${t} MODULE ${RUXDI_SOURCES})
            target_include_directories(${t} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
                                                    ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                    ${CMAKE_CURRENT_BINARY_DIR}/generated)
            target_compile_definitions(${t} PRIVATE RUXDI_BUILDING RUXDI_RS_ISA=${isa})
            target_link_libraries(${t} PRIVATE ruxcore)
            target_link_options(${t} PRIVATE -Wl,-Bsymbolic)
            ruxdi_strict_warnings(${t})
            ruxdi_no_exceptions(${t})
            set_target_properties(${t} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                  PREFIX "" SUFFIX ".so"
                                  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/variants)
            add_dependencies(ruxdi_rs_kernels ${t})
        endforeach()
        target_compile_definitions(ruxdi_rs_kernels PUBLIC
                                   RUXDI_VARIANT_DIR="${CMAKE_CURRENT_BINARY_DIR}/variants")
    endif()
endfunction()
