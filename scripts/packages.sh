#!/usr/bin/env bash
# The Debian 12 packages the build needs, and the function that installs the
# missing ones. Sourced by setup.sh and sanitize.sh.

PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  libicu-dev libsqlite3-dev libpolyclipping-dev
  libgtest-dev
  fonts-dejavu-core
  desktop-file-utils appstream dpkg-dev file lintian
  # Loads every core: beside the test run, to check that the suite holds on a
  # busy machine (stress-ng --cpu $((2 * $(nproc))) & scripts/test.sh), and
  # beside the busy-machine benchmark's opens, which start it themselves
  stress-ng
)

# The sanitizer builds: clang, its sanitizer runtimes, and llvm-symbolizer,
# which turns the reports' addresses into file names and lines.
SANITIZER_PACKAGES=(clang libclang-rt-dev llvm)

# Installs those of the named packages that are not installed yet, as root or
# through sudo.
install_missing_packages()
{
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
