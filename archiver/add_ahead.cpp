#include "archiver/add_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "archiver/lh5/lh5_encoder.h"
#include "base/posix_io.h"

namespace morvik::archiver {

namespace {

// Reads a regular file of at most kMaxPackedInMemory bytes whole, with its identity at that
// time; nothing for anything else. Never waits on a pipe or a device.
std::optional<AddAhead::Packed> ReadAndPack(const std::string& path,
                                            std::vector<std::uint8_t>& buffer) {
    const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > kMaxPackedInMemory) {
        return std::nullopt;
    }
    // A byte to spare to see that the file has not grown.
    buffer.resize(static_cast<std::size_t>(st.st_size) + 1);
    const ssize_t got = base::ReadFully(fd.get(), buffer.data(), buffer.size());
    if (got != st.st_size) {
        return std::nullopt;
    }
    AddAhead::Packed p;
    p.member = PackMember({buffer.data(), static_cast<std::size_t>(got)});
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    p.size = st.st_size;
    p.mtime_s = st.st_mtim.tv_sec;
    p.mtime_ns = st.st_mtim.tv_nsec;
    p.ctime_s = st.st_ctim.tv_sec;
    p.ctime_ns = st.st_ctim.tv_nsec;
    return p;
}

}  // namespace

class AddAhead::Impl {
  public:
    Impl(std::vector<std::string> paths, unsigned threads)
        : paths_(std::move(paths)), slots_(paths_.size()) {
        if (threads < 2 || paths_.size() < 2) {
            return;  // on one processor the caller's thread packs at least as fast alone
        }
        const unsigned n = std::min<std::size_t>(threads, paths_.size());
        workers_.reserve(n);
        for (unsigned i = 0; i < n; ++i) {
            workers_.emplace_back([this] { WorkerLoop(); });
        }
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        room_.notify_all();
        for (std::thread& t : workers_) {
            t.join();
        }
    }

    std::optional<Packed> Take(const std::string& path) {
        std::unique_lock lock(mutex_);
        std::size_t k = cursor_;
        while (k < paths_.size() && paths_[k] != path) {
            ++k;
        }
        if (k == paths_.size() || workers_.empty()) {
            return std::nullopt;
        }
        for (; cursor_ < k; ++cursor_) {
            Drop(slots_[cursor_]);
        }
        cursor_ = k + 1;
        // A file no thread has claimed yet stays unclaimed: AddFile packs it itself.
        next_ = std::max(next_, cursor_);
        Slot& slot = slots_[k];
        done_.wait(lock, [&] { return slot.state != State::kPacking; });
        std::optional<Packed> found;
        found.swap(slot.packed);
        if (found) {
            held_ -= found->member.data.size();
        }
        Drop(slot);
        room_.notify_all();
        return found;
    }

  private:
    enum class State { kWaiting, kPacking, kDone };
    struct Slot {
        State state = State::kWaiting;
        bool dropped = false;  // taken or passed over: what a thread packs for it is not kept
        std::optional<Packed> packed;
    };

    // Under mutex_.
    void Drop(Slot& slot) {
        if (slot.packed) {
            held_ -= slot.packed->member.data.size();
            slot.packed.reset();
        }
        slot.dropped = true;
    }

    void WorkerLoop() {
        std::vector<std::uint8_t> buffer;
        for (;;) {
            std::size_t k = 0;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] { return stopping_ || held_ < kHeldBytes; });
                if (stopping_ || next_ >= paths_.size()) {
                    return;
                }
                k = next_++;
                slots_[k].state = State::kPacking;
            }
            std::optional<Packed> packed;
            try {
                packed = ReadAndPack(paths_[k], buffer);
            } catch (...) {
                // AddFile packs it again and reports what went wrong.
            }
            {
                std::lock_guard lock(mutex_);
                Slot& slot = slots_[k];
                slot.state = State::kDone;
                if (packed && !slot.dropped) {
                    held_ += packed->member.data.size();
                    slot.packed = std::move(packed);
                }
            }
            done_.notify_all();
        }
    }

    const std::vector<std::string> paths_;
    std::mutex mutex_;
    std::condition_variable room_;  // held_ went down, or stopping_
    std::condition_variable done_;  // a slot was packed
    std::vector<Slot> slots_;
    std::size_t next_ = 0;    // the next slot to claim
    std::size_t cursor_ = 0;  // slots before it are taken or passed over
    std::size_t held_ = 0;    // compressed bytes waiting in slots
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

AddAhead::AddAhead(std::vector<std::string> file_paths)
    : AddAhead(std::move(file_paths), Lh5Encoder::DefaultThreads()) {}
AddAhead::AddAhead(std::vector<std::string> file_paths, unsigned threads)
    : impl_(std::make_unique<Impl>(std::move(file_paths), threads)) {}
AddAhead::~AddAhead() = default;

std::optional<AddAhead::Packed> AddAhead::Take(const std::string& file_path) {
    return impl_->Take(file_path);
}

}  // namespace morvik::archiver
