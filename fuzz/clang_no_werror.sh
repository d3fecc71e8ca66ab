#!/bin/sh
# Compiler launcher of the fuzz build: runs the compiler with warnings kept but not fatal.
# The gcc builds hold the code to warnings-as-errors; clang has diagnostics of its own,
# and one of them must not stop the fuzzers from being built. The flag goes last so that
# it overrides the -Werror of the targets.
exec "$@" -Wno-error
