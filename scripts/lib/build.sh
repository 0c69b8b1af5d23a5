# Configures and builds the project into build/ (sourced by scripts/test and scripts/run).
qor_build() {
  local root="$1"
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" -j "${QOR_JOBS:-$(nproc)}"
}
