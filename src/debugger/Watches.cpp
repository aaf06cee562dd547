// Watches: adding, removing and reading a tab's watch expressions.
#include "debugger/Watches.h"

#include "catalog/TextRules.h"
#include "debugger/ClientExpression.h"

#include <stdexcept>

int TWatchList::Add(const std::string& expression)
{
    const std::string text(TrimBlanks(expression));
    if (const std::string error = CheckExpression(text); !error.empty())
        throw std::invalid_argument("Cannot watch \"" + text + "\": " + error);
    for (std::size_t i = 0; i < Items_.size(); ++i)
        if (Items_[i].Expression == text)
            return static_cast<int>(i);
    Items_.push_back({text, {}});
    return Count() - 1;
}

void TWatchList::Remove(int index)
{
    if (index >= 0 && index < Count())
        Items_.erase(Items_.begin() + index);
}

void TWatchList::Read(int index, const TValueSource& read)
{
    if (index >= 0 && index < Count())
        Items_[static_cast<std::size_t>(index)].Value =
            WatchValue(Items_[static_cast<std::size_t>(index)].Expression, read);
}

void TWatchList::ReadAll(const TValueSource& read)
{
    for (int i = 0; i < Count(); ++i)
        Read(i, read);
}

void TWatchList::ClearValues()
{
    for (TWatch& watch : Items_)
        watch.Value.clear();
}
