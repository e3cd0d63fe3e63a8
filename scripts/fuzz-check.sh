#!/usr/bin/env bash
# Checks that the fuzz build (scripts/fuzz.sh: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) still compiles, at a small part of its cost.
#
# What a GCC build cannot see and this check compiles with the fuzz build's
# own configuration (build/fuzz-check, the flags of scripts/fuzz.sh):
# - every translation unit that carries a target attribute itself or through
#   a header of ours: clang checks vector code against the target features
#   of the caller only while it generates code (a lambda or helper without
#   the attribute that passes or calls AVX vectors is refused), so these are
#   compiled in full;
# - the fuzz targets and the sources linked only into them, through clang's
#   front end (-fsyntax-only).
# The test build (scripts/test.sh) compiles all of these, and every other
# source, with clang itself, so it runs this check with --configure-only: a
# change that breaks the fuzz build's configuration still fails CI.
#   scripts/fuzz-check.sh        (jobs: CMAKE_BUILD_PARALLEL_LEVEL, else nproc)
#   scripts/fuzz-check.sh --configure-only
#       only that the fuzz build configures: scripts/test.sh's build compiles
#       every one of those sources with clang already.
set -euo pipefail
configure_only=0
[ "${1:-}" = "--configure-only" ] && configure_only=1
cd "$(dirname "$0")/.."
build=build/fuzz-check
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
mkdir -p "$(dirname "$build")"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DPALVENOR_FUZZ=ON \
    -DPALVENOR_GUI=OFF -DPALVENOR_TESTS=OFF -DPALVENOR_BENCH=OFF >"$build.log" 2>&1 \
    || { cat "$build.log"; echo "fuzz-check: the fuzz build does not configure" >&2; exit 1; }
else
  # A new source file joins the lists.
  cmake "$build" >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
fi

if [ $configure_only -eq 1 ]; then
  echo "fuzz-check: the fuzz build configures"
  exit 0
fi

# The two lists: object files to build in full, and commands for the front
# end only (one a line).
python3 - "$build" >"$build/check-lists" <<'EOF'
import json, os, re, shlex, sys
build = sys.argv[1]
root = os.getcwd()
attr = re.compile(r'gnu::target|__attribute__\s*\(\(\s*target')
include = re.compile(r'#\s*include\s*"([^"]+)"')

def text(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            return f.read()
    except OSError:
        return ''

seen = {}
def has_attr(path, depth=0):
    # The file or a header of ours it includes (to any depth).
    if path in seen:
        return seen[path]
    seen[path] = False
    t = text(path)
    found = bool(attr.search(t))
    if not found and depth < 20:
        for name in include.findall(t):
            h = os.path.join(root, name)
            if os.path.isfile(h) and has_attr(h, depth + 1):
                found = True
                break
    seen[path] = found
    return found

for e in json.load(open(os.path.join(build, 'compile_commands.json'))):
    f = os.path.relpath(e['file'], root)
    args = shlex.split(e['command'])
    if has_attr(e['file']):
        out = e.get('output') or args[args.index('-o') + 1]
        print('object', out)
    elif f.startswith('fuzz/') or f.startswith('tests/'):
        i = args.index('-o')
        del args[i:i + 2]
        print('syntax', shlex.join(['cd', e['directory'], '&&'] + args + ['-fsyntax-only']).replace("'&&'", '&&'))
EOF

objects=$(awk '$1 == "object" {print $2}' "$build/check-lists")
[ -n "$objects" ] || { echo "fuzz-check: no source with a target attribute found" >&2; exit 1; }
status=0
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $objects || status=1
awk '$1 == "syntax" {sub(/^syntax /, ""); print}' "$build/check-lists" \
  | xargs -d '\n' -P "$jobs" -I{} bash -c '{}' || status=1
if [ $status -ne 0 ]; then
  echo "fuzz-check: the fuzz build (scripts/fuzz.sh) no longer compiles" >&2
  exit 1
fi
echo "fuzz-check: $(wc -w <<<"$objects") vector sources compiled, $(grep -c '^syntax' "$build/check-lists") fuzz sources checked"
