// SPDX-License-Identifier: MIT
// Checks formatSingle against a plain exact reference over 32-bit bit patterns
// (all of them, or the given ranges) and prints an FNV-1a 64 hash of all printed
// texts in pattern order, each text followed by a line feed.
//
//   orbitals-number-check [--from HEX [--to HEX]]... [--threads N] [--expect-hash HEX]
//
// Exit status 0 when no text differs (and the hash is the expected one), 1 otherwise.

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "machine/number_text.h"
#include "machine/steady_clock.h"

namespace orbitals {

namespace {

// ---- The reference: exact decimal digits of the binary value, by integer arithmetic.

// A non-negative integer in base 10^9 limbs, least significant first. 5^149 * 2^24
// (the largest digit string, from the smallest exponent) has 112 digits.
constexpr int kLimbCount = 14;
constexpr std::uint32_t kLimbBase = 1000000000;
using BigDecimal = std::array<std::uint32_t, kLimbCount>;

BigDecimal times(const BigDecimal& a, std::uint64_t factor) {
  BigDecimal product{};
  std::uint64_t carry = 0;
  for (int i = 0; i < kLimbCount; ++i) {
    const std::uint64_t limb = a[i] * factor + carry;
    product[i] = static_cast<std::uint32_t>(limb % kLimbBase);
    carry = limb / kLimbBase;
  }
  if (carry != 0) {
    std::fprintf(stderr, "reference integer overflow\n");
    std::abort();
  }
  return product;
}

// powers[j] = base^j for j = 0..count-1.
std::vector<BigDecimal> powersOf(std::uint64_t base, int count) {
  std::vector<BigDecimal> powers(static_cast<std::size_t>(count));
  powers[0][0] = 1;
  for (int j = 1; j < count; ++j) {
    powers[j] = times(powers[j - 1], base);
  }
  return powers;
}

// A float is m * 2^k with m < 2^24 and -149 <= k <= 104.
const std::vector<BigDecimal> kPowersOfTwo = powersOf(2, 105);
const std::vector<BigDecimal> kPowersOfFive = powersOf(5, 150);

// Decimal digits of a, without leading zeros; returns their count.
int decimalDigits(const BigDecimal& a, char* out) {
  char all[9 * kLimbCount];
  for (int i = 0; i < kLimbCount; ++i) {
    std::uint32_t limb = a[i];
    for (int d = 0; d < 9; ++d) {
      all[9 * (kLimbCount - i) - 1 - d] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
  }
  int first = 0;
  while (first < 9 * kLimbCount - 1 && all[first] == '0') ++first;
  const int length = 9 * kLimbCount - first;
  std::memcpy(out, all + first, static_cast<std::size_t>(length));
  return length;
}

// "1234" -> "1235", "999" -> "1000".
std::string incremented(std::string digits) {
  int i = static_cast<int>(digits.size()) - 1;
  while (i >= 0 && digits[i] == '9') {
    digits[i] = '0';
    --i;
  }
  if (i < 0) return "1" + digits;
  ++digits[i];
  return digits;
}

std::string referenceText(std::uint32_t bits) {
  const std::string sign = (bits >> 31) != 0 ? "-" : " ";
  const std::uint32_t exponentBits = (bits >> 23) & 0xff;
  const std::uint32_t fraction = bits & 0x7fffff;
  if (exponentBits == 0xff) {
    if (fraction == 0) return sign + "1.#INF";
    if (bits == 0xffc00000) return sign + "1.#IND";
    return sign + "1.#NAN";
  }
  if (exponentBits == 0 && fraction == 0) return " 0";

  // value = m * 2^k exactly; as a decimal: all digits of an integer N, the last
  // one standing for 10^lastPower.
  const std::uint64_t m = exponentBits == 0 ? fraction : (fraction | 0x800000);
  const int k = exponentBits == 0 ? -149 : static_cast<int>(exponentBits) - 150;
  const BigDecimal n = k >= 0 ? times(kPowersOfTwo[k], m) : times(kPowersOfFive[-k], m);
  int lastPower = k >= 0 ? 0 : k;
  char allDigits[9 * kLimbCount];
  const int length = decimalDigits(n, allDigits);

  // 16 significant digits, half up: the 17th digit alone tells whether the
  // remainder is at least half a unit.
  std::string digits(allDigits, static_cast<std::size_t>(std::min(length, 16)));
  if (length > 16) {
    lastPower += length - 16;
    if (allDigits[16] >= '5') digits = incremented(digits);
  }
  // Seven digits by the eighth of those sixteen.
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++lastPower;
  }
  if (digits.size() > 7) {
    const bool up = digits[7] >= '5';
    lastPower += static_cast<int>(digits.size()) - 7;
    digits.resize(7);
    if (up) digits = incremented(digits);
  }
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++lastPower;
  }

