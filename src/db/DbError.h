#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// A failure reported by the database: the numeric codes of the Firebird status vector
// (first code first) and its message lines. Codes the client itself raises use the same
// numbers the engine would (see kClient*).
struct DbError {
    QList<qint64> codes;
    QStringList messages;
    QString sql; // the statement that failed, without its parameter values
    // Operating-system error numbers the engine attached (errno of a failed open, say).
    QList<qint64> osErrors;
    // Raised by the program itself (a value refused before it reached the engine): the first
    // message line is already in the user's words.
    bool clientRaised = false;

    bool isEmpty() const { return codes.isEmpty() && messages.isEmpty(); }
    qint64 firstCode() const { return codes.isEmpty() ? 0 : codes.first(); }
    bool has(qint64 code) const { return codes.contains(code); }
    QString text() const { return messages.join(QLatin1Char('\n')); }
};

namespace dbcodes {
constexpr qint64 kUniqueKey = 335544665;      // violation of PRIMARY or UNIQUE KEY constraint
constexpr qint64 kUniqueIndex = 335544349;    // attempt to store duplicate value (unique index)
constexpr qint64 kForeignKey = 335544466;     // violation of FOREIGN KEY constraint
constexpr qint64 kNotNull = 335544347;        // validation error (NOT NULL)
constexpr qint64 kDeadlock = 335544336;       // deadlock / update conflict, first code
constexpr qint64 kUpdateConflict = 335544451; // update conflicts with concurrent update
constexpr qint64 kLockConflict = 335544345;   // lock conflict on no wait transaction
constexpr qint64 kNetworkError = 335544721;   // unable to complete network request to host
constexpr qint64 kIoError = 335544344;        // I/O error (also: embedded file already open)
constexpr qint64 kNotADatabase = 335544323;   // file is not a valid database
constexpr qint64 kLoginFailed = 335544472;    // user name and password are not defined
constexpr qint64 kTxNotActive = 335544332;    // transaction is not active / already rolled back
constexpr qint64 kConversion = 335544334;     // conversion error from string
constexpr qint64 kArithmetic =
    335544321; // arithmetic exception, numeric overflow, or string truncation
constexpr qint64 kNumericOutOfRange = 335544916; // numeric value is out of range
constexpr qint64 kStringTruncation = 335544914;  // string right truncation
constexpr qint64 kDateRange = 335544810;         // value exceeds the range for valid dates
constexpr qint64 kTransliteration = 335544565;   // cannot transliterate between character sets
constexpr qint64 kRowNotFound = 335544348;    // an UPDATE by key found no row (raised by Dataset)
constexpr qint64 kLostConnection = 335544741; // connection lost to database
constexpr qint64 kNetReadError = 335544726;   // error reading data from the connection
constexpr qint64 kNetWriteError = 335544727;  // error writing data to the connection
constexpr qint64 kHostLookup = 335544704;     // failed to locate host machine
constexpr qint64 kHostUnknown = 335544706;    // the name was not found in the hosts file or DNS
constexpr qint64 kReadOnlyDatabase = 335544765; // attempted update on read-only database
constexpr qint64 kNoPermission = 335544352;     // no permission for (read-write) access
// Not an engine code: an event handler of a data module threw, and the operation was
// abandoned. The first message line says what went wrong, in the user's words.
constexpr qint64 kHandlerFailure = 1;
} // namespace dbcodes
