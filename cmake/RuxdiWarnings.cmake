# Warnings of the project's own code. They are errors only with RUXDI_WERROR=ON, as in
# every preset and in CI; a packager's or a consumer's build, with compilers or flags the
# project has not seen, is not stopped by a warning.
option(RUXDI_WERROR "Treat compiler warnings as errors in ruxdi's own targets" OFF)

function(ruxdi_strict_warnings target)
    set(c_warnings -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
    set(cxx_warnings ${c_warnings} -Wsign-conversion)
    if(RUXDI_WERROR)
        list(APPEND c_warnings -Werror)
        list(APPEND cxx_warnings -Werror)
    endif()
    target_compile_options(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:${cxx_warnings}>" "$<$<COMPILE_LANGUAGE:C>:${c_warnings}>")
endfunction()

# The library is built without exceptions or RTTI: nothing may be thrown across the C ABI.
function(ruxdi_no_exceptions target)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endfunction()
