#include "support/KeyGenerator.h"

#include <limits>
#include <utility>

#include "support/modErrorHandling.h"

namespace KeyGenerator {

namespace {

// The counter's words, lowest first; empty until the first key.
std::vector<std::int32_t> g_Words;

}  // namespace

std::string GenerateKey() {
  return Propagates("KeyGenerator", "GenerateKey", [] {
    if (g_Words.empty()) g_Words.push_back(0);
    std::string key = "@";
    for (auto w = g_Words.rbegin(); w != g_Words.rend(); ++w) key += std::to_string(*w);

    // Carry into the next word when one is full; a new highest word when all are.
    std::size_t j = 0;
    for (; j < g_Words.size(); ++j) {
      if (g_Words[j] != std::numeric_limits<std::int32_t>::max()) {
        ++g_Words[j];
        break;
      }
      g_Words[j] = 0;
    }
    if (j == g_Words.size()) g_Words.push_back(0);
    return key;
  });
}

std::vector<std::int32_t> SetCounterForTesting(std::vector<std::int32_t> Words) {
  std::swap(g_Words, Words);
  return Words;
}

}  // namespace KeyGenerator
