# Shared by scripts/test and scripts/run (sourced, not run): installs the
# Debian packages the build needs when some are missing, then configures and
# builds. BUILD_DIR names the build folder (default: build at the top).

BRISQO_TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$BRISQO_TOP/build}"

BRISQO_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-image-formats-plugins qt6-webengine-dev
  libplist-dev libpugixml-dev libcurl4-openssl-dev libssl-dev
  libminizip-dev zlib1g-dev nlohmann-json3-dev libicu-dev
  libgtest-dev libbenchmark-dev libseccomp-dev
  libxcb1-dev fonts-open-sans xvfb dbus-daemon
)

brisqo_install_packages() {
  local missing=() pkg
  for pkg in "${BRISQO_PACKAGES[@]}"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" != "installed" ]]; then
      missing+=("$pkg")
    fi
  done
  ((${#missing[@]} == 0)) && return 0

  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if ((EUID != 0)); then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "error: not root and no sudo; install these packages first: ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

brisqo_build() {
  cmake -S "$BRISQO_TOP" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  ninja -C "$BUILD_DIR"
}
