#pragma once
#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The criteria of the customer window's "Selecionar" page, as the user left them. Texts are
// kept as typed; the day and month fields too, so that a value that is not a number can be
// refused with a message instead of reaching the database.
struct CustomerCriteria {
    QString situacao; // "A", "I", "B"; empty (or anything else) for "Todos"
    QString nome;
    QString endereco;
    QString telefone;
    QString bairro;
    QString cidade;
    QString estado;
    QString diaInicio;     // "Dia Inicio" (1 to 31)
    QString diaTermino;    // "Dia Término" (1 to 31)
    QString mesNascimento; // "Mês Nascimento" (1 to 12)
    QVariant idPerfil;     // a null or invalid value means no criterion
    QVariant idVendedor;
    QVariant idCentroCusto; // "Loja"
    QVariant idSegmento;
    QDate vendaInicio; // "Período de Venda": used only when both dates are filled
    QDate vendaFim;
};
Q_DECLARE_METATYPE(CustomerCriteria)

// The selection built from the criteria: one " AND ..." clause per filled criterion, every
// column qualified with "CTR_CLIENTES." (so the same text serves a query that joins other
// tables) and every value a bound :NAMED parameter.
struct CustomerSelectionSql {
    enum class Field { None, DiaInicio, DiaTermino, MesNascimento };

    bool ok = true;
    QString where;                    // to follow "WHERE 1=1"
    QVariantMap params;               // values of the :NAMED parameters in `where`
    bool byBirthDate = false;         // the birth month was given: order by DT_NASCIMENTO
    Field invalidField = Field::None; // when !ok: the field to put the focus back on
    QString error;                    // when !ok: the message naming that field
};

class CustomerSelection {
public:
    static CustomerSelectionSql build(const CustomerCriteria& criteria);

    // The customer window's statement: "SELECT * FROM CTR_CLIENTES WHERE 1=1" + the criteria,
    // ordered by birth date when the birth month is a criterion. Empty when !selection.ok.
    static QString customerSql(const CustomerSelectionSql& selection);

    // Upper-cases a typed text and makes it a LIKE pattern that finds it anywhere: "%", "_"
    // and the escape character itself are matched literally (with ESCAPE '\').
    static QString containsPattern(const QString& typed);
};
