#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace morvik::base {

// Overwrites size bytes at data with zeros, in a way the compiler may not leave out as a dead
// store.
void WipeBytes(void* data, std::size_t size);

// Makes the process undumpable (no core dump, no debugger attached by an ordinary user) while
// at least one exists; the last one to go gives back the setting from before the first.
// Anything may create one, from any thread.
class UndumpableScope {
  public:
    UndumpableScope();
    ~UndumpableScope();
    UndumpableScope(const UndumpableScope&) = delete;
    UndumpableScope& operator=(const UndumpableScope&) = delete;
};

// Room of a fixed size for a secret, a typed password: its pages of their own are left out of
// core dumps and, where the limits allow it, kept out of swap; they are wiped when it goes,
// and the process is undumpable meanwhile (UndumpableScope). Nothing in it is ever copied to
// a buffer that grows, so no unwiped copy is left behind. Throws std::bad_alloc when the pages
// cannot be had.
class SecretBytes {
  public:
    explicit SecretBytes(std::size_t capacity);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&&) = delete;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_, size_}; }
    // All of the room, for writing into; Resize then says how much holds the secret.
    std::span<char> room() { return {bytes_, capacity_}; }

    // Appends one byte; false, with nothing changed, when the room is full.
    bool PushBack(char byte);
    // Keeps the first size bytes (at most capacity()) and wipes the rest.
    void Resize(std::size_t size);
    // Wipes everything and makes it empty.
    void Clear();

  private:
    char* bytes_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t mapped_ = 0;
    std::size_t size_ = 0;
    UndumpableScope* undumpable_ = nullptr;
};

}  // namespace morvik::base
