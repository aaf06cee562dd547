// Secret: text that must not linger in memory, such as a password. It lives
// in pages of its own that are kept out of core dumps and out of swap where
// the system allows, and is overwritten when replaced or destroyed. Copies
// a caller makes (a std::string it asks for) are the caller's to wipe, with
// WipeString.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace db {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string_view text) { Assign(text); }
    ~Secret() { Clear(); }
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    void Assign(std::string_view text);
    // Overwrites the text and gives its pages back.
    void Clear();

    bool Empty() const { return size_ == 0; }
    std::string_view View() const { return {data_, size_}; }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;   // bytes mapped
};

// Overwrites the characters of `s` (the compiler may not drop it) and empties it.
void WipeString(std::string& s);

} // namespace db
