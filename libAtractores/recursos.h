// What this process may use of the machine: the cores it may run on and the
// physical memory. The threaded code (the rule-space sweep, the ring
// program's workers, the census) sizes its pool from these, never from
// std::thread::hardware_concurrency, which counts every core of the machine
// even when the process is confined to a few (taskset, a container's
// cpuset): sixteen threads on three allowed cores only cost memory.
#pragma once

#include <cstdint>

namespace atractores {

// The cores in this process's affinity mask (sched_getaffinity), at least 1.
// Falls back on the cores online when the mask cannot be read. Cannot fail.
std::uint32_t nucleosDisponibles();

// The machine's physical memory in bytes, or 0 when it cannot be read.
std::uint64_t memoriaFisica();

// The bytes this process may still allocate and touch: the least of the
// memory the kernel reports available (MemAvailable), what the cgroup's
// limit leaves (memory.max less memory.current, cgroup v2) and what the
// address-space limit (RLIMIT_AS) leaves above the process's present size.
// Each bound that cannot be read is left out; with none, memoriaFisica().
// Cannot fail.
std::uint64_t memoriaDisponible();

}  // namespace atractores
