/*
 * Keeps secrets in anonymous pages of their own and wipes them before the pages go back to the
 * system. Each SecretBytes that owns pages also holds an UndumpableScope; the scopes share one
 * counter under a mutex, so the process setting changes only when the first begins and the last
 * ends. Moving hands over pages and scope together and leaves the source with no capacity.
 */
#include "base/secret_bytes.h"

#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <mutex>
#include <new>
#include <utility>

namespace morvik::base {

namespace {

struct Dumpability {
    std::mutex mutex;
    int scopes = 0;
    int before = 1;
};

// Never destroyed: a scope may end while static destructors run.
Dumpability& TheDumpability() {
    static auto* dumpability = new Dumpability;
    return *dumpability;
}

std::size_t PageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace

void WipeBytes(void* data, std::size_t size) {
    if (data != nullptr && size != 0) {
        ::explicit_bzero(data, size);
    }
}

UndumpableScope::UndumpableScope() {
    Dumpability& dumpability = TheDumpability();
    const std::lock_guard lock(dumpability.mutex);
    if (dumpability.scopes++ == 0) {
        const int before = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        // A failed query gives -1; the last scope then restores 1, the ordinary dumpable state.
        dumpability.before = before >= 0 ? before : 1;
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    }
}

UndumpableScope::~UndumpableScope() {
    Dumpability& dumpability = TheDumpability();
    const std::lock_guard lock(dumpability.mutex);
    if (--dumpability.scopes == 0) {
        ::prctl(PR_SET_DUMPABLE, dumpability.before, 0, 0, 0);
    }
}

SecretBytes::SecretBytes(std::size_t capacity) : capacity_(capacity) {
    // Undumpable before the first byte of the secret can arrive.
    undumpable_ = new UndumpableScope;
    const std::size_t page = PageSize();
    // Rounds up to whole pages, with one page for a zero capacity because mmap refuses a length of
    // 0. With 4096-byte pages, 100 gives 4096 and 4097 gives 8192.
    mapped_ = (capacity == 0 ? 1 : (capacity + page - 1) / page) * page;
    void* pages = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
    if (pages == MAP_FAILED) {
        // The destructor does not run when the constructor throws, so the scope must be ended
        // here.
        delete undumpable_;
        throw std::bad_alloc();
    }
    bytes_ = static_cast<char*>(pages);
    // Both are protections on top of the wipe and the undumpable process; a system that
    // refuses them (a low RLIMIT_MEMLOCK) still gets those.
    ::madvise(pages, mapped_, MADV_DONTDUMP);
    ::mlock(pages, mapped_);
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, 0)),
      size_(std::exchange(other.size_, 0)),
      undumpable_(std::exchange(other.undumpable_, nullptr)) {}

SecretBytes::~SecretBytes() {
    if (bytes_ != nullptr) {
        WipeBytes(bytes_, mapped_);
        ::munlock(bytes_, mapped_);
        ::munmap(bytes_, mapped_);
    }
    delete undumpable_;
}

bool SecretBytes::PushBack(char byte) {
    if (size_ == capacity_) {
        return false;
    }
    bytes_[size_++] = byte;
    return true;
}

void SecretBytes::Resize(std::size_t size) {
    size_ = size < capacity_ ? size : capacity_;
    // Wipes to the end of the mapping, not just the old size, since bytes written through room()
    // are not counted in size_.
    WipeBytes(bytes_ + size_, mapped_ - size_);
}

void SecretBytes::Clear() {
    Resize(0);
}

}  // namespace morvik::base
