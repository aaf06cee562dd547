// SmartQuery: opening a query and reading its fields.
#include "db/SmartQuery.h"

#include "db/OraSQL.h"

#include <stdexcept>

namespace {
const db::OraValue nullValue;
}

const db::OraValue& TOraField::value() const
{
    return query_->valueAt(index_);
}

std::string TOraField::AsString() const
{
    return value().value_or(std::string());
}

int64_t TOraField::AsLargeInt() const
{
    TOraParam p("", TParamDirection::In, TOraDataType::Number);
    p.SetValue(value());
    return p.AsLargeInt();
}

int TOraField::AsInteger() const
{
    TOraParam p("", TParamDirection::In, TOraDataType::Number);
    p.SetValue(value());
    return p.AsInteger();
}

std::string TOraField::AsNumber() const
{
    TOraParam p("", TParamDirection::In, TOraDataType::Number);
    p.SetValue(value());
    return p.AsNumber();
}

std::optional<db::OraDate> TOraField::AsDate() const
{
    const db::OraValue& v = value();
    if (v.IsNull())
        return std::nullopt;
    if (auto date = v.AsDate())
        return date;
    throw std::invalid_argument("'" + *v + "' is not a valid date");
}

void TSmartQuery::Open()
{
    Close();
    if (fetchAll_) {
        // Every row is read under the statement's own lock: a lease would let
        // a statement from another thread close the cursor between ranges.
        std::vector<db::DriverColumn> columns;
        std::vector<std::vector<db::OraValue>> rows;
        const db::DriverResult result = run([&](db::DriverResult& r) {
            if (!r.cursor)
                return;
            columns = r.cursor->columns();
            for (;;) {
                rows.emplace_back().reserve(columns.size());
                if (!r.cursor->fetch(rows.back())) {
                    rows.pop_back();
                    break;
                }
            }
        });
        opened(columns, std::move(rows), result);
        return;
    }
    db::CursorLease lease = runLeased();
    std::vector<std::vector<db::OraValue>> rows;
    lease.Fetch(rows, static_cast<size_t>(fetchRows_));
    const db::DriverResult& result = lease.Result();
    const std::vector<db::DriverColumn> columns = lease.Columns();
    lease_ = std::move(lease);
    opened(columns, std::move(rows), result);
}

void TSmartQuery::opened(const std::vector<db::DriverColumn>& columns, std::vector<std::vector<db::OraValue>> rows,
                         const db::DriverResult& result)
{
    for (size_t i = 0; i < columns.size(); ++i)
        fields_.emplace_back(*this, static_cast<int>(i), columns[i]);
    rows_ = std::move(rows);
    row_ = 0;
    rowsAffected_ = result.rowCount;
    active_ = true;
    if (result.warningCode != 0)
        throw db::WarningError(result.warningCode, result.warningText);
}

void TSmartQuery::Next()
{
    if (row_ < rows_.size())
        ++row_;
    // Past the rows read: the lease reads the next range, none once
    // exhausted, or raises why its session closed it.
    if (row_ == rows_.size())
        lease_.Fetch(rows_, static_cast<size_t>(fetchRows_));
}

void TSmartQuery::Close()
{
    lease_.Close();
    fields_.clear();
    rows_.clear();
    row_ = 0;
    active_ = false;
}

const TOraField& TSmartQuery::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw std::out_of_range("Field index " + std::to_string(index) + " out of range");
    return fields_[static_cast<size_t>(index)];
}

const TOraField* TSmartQuery::FindField(const std::string& name) const
{
    for (const auto& f : fields_)
        if (db::SameName(f.FieldName(), name))
            return &f;
    return nullptr;
}

const TOraField& TSmartQuery::FieldByName(const std::string& name) const
{
    if (const TOraField* f = FindField(name))
        return *f;
    throw std::invalid_argument("Field '" + name + "' not found");
}

const db::OraValue& TSmartQuery::valueAt(int column) const
{
    if (Eof() || column < 0 || static_cast<size_t>(column) >= rows_[row_].size())
        return nullValue;
    return rows_[row_][static_cast<size_t>(column)];
}
