// SqlHighlighter: the SQL highlighter every program tab shares (SynSQLSyn1):
// Oracle's SQL and PL/SQL keywords, comments in red, and the connected
// schema's table names in blue.
#pragma once

#include <Qsci/qscilexersql.h>

#include <QFont>
#include <QStringList>

class TSynSQLSyn : public QsciLexerSQL {
    Q_OBJECT
public:
    explicit TSynSQLSyn(QObject* parent = nullptr);

    const char* keywords(int set) const override;

    // Replaces the table names; the editors using this highlighter must be
    // given it again to recolour (the editor frame does that).
    void SetTableNames(const QStringList& names);
    const QStringList& TableNames() const { return tableNames_; }

    // The font of every style.
    void SetEditorFont(const QFont& font);

private:
    QStringList tableNames_;
    QByteArray tableKeywords_;   // lower case, blank-separated
};

// The editor font: "굴림체" where it exists, else an installed monospace font
// that can show Korean.
QFont EditorFont();
