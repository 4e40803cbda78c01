/*
 * Cuts incoming bytes into jobs, turns each job into LZ symbols, and hands the symbols to the
 * block splitter in input order. A full job goes either straight through a parser on the calling
 * thread or into two queues under one mutex: one from which workers claim jobs, one that owns them
 * and keeps their order. The calling thread alone empties the second queue, so the splitter is
 * never touched by a worker. Finish must follow the last Write, or the partly filled job is not
 * parsed.
 */
#include "archiver/lh5/parse_pool.h"

#include <algorithm>
#include <exception>

#include "archiver/lh5/match_finder.h"
#include "archiver/lh5/optimal_parser.h"

namespace morvik::archiver::lh5 {

namespace {
// Bytes parsed between two updates of the cost model.
constexpr std::size_t kStretchBytes = 16 * 1024;
}  // namespace

// Only one thread at a time uses a job: the caller fills it, one worker parses it without the
// lock, and the caller reads it again once done is set under the mutex.
struct ParsePool::Job {
    std::vector<std::uint8_t> input;  // history, then the new bytes
    std::size_t history = 0;          // bytes of history at the front of input
    std::vector<LzSymbol> symbols;
    std::exception_ptr error;
    bool done = false;
};

// What one thread needs to parse jobs; reused from job to job.
class ParsePool::Parser {
  public:
    // Sized for the largest job, a full window of history plus kJobBytes of new data.
    Parser() : finder_(kWindowSize + kJobBytes) {}

    void Run(Job& job) {
        finder_.Load(job.input);
        parser_.Reset();
        job.symbols.clear();
        // The history is only entered in the chains: parsing it as well, for a cost model
        // learnt before the first stretch, cost a tenth of the time and compressed a little
        // worse than pricing the first stretch twice (0.06 % on text).
        for (std::size_t pos = 0; pos < job.history && pos + kMinMatch <= finder_.end(); ++pos) {
            finder_.Insert(pos);
        }
        // A full job of 64 KiB makes four stretches of 16 KiB, each priced with what the ones
        // before it taught.
        for (std::size_t at = job.history; at < job.input.size(); at += kStretchBytes) {
            const std::size_t end = std::min(job.input.size(), at + kStretchBytes);
            parser_.Parse(finder_, at, end, job.symbols);
        }
    }

  private:
    MatchFinder finder_;
    OptimalParser parser_;
};

ParsePool::ParsePool(unsigned threads, BlockSplitter& blocks)
    : threads_(std::max(threads, 1u)), blocks_(blocks), filling_(std::make_unique<Job>()) {
    filling_->input.reserve(kJobBytes);
}

std::unique_ptr<ParsePool::Parser>& ParsePool::SpareParser() {
    thread_local std::unique_ptr<Parser> spare;
    return spare;
}

ParsePool::~ParsePool() {
    // If the slot is already taken, this pool's parser is simply freed with the pool.
    if (inline_parser_ && !SpareParser()) {
        SpareParser() = std::move(inline_parser_);
    }
    {
        // Set under the mutex, so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : workers_) {
        t.join();
    }
}

void ParsePool::Write(std::span<const std::uint8_t> data) {
    while (!data.empty()) {
        Job& job = *filling_;
        // History does not count towards the job: with 8192 bytes of it and 70000 in input, room
        // is 8192 + 65536 - 70000 = 3728.
        const std::size_t room = job.history + kJobBytes - job.input.size();
        const std::size_t take = std::min(room, data.size());
        job.input.insert(job.input.end(), data.begin(),
                         data.begin() + static_cast<std::ptrdiff_t>(take));
        data = data.subspan(take);
        if (job.input.size() == job.history + kJobBytes) {
            Submit(false);
        }
    }
}

void ParsePool::Finish() {
    if (filling_->input.size() > filling_->history) {
        Submit(true);
    }
    Drain(true);
}

std::span<const std::uint8_t> ParsePool::tail() const {
    return tail_;
}

void ParsePool::Submit(bool last) {
    std::unique_ptr<Job> job = std::move(filling_);
    // The next job starts with the last window of this one as its history.
    filling_ = std::make_unique<Job>();
    const std::size_t history = std::min(job->input.size(), kWindowSize);
    filling_->input.reserve(history + kJobBytes);
    filling_->input.assign(job->input.end() - static_cast<std::ptrdiff_t>(history),
                           job->input.end());
    filling_->history = history;
    // Taken from input with its history, so a last job of a few bytes still yields a full tail
    // when earlier data exists.
    const std::size_t keep = std::min(job->input.size(), kMaxMatch + 1);
    tail_.assign(job->input.end() - static_cast<std::ptrdiff_t>(keep), job->input.end());

    // A single job (a small input) is not worth starting threads for.
    if (threads_ == 1 || (last && workers_.empty())) {
        if (!inline_parser_) {
            inline_parser_ = std::move(SpareParser());
        }
        if (!inline_parser_) {
            inline_parser_ = std::make_unique<Parser>();
        }
        inline_parser_->Run(*job);
        for (const LzSymbol s : job->symbols) {
            blocks_.Add(s);
        }
        return;
    }
    if (workers_.empty()) {
        StartWorkers();
    }
    {
        std::lock_guard lock(mutex_);
        // The plain pointer must be queued before the next line moves the owner away.
        unclaimed_.push_back(job.get());
        in_order_.push_back(std::move(job));
    }
    work_ready_.notify_one();
    Drain(false);
}

void ParsePool::StartWorkers() {
    workers_.reserve(threads_);
    for (unsigned i = 0; i < threads_; ++i) {
        workers_.emplace_back([this] { WorkerLoop(); });
    }
}

void ParsePool::Drain(bool wait_all) {
    // With 4 threads the limit is 8: submitting a ninth job waits for the oldest.
    const std::size_t max_in_flight = 2 * static_cast<std::size_t>(threads_);
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            if (in_order_.empty()) {
                return;
            }
            const bool must_wait = wait_all || in_order_.size() > max_in_flight;
            if (!in_order_.front()->done) {
                if (!must_wait) {
                    return;
                }
                // Only the calling thread adds or removes entries here, so the front stays the
                // same job during the wait.
                job_done_.wait(lock, [this] { return in_order_.front()->done; });
            }
            job = std::move(in_order_.front());
            in_order_.pop_front();
        }
        if (job->error) {
            std::rethrow_exception(job->error);
        }
        // Runs without the lock, so workers can go on claiming and finishing jobs.
        for (const LzSymbol s : job->symbols) {
            blocks_.Add(s);
        }
    }
}

void ParsePool::WorkerLoop() {
    Parser parser;
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            work_ready_.wait(lock, [this] { return stopping_ || !unclaimed_.empty(); });
            if (stopping_) {
                return;
            }
            job = unclaimed_.front();
            unclaimed_.pop_front();
        }
        try {
            parser.Run(*job);
        } catch (...) {
            job->error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // From here the caller may take and destroy the job, so the worker must not touch it
            // again.
            job->done = true;
        }
        job_done_.notify_all();
    }
}

}  // namespace morvik::archiver::lh5
