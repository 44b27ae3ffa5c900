#include "system/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Yes/no settings as people type them, in a file saved as UTF-8 or as Windows-1252: an
// accented "Não" is a no whichever way the file was written; anything else keeps the default.
TEST(IniFile, YesAndNoAsTypedInEitherEncoding) {
    QTemporaryDir dir;
    const struct {
        QByteArray typed;
        bool fallback;
        bool expected;
    } cases[] = {
        {"N\xc3\xa3o", true, false},  // UTF-8
        {"N\xe3o", true, false},      // Windows-1252
        {"nao", true, false},
        {"Sim", false, true},
        {"1", false, true},
        {"talvez", true, true},
        {"talvez", false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        const QString path = dir.filePath(QStringLiteral("sistema.ini"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Sistema]\r\nAjustarDataHora=" + k.typed + "\r\n");
        f.close();
        IniFile ini;
        ASSERT_TRUE(ini.load(path));
        EXPECT_EQ(ini.boolValue(QStringLiteral("sistema"), QStringLiteral("AJUSTARDATAHORA"),
                                k.fallback),
                  k.expected);
    }
}

} // namespace
