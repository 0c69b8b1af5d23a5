# Configures and builds the project into build/ (sourced by scripts/test and scripts/run).

# Parallel jobs: QOR_JOBS when set, otherwise the processors, bounded by the memory available (a Qt
# translation unit takes up to about 1 GiB; a busy machine ran out of memory with one job a core).
qor_jobs() {
  if [ -n "${QOR_JOBS:-}" ]; then
    echo "$QOR_JOBS"
    return
  fi
  local cpus avail_kb by_memory
  cpus="$(nproc)"
  avail_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
  by_memory=$(( avail_kb / (1024 * 1024) ))
  [ "$by_memory" -ge 1 ] || by_memory=1
  if [ "$by_memory" -lt "$cpus" ]; then echo "$by_memory"; else echo "$cpus"; fi
}

# qor_build ROOT [TARGET...]: every target, or only the ones named and what they link (a user who runs
# one program waits for that program, not for the test binaries).
qor_build() {
  local root="$1"
  shift
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "$root/build" -j "$(qor_jobs)" --target "$@"
  else
    cmake --build "$root/build" -j "$(qor_jobs)"
  fi
}
