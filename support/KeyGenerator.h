// Keys for the collections of live objects (jobs, monitors, foldersets,
// searches, task-list rows): "@" and a counter that never repeats within the
// first 2^32 keys of a process. Each deliverable has its own counter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KeyGenerator {

// The next key: "@" followed by the counter's words from the highest to the
// lowest in decimal, without separators; then the counter steps on.
std::string GenerateKey();

// Sets the counter's words, lowest first (no words: its state before the
// first key), and returns the words it held. Only tests call it: a carry into
// the next word lies 2^31 keys away.
std::vector<std::int32_t> SetCounterForTesting(std::vector<std::int32_t> Words);

}  // namespace KeyGenerator
