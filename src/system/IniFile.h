#pragma once
#include <QHash>
#include <QString>

// A Windows-style INI file, read only: sections and keys compare without regard to case,
// the text may be UTF-8 or Windows-1252 (as files written on Windows are).
class IniFile {
public:
    bool load(const QString& path);
    bool isLoaded() const { return m_loaded; }
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    bool boolValue(const QString& section, const QString& key, bool fallback) const;

private:
    static QString keyOf(const QString& section, const QString& key);
    QHash<QString, QString> m_values;
    bool m_loaded = false;
};
