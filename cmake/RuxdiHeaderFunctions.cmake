# Reads the exported functions of a public header: every declaration of the form
#     <API macro> <return type> <CALL macro> name(parameters);
# Comments are removed first. Sets <out_names> to the names in header order and
# <out_stack_bytes> to the bytes of arguments each one takes on the 32-bit x86 stack
# (4 per parameter, 8 for a 64-bit integer or a double), which a __stdcall name carries
# as its @N decoration. Usable in project and in script mode (cmake -P).
function(ruxdi_header_functions header api_macro call_macro out_names out_stack_bytes)
    file(READ "${header}" text)
    # C comments: "/*", anything that does not close the comment, "*/".
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
    # Up to the closing parenthesis, leaving out the semicolon, which would split the list.
    string(REGEX MATCHALL "${api_macro}[ \t\r\n]+[^;#(]*${call_macro}[ \t\r\n]+[A-Za-z0-9_]+[ \t\r\n]*\\([^;#)]*\\)" decls "${text}")
    set(names "")
    set(bytes "")
    foreach(decl IN LISTS decls)
        string(REGEX MATCH "([A-Za-z0-9_]+)[ \t\r\n]*\\(([^)]*)\\)$" _ "${decl}")
        set(name "${CMAKE_MATCH_1}")
        string(STRIP "${CMAKE_MATCH_2}" params)
        set(n 0)
        if(NOT params STREQUAL "" AND NOT params STREQUAL "void")
            string(REPLACE "," ";" plist "${params}")
            foreach(p IN LISTS plist)
                if(p MATCHES "int64_t|long long|double")
                    math(EXPR n "${n} + 8")
                else()
                    math(EXPR n "${n} + 4")
                endif()
            endforeach()
        endif()
        list(APPEND names "${name}")
        list(APPEND bytes "${n}")
    endforeach()
    if(names STREQUAL "")
        message(FATAL_ERROR "No ${api_macro} declarations found in ${header}")
    endif()
    set(${out_names} "${names}" PARENT_SCOPE)
    set(${out_stack_bytes} "${bytes}" PARENT_SCOPE)
endfunction()
