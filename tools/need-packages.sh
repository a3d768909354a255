# Sourced by the tools. `need_packages CMD:PACKAGE ...` makes sure each command is there,
# `need_files FILE:PACKAGE ...` that each file is; a missing one has its Debian package
# installed when running as root, else the message names the package.

# Installs the Debian PACKAGEs when running as root, else says which ones are missing.
install_packages() {
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing $* ..."
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" >/dev/null ||
      { echo "error: could not install $*" >&2; return 1; }
    return 0
  fi
  echo "error: missing Debian package(s): $* (install them with apt-get as root)" >&2
  return 1
}

need_packages() {
  local missing=() pair
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
  done
  [ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"
}

need_files() {
  local missing=() pair
  for pair in "$@"; do
    [ -e "${pair%%:*}" ] || missing+=("${pair#*:}")
  done
  [ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"
}

# What the tests of a Linux build need: the build tools, tmux, bats with its two libraries,
# libfaketime (preloaded for the frozen clock), strace, for runs as another user setpriv,
# Python (reading a CSV report back) and GNU time (a run's peak memory).
need_test_packages() {
  need_packages cmake:cmake g++:g++ tmux:tmux bats:bats strace:strace setpriv:util-linux \
    python3:python3 &&
    need_files /usr/lib/bats/bats-support/load.bash:bats-support \
      /usr/lib/bats/bats-assert/load.bash:bats-assert /usr/bin/time:time \
      "/usr/lib/$(gcc -dumpmachine)/faketime/libfaketime.so.1:libfaketime"
}

# What making the packages needs: the build tools, pandoc for the user guide and the manual
# pages, dpkg-dev (dpkg-shlibdeps) for the Debian package.
need_package_tools() {
  need_packages cmake:cmake g++:g++ pandoc:pandoc gzip:gzip dpkg-shlibdeps:dpkg-dev
}