  const int count = static_cast<int>(digits.size());
  const int before = count + lastPower;  // digits in front of the point
  if (lastPower >= -7 && before <= 7) {
    if (before <= 0) return sign + "." + std::string(static_cast<std::size_t>(-before), '0') + digits;
    if (before < count) return sign + digits.substr(0, before) + "." + digits.substr(before);
    return sign + digits + std::string(static_cast<std::size_t>(before - count), '0');
  }
  const int power = before - 1;
  std::string text = sign;
  text += digits[0];
  if (count > 1) {
    text += '.';
    text.append(digits, 1);
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", power >= 0 ? '+' : '-', std::abs(power));
  return text + exponent;
}

// ---- Running the comparison over chunks of patterns, hashed in order.

constexpr std::uint64_t kChunkSize = 1 << 16;
constexpr int kReportedDifferences = 10;

struct Difference {
  std::uint32_t bits;
  std::string formatted;
  std::string reference;
};

struct Chunk {
  std::uint64_t first;  // bit pattern
  std::uint64_t count;
};

struct ChunkResult {
  bool ready = false;
  std::size_t chunk = 0;
  std::string texts;
  std::uint64_t differenceCount = 0;
  std::vector<Difference> differences;  // the first few
};

void checkChunk(const Chunk& chunk, ChunkResult& result) {
  result.texts.clear();
  result.differenceCount = 0;
  result.differences.clear();
  for (std::uint64_t pattern = chunk.first; pattern < chunk.first + chunk.count; ++pattern) {
    const auto bits = static_cast<std::uint32_t>(pattern);
    const std::string formatted = formatSingle(std::bit_cast<float>(bits));
    const std::string reference = referenceText(bits);
    if (formatted != reference) {
      if (result.differences.size() < kReportedDifferences) {
        result.differences.push_back({bits, formatted, reference});
      }
      ++result.differenceCount;
    }
    result.texts += formatted;
    result.texts += " \n";
  }
}

struct Summary {
  std::uint64_t patterns = 0;
  std::uint64_t differenceCount = 0;
  std::vector<Difference> differences;
  std::uint64_t hash = 0xcbf29ce484222325ull;
};

// Workers check chunks ahead of the hashing (main) thread, at most a window of
// chunks ahead, each into the result slot chunk % window.
Summary checkChunks(const std::vector<Chunk>& chunks, int threadCount) {
  const std::size_t window = 4 * static_cast<std::size_t>(threadCount);
  std::vector<ChunkResult> slots(window);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t nextChunk = 0;
  std::size_t hashedChunks = 0;

  auto work = [&] {
    for (;;) {
      std::unique_lock lock(mutex);
      const std::size_t c = nextChunk++;
      if (c >= chunks.size()) return;
      changed.wait(lock, [&] { return c < hashedChunks + window; });
      ChunkResult& slot = slots[c % window];
      lock.unlock();
      checkChunk(chunks[c], slot);
      lock.lock();
      slot.chunk = c;
      slot.ready = true;
      changed.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < threadCount; ++i) workers.emplace_back(work);

  Summary summary;
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    ChunkResult& slot = slots[c % window];
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return slot.ready && slot.chunk == c; });
    }
    for (unsigned char byte : slot.texts) {
      summary.hash ^= byte;
      summary.hash *= 0x100000001b3ull;
    }
    summary.patterns += chunks[c].count;
    summary.differenceCount += slot.differenceCount;
    for (const Difference& d : slot.differences) {
      if (summary.differences.size() < kReportedDifferences) summary.differences.push_back(d);
    }
    std::lock_guard lock(mutex);
    slot.ready = false;
    hashedChunks = c + 1;
    changed.notify_all();
  }
  for (std::thread& worker : workers) worker.join();
  return summary;
}

