/*
 * Checks that DesktopSetup::apply loads Qt's own translations and a locale with Brazilian number
 * formatting, by reading standard button and dialog texts after it runs.
 */
#include "shell/DesktopSetup.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>

namespace {

// After the program's start-up set-up, Qt's own dialogs and buttons speak Portuguese and
// numbers follow the Brazilian settings.
TEST(DesktopSetup, QtsOwnDialogsAndButtonsSpeakPortuguese) {
    DesktopSetup::apply();
    ASSERT_TRUE(DesktopSetup::qtTranslationsLoaded());
    // 1234.5 with two decimals becomes "1.234,50": a dot groups thousands and a comma marks
    // decimals.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No | QDialogButtonBox::Save);
    // The '&' mnemonic markers are removed before comparing, since a translated caption may place
    // them anywhere.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("Cancelar"));
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
              QStringLiteral("Sim"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')),
              QStringLiteral("Não"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')),
              QStringLiteral("Salvar"));

    // The file, colour, font and print dialogs' own texts.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"),
              QStringLiteral("Procurar em:"));
    // Each text is looked up by context and source string alone, so no dialog has to be created.
    EXPECT_EQ(QCoreApplication::translate("QColorDialog", "Select Color"),
              QStringLiteral("Selecionar cor"));
    EXPECT_EQ(QCoreApplication::translate("QFontDialog", "Select Font"),
              QStringLiteral("Selecionar fonte"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimir"));
}

} // namespace
