/*
 * Checks the rules Dataset keeps on top of plain reading and writing, against three tables rebuilt
 * for each test. The tests cover the order of before and after handlers and their power to refuse,
 * a detail dataset tied to a master, calculated and lookup fields, deferred opening, client-side
 * filters, and DatasetModel as an item model over a dataset. Handlers are callables assigned to
 * Dataset members before open. Each expectation pins both the call's return value and what a
 * direct SQL count then sees in the table. The errors list of the suite fixture records every
 * reported failure, and several tests expect it to stay empty.
 */
#include "db/Connection.h"
#include "db/Dataset.h"
#include "db/DatasetModel.h"
#include "db/Query.h"
#include "support/SuiteDatabaseTest.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <stdexcept>

namespace {

// Orders and their lines, the shape of every master-detail pair of the data modules.
class DatasetRulesTest : public SuiteDatabaseTest {
protected:
    // Every test starts from the same data, so counts and keys in the tests can be worked out from
    // the seeding below.
    void SetUp() override {
        SuiteDatabaseTest::SetUp();
        // A fatal failure in the base setup leaves nothing to build on, so the table work is
        // skipped.
        if (HasFatalFailure())
            return;
        // The detail table is dropped before its master, so the foreign key from T_LINHAS never
        // blocks dropping T_PEDIDOS.
        dropTables({"T_LINHAS", "T_PEDIDOS", "T_SITUACOES"});
        ASSERT_TRUE(c.execute(QStringLiteral(
            "CREATE TABLE T_PEDIDOS (ID_PEDIDO INTEGER NOT NULL PRIMARY KEY, TX_CLIENTE VARCHAR(30), "
            "TP_SITUACAO CHAR(1), VL_TOTAL DOUBLE PRECISION, PR_DESCONTO NUMERIC(9,2), DT_EMISSAO DATE)")));
        ASSERT_TRUE(c.execute(QStringLiteral(
            "CREATE TABLE T_LINHAS (ID_ITEM INTEGER NOT NULL PRIMARY KEY, "
            "ID_PEDIDO INTEGER NOT NULL REFERENCES T_PEDIDOS (ID_PEDIDO), TX_ITEM VARCHAR(20), "
            "NR_QUANTIDADE INTEGER, VL_UNITARIO DOUBLE PRECISION)")));
        ASSERT_TRUE(c.execute(QStringLiteral(
            "CREATE TABLE T_SITUACOES (TP_SITUACAO CHAR(1) NOT NULL PRIMARY KEY, TX_DESCRICAO VARCHAR(20))")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_SITUACOES VALUES ('A', 'Aberto')")));
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_SITUACOES VALUES ('E', 'Encerrado')")));
        for (int id = 1; id <= 3; ++id) {
            ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_PEDIDOS VALUES (:ID, :CLI, :SIT, 0, 0, NULL)"),
                                  {{"ID", id}, {"CLI", QStringLiteral("Cliente %1").arg(id)}, {"SIT", id == 2 ? "E" : "A"}}));
            for (int k = 1; k <= id; ++k)
                ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_LINHAS VALUES (:ID, :PED, :TX, :QT, 10)"),
                                      {{"ID", id * 100 + k}, {"PED", id}, {"TX", QStringLiteral("Item %1").arg(k)}, {"QT", k}}));
        }
        // ORDER BY ID_PEDIDO makes the master rows 0, 1 and 2 hold orders 1, 2 and 3.
        pedidos.setSql(QStringLiteral("SELECT * FROM T_PEDIDOS ORDER BY ID_PEDIDO"));
        linhas.setSql(QStringLiteral("SELECT * FROM T_LINHAS WHERE ID_PEDIDO = :ID_PEDIDO ORDER BY ID_ITEM"));
        // Links linhas to pedidos on the ID_PEDIDO name pair, so the detail rows follow whichever
        // order the master stands on.
        linhas.setMasterSource(&pedidos, {{QStringLiteral("ID_PEDIDO"), QStringLiteral("ID_PEDIDO")}});
    }

    // Reads one value outside the datasets, to see what actually reached the table.
    int count(const QString& sql) { return c.scalar(sql).toInt(); }

    Dataset pedidos{c};
    Dataset linhas{c};
    // Keys handed out by insert handlers; they are pre-incremented, so the first one is 1001,
    // above every seeded ID.
    int nextId = 1000;
};

