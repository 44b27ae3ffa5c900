/*
 * Wraps the Firebird client's master and util interfaces as lazily created singletons. It also
 * converts failed calls' status vectors into DbError values, builds errors the client raises
 * itself, and splits SQL scripts into statements. The lock-folder setup in initMaster runs once,
 * before the master interface is first fetched, because master() caches its first result; util()
 * is built on master().
 */
#include "db/FbApi.h"

#include "core/Win1252.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <unistd.h>

namespace fbapi {

namespace {
Firebird::IMaster* initMaster() {
    // The embedded engine keeps its lock files in a shared folder that a normal user may
    // not write; give such a user a folder of its own unless one was chosen.
    if (::geteuid() != 0 && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
        // The folder name carries the effective user id, so each user gets a separate folder under
        // the temp path.
        const QString dir = QDir::tempPath() + QStringLiteral("/kestrel-fblock-%1").arg(::geteuid());
        QDir().mkpath(dir);
        // Set in this process's environment before fb_get_master_interface is called below.
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dir));
    }
    return Firebird::fb_get_master_interface();
}
} // namespace

Firebird::IMaster* master() {
    // A function-local static is initialised once, on the first call, so initMaster runs only once
    // per process.
    static Firebird::IMaster* m = initMaster();
    return m;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

// Walks the status vector entry by entry: each entry is a tag followed by its arguments, and the
// vector ends at isc_arg_end.
DbError errorFrom(Firebird::IStatus* status, const QString& sql) {
    DbError e;
    e.sql = sql;
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        switch (*v) {
        case isc_arg_gds:
            // An engine error code goes into codes.
            e.codes << static_cast<qint64>(v[1]);
            v += 2;
            break;
        case isc_arg_cstring:
            // A counted string carries a length and a pointer, so the tag and both arguments are
            // skipped.
            v += 3;
            break;
        case isc_arg_unix:
        case isc_arg_win32:
            // Operating-system error numbers are kept apart in osErrors.
            e.osErrors << static_cast<qint64>(v[1]);
            v += 2;
            break;
        default:
            // Any other tag is taken to have exactly one argument.
            v += 2;
            break;
        }
    }
    char buffer[4096];
    // formatStatus's result is capped at the buffer size, and qstrnlen stops at the first NUL, so
    // decoding never reads past the buffer.
    const unsigned n = util()->formatStatus(buffer, sizeof buffer, status);
    const QString text = win1252::decode(buffer, qstrnlen(buffer, std::min<unsigned>(n, sizeof buffer)));
    // Message lines are trimmed and lose a leading "-": "-Table unknown" becomes "Table unknown".
    // A line that is only "-" is dropped.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('-')))
            e.messages << t;
        else if (t.size() > 1)
            e.messages << t.mid(1);
    }
    return e;
}

DbError errorFrom(const Firebird::FbException& ex, const QString& sql) {
    return errorFrom(ex.getStatus(), sql);
}

DbError clientError(qint64 code, const QString& message, const QString& sql) {
    DbError e;
    e.codes << code;
    e.messages << message;
    e.sql = sql;
    // clientRaised marks the error as not coming from the engine.
    e.clientRaised = true;
    return e;
}

// Statements are trimmed and empty ones are skipped, so "a;;b;" gives ["a", "b"]. Text after the
// last ";" becomes a final statement.
QStringList splitScript(const QString& script) {
    QStringList out;
    QString current;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text is copied whole up to the next matching quote. A doubled quote just
            // closes and reopens, so the text stays intact; an unclosed quote takes the rest of
            // the script.
            const qsizetype end = script.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n - 1 : end;
            current += script.mid(i, stop - i + 1);
            i = stop;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            // A "--" comment is dropped to the end of its line, and a newline is added in its
            // place; the loop step then moves past the original newline.
            i = end < 0 ? n : end;
            current += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            // A block comment becomes one space, so the words on either side stay apart. i stops
            // on the closing "/" and the loop steps past it.
            i = end < 0 ? n : end + 1;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

} // namespace fbapi
