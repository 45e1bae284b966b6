#!/usr/bin/env bash
# The Debian packages, bowaluret and libretro-bowaluret: built from a build tree with cpack, clean
# under lintian, hardened as Debian builds are, installed with apt-get, the program played once
# headless against a golden run and the core found where the frontends look, then purged without a
# file left behind.
# Usage: tests/package_test.sh BUILD_DIR SOURCE_DIR. It changes the system, so it runs as root
# only, on a machine where no bowaluret of its own is in the way; otherwise it skips (77).
set -euo pipefail
build=$1
source=$2
skip() {
  echo "package test skipped: $*"
  exit 77
}
fail() {
  echo "package test failed: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "it installs a package, which needs root"
for tool in apt-get dpkg dpkg-deb dpkg-query dpkg-shlibdeps cpack lintian appstreamcli; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
for package in bowaluret libretro-bowaluret; do
  if dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -qv 'not-installed'; then
    skip "a $package package is installed already"
  fi
done

work=$(mktemp -d /tmp/package_test.XXXXXX)
installed=false
cleanup() {
  if $installed; then
    apt-get remove --purge -y -qq -o DPkg::Lock::Timeout=120 bowaluret libretro-bowaluret \
      >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/bowaluret_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made no single package: ${debs[*]}"
fi
deb=${debs[0]}
core_debs=("$work"/libretro-bowaluret_*.deb)
[ -f "${core_debs[0]}" ] || fail "cpack made no libretro-bowaluret package"
core_deb=${core_debs[0]}

report=$(lintian --fail-on error,warning "$deb" "$core_deb" 2>&1) || fail "lintian: $report"

# The program is built with Debian's hardening, which devscripts' hardening-check looks for where
# it is installed. Control-flow protection is left out: this Debian's own start files lack it, so
# no program here has it.
if command -v hardening-check >/dev/null; then
  dpkg-deb -x "$deb" "$work/unpacked"
  report=$(hardening-check --nocfprotection "$work/unpacked/usr/games/bowaluret" 2>&1) ||
    fail "hardening-check: $report"
fi

fields=$(dpkg-deb -f "$deb" Depends Recommends)
for wanted in 'Depends:.*libsdl2-2\.0-0' 'Depends:.*libpng16-16' 'Recommends: ffmpeg$'; do
  grep -q "$wanted" <<<"$fields" || fail "the control fields lack $wanted: $fields"
done

# What the package holds, and which of its folders are there before: a file of its own that
# is there already would be overwritten and then removed, so the test stays out of its way.
for package in "$deb" "$core_deb"; do
  dpkg-deb --fsys-tarfile "$package" | tar -t | sed 's|^\./|/|; s|/$||; /^$/d'
done >"$work/paths"
: >"$work/folders-before"
while read -r path; do
  if [ -d "$path" ]; then
    echo "$path" >>"$work/folders-before"
  elif [ -e "$path" ]; then
    skip "$path is on the system already"
  fi
done <"$work/paths"

# apt-get would fetch and keep whatever else the package needs: everything must be here.
simulated=$(apt-get install -s --no-install-recommends "$deb" "$core_deb" 2>&1) || fail "$simulated"
others=$(grep '^Inst ' <<<"$simulated" | grep -v '^Inst \(libretro-\)\?bowaluret ' || true)
[ -z "$others" ] || fail "installing the package would install more: $others"

installed=true
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  -o DPkg::Lock::Timeout=120 "$deb" "$core_deb" >"$work/install.log" 2>&1 ||
  fail "apt-get install: $(cat "$work/install.log")"
dpkg -L bowaluret libretro-bowaluret | grep -vx '/\.' >"$work/listed"

# As a desktop session finds it, on a PATH with /usr/games.
program_path=/usr/games:/usr/bin:/bin
version=$(PATH=$program_path bowaluret --version)
[ "$version" = "bowaluret 1.0.0" ] || fail "--version says: $version"
PATH=$program_path bowaluret --headless --seed 1 --hashes "$work/seed1.tsv"
cmp -s "$work/seed1.tsv" "$source/tests/golden/seed1.tsv" ||
  fail "the installed program's run differs from tests/golden/seed1.tsv"
appstreamcli validate --no-net /usr/share/metainfo/org.bowaluret.bowaluret.metainfo.xml ||
  fail "appstreamcli rejects the installed metainfo"
[ -s /usr/share/doc/bowaluret/copyright ] || fail "no copyright file"

# The core where RetroArch and GNOME Games look for cores, and Kodi for its add-on's library.
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for path in "/usr/lib/$triplet/libretro/bowaluret_libretro.so" \
  "/usr/lib/$triplet/libretro/bowaluret.libretro" /usr/share/libretro/info/bowaluret_libretro.info \
  "/usr/lib/$triplet/kodi/addons/game.libretro.bowaluret/bowaluret_libretro.so" \
  /usr/share/kodi/addons/game.libretro.bowaluret/addon.xml \
  /usr/share/doc/libretro-bowaluret/copyright; do
  [ -s "$path" ] || fail "the libretro package has no $path"
done

DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq -o DPkg::Lock::Timeout=120 \
  bowaluret libretro-bowaluret >"$work/remove.log" 2>&1 ||
  fail "apt-get remove: $(cat "$work/remove.log")"
installed=false

left=()
while read -r path; do
  if [ -e "$path" ] && ! grep -qxF "$path" "$work/folders-before"; then left+=("$path"); fi
done < <(sort -u "$work/paths" "$work/listed")
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"
echo "package test passed: $(basename "$deb") and $(basename "$core_deb") installed, played" \
  "and purged"
