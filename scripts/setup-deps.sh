#!/usr/bin/env bash
# Installs everything Kinolent needs to build, test and run on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
PKGS=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  zlib1g-dev libicu-dev libavformat-dev libavcodec-dev libavutil-dev
  libqscintilla2-qt6-dev libbenchmark-dev
  qt6-translations-l10n fonts-dejavu-core ccache
  # xvfb-run, which the run command names for a start without a desktop,
  # and the xauth it calls
  xvfb xauth
  # a window manager and the tools that find, answer and close the
  # program's windows, for CI's start check and the start-to-idle benchmark
  openbox wmctrl xdotool
  # a session bus and the accessibility bus, over which the start check reads
  # what a window of the program says, with Debian's Python bindings for it
  dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Another apt-get (an unattended upgrade, a second terminal) may hold the
# package locks: wait for them instead of failing at once.
APT=(apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO "${APT[@]}" update -qq
  $SUDO "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
