#!/usr/bin/env bash
# Installs the Debian packages the build needs, once. Safe to run again: it only
# calls apt-get when something is missing.
set -euo pipefail
# Its progress is not a result: standard output stays free for the caller's.
exec >&2
pkgs=(build-essential cmake ninja-build pkg-config libsqlite3-dev nlohmann-json3-dev
      libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev libimgui-dev libstb-dev
      libgtest-dev libgmock-dev libbenchmark-dev fonts-wqy-microhei
      libegl-dev libegl1 libegl-mesa0 libgl1-mesa-dri
      clang-format python3)
# The third line is what SDL's offscreen video driver needs to draw without a
# display or a GPU: EGL, Mesa's EGL vendor and its software (llvmpipe) driver.
# The last is for scripts/test's checks: the formatting of the sources and the
# generators under tools/.
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
