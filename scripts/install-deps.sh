#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need.
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential
  cmake
  ninja-build
  ccache
  pkg-config
  libicu-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libssl-dev
  libre2-dev
  libpugixml-dev
  wamerican
  libdeflate-dev
  # printing: printer destinations, attributes and jobs through libcups
  libcups2-dev
  libisal-dev
  libpng-dev
  libjpeg-dev
  # the desktop program: window and input, OpenGL, the immediate-mode toolkit
  # with its backend sources, text shaping, the X clipboard; Xvfb and a software OpenGL for
  # its tests and screenshots
  libsdl2-dev
  libx11-dev
  libimgui-dev
  libfreetype-dev
  libfontconfig-dev
  libharfbuzz-dev
  # the bidirectional order of Hebrew and Arabic text drawn on screen
  libfribidi-dev
  libgl-dev
  xvfb
  xauth
  # real X pointer events (the wheel) sent to the program in its tests
  xdotool
  # test-only: a window manager on the tests' X server, which carries out the
  # title bar's maximise and restore, and xprop to read the window's state
  openbox
  x11-utils
  libgl1-mesa-dri
  libegl-mesa0
  # the Japanese glyphs of the Japanese interface (kana, ideographs, full-width forms)
  fonts-droid-fallback
  # the Hangul of the Korean interface, which the fallback font above lacks
  fonts-nanum
  # the Thai, Hebrew and Arabic letters merged into the interface font
  fonts-noto-core
  # Chinese, Japanese and Korean cell text in any interface language: one
  # small face with the ideographs, kana and Hangul
  fonts-wqy-microhei
  # a face with the widths of the workbooks' default font, which fontconfig
  # substitutes for it, so that cells lay out as their authors saw them
  fonts-crosextra-carlito
  # Cambria's metric twin, for serif cells printed and shown with Cambria's widths
  fonts-crosextra-caladea
  # the serif cell family (Liberation Serif, Times New Roman's metric twin)
  # and the interface font with its monospaced face
  fonts-liberation2
  fonts-dejavu-core
  # test-only checks of written PDF files: the AFM files the standard fonts'
  # width tables are generated from and compared with, qpdf's structural
  # check, and poppler's font list, text extraction and rendering
  fonts-urw-base35
  qpdf
  poppler-utils
  # test-only: a real IPP printer on localhost (ippeveprinter) for the print
  # tests, and the system bus and DNS-SD daemons it needs
  cups-ipp-utils
  dbus
  avahi-daemon
  # the desktop program's accessibility bridge (AT-SPI through ATK); test-only:
  # the accessibility bus launcher and registry, and the Python client that
  # reads the program's tree in its tests
  libatk1.0-dev
  libatk-bridge2.0-dev
  at-spi2-core
  python3-pyatspi
)
# clang with its libFuzzer runtime, for `make fuzz` only (--fuzz).
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi
# Independent programs that the tests use as oracles: spreadsheet programs
# open the files this program writes; a linear and a mixed-integer solver and
# a nonlinear optimiser check the Solver's answers. Installed with their
# recommended packages (headless conversion needs them); the tests that use
# them are skipped when they are missing, so a failed install only warns.
PEERS=(libreoffice-calc-nogui gnumeric glpk-utils coinor-cbc python3-nlopt)
# Reference statistics libraries that compute the expected values of the
# Data Analysis tests (scripts/oracle/); test-only, never linked or shipped.
PEERS+=(python3-numpy python3-scipy python3-statsmodels)

missing_of() {
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

mapfile -t missing < <(missing_of "${PACKAGES[@]}")
mapfile -t missing_peers < <(missing_of "${PEERS[@]}")
if [ ${#missing[@]} -eq 0 ] && [ ${#missing_peers[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_peers[@]} -gt 0 ]; then
  echo "Installing the oracle programs: ${missing_peers[*]}"
  $SUDO apt-get install -y -qq "${missing_peers[@]}" ||
    echo "warning: ${missing_peers[*]} could not be installed; the tests that compare with them are skipped" >&2
fi
