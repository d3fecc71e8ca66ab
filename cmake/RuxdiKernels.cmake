# Reed-Solomon kernels (src/rs/kernels: the portable ones rs_<stage>_portable.cpp, one
# instantiation file per instruction set rs_kernels_<isa>.cpp) and the choice between them.
#
# By default every build chooses at run time, on each codec call, the fastest version the
# processor and its operating system support (src/rs/kernels/rs_isa.h): the presets, a
# plain build, the installed package and the Windows DLL alike. RUXDI_SIMD forces one
# version instead, for the tests and for builds aimed at a known CPU:
#   runtime   the run-time choice (default)
#   portable  the portable path only (the reference the differential tests compare with)
#   ssse3     SSSE3 kernels (x86; the library then needs an SSSE3 CPU)
#   avx2      AVX2 kernels (x86; the library then needs an AVX2 CPU)
#   avx512, gfni-avx2, gfni-avx512
#             AVX-512 (BW and VL) kernels, GFNI kernels of AVX2's or AVX-512's width (x86;
#             the library then needs such a CPU)
#   neon      NEON kernels (aarch64; the library then needs Advanced SIMD)
# Each architecture compiles its own instruction sets' kernels, whatever the choice, so the
# differential tests check each one the test machine supports against the portable
# version; other architectures have the portable path only.
# RUXDI_KERNEL_VARIANTS: the versions the codec comparison builds the library with.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^([xX]86(_64)?|i[3-6]86|AMD64|amd64)$")
    set(RUXDI_KERNEL_ARCH x86)
    set(_ruxdi_isas portable:0 ssse3:1 avx2:2 avx512:3 gfni-avx2:4 gfni-avx512:5)
    set(RUXDI_KERNEL_VARIANTS portable:0 ssse3:1 avx2:2)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(RUXDI_KERNEL_ARCH aarch64)
    set(_ruxdi_isas portable:0 neon:6)
    set(RUXDI_KERNEL_VARIANTS ${_ruxdi_isas})
else()
    set(RUXDI_KERNEL_ARCH ${CMAKE_SYSTEM_PROCESSOR})
    set(_ruxdi_isas portable:0)
    set(RUXDI_KERNEL_VARIANTS ${_ruxdi_isas})
endif()
# Every version of this architecture (name:code, the codes of rs_isa.h's RsIsa).
set(_ruxdi_isa_names runtime)
set(_ruxdi_isa_runtime -1)
foreach(_v ${_ruxdi_isas})
    string(REPLACE ":" ";" _v "${_v}")
    list(GET _v 0 _name)
    list(GET _v 1 _ruxdi_isa_${_name})
    list(APPEND _ruxdi_isa_names ${_name})
endforeach()
list(JOIN _ruxdi_isa_names ", " _ruxdi_isa_list)

set(RUXDI_SIMD "runtime" CACHE STRING "Reed-Solomon kernels: ${_ruxdi_isa_list}")
set_property(CACHE RUXDI_SIMD PROPERTY STRINGS ${_ruxdi_isa_names})
if(NOT DEFINED _ruxdi_isa_${RUXDI_SIMD})
    message(FATAL_ERROR "RUXDI_SIMD must be one of ${_ruxdi_isa_list} on ${CMAKE_SYSTEM_PROCESSOR}, "
                        "not '${RUXDI_SIMD}'")
endif()
set(RUXDI_SIMD_ISA ${_ruxdi_isa_${RUXDI_SIMD}})
if(RUXDI_SIMD_ISA EQUAL -1)
    set(RUXDI_SIMD_KERNELS "fastest kernels the running CPU supports, chosen at run time")
elseif(RUXDI_SIMD_ISA EQUAL 5)
    set(RUXDI_SIMD_KERNELS "GFNI kernels of AVX-512's width")
elseif(RUXDI_SIMD_ISA EQUAL 4)
    set(RUXDI_SIMD_KERNELS "GFNI kernels of AVX2's width")
elseif(RUXDI_SIMD_ISA EQUAL 3)
    set(RUXDI_SIMD_KERNELS "AVX-512 kernels")
elseif(RUXDI_SIMD_ISA EQUAL 2)
    set(RUXDI_SIMD_KERNELS "AVX2 kernels")
