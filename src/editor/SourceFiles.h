// SourceFiles: a program tab's text saved to and loaded from a file
// ("Save PL/SQL As..." and "Load PL/SQL..."). Files are UTF-8; the file
// dialogs and questions go through the modal interface.
//
// UI thread only.
#pragma once

#include <QString>

#include <stdexcept>

class IModalUi;
class TPLSQLTabSheet;

// A file that could not be written or read; the message names the file.
class ESourceFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `text` as UTF-8 (no byte order mark). The file is replaced only
// once everything was written, so a failure leaves an old file as it was.
void SaveSourceFile(const QString& path, const QString& text);
// Reads a UTF-8 file (a leading byte order mark is dropped; CR LF and lone
// CR become LF). Refuses text that is not UTF-8 and files over MaxSourceFileBytes.
QString LoadSourceFile(const QString& path);
inline constexpr qint64 MaxSourceFileBytes = 64 * 1024 * 1024;

// The dialogs' filter: PL/SQL and SQL files first, then all files.
QString SourceFileFilter();

// Save PL/SQL As: asks for a file (named after the tab's program) and saves
// the tab's text there. Afterwards the text counts as unedited. False when
// cancelled.
bool SaveTabAs(TPLSQLTabSheet& tab, IModalUi& ui);
// Load PL/SQL: asks for a file and puts its text into the tab's editor,
// asking first when the text was edited since it was opened (or last saved
// or loaded). False when cancelled. Errors throw ESourceFileError.
bool LoadIntoTab(TPLSQLTabSheet& tab, IModalUi& ui);
