# Fixes the values of the version record for this build: the processor code of the target,
# the library's file name and the build date (reproducible from SOURCE_DATE_EPOCH).
# x64 and x86 for 64- and 32-bit x86, a64 for 64-bit ARM (its A64 instruction set).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(RUXDI_PROCESSOR_CODE "a64")
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(RUXDI_PROCESSOR_CODE "x64")
else()
    set(RUXDI_PROCESSOR_CODE "x86")
endif()

# The four bytes of the processor code as a C initialiser, zero-padded.
set(RUXDI_PROCESSOR_CODE_CHARS "")
string(LENGTH "${RUXDI_PROCESSOR_CODE}" _len)
foreach(i RANGE 0 3)
    if(i LESS _len)
        string(SUBSTRING "${RUXDI_PROCESSOR_CODE}" ${i} 1 _c)
        string(APPEND RUXDI_PROCESSOR_CODE_CHARS "'${_c}'")
    else()
        string(APPEND RUXDI_PROCESSOR_CODE_CHARS "0")
    endif()
    if(i LESS 3)
        string(APPEND RUXDI_PROCESSOR_CODE_CHARS ", ")
    endif()
endforeach()

set(RUXDI_FILE_BASE "ruxdi${RUXDI_PROCESSOR_CODE}-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(WIN32)
    set(RUXDI_FILE_NAME "${RUXDI_FILE_BASE}.dll")
else()
    set(RUXDI_FILE_NAME "${RUXDI_FILE_BASE}.so")
endif()

# "Mon D YYYY": English month abbreviation, day without leading zero, four-digit year.
# string(TIMESTAMP) honours SOURCE_DATE_EPOCH.
string(TIMESTAMP _month "%m" UTC)
string(TIMESTAMP _day "%d" UTC)
string(TIMESTAMP _year "%Y" UTC)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR _mi "${_month} - 1")
list(GET _months ${_mi} _mon)
math(EXPR _day "${_day} + 0")
set(RUXDI_BUILD_DATE "${_mon} ${_day} ${_year}")

# A conventional link name (libruxdi.so) beside the real file on Linux, so that -lruxdi
# finds the library.
function(ruxdi_link_name target)
    if(NOT WIN32)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${target}>
                    $<TARGET_FILE_DIR:${target}>/libruxdi.so
            VERBATIM)
    endif()
endfunction()
