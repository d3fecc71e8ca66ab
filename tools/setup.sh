#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if any are missing.
# Usage: tools/setup.sh [group ...]
#   groups: base (default; with the xxHash header that the command-line tool hashes with,
#   nlohmann/json, which writes and the tests read its --json documents, CLI11, which
#   reads its command line, and help2man, which makes its man page),
#   i686, libfec, windows, aarch64 (clang 14 for ARM64 with Debian's arm64 cross libraries,
#   tests under qemu), clang (clang 14), fuzz (clang and its sanitizer runtimes),
#   bench (Google Benchmark, libfec, gf-complete, Jerasure, par2), callgrind (valgrind),
#   python (pybind11, pytest, venv and headers for Debian's python3; numpy; libfec, the
#   tests' oracle; zfec and pyeclib with its Jerasure backend, the benchmark's peers)
set -euo pipefail

groups=("${@:-base}")
pkgs=(cmake g++ make googletest libgtest-dev pkg-config libxxhash-dev help2man nlohmann-json3-dev libcli11-dev)
needs_i386=0
for g in "${groups[@]}"; do
    case "$g" in
        base) ;;
        i686) pkgs+=(gcc-multilib g++-multilib) ;;
        libfec) pkgs+=(libfec-dev) ;;
        clang) pkgs+=(clang-14) ;;
        fuzz) pkgs+=(clang-14 libclang-rt-14-dev llvm-14) ;;
        bench) pkgs+=(libbenchmark-dev libfec-dev libgf-complete-dev libjerasure-dev par2) ;;
        callgrind) pkgs+=(valgrind) ;;
        python) pkgs+=(python3 python3-dev python3-venv python3-pip python3-setuptools python3-wheel
                       python3-pybind11 pybind11-dev
                       python3-pytest python3-numpy libfec0 python3-zfec python3-pyeclib libjerasure2) ;;
        # The cross compiler (both thread flavours) and Wine with its 32-bit half, which
        # needs the i386 architecture.
        windows) pkgs+=(g++-mingw-w64-i686 wine wine32:i386); needs_i386=1 ;;
        # clang 14 cross-compiles against the arm64 C and C++ libraries of the cross
        # toolchain packages (which, unlike g++-aarch64-linux-gnu, coexist with
        # gcc-multilib), the cross binutils link, qemu-user runs the programs.
        aarch64) pkgs+=(clang-14 qemu-user binutils-aarch64-linux-gnu libc6-dev-arm64-cross
                        libgcc-12-dev-arm64-cross libstdc++-12-dev-arm64-cross) ;;
        *) echo "setup.sh: unknown group '$g'" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup.sh: need root to install: ${missing[*]}" >&2; exit 1; }
    sudo=sudo
fi
if [ $needs_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
