#include "finance/QuennetFixture.h"

#include "db/DatasetModel.h"
#include "finance/cadPrazosRecebimento.h"
#include "forms/DBGrid.h"
#include "system/Context.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// A day offset typed into the terms window that no due date could later be computed from is
// refused as it is typed, on the real window with clicks and keys.
class TermTyping : public QuennetFixture {};

TEST_F(TermTyping, ADayOffsetBeyondWhatADueDateCanTakeIsRefusedWhenTyped) {
    Context context;
    context.dialogs = &dialogs;
    context.sistema = sistema.get();
    context.quennet = quennet.get();
    TcadPrazosRecebimento w(context);
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Insert), Qt::LeftButton);
    Dataset& p = quennet->tblPrazosRecebimentoParc;
    ASSERT_EQ(p.state(), Dataset::State::Insert);
    DBGrid* grid = w.grdLista;
    auto typeInto = [&](int column, const char* keys) {
        const QRect r = grid->visualRect(grid->model()->index(p.recNo(), column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
    };
    typeInto(0, "Longo");
    typeInto(3, "99999"); // "Pr 2"
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("O prazo 2 deve ficar entre -9999 e 9999 dias.")});
    EXPECT_TRUE(p.isEditing());

    // Put right in the same cell, the term is saved.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    for (const char* k = "60"; *k; ++k)
        QTest::keyClick(QApplication::focusWidget(), *k);
    QTest::mouseClick(w.navPrincipal->button(DBNavigator::Post), Qt::LeftButton);
    ASSERT_FALSE(p.isEditing());
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT NR_PRAZO_2 FROM CTR_PRAZOSRECEBIMENTO WHERE TX_DESCRICAO = 'Longo'"))
            .toInt(),
        60);
}

} // namespace
