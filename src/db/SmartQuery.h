// SmartQuery: a query: open it, walk its rows, read fields by position or
// by name. By default opening reads every row, so the session is free for
// other statements while the rows are walked; a query may instead keep its
// cursor open and read its rows in ranges as they are walked.
#pragma once

#include "db/OraCommand.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TSmartQuery;

// One column of the open query, read at the current row.
class TOraField {
public:
    TOraField(const TSmartQuery& query, int index, db::DriverColumn column)
        : query_(&query), index_(index), column_(std::move(column)) {}

    const std::string& FieldName() const { return column_.name; }
    db::DriverColumn::Type DataType() const { return column_.type; }

    bool IsNull() const { return !value().has_value(); }
    // NULL reads as "" and 0. AsInteger rounds a fraction and throws
    // std::invalid_argument for text that is no integer.
    std::string AsString() const;
    int AsInteger() const;
    int64_t AsLargeInt() const;
    const db::OraValue& Value() const { return value(); }
    // Typed readers. AsNumber gives a NUMBER's exact decimal text ("" for
    // NULL) and throws std::invalid_argument for text that is no number.
    // AsDate gives a DATE with its century and time (nullopt for NULL) and
    // throws std::invalid_argument for a value that is no date.
    std::string AsNumber() const;
    std::optional<db::OraDate> AsDate() const;

private:
    const db::OraValue& value() const;

    const TSmartQuery* query_;
    int index_;
    db::DriverColumn column_;
};

class TSmartQuery : public TOraCommand {
public:
    explicit TSmartQuery(TOraSession* session = nullptr) : TOraCommand(session) {}

    // Runs the text; a query's rows are read at once. Positions on the first
    // row. Throws EOraError; the query then stays closed. Any other
    // statement may be opened too (it has no fields): its Out values are
    // read back, and a server warning such as ORA-24344 is raised after the
    // effects were kept, as TOraSQL::Execute does.
    void Open();
    void Close();
    bool Active() const { return active_; }

    // On (the default): Open reads every row. Off: Open keeps the cursor open
    // under a lease (db::CursorLease) and reads FetchRows() rows, and Next
    // reads the next range when it steps past the rows read; RecordCount
    // counts the rows read so far. Another statement on the session closes
    // the lease, and Next then throws EOraError ORA-01001.
    bool FetchAll() const { return fetchAll_; }
    void SetFetchAll(bool on) { fetchAll_ = on; }
    int FetchRows() const { return fetchRows_; }
    void SetFetchRows(int rows) { fetchRows_ = rows < 1 ? 1 : rows; }

    void First() { row_ = 0; }
    void Next();
    bool Eof() const { return row_ >= rows_.size(); }
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    int RecNo() const { return static_cast<int>(row_); }
    // Rows the last statement touched when it was DML.
    int64_t RowsAffected() const { return rowsAffected_; }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Throws std::out_of_range for a position outside 0..FieldCount()-1.
    const TOraField& Fields(int index) const;
    // Case-insensitive; nullptr when absent.
    const TOraField* FindField(const std::string& name) const;
    // Throws std::invalid_argument naming a missing field.
    const TOraField& FieldByName(const std::string& name) const;

private:
    friend class TOraField;
    const db::OraValue& valueAt(int column) const;
    // Takes the columns and first rows of a query just run.
    void opened(const std::vector<db::DriverColumn>& columns, std::vector<std::vector<db::OraValue>> rows,
                const db::DriverResult& result);

    std::vector<TOraField> fields_;
    std::vector<std::vector<db::OraValue>> rows_;
    db::CursorLease lease_;
    bool fetchAll_ = true;
    int fetchRows_ = 500;
    size_t row_ = 0;
    int64_t rowsAffected_ = 0;
    bool active_ = false;
};
