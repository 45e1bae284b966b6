// The golden runs of tests/golden/, as the tests that compare with them read them.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The golden run of seed 7 without keys: the hash of refresh k at k - 1.
inline const std::vector<std::uint64_t>& Golden() {
  static const std::vector<std::uint64_t> hashes = [] {
    std::ifstream file(std::string(BOWALURET_SOURCE_DIR) + "/tests/golden/quiet.tsv");
    std::vector<std::uint64_t> all;
    for (std::string line; std::getline(file, line);) {
      all.push_back(std::stoull(line.substr(line.find('\t') + 1), nullptr, 16));
    }
    return all;
  }();
  return hashes;
}
