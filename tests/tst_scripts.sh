#!/usr/bin/env bash
# The README's commands with cmake, ctest, apt-get and the program replaced by
# recorders: the test command and the sanitizer command each configure their
# tree with the tests on (also after the run command configured build/ without
# them) and make ctest fail when a tree holds no test; the run command says first when there is no
# display and then does not start the program; the package step waits for
# apt's lock; the run command starts the program in the caller's folder.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
repo=$work/repo
bin=$work/bin
calls=$work/calls
mkdir -p "$repo/tests" "$bin"
cp -r "$src/scripts" "$repo/"
: >"$calls"

fail() { echo "FAIL: $*" >&2; exit 1; }

stub() { # stub NAME BODY
    printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n%s\n' "$1" "$calls" "$2" >"$bin/$1"
    chmod +x "$bin/$1"
}
stub cmake 'prev=; for a in "$@"; do [ "$prev" = -B ] && mkdir -p "$a"; prev=$a; done; exit 0'
stub ctest 'echo "100% tests passed, 0 tests failed out of 1"'
stub apt-get 'exit 0'
stub sudo 'exec "$@"'
# Every package is installed except the one named in MISSING_PKG.
stub dpkg-query 'p=${@: -1}; [ "$p" = "${MISSING_PKG:-}" ] && exit 1; printf "install ok installed"'
mkdir -p "$repo/build"
# The program records its arguments and the folder it was started in.
printf '#!/usr/bin/env bash\necho "kinolent $*" >>"%s"\necho "in $PWD" >>"%s"\n' "$calls" "$calls" \
    >"$repo/build/kinolent"
chmod +x "$repo/build/kinolent"
export PATH=$bin:$PATH

# The run command without a display.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$repo/scripts/run.sh" 2>&1) &&
    fail "run.sh without a display exited 0"
head -n 1 <<<"$out" | grep -q "DISPLAY" || fail "run.sh did not say first that no display is set: $out"
grep -q '^kinolent' "$calls" && fail "run.sh started the program without a display"
grep -q -- '-DKINO_TESTS=OFF' "$calls" || fail "run.sh did not build"
grep -q -- "xvfb-run -a $repo/build/kinolent" <<<"$out" || fail "run.sh's hint names no runnable program: $out"

# The run command from another folder: the program starts there, with the
# names as given, so that relative ones name the caller's files (the
# program makes them absolute itself).
caller=$work/caller
mkdir -p "$caller"
: >"$caller/w300.mvk"
: >"$calls"
(cd "$caller" && DISPLAY=:99 bash "$repo/scripts/run.sh" w300.mvk -style fusion new.mvk >/dev/null 2>&1) ||
    fail "run.sh with a display failed"
grep -qx 'kinolent w300.mvk -style fusion new.mvk' "$calls" || fail "run.sh changed the arguments: $(cat "$calls")"
grep -qx "in $caller" "$calls" || fail "run.sh did not start the program in the caller's folder: $(cat "$calls")"

# Then the test command, on the tree the run command configured, and the
# sanitizer command on its own tree.
for cmd in test:build test-sanitize:build-asan; do
    script=${cmd%%:*} tree=${cmd#*:}
    : >"$calls"
    bash "$repo/scripts/$script.sh" >"$work/test.out" 2>&1 || fail "$script.sh failed: $(cat "$work/test.out")"
    configures=$(grep '^cmake -S' "$calls" || true)
    [ "$(grep -c . <<<"$configures")" -eq 1 ] || fail "$script.sh configured not one tree: $configures"
    grep -q -- "-B $tree " <<<"$configures" || fail "$script.sh did not configure $tree: $configures"
    grep -q -- '-DKINO_TESTS=ON' <<<"$configures" || fail "$script.sh configured without the tests: $configures"
    runs=$(grep -c '^ctest' "$calls" || true)
    [ "$runs" -eq 1 ] || fail "$script.sh ran ctest $runs times, not once"
    if grep '^ctest' "$calls" | grep -v -q -- '--no-tests=error'; then
        fail "ctest may pass without tests: $(grep '^ctest' "$calls")"
    fi
done
grep -q -- '-DKINO_SANITIZE=ON' "$calls" || fail "test-sanitize.sh built without the sanitizers"

# This ctest does fail on a tree without tests when told so.
mkdir -p "$work/empty"
if (cd "$work/empty" && PATH=${PATH#"$bin:"} ctest --no-tests=error >/dev/null 2>&1); then
    fail "ctest --no-tests=error passed on a tree without tests"
fi

# A missing package is installed through apt-get waiting for the lock.
: >"$calls"
MISSING_PKG=cmake bash "$repo/scripts/setup-deps.sh" >/dev/null 2>&1 || fail "setup-deps.sh failed"
grep '^apt-get' "$calls" | grep -q 'install' || fail "setup-deps.sh installed nothing"
if grep '^apt-get' "$calls" | grep -v -q 'Lock::Timeout='; then
    fail "apt-get runs without waiting for the lock: $(grep '^apt-get' "$calls")"
fi
# The virtual X server of the run command's hint is installed too.
: >"$calls"
MISSING_PKG=xvfb bash "$repo/scripts/setup-deps.sh" >/dev/null 2>&1 || fail "setup-deps.sh failed"
grep '^apt-get' "$calls" | grep -q 'install.* xvfb' || fail "setup-deps.sh does not install xvfb-run"
echo "PASS: the run and test commands"
