#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need, when missing. Files
# named as arguments list more packages, one a line (# starts a comment), such as the benchmarks' own.
set -euo pipefail

packages=(
  cmake g++ clang clang-format libclang-rt-14-dev make
  qt6-base-dev qt6-l10n-tools qt6-translations-l10n
  libgl-dev zlib1g-dev libisal-dev libpng-dev libspng-dev libjpeg62-turbo-dev libgif-dev libwebp-dev
  libgtest-dev libgmock-dev pkg-config xvfb xauth xclip xdotool fonts-ipafont-gothic python3-pil pngcheck
  nlohmann-json3-dev tiled freeciv-data pingus-data
  librsvg2-bin dpkg-dev file desktop-file-utils groff-base python3-debian openbox bash-completion
)

for list in "$@"; do
  while read -r name _; do
    [[ -z "$name" || "$name" == \#* ]] || packages+=("$name")
  done <"$list"
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y \
  --no-install-recommends "${missing[@]}"
