/*
 * Times a set of closures over one pair of buffers and prints them relative to memcpy. The block
 * lengths of one full period of the schedule are collected first, and the measured part of the
 * buffer is a whole number of such cycles, so that each closure handles the same bytes. The
 * closures then take turns, one sample each per round, before the medians are printed. They
 * capture locals by reference, so the buffers, keys and cycle must stay in place until the rounds
 * are over.
 */
#include "block_loops.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "files/block_schedule.h"
#include "keys/block_transform.h"
#include "statistics.h"

namespace morvik::bench {

namespace {

constexpr std::size_t kBytes = 1 << 20;
// 64 passes over 1 MiB at 10 GB/s take about 6.7 ms, far above the clock's resolution.
constexpr int kPasses = 64;  // over the buffer per sample, so that one sample takes milliseconds

// A code as registration makes them: 24 letters and digits.
std::string SampleCode() {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The fixed seed gives the same code in every run, so that results can be compared.
    std::mt19937 rng(20);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string code(24, ' ');
    for (char& ch : code) {
        ch = alphabet[pick(rng)];
    }
    return code;
}

const char* LoopsName(keys::BlockLoops loops) {
    switch (loops) {
        case keys::BlockLoops::kScalar:
            return "scalar";
        case keys::BlockLoops::kSsse3:
            return "SSSE3";
        case keys::BlockLoops::kAvx2:
            return "AVX2";
        case keys::BlockLoops::kAvx512:
            return "AVX-512";
    }
    return "?";
}

// seconds gets one entry per round, each the time of kPasses calls to work.
struct Contender {
    std::string name;
    std::function<void()> work;
    std::vector<double> seconds;
};

}  // namespace

void MeasureBlockLoops(int rounds) {
    const std::string code = SampleCode();
    const files::BlockSchedule schedule(code);
    std::vector<std::size_t> cycle;
    std::size_t cycle_bytes = 0;
    for (std::size_t i = 0; i < schedule.period(); ++i) {
        cycle.push_back(schedule.Length(i));
        cycle_bytes += cycle.back();
    }
    // For a cycle of 1,000 bytes this is 1,048 cycles and 1,048,000 bytes; the rest of the buffer
    // stays unused. A cycle longer than kBytes would give 0 and leave nothing to measure.
    const std::size_t cycles = kBytes / cycle_bytes;
    const std::size_t bytes = cycles * cycle_bytes;

    std::vector<std::uint8_t> in(kBytes);
    std::vector<std::uint8_t> out(kBytes);
    std::mt19937 rng(1);
    for (auto& b : in) {
        b = static_cast<std::uint8_t>(rng());
    }

    std::vector<Contender> contenders;
    // memcpy has to stay first: the table takes contenders.front() as its reference.
    contenders.push_back(
        {"memcpy (reference)", [&] { std::memcpy(out.data(), in.data(), bytes); }, {}});
    std::uint32_t crc = 0;
    contenders.push_back({"CRC-32", [&] { crc = base::Crc32(crc, in.data(), bytes); }, {}});
    std::vector<keys::BlockKey> keys;
    // The closures keep references to the elements, so the vector must not reallocate; 4 is the
    // number of loops tried below and has to grow with that list.
    keys.reserve(4);
    for (const keys::BlockLoops loops : {keys::BlockLoops::kScalar, keys::BlockLoops::kSsse3,
                                         keys::BlockLoops::kAvx2, keys::BlockLoops::kAvx512}) {
        if (!keys::HasBlockLoops(loops)) {
            continue;
        }
        const keys::BlockKey& key = keys.emplace_back(code, loops);
        const std::string name = LoopsName(loops);
        contenders.push_back({name + " encrypt, a call per block",
                              [&] {
                                  std::size_t at = 0;
                                  for (std::size_t c = 0; c < cycles; ++c) {
                                      for (const std::size_t n : cycle) {
                                          key.Encrypt(in.data() + at, out.data() + at, n);
                                          at += n;
                                      }
                                  }
                              },
                              {}});
        contenders.push_back({name + " encrypt, a call per cycle",
                              [&] {
                                  for (std::size_t c = 0; c < cycles; ++c) {
                                      key.EncryptRun(in.data() + c * cycle_bytes,
                                                     out.data() + c * cycle_bytes, cycle);
                                  }
                              },
                              {}});
        // Decrypting runs over the same random input and not over encrypted data: the result is
        // timed, not checked.
        contenders.push_back({name + " decrypt, a call per cycle",
                              [&] {
                                  for (std::size_t c = 0; c < cycles; ++c) {
                                      key.DecryptRun(in.data() + c * cycle_bytes,
                                                     out.data() + c * cycle_bytes, cycle);
                                  }
                              },
                              {}});
    }

    for (int round = 0; round < rounds; ++round) {
        // Taking turns spreads a slow spell of the machine over all contenders, and the median
        // then discounts the samples it hit.
        for (Contender& contender : contenders) {
            const auto start = std::chrono::steady_clock::now();
            for (int pass = 0; pass < kPasses; ++pass) {
                contender.work();
            }
            const auto stop = std::chrono::steady_clock::now();
            contender.seconds.push_back(std::chrono::duration<double>(stop - start).count());
        }
    }

    std::printf(
        "\nblock loops on 1 MiB in the caches, code of %zu characters (cycle %zu bytes), "
        "%d interleaved rounds, medians\n",
        code.size(), cycle_bytes, rounds);
    std::printf("  %-40s %8s %10s %10s\n", "loop", "GB/s", "us/MiB", "vs memcpy");
    const double reference = Median(contenders.front().seconds);
    for (const Contender& contender : contenders) {
        const double s = Median(contender.seconds);
        const double total = static_cast<double>(bytes) * kPasses;
        // GB are 10^9 bytes but MiB 2^20: 64 MiB in 10 ms is 6.7 GB/s and about 156 us/MiB.
        std::printf("  %-40s %8.1f %10.1f %10.2f\n", contender.name.c_str(), total / s / 1e9,
                    s / (total / (1 << 20)) * 1e6, s / reference);
    }
    // Keeps the CRC's work from being optimised away.
    std::printf("  (CRC %08x)\n", static_cast<unsigned>(crc));
}

}  // namespace morvik::bench
