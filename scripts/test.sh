#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in an optimised build, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, and once under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test

jobs=$(nproc)

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVIK_BUILD_TESTS=ON -DMORVIK_BUILD_GUI=ON
cmake --build build --target format-check
ctest --test-dir build --output-on-failure --no-tests=error --parallel "$jobs" -LE long

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMORVIK_SANITIZE=address,undefined \
    -DMORVIK_BUILD_TESTS=ON -DMORVIK_BUILD_GUI=ON -DMORVIK_BUILD_BENCH=OFF
ctest --test-dir build-sanitize --output-on-failure --no-tests=error --parallel "$jobs" -LE long

# Races, with clang's ThreadSanitizer. Without the desktop program: Qt is not built for the
# sanitizer, and its uninstrumented atomics read as races in every Qt program. A report fails
# the test whose process made it (exit status 66), vembra-cli's too. SIGBUS is left to the
# programs, whose mapped reads turn it into an error. The sanitizer's default second of sleep
# at exit is left out: the crash tests signal runs at random moments of their measured length,
# and a run that spends most of it asleep after its work would rarely be interrupted at all.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:handle_sigbus=0:atexit_sleep_ms=0
scripts/build.sh build-tsan -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVIK_SANITIZE=thread -DMORVIK_BUILD_TESTS=ON -DMORVIK_BUILD_GUI=OFF -DMORVIK_BUILD_BENCH=OFF
ctest --test-dir build-tsan --output-on-failure --no-tests=error --parallel "$jobs" -LE long

# Every fuzz target once over its seed corpus plus a fixed number of generated inputs.
scripts/fuzz.sh --runs 2000 all
