# Sourced by the tools: `need_packages CMD:PACKAGE ...` makes sure each command is there,
# installing its Debian package when running as root, else saying which package is missing.
need_packages() {
  local missing=() pair cmd pkg
  for pair in "$@"; do
    cmd=${pair%%:*}
    pkg=${pair#*:}
    command -v "$cmd" >/dev/null 2>&1 || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing ${missing[*]} ..."
    DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null ||
      { echo "error: could not install ${missing[*]}" >&2; return 1; }
    return 0
  fi
  echo "error: missing Debian package(s): ${missing[*]} (install them with apt-get as root)" >&2
  return 1
}
