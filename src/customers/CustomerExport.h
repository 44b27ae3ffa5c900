#pragma once
#include "customers/CustomerSelection.h"

#include <QString>
#include <QStringList>

class Connection;

// Writes the customers a selection chooses to a spreadsheet (.xlsx) or a delimited text file
// (Windows-1252, CRLF), with a header row of the column names. The file is written under a
// temporary name beside the target and renamed over it at the end: a failure leaves no
// partial file behind (and an existing file as it was).
class CustomerExport {
public:
    enum class Format { Excel, CsvComma, CsvSemicolon };
    enum class Kind { EmailList, FullRegister };

    // The statement for `kind` over `selection` (which must be ok); its parameters are
    // selection.params.
    static QString statement(Kind kind, const CustomerSelectionSql& selection);
    // The file extension the save dialog proposes.
    static QString extension(Format format) {
        return format == Format::Excel ? QStringLiteral("xlsx") : QStringLiteral("csv");
    }

    // Runs the statement and writes the file. False with a message for the user when the
    // file could not be written; false with an empty message when the database refused
    // (its error handler has told the user). `rows` receives the number of data rows.
    static bool write(Connection& connection, Kind kind, Format format,
                      const CustomerSelectionSql& selection, const QString& fileName,
                      QString* message, int* rows = nullptr);

    // One CSV line (without its CRLF): fields holding the separator, a quote, CR or LF are
    // quoted, their quotes doubled.
    static QString csvLine(const QStringList& fields, QChar separator);
};