TEST_F(DatasetRulesTest, EventsFireInOrderAndBeforeHandlersAbort) {
    QStringList log;
    bool refuse = false;
    // Each guard logs its name and returns !refuse; refuse is captured by reference, so flipping
    // it later switches every guard at once.
    auto guard = [&](const char* name) {
        return [&, name](Dataset&) {
            log << QLatin1String(name);
            return !refuse;
        };
    };
    // After handlers return nothing and cannot refuse; they only log.
    auto after = [&](const char* name) { return [&, name](Dataset&) { log << QLatin1String(name); }; };
    pedidos.beforeInsert = guard("beforeInsert");
    // Without a key the insert could not be posted, so this handler gives the new row ID 1001 and
    // situation 'A'.
    pedidos.afterInsert = [&](Dataset& d) {
        log << QStringLiteral("afterInsert");
        d.setValue(QStringLiteral("ID_PEDIDO"), ++nextId); // the key, as GetNextId gives it
        d.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("A"));
    };
    pedidos.beforeEdit = guard("beforeEdit");
    pedidos.afterEdit = after("afterEdit");
    pedidos.beforePost = guard("beforePost");
    pedidos.afterPost = after("afterPost");
    pedidos.beforeCancel = guard("beforeCancel");
    pedidos.afterCancel = after("afterCancel");
    pedidos.beforeDelete = guard("beforeDelete");
    pedidos.afterDelete = after("afterDelete");
    pedidos.afterScroll = after("afterScroll");
    pedidos.afterOpen = after("afterOpen");
    ASSERT_TRUE(pedidos.open());
    // Opening fires afterOpen, then afterScroll for landing on the first row.
    EXPECT_EQ(log, (QStringList{"afterOpen", "afterScroll"}));

    log.clear();
    ASSERT_TRUE(pedidos.insert());
    ASSERT_TRUE(pedidos.post());
    ASSERT_TRUE(pedidos.edit());
    pedidos.setValue(QStringLiteral("TX_CLIENTE"), QStringLiteral("X"));
    ASSERT_TRUE(pedidos.cancel());
    ASSERT_TRUE(pedidos.deleteRecord());
    // Insert scrolls onto the new row, and delete scrolls onto a neighbour; the edit's cancel
    // fires no scroll. Row 1001 is posted and then deleted, so the table is back to 3 rows.
    EXPECT_EQ(log, (QStringList{"beforeInsert", "afterInsert", "afterScroll", "beforePost", "afterPost",
                                "beforeEdit", "afterEdit", "beforeCancel", "afterCancel", "beforeDelete",
                                "afterDelete", "afterScroll"}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDOS")), 3);

    // Every Before... handler can refuse; the operation then has no effect.
    refuse = true;
    log.clear();
    // A refused insert leaves the dataset in Browse with no extra row: fetchedCount stays 3.
    EXPECT_FALSE(pedidos.insert());
    EXPECT_EQ(pedidos.state(), Dataset::State::Browse);
    EXPECT_EQ(pedidos.fetchedCount(), 3);
    EXPECT_FALSE(pedidos.edit());
    EXPECT_FALSE(pedidos.deleteRecord());
    EXPECT_EQ(pedidos.fetchedCount(), 3);
    refuse = false;
    ASSERT_TRUE(pedidos.edit());
    pedidos.setValue(QStringLiteral("TX_CLIENTE"), QStringLiteral("Mudado"));
    refuse = true;
    EXPECT_FALSE(pedidos.post());
    EXPECT_FALSE(pedidos.cancel());
    EXPECT_FALSE(pedidos.next()); // leaving the row posts, and the post is refused
    // After refused post, cancel and move, the row is still in Edit and keeps the typed value.
    EXPECT_EQ(pedidos.state(), Dataset::State::Edit);
    EXPECT_EQ(pedidos.value(QStringLiteral("TX_CLIENTE")).toString(), QStringLiteral("Mudado"));
    refuse = false;
    EXPECT_TRUE(pedidos.next()); // now it posts on the way
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDOS WHERE TX_CLIENTE = 'Mudado'")), 1);

    // A handler that throws aborts the operation and its message reaches the error handler.
    pedidos.beforeDelete = [](Dataset&) -> bool { throw std::runtime_error("Divisão por zero"); };
    // The exception text comes back as the error's second message, prefixed with the table name,
    // and the row stays in the table.
    EXPECT_FALSE(pedidos.deleteRecord());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].firstCode(), dbcodes::kHandlerFailure);
    EXPECT_EQ(errors[0].messages.value(1), QStringLiteral("T_PEDIDOS: Divisão por zero"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDOS")), 3);
}

// The detail row counts 1, 2 and 3 match the order numbers; order 2's first line is 201.
TEST_F(DatasetRulesTest, DetailFollowsTheMastersCurrentRow) {
    ASSERT_TRUE(pedidos.open());
    ASSERT_TRUE(linhas.open());
    EXPECT_EQ(linhas.recordCount(), 1);
    ASSERT_TRUE(pedidos.next());
    EXPECT_EQ(linhas.recordCount(), 2);
    EXPECT_EQ(linhas.value(QStringLiteral("ID_ITEM")).toInt(), 201);
    ASSERT_TRUE(pedidos.last());
    EXPECT_EQ(linhas.recordCount(), 3);

    // A new detail row takes the master's key.
    ASSERT_TRUE(linhas.insert());
    // The new detail row takes ID_PEDIDO 3 from the master's current row; ID_ITEM 399 is free, so
    // order 3 ends with 4 lines.
    EXPECT_EQ(linhas.value(QStringLiteral("ID_PEDIDO")).toInt(), 3);
    linhas.setValue(QStringLiteral("ID_ITEM"), 399);
    ASSERT_TRUE(linhas.post());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LINHAS WHERE ID_PEDIDO = 3")), 4);

    // The master's refresh re-reads the detail; a closed master leaves it empty.
    ASSERT_TRUE(c.execute(QStringLiteral("DELETE FROM T_LINHAS WHERE ID_ITEM = 301")));
    ASSERT_TRUE(pedidos.refresh());
    EXPECT_EQ(linhas.recordCount(), 3);
    pedidos.close();
    // The detail stays active with no rows instead of closing along with its master.
    EXPECT_TRUE(linhas.isActive());
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatasetRulesTest, InsertingADetailPostsANewMasterFirstAndPutsItBackInEdit) {
    pedidos.afterInsert = [&](Dataset& d) { d.setValue(QStringLiteral("ID_PEDIDO"), ++nextId); };
    linhas.afterInsert = [&](Dataset& d) { d.setValue(QStringLiteral("ID_ITEM"), ++nextId); };
    ASSERT_TRUE(pedidos.open());
    ASSERT_TRUE(linhas.open());
    ASSERT_TRUE(pedidos.insert());
    pedidos.setValue(QStringLiteral("TX_CLIENTE"), QStringLiteral("Novo"));
    EXPECT_TRUE(linhas.isEmpty());

    // Inserting a detail while the master is itself in Insert posts the master first, so the
    // line's foreign key can hold. The master is then put back in Edit rather than Browse, and the
    // detail takes its new key, 1001.
    ASSERT_TRUE(linhas.insert());
    EXPECT_EQ(pedidos.state(), Dataset::State::Edit);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDOS WHERE ID_PEDIDO = 1001 AND TX_CLIENTE = 'Novo'")), 1);
    EXPECT_EQ(linhas.value(QStringLiteral("ID_PEDIDO")).toInt(), 1001);
    linhas.setValue(QStringLiteral("TX_ITEM"), QStringLiteral("Primeira"));
    ASSERT_TRUE(linhas.post()); // the foreign key holds: the master exists
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_LINHAS WHERE ID_PEDIDO = 1001")), 1);

    // When the master cannot be posted, the detail insert does not happen.
    ASSERT_TRUE(pedidos.append());
    // ID 1 is already stored, so posting the master fails. The detail insert is called off with
    // one error, the master stays in Insert for correction and the detail never enters Insert.
    pedidos.setValue(QStringLiteral("ID_PEDIDO"), 1); // taken
    EXPECT_FALSE(linhas.insert());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(pedidos.state(), Dataset::State::Insert);
    EXPECT_EQ(linhas.state(), Dataset::State::Browse);
}

TEST_F(DatasetRulesTest, CalculatedAndLookupFieldsFollowEveryChange) {
    // Source of the lookup field below; it is opened before pedidos reads its rows.
    Dataset situacoes(c);
    situacoes.setSql(QStringLiteral("SELECT * FROM T_SITUACOES"));
    ASSERT_TRUE(situacoes.open());
    int calcRuns = 0;
    linhas.addCalculatedField(QStringLiteral("VL_TOTAL_ITEM"), FieldType::Double);
    linhas.setDisplayFormat(QStringLiteral("VL_TOTAL_ITEM"), QStringLiteral("#,##0.00"));
    linhas.onCalcFields = [&](Dataset& d) {
        ++calcRuns;
        d.fieldByName(QStringLiteral("VL_TOTAL_ITEM"))
            .setValue(d.fieldByName(QStringLiteral("VL_UNITARIO")).asMoney() *
                       int(d.fieldByName(QStringLiteral("NR_QUANTIDADE")).asInteger()));
    };
    pedidos.addLookupField(QStringLiteral("TX_SITUACAO"), QStringLiteral("TP_SITUACAO"), &situacoes,
                           QStringLiteral("TP_SITUACAO"), QStringLiteral("TX_DESCRICAO"));
    ASSERT_TRUE(pedidos.open());
    ASSERT_TRUE(pedidos.last());
    ASSERT_TRUE(linhas.open());
    EXPECT_EQ(calcRuns, 0); // a row is calculated when its calculated fields are first read
    ASSERT_TRUE(linhas.last());
    // Two rows are calculated, once each: the last row (303 -> 30) and row 0, formatted for
    // display (301 -> 10 -> "10,00"). The second read of the last row uses the kept value, so
    // calcRuns is 2.
    EXPECT_DOUBLE_EQ(linhas.value(QStringLiteral("VL_TOTAL_ITEM")).toDouble(), 30.0);
    EXPECT_EQ(linhas.displayTextAt(0, linhas.fieldIndex(QStringLiteral("VL_TOTAL_ITEM"))), QStringLiteral("10,00"));
    EXPECT_DOUBLE_EQ(linhas.value(QStringLiteral("VL_TOTAL_ITEM")).toDouble(), 30.0);
    EXPECT_EQ(calcRuns, 2); // once for each of the two rows read, and kept
    // A filter and a locate on a calculated field see the values of rows nobody showed.
    ASSERT_TRUE(linhas.locate(QStringLiteral("VL_TOTAL_ITEM"), 20.0));
    EXPECT_EQ(linhas.recNo(), 1);
    linhas.setFilter([](const Dataset& d) { return d.value(QStringLiteral("VL_TOTAL_ITEM")).toDouble() > 15; });
    linhas.setFiltered(true);
    EXPECT_EQ(linhas.recordCount(), 2);
    linhas.setFiltered(false);
    ASSERT_TRUE(linhas.last());

    ASSERT_TRUE(linhas.edit());
    // Quantity 1200 recalculates the total at once, during the edit: 10 * 1200 = 12000, shown with
    // '.' grouping and ',' decimals.
    linhas.setValue(QStringLiteral("NR_QUANTIDADE"), 1200);
    EXPECT_EQ(linhas.fieldByName(QStringLiteral("VL_TOTAL_ITEM")).displayText(), QStringLiteral("12.000,00"));
    EXPECT_FALSE(linhas.setValue(QStringLiteral("VL_TOTAL_ITEM"), 1.0)); // only onCalcFields sets it
    ASSERT_TRUE(linhas.post());
    EXPECT_DOUBLE_EQ(linhas.value(QStringLiteral("VL_TOTAL_ITEM")).toDouble(), 12000.0);
    // Only the stored column reaches the table; the calculated one has no column to write.
    EXPECT_EQ(count(QStringLiteral("SELECT NR_QUANTIDADE FROM T_LINHAS WHERE ID_ITEM = 303")), 1200);

    // Order 3 has 'A'. valueAt reads order 2's 'E' through the lookup without moving the current
    // row.
    EXPECT_EQ(pedidos.value(QStringLiteral("TX_SITUACAO")).toString(), QStringLiteral("Aberto"));
    EXPECT_EQ(pedidos.valueAt(1, pedidos.fieldIndex(QStringLiteral("TX_SITUACAO"))).toString(),
              QStringLiteral("Encerrado"));
    ASSERT_TRUE(pedidos.edit());
    pedidos.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("E"));
    EXPECT_EQ(pedidos.value(QStringLiteral("TX_SITUACAO")).toString(), QStringLiteral("Encerrado"));
    // A code with no match in the lookup source gives a null lookup value, not an error.
    pedidos.setValue(QStringLiteral("TP_SITUACAO"), QStringLiteral("Z"));
    EXPECT_TRUE(pedidos.isNull(QStringLiteral("TX_SITUACAO")));
    // Cancel brings back 'A' before the lookup source itself is edited below.
    ASSERT_TRUE(pedidos.cancel());
    // The lookup table changing shows at once.
    ASSERT_TRUE(situacoes.locate(QStringLiteral("TP_SITUACAO"), QStringLiteral("A")));
    ASSERT_TRUE(situacoes.edit());
    situacoes.setValue(QStringLiteral("TX_DESCRICAO"), QStringLiteral("Em aberto"));
    ASSERT_TRUE(situacoes.post());
    EXPECT_EQ(pedidos.value(QStringLiteral("TX_SITUACAO")).toString(), QStringLiteral("Em aberto"));
    EXPECT_TRUE(errors.isEmpty());
}