struct Range {
  std::uint64_t from;
  std::uint64_t to;  // inclusive
  bool toGiven;
};

bool parseHex(const char* text, std::uint64_t limit, std::uint64_t& value) {
  char* end = nullptr;
  value = std::strtoull(text, &end, 16);
  return *text != '\0' && *end == '\0' && value <= limit;
}

int usage() {
  std::fprintf(stderr, "usage: orbitals-number-check [--from HEX [--to HEX]]... [--threads N] [--expect-hash HEX]\n");
  return 2;
}

}  // namespace

}  // namespace orbitals

int main(int argc, char** argv) {
  using namespace orbitals;
  std::vector<Range> ranges;
  int threadCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool expectHash = false;
  std::uint64_t expectedHash = 0;
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    if (i + 1 >= argc) return usage();
    const char* argument = argv[++i];
    std::uint64_t value = 0;
    if (std::strcmp(option, "--from") == 0 && parseHex(argument, 0xffffffff, value)) {
      ranges.push_back({value, 0xffffffff, false});
    } else if (std::strcmp(option, "--to") == 0 && parseHex(argument, 0xffffffff, value)) {
      if (ranges.empty() || ranges.back().toGiven) ranges.push_back({0, 0, false});
      ranges.back().to = value;
      ranges.back().toGiven = true;
    } else if (std::strcmp(option, "--threads") == 0 && std::atoi(argument) > 0) {
      threadCount = std::atoi(argument);
    } else if (std::strcmp(option, "--expect-hash") == 0 && parseHex(argument, UINT64_MAX, value)) {
      expectHash = true;
      expectedHash = value;
    } else {
      return usage();
    }
  }
  if (ranges.empty()) ranges.push_back({0, 0xffffffff, true});

  std::vector<Chunk> chunks;
  for (const Range& range : ranges) {
    if (range.from > range.to) return usage();
    for (std::uint64_t first = range.from; first <= range.to; first += kChunkSize) {
      chunks.push_back({first, std::min(kChunkSize, range.to - first + 1)});
    }
  }

  const auto start = SteadyClock::now();
  const Summary summary = checkChunks(chunks, threadCount);
  const std::chrono::duration<double> elapsed = SteadyClock::now() - start;

  for (const Difference& d : summary.differences) {
    std::printf("difference at %08x: formatSingle \"%s\", reference \"%s\"\n", d.bits, d.formatted.c_str(),
                d.reference.c_str());
  }
  std::printf("patterns: %llu in %zu range(s)\n", static_cast<unsigned long long>(summary.patterns), ranges.size());
  std::printf("differences: %llu\n", static_cast<unsigned long long>(summary.differenceCount));
  std::printf("fnv1a64: %016llx\n", static_cast<unsigned long long>(summary.hash));
  std::printf("threads: %d, seconds: %.1f\n", threadCount, elapsed.count());
  const bool hashAsExpected = !expectHash || summary.hash == expectedHash;
  if (!hashAsExpected) std::printf("expected fnv1a64: %016llx\n", static_cast<unsigned long long>(expectedHash));
  return cli::finishStandardOutput(
      "orbitals-number-check", hashAsExpected && summary.differenceCount == 0 ? cli::kExitSuccess : cli::kExitFailure);
}
