// Secret: page-backed storage that is wiped and kept out of core dumps.
#include "db/Secret.h"

#include <cstring>
#include <new>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace db {

void WipeString(std::string& s)
{
    if (!s.empty())
        explicit_bzero(s.data(), s.size());
    s.clear();
}

Secret::Secret(Secret&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this != &other) {
        Clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void Secret::Assign(std::string_view text)
{
    Clear();
    if (text.empty())
        return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t capacity = (text.size() + page - 1) / page * page;
    void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Both are best effort: a core dump or swap is what they keep it from,
    // and a system that refuses them still gets the wiping.
    madvise(p, capacity, MADV_DONTDUMP);
    mlock(p, capacity);
    data_ = static_cast<char*>(p);
    capacity_ = capacity;
    size_ = text.size();
    std::memcpy(data_, text.data(), size_);
}

void Secret::Clear()
{
    if (!data_)
        return;
    explicit_bzero(data_, capacity_);
    munlock(data_, capacity_);
    munmap(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

} // namespace db
