#pragma once
// Internal to db/: access to the Firebird client library's OO API.
#include "db/DbError.h"

#include <firebird/Interface.h>

#include <QString>

namespace fbapi {

Firebird::IMaster* master();
Firebird::IUtil* util();

// SQL dialect every attachment, prepare and execute uses, as existing databases have it.
constexpr unsigned kDialect = 1;
constexpr unsigned kCharsetWin1252 = 53;

// Turns a failed call's status vector into codes and message lines.
DbError errorFrom(Firebird::IStatus* status, const QString& sql = {});
DbError errorFrom(const Firebird::FbException& e, const QString& sql = {});
// An error the client raises itself (no engine status), e.g. a closed connection.
DbError clientError(qint64 code, const QString& message, const QString& sql = {});

// A status wrapper that throws FbException and disposes its status on scope exit.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : Firebird::ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// Splits a script into statements at ';' outside strings, quoted names and comments.
QStringList splitScript(const QString& script);

} // namespace fbapi
