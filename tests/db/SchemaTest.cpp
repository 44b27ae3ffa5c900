/*
 * Checks the database schema against a text list of expected columns. columnsOf reads every
 * non-system column from the Firebird system tables and reduces its type code, subtype, length,
 * precision and scale to a type name and a size string. The test builds fresh main and temp
 * databases and loads both maps. It then walks the list, switching to the temp map after an @temp
 * line, and gathers every missing or mismatched column into one failure message.
 */
#include "db/Connection.h"
#include "db/Query.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

namespace {

// What the database says a column is, in the words of the expected list.
struct ColumnType {
    // A type name as the list writes it, such as NUMERIC, VARCHAR or BLOB_TEXT.
    QString type;
    // precision,scale for NUMERIC, the character length for CHAR and VARCHAR, and - for every
    // other type.
    QString size;
};

// Keyed by TABLE.COLUMN. Both names are trimmed in SQL because the system tables store them
// space-padded.
QHash<QString, ColumnType> columnsOf(Connection& c) {
    QHash<QString, ColumnType> out;
    Query q(c, QStringLiteral(
                   "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                   "F.RDB$FIELD_SUB_TYPE, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, F.RDB$FIELD_SCALE "
                   "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                   "WHERE RF.RDB$SYSTEM_FLAG = 0"));
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // On failure the loop does not run and the map comes back empty.
    EXPECT_TRUE(q.exec());
    while (q.next()) {
        const int type = q.value(2).toInt();
        const int sub = q.value(3).toInt();
        const int scale = q.value(6).toInt();
        ColumnType t;
        t.size = QStringLiteral("-");
        switch (type) {
        case 7:
        case 8:
        case 16:
            // With a negative scale these integer codes are scaled numbers. A NUMERIC(15,2) column
            // has precision 15 and scale -2, giving size 15,2.
            if (scale < 0) {
                t.type = QStringLiteral("NUMERIC");
                t.size = QStringLiteral("%1,%2").arg(q.value(5).toInt()).arg(-scale);
            } else {
                // Only code 7 reads as SMALLINT; codes 8 and 16 both read as INTEGER.
                t.type = type == 7 ? QStringLiteral("SMALLINT") : QStringLiteral("INTEGER");
            }
            break;
        case 10:
        case 27:
            t.type = QStringLiteral("DOUBLE");
            break;
        case 14:
            t.type = QStringLiteral("CHAR");
            t.size = QString::number(q.value(4).toInt());
            break;
        case 37:
            t.type = QStringLiteral("VARCHAR");
            t.size = QString::number(q.value(4).toInt());
            break;
        case 35:
        case 12:
            t.type = QStringLiteral("DATE");
            break;
        // Blobs split by subtype: 1 is text, and any other subtype is binary.
        case 261:
            t.type = sub == 1 ? QStringLiteral("BLOB_TEXT") : QStringLiteral("BLOB_BINARY");
            break;
        default:
            // An unmapped code keeps its number, so the mismatch message still says what was
            // found.
            t.type = QStringLiteral("type %1").arg(type);
        }
        out.insert(q.value(0).toString() + QLatin1Char('.') + q.value(1).toString(), t);
    }
    return out;
}

// Every table and column the program uses exists with its type and size, in both databases.
TEST(Schema, EveryExpectedColumnExistsWithItsTypeAndSize) {
    QFile list(QStringLiteral(KESTREL_SOURCE_DIR "/tests/db/expected_columns.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    Connection mainDb;
    Connection tempDb;
    ConnectionParams p;
    p.database = testdb::freshDatabase(QStringLiteral("schema"));
    ASSERT_TRUE(mainDb.open(p));
    p.database = testdb::freshTempDatabase(QStringLiteral("schema-temp"));
    ASSERT_TRUE(tempDb.open(p));
    const QHash<QString, ColumnType> mainColumns = columnsOf(mainDb);
    const QHash<QString, ColumnType> tempColumns = columnsOf(tempDb);

    // Lines before @temp check the main database. Everything after it checks the temp one, with no
    // way back.
    const QHash<QString, ColumnType>* columns = &mainColumns;
    QStringList problems;
    int checked = 0;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("@temp")) {
            columns = &tempColumns;
            continue;
        }
        // Each line holds table, column, type and size separated by spaces. Any other field count
        // is reported instead of checked.
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 4) {
            problems << QStringLiteral("bad line: ") + line;
            continue;
        }
        ++checked;
        const QString key = f[0] + QLatin1Char('.') + f[1];
        const auto it = columns->find(key);
        if (it == columns->end()) {
            problems << QStringLiteral("missing %1").arg(key);
            continue;
        }
        if (it->type != f[2] || it->size != f[3])
            problems << QStringLiteral("%1 is %2 %3, expected %4 %5").arg(key, it->type, it->size, f[2], f[3]);
    }
    // Keeps an empty or cut-short list from passing with nothing checked.
    EXPECT_GT(checked, 1000);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace
