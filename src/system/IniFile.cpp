/*
 * Reads an INI file once into a flat hash, so later lookups ignore letter case and surrounding
 * spaces in section and key names. load decodes the bytes as UTF-8, falls back to Windows-1252
 * when they are not valid UTF-8, and drops a leading byte-order mark. It then stores every
 * "key=value" line under the section above it. contains, value and boolValue all build their
 * lookup key through keyOf. A key repeated within a section keeps its last value.
 */
#include "system/IniFile.h"

#include "core/Win1252.h"

#include <QFile>
#include <QStringDecoder>

// Example: section " Dados " and key "DIR" give "dados\ndir". The newline cannot occur inside a
// name, because load splits the text on newlines.
QString IniFile::keyOf(const QString& section, const QString& key) {
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

bool IniFile::load(const QString& path) {
    // Cleared first, so a file that cannot be opened leaves no values from an earlier load and
    // isLoaded() false.
    m_values.clear();
    m_loaded = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Stateless, so hasError() reflects this one buffer, and any invalid sequence sends the whole
    // file to the Windows-1252 decoder.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = win1252::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString section;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return left by Windows line endings.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[]" gives the empty section, the same one as lines before any header.
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" and lines with an empty key name, such as "=x", are skipped.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // an inline comment after a value, as in "Dir=x   ; note"
        const qsizetype comment = value.indexOf(QStringLiteral(" ;"));
        // Only a ";" preceded by a space counts, so "a;b" is kept whole.
        if (comment >= 0)
            value = value.left(comment).trimmed();
        m_values.insert(keyOf(section, line.left(eq)), value);
    }
    m_loaded = true;
    return true;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return m_values.contains(keyOf(section, key));
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    return m_values.value(keyOf(section, key), fallback);
}

// A missing key and unrecognised text such as "talvez" both give the fallback.
bool IniFile::boolValue(const QString& section, const QString& key, bool fallback) const {
    if (!contains(section, key))
        return fallback;
    const QString v = value(section, key).toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("s") ||
        v == QLatin1String("sim") || v == QLatin1String("yes"))
        return true;
    if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("n") ||
        v == QStringLiteral("não") || v == QLatin1String("nao") || v == QLatin1String("no"))
        return false;
    return fallback;
}
