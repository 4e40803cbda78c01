#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "archiver/lh5/block_splitter.h"
#include "archiver/lh5/lz_symbol.h"

namespace morvik::archiver::lh5 {

// Parses the input in jobs of kJobBytes, each with the window of data before it as history,
// on worker threads when there is more than one job and more than one thread. Every job is
// parsed the same way whatever runs it, so the output depends on the data alone. Symbols go
// to the block splitter in input order. Memory stays bounded: at most twice as many jobs as
// threads are in flight, each under 400 KiB with its symbols.
class ParsePool {
  public:
    ParsePool(unsigned threads, BlockSplitter& blocks);
    ~ParsePool();
    ParsePool(const ParsePool&) = delete;
    ParsePool& operator=(const ParsePool&) = delete;

    void Write(std::span<const std::uint8_t> data);
    // Parses what is left and waits until every symbol has been handed over.
    void Finish();
    // The last bytes of the input: up to kMaxMatch + 1 of them.
    std::span<const std::uint8_t> tail() const;

    // New input bytes per job. Each job's matches end inside it and its cost model is learnt
    // from its history, so longer jobs lose a little less (0.1 % from 64 to 128 KiB on
    // text); shorter ones spread mid-sized files over more threads and keep memory down.
    static constexpr std::size_t kJobBytes = 64 * 1024;

  private:
    struct Job;
    class Parser;

    void Submit(bool last);
    void Drain(bool wait_all);
    void WorkerLoop();
    void StartWorkers();
    // The parser that the calling thread keeps between pools: building one (tables of about
    // 0.4 MiB) costs more than parsing a small member.
    static std::unique_ptr<Parser>& SpareParser();

    const unsigned threads_;
    BlockSplitter& blocks_;
    std::unique_ptr<Job> filling_;  // the job receiving input
    std::vector<std::uint8_t> tail_;
    std::unique_ptr<Parser> inline_parser_;  // parses when no worker runs

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable job_done_;
    std::deque<std::unique_ptr<Job>> in_order_;  // submitted jobs, oldest first
    std::deque<Job*> unclaimed_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace morvik::archiver::lh5
