// The process's resident memory and heap use for the benchmarks' counters
// (Linux /proc/self/status and glibc's mallinfo2; 0 where they cannot be read).
#pragma once

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace bench_memory {

// A line of /proc/self/status ("VmHWM:", "VmRSS:") in MiB.
inline double status_mib(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;  // kB
  }
  return 0;
}

// The peak resident memory so far.
inline double peak_resident_mib() { return status_mib("VmHWM:"); }

// Resets the peak to the current resident size (writing 5 to clear_refs),
// so that a later peak measures what ran since.
inline void reset_peak_resident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// The bytes the heap holds for the program now, mapped blocks included.
inline std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace bench_memory
