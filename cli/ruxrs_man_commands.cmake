# Script (cmake -P): the COMMANDS section that help2man adds to ruxrs.1 (--include), one
# subsection per command that the tool's own --help lists, each from that command's --help:
# its usage line, what it does and its options (the general text and the exit statuses that
# follow them are on the page once already, from the tool's --help).
#   -DRUXRS=<the built tool> -DOUTPUT=<include file>
cmake_minimum_required(VERSION 3.25)

function(help out)
    execute_process(COMMAND "${RUXRS}" ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${RUXRS} ${ARGN} --help failed (${rc})")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

help(top)
string(REGEX MATCHALL "\n  ruxrs [a-z]+ \\[options\\]" usages "${top}")
if(NOT usages)
    message(FATAL_ERROR "No commands in the output of ${RUXRS} --help")
endif()
set(section "[COMMANDS]\n")
foreach(usage IN LISTS usages)
    string(REGEX REPLACE "^\n  ruxrs ([a-z]+) .*$" "\\1" command "${usage}")
    help(text ${command})
    # Up to the end of the options: the first blank line after "Options:".
    string(FIND "${text}" "\nOptions:\n" options)
    if(options EQUAL -1)
        message(FATAL_ERROR "No options in the output of ${RUXRS} ${command} --help")
    endif()
    string(SUBSTRING "${text}" ${options} -1 rest)
    string(FIND "${rest}" "\n\n" end)
    if(NOT end EQUAL -1)
        math(EXPR length "${options} + ${end} + 1")
        string(SUBSTRING "${text}" 0 ${length} text)
    endif()
    # Shown as it is: backslashes escaped, no line taken for a request.
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    string(APPEND section ".SS \"ruxrs ${command}\"\n.nf\n${text}.fi\n")
endforeach()
file(WRITE "${OUTPUT}" "${section}")