// A list a data module keeps ready is read when something first uses it: a grid, a lookup,
// a value; until then it counts as open, and its opening sends no reset to the grid asking.
TEST_F(DatasetRulesTest, OpenOnFirstUseReadsWhenFirstUsed) {
    Dataset situacoes(c);
    situacoes.setSql(QStringLiteral("SELECT * FROM T_SITUACOES ORDER BY TP_SITUACAO"));
    // Marks the dataset active without running the query; the refresh that follows still succeeds,
    // and nothing is read yet.
    situacoes.openOnFirstUse();
    EXPECT_TRUE(situacoes.isActive());
    EXPECT_TRUE(situacoes.refresh());
    // Written after the call and still seen: nothing was read yet.
    ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_SITUACOES VALUES ('C', 'Cancelado')")));
    int resets = 0;
    QObject::connect(&situacoes, &Dataset::reset, [&] { ++resets; });
    DatasetModel model(&situacoes);
    model.setColumns({{QStringLiteral("TX_DESCRICAO"), QStringLiteral("Situação"), 20, {}, true}});
    // The model's first use reads A, C and E in key order, so row 1 is the row inserted after the
    // refresh call.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Cancelado"));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(situacoes.value(QStringLiteral("TX_DESCRICAO")).toString(), QStringLiteral("Aberto"));
    // Once the rows have been read, a refresh does send a reset.
    ASSERT_TRUE(situacoes.refresh());
    EXPECT_EQ(resets, 1);

    // As the source of a lookup field.
    Dataset lista(c);
    lista.setSql(QStringLiteral("SELECT * FROM T_SITUACOES"));
    lista.openOnFirstUse();
    pedidos.addLookupField(QStringLiteral("TX_SITUACAO"), QStringLiteral("TP_SITUACAO"), &lista,
                           QStringLiteral("TP_SITUACAO"), QStringLiteral("TX_DESCRICAO"));
    ASSERT_TRUE(pedidos.open());
    // Reading pedidos makes the lookup use lista for the first time; order 2's 'E' resolves as
    // usual.
    EXPECT_EQ(pedidos.valueAt(1, pedidos.fieldIndex(QStringLiteral("TX_SITUACAO"))).toString(), QStringLiteral("Encerrado"));

    // Closed before any use, it stays closed.
    Dataset nunca(c);
    nunca.setSql(QStringLiteral("SELECT * FROM T_SITUACOES"));
    nunca.openOnFirstUse();
    nunca.close();
    EXPECT_FALSE(nunca.isActive());
    // No fields are known, since the query never ran.
    EXPECT_EQ(nunca.fieldCount(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatasetRulesTest, FilterNarrowsLoadedRowsAndCanBeSwitchedOff) {
    // Adds IDs 10 to 399, with every tenth one 'E'. That is 39 rows, plus seeded order 2 makes 40
    // passing rows out of 393.
    for (int id = 10; id < 400; ++id)
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_PEDIDOS (ID_PEDIDO, TX_CLIENTE, TP_SITUACAO) VALUES (:ID, 'Lote', :S)"),
                              {{"ID", id}, {"S", id % 10 == 0 ? "E" : "A"}}));
    pedidos.setFetchBatch(25);
    pedidos.setFilter([](const Dataset& d) { return d.value(QStringLiteral("TP_SITUACAO")).toString() == QStringLiteral("E"); });
    pedidos.setFiltered(true);
    ASSERT_TRUE(pedidos.open());
    // The first row to pass the filter is order 2; orders 1 and 3 are skipped.
    EXPECT_EQ(pedidos.value(QStringLiteral("ID_PEDIDO")).toInt(), 2);
    // The test only bounds fetchedCount from below and expects unread rows to remain.
    EXPECT_GE(pedidos.fetchedCount(), 25); // a first screen of passing rows
    EXPECT_FALSE(pedidos.allFetched());
    // Counting reads to the end and counts only rows that pass the filter.
    EXPECT_EQ(pedidos.recordCount(), 40);
    int seen = 0;
    for (pedidos.first(); !pedidos.eof(); pedidos.next()) {
        EXPECT_EQ(pedidos.value(QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("E"));
        ++seen;
    }
    EXPECT_EQ(seen, 40);
    EXPECT_FALSE(pedidos.locate(QStringLiteral("ID_PEDIDO"), 11)); // filtered out

    // Deleting through the filter removes the right row.
    ASSERT_TRUE(pedidos.locate(QStringLiteral("ID_PEDIDO"), 20));
    // The current row moves to the next passing row, 30, and the filtered count drops to 39.
    ASSERT_TRUE(pedidos.deleteRecord());
    EXPECT_EQ(pedidos.value(QStringLiteral("ID_PEDIDO")).toInt(), 30);
    EXPECT_EQ(pedidos.recordCount(), 39);

    pedidos.setFiltered(false);
    // Unfiltered, the count is all 393 rows minus the one deleted.
    EXPECT_EQ(pedidos.recordCount(), 392);
    // The predicate is replaced while filtering is off; switching it back on applies the new one:
    // IDs 1 and 2.
    pedidos.setFilter([](const Dataset& d) { return d.value(QStringLiteral("ID_PEDIDO")).toInt() < 3; });
    pedidos.setFiltered(true);
    EXPECT_EQ(pedidos.recordCount(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatasetRulesTest, ModelShowsFormatsWritesThroughAndKeepsTheCurrentRow) {
    // Only order 1 gets non-zero values, so rows 0 and 1 show the formatted and the zero case.
    ASSERT_TRUE(c.execute(QStringLiteral("UPDATE T_PEDIDOS SET VL_TOTAL = 1234.5, PR_DESCONTO = 12.5, "
                                         "DT_EMISSAO = '2026-03-09 10:00:00' WHERE ID_PEDIDO = 1")));
    ASSERT_TRUE(pedidos.open());
    DatasetModel model(&pedidos);
    model.setColumns({{QStringLiteral("TX_CLIENTE"), QStringLiteral("Cliente"), 30, {}, false},
                      {QStringLiteral("VL_TOTAL"), QStringLiteral("Total"), 12, QStringLiteral("#,##0.00"), false},
                      {QStringLiteral("PR_DESCONTO"), {}, 0, QStringLiteral("0.00%"), false},
                      {QStringLiteral("DT_EMISSAO"), {}, 0, QStringLiteral("dd/mm/yyyy"), false}});
    // Three seeded rows, and one model column per column spec.
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Cliente"));
    // A column spec with an empty header shows the field name as its title.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("PR_DESCONTO"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("1.234,50"));
    // "0.00%" shows the stored 12.5 as 12,50%, without multiplying by 100. In "dd/mm/yyyy", mm is
    // the month.
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("12,50%"));
    EXPECT_EQ(model.index(0, 3).data().toString(), QStringLiteral("09/03/2026"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("0,00"));

    QItemSelectionModel selection(&model);
    model.attachSelectionModel(&selection);
    // attachSelectionModel ties the view's current row to recNo in both directions, as the next
    // lines check.
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(pedidos.recNo(), 2);
    pedidos.first();
    EXPECT_EQ(selection.currentIndex().row(), 0);

    // Editing a cell edits the dataset; submitting posts it.
    ASSERT_TRUE(model.setData(model.index(1, 1), QStringLiteral("2.000,75")));
    EXPECT_EQ(pedidos.state(), Dataset::State::Edit);
    EXPECT_EQ(pedidos.recNo(), 1);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("2.000,75"));
    EXPECT_TRUE(model.submit());
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("SELECT VL_TOTAL FROM T_PEDIDOS WHERE ID_PEDIDO = 2")).toDouble(), 2000.75);

    // Inserted and deleted rows show up as rows of the model.
    int inserted = 0;
    // The inserted row appears as a model row and the cancel removes it again; rowsInserted fires
    // once.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    ASSERT_TRUE(pedidos.insert());
    EXPECT_EQ(model.rowCount(), 4);
    ASSERT_TRUE(pedidos.cancel());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(inserted, 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DatasetRulesTest, ModelFetchesMoreAsTheViewScrolls) {
    // 1000 more orders make 1003 rows, read 100 at a time.
    for (int id = 10; id < 1010; ++id)
        ASSERT_TRUE(c.execute(QStringLiteral("INSERT INTO T_PEDIDOS (ID_PEDIDO) VALUES (:ID)"), {{"ID", id}}));
    pedidos.setFetchBatch(100);
    ASSERT_TRUE(pedidos.open());
    DatasetModel model(&pedidos);
    EXPECT_EQ(model.rowCount(), 100);
    ASSERT_TRUE(model.canFetchMore({}));
    // fetchMore reads one more batch, 100 more rows.
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 200);
    // last() reads every row; the model follows, and there is nothing more to fetch.
    pedidos.last();
    EXPECT_EQ(model.rowCount(), 1003);
    EXPECT_FALSE(model.canFetchMore({}));
}

} // namespace
