#!/usr/bin/env bash
# Sourced by the sanitizer and fuzz commands: the one tree they share. It is
# built with clang, so that the libFuzzer targets are built beside the tests
# from the same instrumented libraries instead of in a tree of their own.
SANITIZE_TREE=${KINO_SANITIZE_BUILD:-build-asan}
SANITIZE_ARGS=(-DKINO_TESTS=ON -DKINO_SANITIZE=ON -DKINO_FUZZ=ON -DKINO_BENCH=OFF
               -DCMAKE_BUILD_TYPE=Debug)
export CC=clang CXX=clang++
# A tree configured earlier with another compiler cannot switch: start afresh.
if [ -f "$SANITIZE_TREE/CMakeCache.txt" ] &&
   ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$SANITIZE_TREE/CMakeCache.txt"; then
    rm -rf "$SANITIZE_TREE"
fi