elseif(RUXDI_SIMD_ISA EQUAL 1)
    set(RUXDI_SIMD_KERNELS "SSSE3 kernels")
elseif(RUXDI_SIMD_ISA EQUAL 6)
    set(RUXDI_SIMD_KERNELS "NEON kernels")
else()
    set(RUXDI_SIMD_KERNELS "portable path")
endif()

set(_ruxdi_kernels ${CMAKE_CURRENT_SOURCE_DIR}/src/rs/kernels)
set(RUXDI_RS_SIMD_SOURCES "")
if(RUXDI_KERNEL_ARCH STREQUAL "x86")
    set(RUXDI_RS_SIMD_SOURCES
        ${_ruxdi_kernels}/rs_kernels_avx2.cpp
        ${_ruxdi_kernels}/rs_kernels_avx512.cpp
        ${_ruxdi_kernels}/rs_kernels_gfni_avx2.cpp
        ${_ruxdi_kernels}/rs_kernels_gfni_avx512.cpp
        ${_ruxdi_kernels}/rs_kernels_ssse3.cpp)
elseif(RUXDI_KERNEL_ARCH STREQUAL "aarch64")
    set(RUXDI_RS_SIMD_SOURCES ${_ruxdi_kernels}/rs_kernels_neon.cpp)
endif()
set(RUXDI_RS_KERNEL_SOURCES
    ${_ruxdi_kernels}/rs_dispatch.cpp
    ${_ruxdi_kernels}/rs_error_values_portable.cpp
    ${_ruxdi_kernels}/rs_euclid_portable.cpp
    ${_ruxdi_kernels}/rs_massey_portable.cpp
    ${_ruxdi_kernels}/rs_product_portable.cpp
    ${_ruxdi_kernels}/rs_remainder_portable.cpp
    ${_ruxdi_kernels}/rs_root_search_portable.cpp
    ${_ruxdi_kernels}/rs_shard_dot_portable.cpp
    ${_ruxdi_kernels}/rs_syndromes_portable.cpp
    ${RUXDI_RS_SIMD_SOURCES})
# The SIMD functions enable their instruction sets with target attributes, one per
# instantiation file (RUX_KERNEL_TARGET) and one per lane type. A 32-bit
# Windows caller may call the DLL with a stack aligned to 4 bytes only, so 32-bit builds
# realign the stack in these files, where vector registers are spilled.
if(RUXDI_KERNEL_ARCH STREQUAL "x86" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    set_source_files_properties(${RUXDI_RS_SIMD_SOURCES} PROPERTIES COMPILE_OPTIONS -mstackrealign)
endif()

# Applies the choice to a target built from the kernel sources.
function(ruxdi_kernel_choice target)
    if(NOT RUXDI_SIMD_ISA EQUAL -1)
        target_compile_definitions(${target} PRIVATE RUXDI_RS_ISA=${RUXDI_SIMD_ISA})
    endif()
endfunction()
message(STATUS "ruxdi: Reed-Solomon codec runs the ${RUXDI_SIMD_KERNELS} (RUXDI_SIMD=${RUXDI_SIMD})")

# The kernels once more as a static library for the differential tests, which call the
# versions directly (the shared library exports none of them), with every kernel body
# also over the emulated lanes (rs_kernels_emulated.cpp), which the shipped library lacks.
function(ruxdi_kernel_test_library)
    add_library(ruxdi_rs_kernels STATIC ${RUXDI_RS_KERNEL_SOURCES} ${_ruxdi_kernels}/rs_kernels_emulated.cpp)
    target_include_directories(ruxdi_rs_kernels PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src
                                                       ${CMAKE_CURRENT_SOURCE_DIR}/include)
    ruxdi_strict_warnings(ruxdi_rs_kernels)
    ruxdi_no_exceptions(ruxdi_rs_kernels)
    ruxdi_kernel_choice(ruxdi_rs_kernels)
    # The library itself once per choice, for the codec-level comparison
    # (tests/test_rs_kernels_codec.cpp loads each with dlopen).
    if(NOT WIN32)
        foreach(variant ${RUXDI_KERNEL_VARIANTS} runtime:-1)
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
