#pragma once
#include <QString>

class Connection;

struct DemoOptions {
    int customers = 300;
    int contracts = 40;
};

// Fills a freshly created database (schema applied, no rows) with believable demo data of a
// small air-conditioning service company: company, financial configuration, chart of
// accounts, cash accounts and one bank account for every bank-slip layout, cost centres,
// payment methods and instalment terms, slip messages, invoice series and natures, services,
// technicians, sellers, order types, products, employees, customers with their mirror
// accounts and contacts, quotes, orders, contracts and their receivables.
//
// Everything is written in one transaction with one prepared INSERT per table, so that
// 100,000 customers take well under two minutes. The random choices use a fixed seed: the
// same options give the same rows (dates follow today's date). The key counters (SIS_CODIGOS)
// and document numbers (SIS_NUMERACAO) are left at the last demo values, so the program's
// own numbering continues after them.
class DemoDatabase {
public:
    static bool fill(Connection& c, const DemoOptions& o, QString* error);
};
