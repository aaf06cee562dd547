// Watches: the expressions a user watches in one program tab, with the
// values they had at the latest stop. The list stays with its tab across
// debug runs; the values are read again at every stop.
//
// Thread use: the list on the UI thread; ReadAll on any thread while the
// list is not changed.
#pragma once

#include "debugger/GetValue.h"

#include <string>
#include <vector>

struct TWatch {
    std::string Expression;   // as the user wrote it, blanks trimmed
    std::string Value;        // empty when not stopped
};

class TWatchList {
public:
    // Adds an expression; throws std::invalid_argument (with what is wrong)
    // when it is no well-formed expression. An expression already watched
    // is not added twice. Returns its index.
    int Add(const std::string& expression);
    // Nothing outside the list.
    void Remove(int index);
    void Clear() { Items_.clear(); }

    // Reads every value at a stop (see WatchValue); one value at `index` only
    // when index >= 0. Throws EOraError.
    void ReadAll(const TValueSource& read);
    void Read(int index, const TValueSource& read);
    // Not stopped: no values.
    void ClearValues();

    const std::vector<TWatch>& Items() const { return Items_; }
    int Count() const { return static_cast<int>(Items_.size()); }

private:
    std::vector<TWatch> Items_;
};
