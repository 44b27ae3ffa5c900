#pragma once
#include <QByteArray>
#include <QString>

// Windows-1252 is the character set of the shared database: every text crosses the
// client boundary as these bytes. All 256 byte values round-trip (the five codes that
// Windows leaves undefined map to the C1 control characters of the same value).
namespace win1252 {
QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }
// Characters outside the code page become '?'.
QByteArray encode(const QString& text);
} // namespace win1252
