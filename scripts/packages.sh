# Debian 12 packages, shared by run.sh and test.sh. Sourced, not run.

# Building the program: compiler, CMake + Ninja, qpdf (static, with the headers of the crypto library it loads on demand), MuPDF (static, with what it links), Qt 6.
QM_BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config
  libqpdf-dev libgnutls28-dev
  libmupdf-dev libmujs-dev libgumbo-dev libjbig2dec0-dev libopenjp2-7-dev libjpeg62-turbo-dev
  libharfbuzz-dev libfreetype-dev libbrotli-dev libpng-dev zlib1g-dev
  qt6-base-dev qt6-svg-dev libgl-dev
  libicu-dev liblcms2-dev
  libfontconfig-dev fonts-noto-cjk
)

# Running the tests (the font tests read a Type 1 program of fonts-urw-base35).
QM_TEST_PACKAGES=(
  libgtest-dev
  clang libclang-rt-14-dev
  fonts-urw-base35
)

# Installs what is missing of the given packages; does nothing when all are there.
qm_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
      sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
