#pragma once
#include "db/Connection.h"

#include <QString>

// The accounts, payment methods and customers the contract and billing tests share: a
// customer (mirror account 500) born in March, a bank account "BANCO ALFA" (current account
// 600, numbering its slips of method 1 "BOLETO" automatically, last number 00041), a cash
// account "CAIXA" (current account 700, last number 00010), a current account of no kind
// (800), the methods "BOLETO" and "DEPOSITO" and the cost centre "LOJA".
namespace contractsdata {

inline bool seed(Connection& c) {
    const char* const rows[] = {
        "INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, CD_CLASSIFICACAO, TP_CONTA, TP_GRUPO, TP_SITUACAO, "
        "TP_CONTACORRENTE) VALUES (500, 'CLIENTE UM', '1.1.03', 'A', 'A', 'A', 'N')",
        "INSERT INTO CTR_CLIENTES (ID_CLIENTE, CD_CLIENTE, TX_NOME, ID_PLANOCONTA, DT_NASCIMENTO, TP_SITUACAO) "
        "VALUES (1, '00001', 'CLIENTE UM', 500, '1980-03-15', 'A')",
        "INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, CD_CLASSIFICACAO, TP_CONTA, TP_GRUPO, TP_SITUACAO, "
        "TP_CONTACORRENTE) VALUES (600, 'BANCO ALFA', '1.1.02', 'A', 'A', 'A', 'S')",
        "INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, CD_CLASSIFICACAO, TP_CONTA, TP_GRUPO, TP_SITUACAO, "
        "TP_CONTACORRENTE) VALUES (700, 'CAIXA', '1.1.01', 'A', 'A', 'A', 'S')",
        "INSERT INTO CTR_PLANOCONTAS (ID_PLANOCONTA, TX_TITULO, CD_CLASSIFICACAO, TP_CONTA, TP_GRUPO, TP_SITUACAO, "
        "TP_CONTACORRENTE) VALUES (800, 'OUTRA CONTA', '1.1.09', 'A', 'A', 'A', 'S')",
        "INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO, TP_SITUACAO) VALUES (1, 'BOLETO', 'A')",
        "INSERT INTO CTR_FORMASRECEBIMENTO (ID_FORMARECEBIMENTO, TX_DESCRICAO, TP_SITUACAO) VALUES (2, 'DEPOSITO', "
        "'A')",
        "INSERT INTO CTR_CONTASBANCARIAS (ID_CONTABANCARIA, TX_DESCRICAO, ID_PLANOCONTA, TP_SITUACAO, "
        "ID_FORMARECEBIMENTO, TP_DOCUMENTO, CD_DOCUMENTO, VL_COBRANCA) VALUES (1, 'BANCO ALFA', 600, 'A', 1, 'A', "
        "'00041', 2.5)",
        "INSERT INTO CTR_CONTASCAIXA (ID_CONTACAIXA, TX_DESCRICAO, ID_PLANOCONTA, TP_SITUACAO, CD_DOCUMENTO) "
        "VALUES (1, 'CAIXA', 700, 'A', '00010')",
        "INSERT INTO CTR_CENTROSCUSTO (ID_CENTROCUSTO, TX_TITULO, TP_SITUACAO) VALUES (1, 'LOJA', 'A')",
    };
    for (const char* sql : rows)
        if (!c.execute(QLatin1String(sql)))
            return false;
    return true;
}

} // namespace contractsdata
