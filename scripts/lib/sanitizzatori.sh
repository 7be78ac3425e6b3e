# The tests of the non-visual core built with AddressSanitizer and
# UndefinedBehaviorSanitizer (float-to-integer overflow included) in a
# build folder of their own, and run without the server: any report fails.
SANITIZER_BUILD_DIR="$ROOT/build-sanitizers"

# The options of every sanitized run. The runtime of this compiler follows
# the thread-local blocks that glibc hands out to libraries loaded at run
# time (the Firebird engine, the module and its libraries) by intercepting
# __tls_get_addr, and misreads glibc 2.36's blocks: its leak check then
# scans a range starting near address 0 and stops ("Tracer caught signal
# 11 ... LeakSanitizer has encountered a fatal error") instead of checking.
# Without the interception those blocks are not followed; the static
# thread-local storage, stacks, registers and globals still are.
SANITIZER_ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0"

run_sanitized_tests() {
  cmake -S "$ROOT" -B "$SANITIZER_BUILD_DIR" -DCMAKE_BUILD_TYPE=None -DVARTEM_SANITIZERS=ON \
    > "$SANITIZER_BUILD_DIR.cmake.log" 2>&1 || { cat "$SANITIZER_BUILD_DIR.cmake.log"; return 1; }
  cmake --build "$SANITIZER_BUILD_DIR" -j"$(nproc)" --target test_nucleo
  (
    unset VARTEM_TEST_FB_SERVER VARTEM_TEST_FB_DIR VARTEM_REQUIRE_SERVER
    export ASAN_OPTIONS="$SANITIZER_ASAN_OPTIONS"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    ctest --test-dir "$SANITIZER_BUILD_DIR" -L '^test_nucleo$' --output-on-failure --timeout 600 -j"$(nproc)"
  )
}

# Every test program under the sanitizers, windows included (offscreen), with
# the test server for the multi-user tests: the whole suite built a second
# time, so it is a command of its own (scripts/sanitizzatori), not part of
# the test command. The package test is left out (it packs this build).
run_all_sanitized_tests() {
  cmake -S "$ROOT" -B "$SANITIZER_BUILD_DIR" -DCMAKE_BUILD_TYPE=None -DVARTEM_SANITIZERS=ON \
    > "$SANITIZER_BUILD_DIR.cmake.log" 2>&1 || { cat "$SANITIZER_BUILD_DIR.cmake.log"; return 1; }
  cmake --build "$SANITIZER_BUILD_DIR" -j"$(nproc)"
  (
    # the programs the tests start write what the tests read on stderr:
    # no list of the suppressions used there; the C host loads the
    # sanitized module without the runtime linked first
    export ASAN_OPTIONS="$SANITIZER_ASAN_OPTIONS:verify_asan_link_order=0"
    export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$SANITIZER_BUILD_DIR" -E '^DebianPackage' -LE '^test_nucleo$' --output-on-failure --timeout 900 \
      -j"$(nproc)" "$@"
  )
}
