#include "system/DemoDatabase.h"

#include "core/Clock.h"
#include "core/Instalments.h"
#include "core/Money.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/TransactionScope.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Receivables of service orders carry this launch type, so that an order's list and its
// regeneration never take in receivables of invoices or contracts ("SRV").
const QString kOrderLaunchType = QStringLiteral("SOS");

QVariant text(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant money(Money m) { return m.toDouble(); }

// One prepared INSERT for a table; every value is a bound parameter.
class Inserter {
public:
    Inserter(Connection& c, const QString& table, const QStringList& columns)
        : m_columns(columns) {
        QStringList params;
        for (const QString& col : columns)
            params << QLatin1Char(':') + col;
        m_query = std::make_unique<Query>(c, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(table, columns.join(QStringLiteral(", ")),
                                                       params.join(QStringLiteral(", "))));
    }
    bool insert(const QVariantList& values) {
        if (values.size() != m_columns.size())
            return false; // a programming slip in the demo rows; reported by the caller
        for (int i = 0; i < m_columns.size(); ++i)
            m_query->bind(m_columns.at(i), values.at(i));
        return m_query->exec();
    }

private:
    QStringList m_columns;
    std::unique_ptr<Query> m_query;
};

// Deterministic choices (std::mt19937 is specified exactly; distributions are not).
class Dice {
public:
    explicit Dice(unsigned seed) : m_gen(seed) {}
    int between(int lo, int hi) { return lo + int(m_gen() % unsigned(hi - lo + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T, std::size_t N> const T& pick(const std::array<T, N>& a) {
        return a[std::size_t(between(0, int(N) - 1))];
    }
    template <typename T> const T& pick(const QList<T>& l) { return l.at(between(0, int(l.size()) - 1)); }

private:
    std::mt19937 m_gen;
};

// ---------------------------------------------------------------- documents and codes

QString digitsOf(quint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

int mod11Digit(const QString& digits, const QList<int>& weights) {
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += digits.at(i).digitValue() * weights.at(i);
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
}

// A CPF with valid check digits from nine base digits, formatted "###.###.###-##".
QString makeCpf(quint64 base) {
    QString d = digitsOf(base % 1000000000ULL, 9);
    d += QString::number(mod11Digit(d, {10, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QString::number(mod11Digit(d, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d.left(3) + '.' + d.mid(3, 3) + '.' + d.mid(6, 3) + '-' + d.mid(9, 2);
}

// A CNPJ with valid check digits (head office "0001"), formatted "##.###.###/####-##".
QString makeCnpj(quint64 base) {
    QString d = digitsOf(base % 100000000ULL, 8) + QStringLiteral("0001");
    d += QString::number(mod11Digit(d, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    d += QString::number(mod11Digit(d, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d.left(2) + '.' + d.mid(2, 3) + '.' + d.mid(5, 3) + '/' + d.mid(8, 4) + '-' + d.mid(12, 2);
}

// A São Paulo state registration with both check digits, formatted "###.###.###.###".
QString makeSpStateRegistration(quint64 base) {
    QString d = digitsOf(base % 100000000ULL, 8);
    static const int w1[] = {1, 3, 4, 5, 6, 7, 8, 10};
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += d.at(i).digitValue() * w1[i];
    d += QString::number((sum % 11) % 10);
    d += QStringLiteral("00"); // the two digits after the first check digit
    static const int w2[] = {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    sum = 0;
    for (int i = 0; i < 11; ++i)
        sum += d.at(i).digitValue() * w2[i];
    d += QString::number((sum % 11) % 10);
    return d.left(3) + '.' + d.mid(3, 3) + '.' + d.mid(6, 3) + '.' + d.mid(9, 3);
}

// An EAN-13 barcode with its check digit, in the Brazilian prefix 789.
QString makeEan13(int item) {
    QString d = QStringLiteral("789") + digitsOf(quint64(20457) * 100 + quint64(item), 9);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += d.at(i).digitValue() * (i % 2 ? 3 : 1);
    return d + QString::number((10 - sum % 10) % 10);
}

QString fiveDigits(int n) { return digitsOf(quint64(n), 5); }

QDate addMonthsClamped(const QDate& first, int months) {
    // QDate::addMonths already falls back to the month's last day (31/01 + 1 -> 28/02).
    return first.addMonths(months);
}

// ----------------------------------------------------------------------- name pools

const std::array<const char*, 40> kMaleNames = {
    "José", "João", "Antônio", "Francisco", "Carlos", "Paulo", "Pedro", "Lucas", "Luiz", "Marcos",
    "Luís", "Gabriel", "Rafael", "Daniel", "Marcelo", "Bruno", "Eduardo", "Felipe", "Raimundo",
    "Rodrigo", "Manoel", "Mateus", "André", "Fernando", "Fábio", "Leonardo", "Gustavo", "Guilherme",
    "Leandro", "Tiago", "Anderson", "Ricardo", "Márcio", "Jorge", "Sebastião", "Alexandre",
    "Roberto", "Edson", "Diego", "Vitor"};
const std::array<const char*, 40> kFemaleNames = {
    "Maria", "Ana", "Francisca", "Antônia", "Adriana", "Juliana", "Márcia", "Fernanda", "Patrícia",
    "Aline", "Sandra", "Camila", "Amanda", "Bruna", "Jéssica", "Letícia", "Júlia", "Luciana",
    "Vanessa", "Mariana", "Gabriela", "Vera", "Vitória", "Larissa", "Cláudia", "Beatriz", "Luana",
    "Rita", "Sônia", "Renata", "Eliane", "Josefa", "Simone", "Natália", "Cristiane", "Carla",
    "Débora", "Rosângela", "Jaqueline", "Helena"};
const std::array<const char*, 48> kSurnames = {
    "Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira", "Lima",
    "Gomes", "Costa", "Ribeiro", "Martins", "Carvalho", "Almeida", "Lopes", "Soares", "Fernandes",
    "Vieira", "Barbosa", "Rocha", "Dias", "Nascimento", "Andrade", "Moreira", "Nunes", "Marques",
    "Machado", "Mendes", "Freitas", "Cardoso", "Ramos", "Gonçalves", "Santana", "Teixeira",
    "Araújo", "Pinto", "Moura", "Cavalcanti", "Monteiro", "Campos", "Barros", "Castro", "Correia",
    "Batista", "Azevedo", "Duarte", "Prado"};
const std::array<const char*, 24> kBusinessWords = {
    "Restaurante", "Padaria", "Clínica", "Farmácia", "Mercado", "Auto Peças", "Papelaria",
    "Academia", "Escritório Contábil", "Hotel", "Pousada", "Lanchonete", "Supermercado",
    "Laboratório", "Colégio", "Ótica", "Pet Shop", "Distribuidora", "Construtora", "Imobiliária",
    "Consultório Odontológico", "Transportadora", "Gráfica", "Loja de Móveis"};
const std::array<const char*, 6> kCompanySuffixes = {"Ltda", "Ltda", "ME", "EIRELI", "S.A.", "Ltda EPP"};
const std::array<const char*, 30> kStreets = {
    "Rua das Flores", "Avenida Brasil", "Rua Sete de Setembro", "Rua XV de Novembro",
    "Avenida Paulista", "Rua Tiradentes", "Rua Dom Pedro II", "Avenida Getúlio Vargas",
    "Rua Barão do Rio Branco", "Rua São Paulo", "Rua Santos Dumont", "Avenida Independência",
    "Rua Rui Barbosa", "Rua Marechal Deodoro", "Rua Castro Alves", "Avenida JK",
    "Rua Bento Gonçalves", "Rua Duque de Caxias", "Rua Primeiro de Maio", "Rua Amazonas",
    "Rua Bahia", "Avenida das Nações", "Rua Pernambuco", "Rua Machado de Assis",
    "Rua Monteiro Lobato", "Avenida Presidente Vargas", "Rua Voluntários da Pátria",
    "Rua General Osório", "Alameda Santos", "Rua Padre Anchieta"};
const std::array<const char*, 20> kDistricts = {
    "Centro", "Jardim América", "Vila Nova", "Bela Vista", "Santa Cecília", "Boa Vista",
    "Jardim Paulista", "Vila Mariana", "São José", "Santo Antônio", "Jardim das Flores",
    "Parque Industrial", "Vila Operária", "Cidade Nova", "Jardim Europa", "Alto da Boa Vista",
    "Vila Real", "Santa Mônica", "Jardim Botânico", "Consolação"};
const std::array<const char*, 6> kComplements = {"", "", "Sala 12", "Apto 34", "Fundos", "Bloco B"};

struct City {
    const char* name;
    const char* state;
    const char* ibge;
    int ddd;
    int cepPrefix; // first five digits of a postal code in that city
    int weight;
};
const std::array<City, 20> kCities = {{
    {"São Paulo", "SP", "3550308", 11, 1310, 30},      {"Campinas", "SP", "3509502", 19, 13010, 8},
    {"Santos", "SP", "3548500", 13, 11010, 5},          {"Guarulhos", "SP", "3518800", 11, 7010, 5},
    {"Sorocaba", "SP", "3552205", 15, 18010, 4},        {"Ribeirão Preto", "SP", "3543402", 16, 14010, 4},
    {"São José dos Campos", "SP", "3549904", 12, 12210, 4}, {"Rio de Janeiro", "RJ", "3304557", 21, 20010, 8},
    {"Niterói", "RJ", "3303302", 21, 24020, 2},         {"Belo Horizonte", "MG", "3106200", 31, 30110, 5},
    {"Curitiba", "PR", "4106902", 41, 80010, 4},        {"Londrina", "PR", "4113700", 43, 86010, 2},
    {"Porto Alegre", "RS", "4314902", 51, 90010, 3},    {"Florianópolis", "SC", "4205407", 48, 88010, 2},
    {"Joinville", "SC", "4209102", 47, 89201, 2},       {"Salvador", "BA", "2927408", 71, 40010, 2},
    {"Recife", "PE", "2611606", 81, 50010, 2},          {"Fortaleza", "CE", "2304400", 85, 60010, 1},
    {"Goiânia", "GO", "5208707", 62, 74010, 2},         {"Brasília", "DF", "5300108", 61, 70040, 1},
}};

struct Region {
    QString name;
    QStringList states;
};

// ---------------------------------------------------------------------- the builder

struct BankLayout {
    const char* layout;    // CD_COBRANCA
    const char* bank;      // CD_BANCO
    const char* digit;     // CD_BANCO_DV
    const char* bankName;  // TX_BANCO
    const char* portfolio; // CD_CARTEIRA
    const char* agency;
    const char* agencyDigit;
    const char* account;
    const char* accountDigit;
    const char* agreement; // CD_CONVENIO, as the bank issues it
    const char* slipForm;  // TP_COBRANCA: "B" slip, "C" booklet, "F" form
    const char* numbering; // TP_DOCUMENTO: "A" automatic, "S" typed by the user
};

// One receiving account for every slip layout the slip printing knows, with numbers of the
// lengths each bank issues (Itaú agency 4 and account 5 digits, Banco do Brasil agreements of
// 6 or 7 digits, ...).
const std::array<BankLayout, 19> kBankLayouts = {{
    {"399-CNR", "399", "9", "HSBC Bank Brasil S.A.", "CNR", "1234", "5", "1234567", "8", "4321765", "B", "A"},
    {"409-20", "409", "0", "Unibanco S.A.", "20", "0321", "0", "1029384", "7", "5544332", "B", "A"},
    {"237-06", "237", "2", "Banco Bradesco S.A.", "06", "1234", "0", "0012345", "6", "", "B", "A"},
    {"237-09", "237", "2", "Banco Bradesco S.A.", "09", "3010", "4", "0045678", "1", "", "C", "A"},
    {"104-SIGCB-CR", "104", "0", "Caixa Econômica Federal", "CR", "0860", "0", "0001234", "5", "345678", "B", "A"},
    {"104-SIGCB-SR", "104", "0", "Caixa Econômica Federal", "SR", "1679", "0", "0005678", "2", "612345", "F", "S"},
    {"356-20", "356", "5", "Banco Real S.A.", "20", "0501", "0", "6703255", "3", "", "B", "A"},
    {"356-42", "356", "5", "Banco Real S.A.", "42", "0777", "0", "1234567", "9", "", "C", "A"},
    {"356-57", "356", "5", "Banco Real S.A.", "57", "1504", "0", "7654321", "0", "", "B", "S"},
    {"033-101", "033", "7", "Banco Santander (Brasil) S.A.", "101", "3456", "1", "13000456", "7", "1234567", "B", "A"},
    {"033-102", "033", "7", "Banco Santander (Brasil) S.A.", "102", "4021", "6", "13004321", "2", "7654321", "C", "A"},
    {"341-109", "341", "7", "Itaú Unibanco S.A.", "109", "0057", "0", "12345", "7", "", "B", "A"},
    {"341-112", "341", "7", "Itaú Unibanco S.A.", "112", "1572", "0", "23456", "1", "", "C", "A"},
    {"341-175", "341", "7", "Itaú Unibanco S.A.", "175", "0911", "0", "34567", "4", "", "F", "S"},
    {"341-198", "341", "7", "Itaú Unibanco S.A.", "198", "8810", "0", "45678", "2", "", "B", "A"},
    {"001-18-4", "001", "9", "Banco do Brasil S.A.", "18", "3064", "9", "0012345", "6", "123456", "B", "A"},
    {"001-18-6", "001", "9", "Banco do Brasil S.A.", "18", "1507", "3", "0023456", "1", "654321", "C", "A"},
    {"001-17-7", "001", "9", "Banco do Brasil S.A.", "17", "2234", "0", "0034567", "8", "1234567", "B", "A"},
    {"001-18-7", "001", "9", "Banco do Brasil S.A.", "18", "0452", "1", "0045678", "3", "2345678", "B", "A"},
}};

struct Account {
    int id = 0;     // ID_CONTABANCARIA or ID_CONTACAIXA
    int planId = 0; // mirror account
    int lastDocument = 0;
    bool automatic = true;
    int methodId = 0; // payment method the account's slips stand for
    double fee = 0;
    const BankLayout* layout = nullptr; // null for a cash account
    QString description;
};

struct Term {
    int id = 0;
    InstalmentTerm term;
};

struct Customer {
    int id = 0;
    int planId = 0;
    QString name;
    bool company = false;
    bool active = true;
    QList<int> equipment;
};

struct Product {
    int id = 0;
    QString unit;
    Money price;
};

struct Service {
    int id = 0;
    QString description;
    QString unit;
    Money price;
};

struct Line {
    int refId = 0; // ID_SERVICO or ID_PRODUTO
    QString description;
    QString unit;
    double quantity = 1;
    Money unitPrice;
    double discount = 0;
    Money total;
};

struct Document {
    QList<Line> services;
    QList<Line> products;
    Money servicesSum, productsSum, servicesDiscount, productsDiscount;
    double servicesDiscountPct = 0;
    Money total() const { return servicesSum - servicesDiscount + productsSum - productsDiscount; }
};

struct Receivable {
    QString launchType;
    int launchId = 0;
    QString debitCode, creditCode;
    QVariant instalment, instalments;
    QString description, reference;
    int termId = 0;
    int debitAccount = 0, creditAccount = 0, revenueAccount = 0, costCentre = 0;
    int method = 0, documentType = 0;
    QDate launched, issued, due;
    Money amount;
    bool received = false;
    Money fine, interest, dayDiscount, fixedDiscount, fee;
    bool slip = false;
};

class DemoBuilder {
public:
    DemoBuilder(Connection& c, const DemoOptions& o)
        : m_c(c), m_o(o), m_dice(20240611u), m_today(Clock::today()), m_now(Clock::now()) {}

    bool run() {
        return company() && crm() && people() && finance() && catalog() && customers() &&
               quotesAndOrders() && contracts() && accounts() && counters();
    }
    QString failure() const { return m_failure; }

private:
    int next(const QString& counter) { return ++m_counters[counter]; }

    // One prepared statement per table and column list (a table written with two column
    // lists, such as an open and a closed cost centre, gets two).
    Inserter& table(const QString& name, const QStringList& columns) {
        const QString key = name + QLatin1Char(':') + columns.join(QLatin1Char(','));
        auto it = m_inserters.find(key);
        if (it == m_inserters.end())
            it = m_inserters.emplace(key, std::make_unique<Inserter>(m_c, name, columns)).first;
        return *it->second;
    }
    // Adds the audit pair to a row of a table that has it.
    bool put(const QString& name, QStringList columns, QVariantList values) {
        columns << QStringLiteral("ID_USUARIO") << QStringLiteral("DT_ATUALIZACAO");
        values << 1 << m_now;
        return putPlain(name, columns, values);
    }
    bool putPlain(const QString& name, const QStringList& columns, const QVariantList& values) {
        if (table(name, columns).insert(values))
            return true;
        m_failure = values.size() != columns.size()
                        ? QStringLiteral("%1: %2 values for %3 columns").arg(name).arg(values.size()).arg(columns.size())
                        : QStringLiteral("%1: %2").arg(name, m_c.lastError().text());
        return false;
    }

    QString personName(bool female) {
        const QString first = QString::fromUtf8(female ? m_dice.pick(kFemaleNames) : m_dice.pick(kMaleNames));
        QString last = QString::fromUtf8(m_dice.pick(kSurnames));
        if (m_dice.chance(60))
            last = QString::fromUtf8(m_dice.pick(kSurnames)) + ' ' + last;
        return first + ' ' + last;
    }
    const City& city() {
        int total = 0;
        for (const City& c : kCities)
            total += c.weight;
        int roll = m_dice.between(1, total);
        for (const City& c : kCities) {
            roll -= c.weight;
            if (roll <= 0)
                return c;
        }
        return kCities[0];
    }
    QString landline(int ddd) {
        return QStringLiteral("(%1) %2-%3").arg(ddd).arg(m_dice.between(2000, 5999)).arg(m_dice.between(0, 9999), 4, 10, QLatin1Char('0'));
    }
    QString mobile(int ddd) {
        return QStringLiteral("(%1) 9%2-%3").arg(ddd).arg(m_dice.between(6000, 9999)).arg(m_dice.between(0, 9999), 4, 10, QLatin1Char('0'));
    }
    QString cep(const City& c) {
        return QStringLiteral("%1-%2").arg(c.cepPrefix + m_dice.between(0, 80), 5, 10, QLatin1Char('0')).arg(m_dice.between(0, 999), 3, 10, QLatin1Char('0'));
    }
    static QString mailPart(QString s) {
        s = s.toLower();
        static const QString from = QString::fromUtf8("áàâãéêíóôõúüç");
        static const QString to = QStringLiteral("aaaaeeiooouuc");
        for (int i = 0; i < from.size(); ++i)
            s.replace(from.at(i), to.at(i));
        QString out;
        for (const QChar ch : s)
            if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || ch.isDigit() || ch == QLatin1Char('.'))
                out += ch;
        return out;
    }

    // ------------------------------------------------------------------ company

    bool company() {
        m_companyCnpj = makeCnpj(45231780);
        if (!put(QStringLiteral("SIS_EMPRESA"),
                 {"ID_EMPRESA", "TX_NOME", "TX_FANTASIA", "TX_ENDERECO", "NR_NUMERO", "TX_COMPLEMENTO",
                  "TX_BAIRRO", "TX_CIDADE", "CD_CIDADE", "TX_ESTADO", "TX_CEP", "TX_TELEFONE", "TX_EMAIL",
                  "TX_WEBSITE", "TX_CNPJ", "TX_IE", "TX_IM", "TX_EMAIL_CONTA", "TX_EMAIL_USUARIO",
                  "TX_EMAIL_SMTP", "TX_EMAIL_POP", "TX_EMAIL_SMTP_PORTA", "TX_EMAIL_POP_PORTA",
                  "TL_EMAIL_ASSINATURA"},
                 {1, kCompanyName, QStringLiteral("Friotec"), QStringLiteral("Rua Vergueiro"), 2045,
                  QStringLiteral("Loja 2"), QStringLiteral("Vila Mariana"), QStringLiteral("São Paulo"),
                  QStringLiteral("3550308"), QStringLiteral("SP"), QStringLiteral("04101-000"),
                  QStringLiteral("(11) 3456-7890"), QStringLiteral("contato@friotec.com.br"),
                  QStringLiteral("www.friotec.com.br"), m_companyCnpj, makeSpStateRegistration(11548902),
                  QStringLiteral("4.512.336-8"), QStringLiteral("contato@friotec.com.br"),
                  QString(), QString(), // no SMTP account: mail goes to the desktop client
                  QStringLiteral("pop.friotec.com.br"), 587, 995,
                  QStringLiteral("Friotec Climatização\nAtendimento: (11) 3456-7890")}))
            return false;
        return true;
    }

    // ---------------------------------------------------------------------- CRM

    bool crm() {
        const QList<Region> regions = {
            Region{QStringLiteral("Sudeste"), QStringList{"SP", "RJ", "MG", "ES"}},
            Region{QStringLiteral("Sul"), QStringList{"PR", "SC", "RS"}},
            Region{QStringLiteral("Nordeste"), QStringList{"BA", "PE", "CE", "MA", "PB", "RN", "AL", "SE", "PI"}},
            Region{QStringLiteral("Centro-Oeste"), QStringList{"GO", "DF", "MT", "MS"}},
            Region{QStringLiteral("Norte"), QStringList{"AM", "PA", "AC", "RO", "RR", "AP", "TO"}},
        };
        const int brazil = next(QStringLiteral("CRM_PAISES"));
        QHash<QString, int> regionOf, stateId;
        for (const Region& r : regions) {
            const int id = next(QStringLiteral("CRM_REGIOES"));
            if (!put(QStringLiteral("CRM_REGIOES"), {"ID_REGIAO", "TX_NOME"}, {id, r.name}))
                return false;
            for (const QString& uf : r.states)
                regionOf.insert(uf, id);
        }
        if (!put(QStringLiteral("CRM_PAISES"), {"ID_PAIS", "TX_NOME", "ID_REGIAO"}, {brazil, QStringLiteral("Brasil"), QVariant()}))
            return false;
        for (const Region& r : regions)
            for (const QString& uf : r.states) {
                const int id = next(QStringLiteral("CRM_ESTADOS"));
                stateId.insert(uf, id);
                if (!put(QStringLiteral("CRM_ESTADOS"), {"ID_ESTADO", "TX_NOME", "ID_PAIS", "ID_REGIAO"},
                         {id, uf, brazil, regionOf.value(uf)}))
                    return false;
            }
        for (const City& c : kCities) {
            const int id = next(QStringLiteral("CRM_CIDADES"));
            const QString uf = QString::fromLatin1(c.state);
            if (!put(QStringLiteral("CRM_CIDADES"), {"ID_CIDADE", "TX_NOME", "TX_ESTADO", "ID_ESTADO", "ID_REGIAO", "CD_IBGE"},
                     {id, QString::fromUtf8(c.name), uf, stateId.value(uf), regionOf.value(uf), QString::fromLatin1(c.ibge)}))
                return false;
            for (int k = 0; k < 5; ++k) {
                const int b = next(QStringLiteral("CRM_BAIRROS"));
                if (!put(QStringLiteral("CRM_BAIRROS"), {"ID_BAIRRO", "TX_NOME", "ID_CIDADE", "ID_REGIAO"},
                         {b, QString::fromUtf8(kDistricts[std::size_t((k * 4 + id) % int(kDistricts.size()))]), id, regionOf.value(uf)}))
                    return false;
            }
        }
        const QStringList profiles = {"Cliente Ouro", "Cliente Prata", "Cliente Bronze", "Cliente Eventual"};
        for (int i = 0; i < profiles.size(); ++i) {
            const int id = next(QStringLiteral("CRM_PERFISCLIENTES"));
            m_profiles << id;
            if (!put(QStringLiteral("CRM_PERFISCLIENTES"), {"ID_PERFIL", "TX_DESCRICAO", "CD_PERFIL", "TP_SITUACAO"},
                     {id, profiles.at(i), QStringLiteral("P%1").arg(i + 1), QStringLiteral("A")}))
                return false;
        }
        for (const char* s : {"Residencial", "Comercial", "Industrial", "Condomínio", "Órgão Público", "Saúde"}) {
            const int id = next(QStringLiteral("CRM_SEGMENTOS"));
            m_segments << id;
            if (!put(QStringLiteral("CRM_SEGMENTOS"), {"ID_SEGMENTO", "TX_DESCRICAO"}, {id, QString::fromUtf8(s)}))
                return false;
        }
        for (const char* s : {"Alimentação", "Comércio varejista", "Escritórios", "Hotelaria", "Educação",
                              "Clínicas e consultórios", "Academias", "Indústria"}) {
            const int id = next(QStringLiteral("CRM_ATIVIDADES"));
            m_activities << id;
            if (!put(QStringLiteral("CRM_ATIVIDADES"), {"ID_ATIVIDADE", "TX_DESCRICAO"}, {id, QString::fromUtf8(s)}))
                return false;
        }
        // The actions' counter is named in the singular.
        for (const char* s : {"Telefonema", "Visita técnica", "E-mail", "WhatsApp", "Reunião"}) {
            const int id = next(QStringLiteral("CRM_ACAO"));
            m_actions << id;
            if (!put(QStringLiteral("CRM_ACOES"), {"ID_ACAO", "TX_DESCRICAO"}, {id, QString::fromUtf8(s)}))
                return false;
        }
        const QList<QPair<QString, QString>> situations = {{"Em andamento", "S"}, {"Concluído", "N"}, {"Aguardando retorno", "N"}};
        for (const auto& s : situations) {
            const int id = next(QStringLiteral("CRM_SITUACOES"));
            m_situations << id;
            if (!put(QStringLiteral("CRM_SITUACOES"), {"ID_SITUACAO", "TX_DESCRICAO", "TP_PADRAO", "TP_SITUACAO"},
                     {id, s.first, s.second, QStringLiteral("A")}))
                return false;
        }
        for (const char* s : {"Indicação", "Site", "Google", "Feira", "Panfleto"}) {
            const int id = next(QStringLiteral("CRM_ORIGENS"));
            if (!put(QStringLiteral("CRM_ORIGENS"), {"ID_ORIGEM", "TX_DESCRICAO"}, {id, QString::fromUtf8(s)}))
                return false;
        }
        return true;
    }

    // ------------------------------------------------- employees, technicians, sellers

    bool people() {
        const QStringList functions = {"Técnico em Refrigeração", "Atendente", "Vendedor", "Gerente de Serviços",
                                       "Auxiliar Administrativo"};
        QList<int> functionIds;
        for (const QString& f : functions) {
            const int id = next(QStringLiteral("HMN_FUNCOES"));
            functionIds << id;
            if (!put(QStringLiteral("HMN_FUNCOES"), {"ID_FUNCAO", "TX_DESCRICAO"}, {id, f}))
                return false;
        }
        m_technicianFunction = functionIds.at(0);
        m_attendantFunction = functionIds.at(1);
        // Employees per function: 6 technicians, 3 attendants, 3 sellers, 1 manager, 2 clerks.
        const std::array<int, 5> counts = {6, 3, 3, 1, 2};
        for (int f = 0; f < 5; ++f) {
            for (int k = 0; k < counts[std::size_t(f)]; ++k) {
                const int id = next(QStringLiteral("HMN_FUNCIONARIOS"));
                const QString name = personName(f == 1 ? true : m_dice.chance(20));
                if (!put(QStringLiteral("HMN_FUNCIONARIOS"), {"ID_FUNCIONARIO", "CD_FUNCIONARIO", "TX_NOME", "TP_SITUACAO", "ID_FUNCAO"},
                         {id, fiveDigits(id), name, QStringLiteral("A"), functionIds.at(f)}))
                    return false;
                if (f == 0) {
                    const int t = next(QStringLiteral("SRV_TECNICOS"));
                    m_technicians << t;
                    if (!put(QStringLiteral("SRV_TECNICOS"), {"ID_TECNICO", "TX_NOME", "TP_TECNICO", "ID_FUNCIONARIO", "TP_SITUACAO"},
                             {t, name, QStringLiteral("I"), id, QStringLiteral("A")}))
                        return false;
                } else if (f == 1) {
                    m_attendants << id;
                } else if (f == 2) {
                    const int s = next(QStringLiteral("SRV_VENDEDORES"));
                    m_sellers << s;
                    if (!put(QStringLiteral("SRV_VENDEDORES"), {"ID_VENDEDOR", "TX_NOME", "PR_COMISSAO", "TP_SITUACAO"},
                             {s, name, 3.0 + k, QStringLiteral("A")}))
                        return false;
                    const int v = next(QStringLiteral("STR_VENDEDORES"));
                    if (!put(QStringLiteral("STR_VENDEDORES"), {"ID_VENDEDOR", "TX_NOME", "ID_FUNCIONARIO"}, {v, name, id}))
                        return false;
                }
            }
        }
        // An inactive technician, so that the lists show both states.
        const int t = next(QStringLiteral("SRV_TECNICOS"));
        if (!put(QStringLiteral("SRV_TECNICOS"), {"ID_TECNICO", "TX_NOME", "TP_TECNICO", "ID_FUNCIONARIO", "TP_SITUACAO"},
                 {t, QStringLiteral("Valdir Pereira Prado"), QStringLiteral("T"), QVariant(), QStringLiteral("I")}))
            return false;

        if (!put(QStringLiteral("CRM_CONFIGURACAO"), {"ID_CONFIGURACAO", "ID_FUNCAO_ATENDENTE"},
                 {next(QStringLiteral("CRM_CONFIGURACAO")), m_attendantFunction}))
            return false;
        return true;
    }

    // ------------------------------------------------------------------ finance

    int account(const QString& classification, const QString& title, const QString& kind, const QString& group,
                const QString& origin = {}, const QString& access = {}, const QString& current = QStringLiteral("N"),
                const QString& situation = QStringLiteral("A")) {
        const int id = next(QStringLiteral("CTR_PLANOCONTAS"));
        const bool ok = put(QStringLiteral("CTR_PLANOCONTAS"),
                            {"ID_PLANOCONTA", "TX_TITULO", "CD_PLANOCONTA", "CD_CLASSIFICACAO", "TP_CONTA", "TP_GRUPO",
                             "TP_ORIGEM", "TP_ACESSO", "TP_CONTACORRENTE", "TP_SITUACAO", "TP_CONTABILIZAR", "TP_CUSTO",
                             "TP_APROPRIACAO"},
                            {id, title, text(kind == QLatin1String("S") ? classification : QString()), classification, kind,
                             text(group), text(origin), text(access), current, situation, QStringLiteral("N"),
                             QStringLiteral("D"), QStringLiteral("D")});
        return ok ? id : 0;
    }

    bool finance() {
        // The roots are one character, compared with the first character of a classification.
        const int configId = next(QStringLiteral("CTR_CONFIGURACAO"));
        if (!put(QStringLiteral("CTR_CONFIGURACAO"),
                 {"ID_CONFIGURACAO", "CD_CONTA_ATIVO", "CD_CONTA_PASSIVO", "CD_CONTA_RECEITAS", "CD_CONTA_DESPESAS",
                  "CD_CONTA_CLIENTES", "CD_CONTA_CONTASBANCARIAS", "CD_CONTA_CONTASCAIXA", "CD_CONTA_FORNECEDORES",
                  "CD_CONTA_FUNCIONARIOS", "CD_CONTA_PAGAMENTOS", "PR_JUROS", "PR_MULTA", "PR_DESCONTO_DIA",
                  "PR_DESCONTO_FIXO", "TP_MENSAGEM_DESCONTO", "NR_DIGITO_VERIFICADOR"},
                 {configId, "1", "2", "3", "4", kClientsRoot, kBanksRoot, kCashRoot, "2.1.01", "2.1.02", "2.1.03",
                  kInterest, kFine, 0.0, kFixedDiscount, "1", 0.0}))
            return false;

        struct Synthetic { const char* code; const char* title; const char* group; };
        for (const Synthetic& s : {Synthetic{"1", "ATIVO", "A"}, {"1.1", "ATIVO CIRCULANTE", "A"},
                                   {"1.1.01", "CAIXA", "A"}, {"1.1.02", "BANCOS CONTA MOVIMENTO", "A"},
                                   {"1.1.03", "CLIENTES", "A"}, {"2", "PASSIVO", "P"},
                                   {"2.1", "PASSIVO CIRCULANTE", "P"}, {"2.1.01", "FORNECEDORES", "P"},
                                   {"2.1.02", "SALÁRIOS A PAGAR", "P"}, {"2.1.03", "CONTAS A PAGAR", "P"},
                                   {"3", "RECEITAS", "R"}, {"3.1", "RECEITAS DE SERVIÇOS", "R"},
                                   {"3.2", "RECEITAS DE VENDAS", "R"}, {"4", "DESPESAS", "D"},
                                   {"4.1", "DESPESAS FINANCEIRAS", "D"}, {"4.2", "DESPESAS OPERACIONAIS", "D"}}) {
            const int id = account(QString::fromLatin1(s.code), QString::fromUtf8(s.title), QStringLiteral("S"),
                                   QString::fromLatin1(s.group));
            if (!id)
                return false;
            if (QLatin1String(s.code) == QLatin1String("3.1"))
                m_serviceRevenueGroup = id;
            if (QLatin1String(s.code) == QLatin1String("3.2"))
                m_salesRevenueGroup = id;
        }
        m_revenueInstall = account(QStringLiteral("3.1.01"), QStringLiteral("Serviços de Instalação"), "A", "R");
        m_revenueMaintenance = account(QStringLiteral("3.1.02"), QStringLiteral("Serviços de Manutenção"), "A", "R");
        m_revenueContracts = account(QStringLiteral("3.1.03"), QStringLiteral("Contratos de Manutenção"), "A", "R");
        m_revenueParts = account(QStringLiteral("3.2.01"), QStringLiteral("Venda de Peças"), "A", "R");
        const int bankFees = account(QStringLiteral("4.1.01"), QStringLiteral("Tarifas Bancárias"), "A", "D");
        const int cardFees = account(QStringLiteral("4.1.02"), QStringLiteral("Taxas de Cartão"), "A", "D");
        const int cardOperator = account(QStringLiteral("2.1.03"), QStringLiteral("Operadora de Cartões"), "A", "P");
        if (!m_revenueInstall || !m_revenueMaintenance || !m_revenueContracts || !m_revenueParts || !bankFees ||
            !cardFees || !cardOperator)
            return false;

        // Cost centres (also the stores).
        struct Centre { const char* title; const char* city; const char* district; };
        int n = 0;
        for (const Centre& s : {Centre{"Matriz - Vila Mariana", "São Paulo", "Vila Mariana"},
                                {"Filial Campinas", "Campinas", "Cambuí"}, {"Filial Santos", "Santos", "Gonzaga"}}) {
            const int id = next(QStringLiteral("CTR_CENTROSCUSTO"));
            ++n;
            m_centres << id;
            if (!put(QStringLiteral("CTR_CENTROSCUSTO"),
                     {"ID_CENTROCUSTO", "TX_TITULO", "TX_NOME", "CD_CENTROCUSTO", "CD_CLASSIFICACAO", "TP_CONTABILIZAR",
                      "TP_PADRAO", "TP_SITUACAO", "TP_CUSTO", "TP_APROPRIACAO", "TX_CIDADE", "TX_BAIRRO", "TX_ESTADO",
                      "TX_CNPJ", "DT_ABERTURA"},
                     {id, QString::fromUtf8(s.title), QString::fromUtf8(s.title), QStringLiteral("0%1").arg(n),
                      QStringLiteral("0%1").arg(n), "S", n == 1 ? "S" : "N", "A", "S", "D", QString::fromUtf8(s.city),
                      QString::fromUtf8(s.district), "SP", m_companyCnpj, m_today.addYears(-8 + n)}))
                return false;
        }
        // An old store, closed.
        {
            const int id = next(QStringLiteral("CTR_CENTROSCUSTO"));
            if (!put(QStringLiteral("CTR_CENTROSCUSTO"),
                     {"ID_CENTROCUSTO", "TX_TITULO", "CD_CENTROCUSTO", "CD_CLASSIFICACAO", "TP_SITUACAO", "DT_ENCERRAMENTO"},
                     {id, QStringLiteral("Filial Guarulhos (encerrada)"), "04", "04", "I", m_today.addYears(-2)}))
                return false;
        }

        // Instalment terms of both kinds.
        struct TermDef { const char* name; QList<int> offsets; int fixedDay; };
        const QList<TermDef> terms = {
            {"À Vista", {0}, 0},          {"30 dias", {30}, 0},           {"30/60", {30, 60}, 0},
            {"30/60/90", {30, 60, 90}, 0}, {"Entrada + 30/60", {0, 30, 60}, 0},
            {"10x mensais", {30, 60, 90, 120, 150, 180, 210, 240, 270, 300}, 0},
            {"Todo dia 05", {}, 5},        {"Todo dia 10", {}, 10},        {"Todo dia 20", {}, 20},
        };
        for (const TermDef& t : terms) {
            Term term;
            term.id = next(QStringLiteral("CTR_PRAZOSRECEBIMENTO"));
            QStringList cols = {"ID_PRAZORECEBIMENTO", "TX_DESCRICAO", "TP_PRAZO", "NR_PARCELAS", "NR_DIA", "TP_PADRAO", "TP_SITUACAO"};
            const bool fixed = t.fixedDay > 0;
            term.term.TP_PRAZO = fixed ? QStringLiteral("F") : QStringLiteral("P");
            QVariantList vals = {term.id, QString::fromUtf8(t.name), term.term.TP_PRAZO,
                                 fixed ? QVariant() : QVariant(int(t.offsets.size())),
                                 fixed ? QVariant(t.fixedDay) : QVariant(), m_terms.isEmpty() ? "S" : "N", "A"};
            if (fixed)
                term.term.NR_DIA = t.fixedDay;
            else
                term.term.NR_PARCELAS = int(t.offsets.size());
            for (int k = 0; k < 12; ++k) {
                cols << QStringLiteral("NR_PRAZO_%1").arg(k + 1);
                if (k < t.offsets.size()) {
                    vals << t.offsets.at(k);
                    term.term.NR_PRAZO[std::size_t(k)] = t.offsets.at(k);
                } else {
                    vals << QVariant();
                }
            }
            if (!put(QStringLiteral("CTR_PRAZOSRECEBIMENTO"), cols, vals))
                return false;
            m_terms << term;
        }

        // Payment methods with their fiscal codes.
        struct MethodDef { const char* name; const char* code; const char* limit; double fee; };
        const QList<MethodDef> methods = {
            {"Dinheiro", "01", "N", 0}, {"Cheque", "02", "S", 0}, {"Cartão de Crédito", "03", "N", 3.49},
            {"Cartão de Débito", "04", "N", 1.59}, {"Boleto Bancário", "99", "S", 0}, {"Depósito em Conta", "99", "S", 0},
            {"PIX", "99", "N", 0}, {"Crédito Loja", "05", "S", 0},
        };
        for (const MethodDef& m : methods) {
            const int id = next(QStringLiteral("CTR_FORMASRECEBIMENTO"));
            m_methods << id;
            const QString name = QString::fromUtf8(m.name);
            if (name == QStringLiteral("Boleto Bancário"))
                m_slipMethod = id;
            const bool card = m.fee > 0;
            if (!put(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                     {"ID_FORMARECEBIMENTO", "TX_DESCRICAO", "CD_FORMARECEBIMENTO", "TP_LIMITE", "TP_SITUACAO",
                      "ID_PRAZORECEBIMENTO", "ID_CONTA_RECEITA", "PR_ADMINISTRACAO", "ID_CONTA_DESPESA", "ID_CONTA_CREDITO",
                      "PR_DESCONTO", "TP_IMPRESSAO", "TP_CLIENTE", "TP_JUROS", "TP_MULTA", "TP_PADRAO", "TP_CAMBIO"},
                     {id, name, QString::fromLatin1(m.code), QString::fromLatin1(m.limit), "A", m_terms.at(0).id,
                      m_serviceRevenueGroup, m.fee, card ? QVariant(cardFees) : QVariant(),
                      card ? QVariant(cardOperator) : QVariant(), 0.0, "S", m.limit[0] == 'S' ? "S" : "N",
                      m.limit[0] == 'S' ? "S" : "N", m.limit[0] == 'S' ? "S" : "N", id == m_methods.first() ? "S" : "N", "N"}))
                return false;
            // Terms allowed with the method: every "P" term for slips and cards, "À Vista" otherwise.
            for (const Term& t : m_terms) {
                const bool allowed = (id == m_slipMethod || card) ? t.term.TP_PRAZO == QLatin1String("P") || id == m_slipMethod
                                                                  : t.id == m_terms.first().id;
                if (allowed && !put(QStringLiteral("CTR_FORMASRECEBIMENTO_PRAZOS"), {"ID_ITEM", "ID_FORMARECEBIMENTO", "ID_PRAZORECEBIMENTO"},
                                    {next(QStringLiteral("CTR_FORMASRECEBIMENTO_PRAZOS")), id, t.id}))
                    return false;
            }
            if (card)
                for (int centre : m_centres)
                    if (!put(QStringLiteral("CTR_FORMASRECEBIMENTO_TAXAS"),
                             {"ID_ITEM", "ID_FORMARECEBIMENTO", "ID_CENTROCUSTO", "PR_TAXA_CREDITO", "PR_TAXA_PARCELADO"},
                             {next(QStringLiteral("CTR_FORMASRECEBIMENTO_TAXAS")), id, centre, m.fee, m.fee + 1.0}))
                        return false;
        }

        for (const char* d : {"Boleto", "Duplicata", "Recibo", "Nota Fiscal de Serviço", "Carnê"}) {
            const int id = next(QStringLiteral("CTR_TIPOSDOCUMENTOS"));
            m_documentTypes << id;
            if (!put(QStringLiteral("CTR_TIPOSDOCUMENTOS"), {"ID_TIPODOCUMENTO", "TX_DESCRICAO", "CD_DOCUMENTO", "TP_AUTOMATICO", "TP_PADRAO", "TP_SITUACAO"},
                     {id, QString::fromUtf8(d), fiveDigits(0), "S", m_documentTypes.size() == 1 ? "S" : "N", "A"}))
                return false;
        }
        for (const char* d : {"Normal", "Antecipado", "Renegociado"}) {
            const int id = next(QStringLiteral("CTR_TIPOSRECEBIMENTO"));
            if (!put(QStringLiteral("CTR_TIPOSRECEBIMENTO"), {"ID_TIPORECEBIMENTO", "TX_DESCRICAO", "TP_PADRAO", "TP_SITUACAO"},
                     {id, QString::fromUtf8(d), id == 1 ? "S" : "N", "A"}))
                return false;
        }
        const QList<QPair<const char*, const char*>> messages = {
            {"NÃO RECEBER APÓS 30 DIAS DO VENCIMENTO", "TD"},
            {"DÚVIDAS SOBRE ESTA COBRANÇA: (11) 3456-7890 OU FINANCEIRO@FRIOTEC.COM.BR", "TD"},
            {"FELIZ ANIVERSÁRIO! A FRIOTEC AGRADECE A SUA PREFERÊNCIA", "AN"},
            {"LEMBRE-SE: FAÇA A LIMPEZA DO SEU AR-CONDICIONADO ANTES DO VERÃO", "10"},
            {"BOAS FESTAS E UM PRÓSPERO ANO NOVO", "12"},
            {"FEVEREIRO É MÊS DE REVISÃO: AGENDE A SUA MANUTENÇÃO PREVENTIVA", "02"},
        };
        for (const auto& m : messages)
            if (!put(QStringLiteral("CTR_MENSAGENS"), {"ID_MENSAGEM", "TX_MENSAGEM", "TP_MES"},
                     {next(QStringLiteral("CTR_MENSAGENS")), QString::fromUtf8(m.first), QString::fromLatin1(m.second)}))
                return false;

        // Cash accounts with their mirror accounts (rows written at the end, with their last numbers).
        for (const char* name : {"Caixa Geral", "Caixa Loja Campinas"}) {
            Account a;
            a.id = next(QStringLiteral("CTR_CONTASCAIXA"));
            a.description = QString::fromUtf8(name);
            a.planId = account(kCashRoot, a.description, "A", "A", "D", "S", "S");
            a.methodId = m_methods.first();
            if (!a.planId)
                return false;
            m_cash.push_back(a);
        }
        // One bank account per slip layout.
        for (const BankLayout& l : kBankLayouts) {
            Account a;
            a.id = next(QStringLiteral("CTR_CONTASBANCARIAS"));
            a.layout = &l;
            a.description = QStringLiteral("%1 %2 Ag %3").arg(QString::fromUtf8(l.bankName).section(' ', 0, 1),
                                                              QString::fromLatin1(l.layout), QString::fromLatin1(l.agency));
            a.automatic = QLatin1String(l.numbering) == QLatin1String("A");
            a.methodId = m_slipMethod;
            a.fee = 1.5 + 0.5 * (a.id % 5);
            a.planId = account(kBanksRoot, a.description, "A", "A", "D", "S", "S");
            if (!a.planId)
                return false;
            m_banks.push_back(a);
        }
        return true;
    }

    // --------------------------------------------------------- services catalog

    bool catalog() {
        if (!put(QStringLiteral("SRV_CONFIGURACAO"),
                 {"ID_CONFIGURACAO", "PR_ISS", "PR_INSS", "PR_IRPJ", "PR_FEDERAIS", "ID_FUNCAO_OPERADOR", "ID_FUNCAO_ATENDENTE",
                  "ID_CONTA_SERVICOS", "TP_FATURAMENTO", "TP_ESTOQUE", "TP_APLICACAO"},
                 {1, 5.0, 11.0, 1.5, 4.65, m_technicianFunction, m_attendantFunction, m_revenueMaintenance, "N", "N", "E"}))
            return false;
        if (!put(QStringLiteral("STR_CONFIGURACAO"),
                 {"ID_CONFIGURACAO", "TX_TABELA_A", "TX_TABELA_B", "TX_TABELA_C", "TX_TABELA_D", "TX_TABELA_E", "TX_TABELA_F"},
                 {next(QStringLiteral("STR_CONFIGURACAO")), "Varejo", "Atacado", "Revenda", "Contratos", QVariant(), QVariant()}))
            return false;

        struct ServiceDef { const char* code; const char* name; const char* unit; int cents; };
        for (const ServiceDef& s : {
                 ServiceDef{"S001", "Instalação de split até 12.000 BTUs", "UN", 45000},
                 {"S002", "Instalação de split de 18.000 a 24.000 BTUs", "UN", 65000},
                 {"S003", "Limpeza e higienização de split", "UN", 18000},
                 {"S004", "Manutenção preventiva de split", "UN", 15000},
                 {"S005", "Carga de gás refrigerante R-410A", "UN", 32000},
                 {"S006", "Visita técnica", "SV", 9000},
                 {"S007", "Hora técnica", "H", 12000},
                 {"S008", "Troca de capacitor", "UN", 8000},
                 {"S009", "Reparo de placa eletrônica", "UN", 38000},
                 {"S010", "Desinstalação de aparelho", "UN", 20000},
                 {"S011", "Manutenção de câmara fria", "SV", 95000},
                 {"S012", "Vistoria para laudo PMOC", "SV", 55000}}) {
            Service sv;
            sv.id = next(QStringLiteral("SRV_SERVICOS"));
            sv.description = QString::fromUtf8(s.name);
            sv.unit = QString::fromLatin1(s.unit);
            sv.price = Money::fromCents(s.cents);
            m_services << sv;
            if (!put(QStringLiteral("SRV_SERVICOS"), {"ID_SERVICO", "CD_SERVICO", "TX_DESCRICAO", "VL_SERVICO", "TX_UNIDADE"},
                     {sv.id, QString::fromLatin1(s.code), sv.description, money(sv.price), sv.unit}))
                return false;
        }

        struct TypeDef { const char* name; double commission; const char* standard; const char* situation; };
        for (const TypeDef& t : {TypeDef{"Instalação", 5, "N", "A"}, {"Manutenção Preventiva", 4, "S", "A"},
                                 {"Manutenção Corretiva", 6, "N", "A"}, {"Atendimento em Garantia", 0, "N", "A"},
                                 {"Contrato PMOC", 3, "N", "A"}, {"Remoção e Reinstalação", 5, "N", "I"}}) {
            const int id = next(QStringLiteral("SRV_TIPOSORDENS"));
            if (QLatin1String(t.situation) == QLatin1String("A"))
                m_orderTypes << id;
            if (!put(QStringLiteral("SRV_TIPOSORDENS"), {"ID_TIPOORDEM", "TX_DESCRICAO", "PR_COMISSAO", "TP_SITUACAO", "TP_PADRAO"},
                     {id, QString::fromUtf8(t.name), t.commission, QString::fromLatin1(t.situation), QString::fromLatin1(t.standard)}))
                return false;
        }

        for (const auto& s : {std::array<const char*, 3>{"1", "Série Única - Matriz", "A"},
                              std::array<const char*, 3>{"2", "Série Filial Campinas", "A"},
                              std::array<const char*, 3>{"A", "Série antiga (talonário)", "I"}})
            if (!put(QStringLiteral("SRV_SERIES"), {"ID_SERIE", "CD_SERIE", "TX_DESCRICAO", "TP_SITUACAO"},
                     {next(QStringLiteral("SRV_SERIES")), QString::fromLatin1(s[0]), QString::fromUtf8(s[1]), QString::fromLatin1(s[2])}))
                return false;
        for (const auto& s : {std::array<const char*, 2>{"14.01", "Lubrificação, limpeza, revisão, carga e recarga, conserto e manutenção de máquinas e aparelhos"},
                              std::array<const char*, 2>{"14.02", "Assistência técnica"},
                              std::array<const char*, 2>{"14.06", "Instalação e montagem de aparelhos, máquinas e equipamentos"},
                              std::array<const char*, 2>{"7.02", "Execução de obras de engenharia, instalações e semelhantes"}})
            if (!put(QStringLiteral("SRV_NATUREZA"), {"ID_NATUREZA", "TX_CODIGO", "TX_DESCRICAO"},
                     {next(QStringLiteral("SRV_NATUREZA")), QString::fromLatin1(s[0]), QString::fromUtf8(s[1])}))
                return false;

        struct ProductDef { const char* code; const char* name; const char* unit; int cents; };
        int item = 0;
        for (const ProductDef& p : {
                 ProductDef{"P0001", "Capacitor duplo 35+5 µF 440 V", "PC", 6500},
                 {"P0002", "Capacitor 25 µF 440 V", "PC", 4200},
                 {"P0003", "Gás refrigerante R-410A", "KG", 9800},
                 {"P0004", "Gás refrigerante R-22", "KG", 12500},
                 {"P0005", "Tubo de cobre 1/4\"", "M", 2890},
                 {"P0006", "Tubo de cobre 3/8\"", "M", 3990},
                 {"P0007", "Isolamento térmico esponjoso 3/8\"", "M", 690},
                 {"P0008", "Suporte para condensadora 400 mm", "PAR", 8900},
                 {"P0009", "Mangueira de dreno cristal", "M", 350},
                 {"P0010", "Fita PVC branca para acabamento", "RL", 1290},
                 {"P0011", "Cabo PP 3 x 2,5 mm²", "M", 890},
                 {"P0012", "Disjuntor bipolar 20 A", "PC", 4590},
                 {"P0013", "Controle remoto universal para split", "PC", 5990},
                 {"P0014", "Filtro de ar para evaporadora 12.000 BTUs", "PC", 3500},
                 {"P0015", "Sensor de temperatura 10 kΩ", "PC", 2800},
                 {"P0016", "Motor ventilador da condensadora", "PC", 38900},
                 {"P0017", "Placa eletrônica universal para split", "PC", 29900},
                 {"P0018", "Bomba de dreno compacta", "PC", 34900},
                 {"P0019", "Limpa-serpentina alcalino 1 L", "FR", 3990},
                 {"P0020", "Bactericida para ar-condicionado 500 mL", "FR", 2790}}) {
            Product pr;
            pr.id = next(QStringLiteral("STR_PRODUTOS"));
            pr.unit = QString::fromLatin1(p.unit);
            pr.price = Money::fromCents(p.cents);
            m_products << pr;
            ++item;
            // Table A retail, B wholesale (-10 %), C resellers (-15 %), D contracts (-20 %).
            auto priced = [&](int percentOff) { return money((pr.price * (100 - percentOff) / 100).roundedToCents()); };
            if (!put(QStringLiteral("STR_PRODUTOS"),
                     {"ID_PRODUTO", "CD_PRODUTO", "TX_DESCRICAO", "CD_EAN", "TX_UNIDADE_ESTOQUE", "VL_VENDA_A", "VL_VENDA_B",
                      "VL_VENDA_C", "VL_VENDA_D", "VL_VENDA_E", "VL_VENDA_F"},
                     {pr.id, QString::fromLatin1(p.code), QString::fromUtf8(p.name), makeEan13(item), pr.unit, money(pr.price),
                      priced(10), priced(15), priced(20), QVariant(), QVariant()}))
                return false;
        }
        return true;
    }

    // ---------------------------------------------------------------- customers

    bool customers() {
        const QStringList columns = {
            "ID_CLIENTE", "CD_CLIENTE", "TX_NOME", "TX_FANTASIA", "TP_CLIENTE", "TP_SITUACAO", "TP_CADASTRO", "DT_CADASTRO",
            "ID_PLANOCONTA", "ID_PERFIL", "ID_SEGMENTO", "ID_ATIVIDADE", "TP_SELECIONADO", "TX_CPF", "TX_CNPJ", "TX_CI",
            "TX_CI_ORGAO", "TX_IE", "TX_IM", "DT_NASCIMENTO", "DT_FUNDACAO", "TX_ENDERECO", "NR_NUMERO", "TX_COMPLEMENTO",
            "TX_BAIRRO", "TX_CIDADE", "TX_ESTADO", "TX_CEP", "CD_CIDADE", "TX_PAIS", "CD_PAIS", "TX_TELEFONE", "TX_CELULAR",
            "TX_EMAIL", "TX_WEBSITE", "TX_CONTATO", "TP_CORRESPONDENCIA", "TP_COB_PRINCIPAL", "TX_COB_ENDERECO",
            "NR_COB_NUMERO", "TX_COB_COMPLEMENTO", "TX_COB_BAIRRO", "TX_COB_CIDADE", "TX_COB_ESTADO", "TX_COB_CEP",
            "TP_ENT_PRINCIPAL", "TX_ENT_ENDERECO", "NR_ENT_NUMERO", "TX_ENT_COMPLEMENTO", "TX_ENT_BAIRRO",
            "TX_ENT_CIDADE", "TX_ENT_ESTADO", "TX_ENT_CEP", "TP_TABELA", "TP_VENDA", "ID_FORMARECEBIMENTO",
            "ID_PRAZORECEBIMENTO", "ID_CONTA_RECEITA", "ID_CONTA_CREDITO", "ID_CENTROCUSTO", "ID_VENDEDOR",
            "VL_LIMITE", "TP_COBRANCA", "NR_VENCIMENTO_1", "VL_MENSALIDADE_1", "TP_SEXO", "TX_PAI_NOME", "TX_MAE_NOME",
            "TL_OBSERVACOES_1"};
        m_customers.reserve(m_o.customers);
        for (int i = 1; i <= m_o.customers; ++i) {
            Customer cu;
            cu.id = next(QStringLiteral("CTR_CLIENTES"));
            cu.company = m_dice.chance(38);
            const int roll = m_dice.between(1, 100);
            const QString situation = roll <= 90 ? QStringLiteral("A") : roll <= 97 ? QStringLiteral("I") : QStringLiteral("B");
            cu.active = situation != QLatin1String("I");
            const City& c = city();
            const bool female = m_dice.chance(50);
            QString name, fantasia, contact;
            if (cu.company) {
                const QString owner = QString::fromUtf8(m_dice.pick(kSurnames));
                const QString business = QString::fromUtf8(m_dice.pick(kBusinessWords));
                fantasia = business + ' ' + owner;
                name = fantasia + QStringLiteral(" Comércio e Serviços ") + QString::fromUtf8(m_dice.pick(kCompanySuffixes));
                if (name.size() > 60)
                    name = fantasia + ' ' + QString::fromUtf8(m_dice.pick(kCompanySuffixes));
                contact = personName(m_dice.chance(50));
            } else {
                name = personName(female);
                contact = name.section(' ', 0, 0);
            }
            cu.name = name;
            const QString cd = fiveDigits(i);
            const QString street = QString::fromUtf8(m_dice.pick(kStreets));
            const int number = m_dice.between(10, 3999);
            const QString complement = QString::fromUtf8(m_dice.pick(kComplements));
            const QString district = QString::fromUtf8(m_dice.pick(kDistricts));
            const QString cityName = QString::fromUtf8(c.name);
            const QString uf = QString::fromLatin1(c.state);
            const QString postal = cep(c);
            const QString mailUser = cu.company ? QStringLiteral("contato") : mailPart(name.section(' ', 0, 0)) + '.' + mailPart(name.section(' ', -1));
            const QString domain = cu.company ? mailPart(fantasia).remove(' ').remove('-').left(24) + QStringLiteral(".com.br")
                                              : QString::fromLatin1(m_dice.pick(std::array<const char*, 5>{"gmail.com", "hotmail.com", "uol.com.br", "terra.com.br", "yahoo.com.br"}));
            const QString email = m_dice.chance(88) ? QString(mailUser + '@' + domain).left(40) : QString();
            const bool monthly = m_dice.chance(12);
            // Mirror account in the chart of accounts, titled with the customer's name.
            cu.planId = account(kClientsRoot, name.left(60), "A", "A", "D", "S", "N", cu.active ? "A" : "I");
            if (!cu.planId)
                return false;
            const QDate registered = m_today.addDays(-m_dice.between(1, 3650));
            const QVariant birth = cu.company ? QVariant() : QVariant(QDate(m_dice.between(1945, 2004), m_dice.between(1, 12), m_dice.between(1, 28)));
            const QVariant founded = cu.company ? QVariant(QDate(m_dice.between(1970, 2022), m_dice.between(1, 12), m_dice.between(1, 28))) : QVariant();
            const quint64 docBase = cu.company ? quint64(cu.id) * 7919ULL + 10203040ULL : quint64(cu.id) * 982451653ULL + 123456789ULL;
            const QVariantList values = {
                cu.id, cd, name, text(fantasia), cu.company ? "J" : "F", situation, "O", registered,
                cu.planId, m_dice.pick(m_profiles), cu.company ? m_dice.pick(m_segments) : m_segments.first(),
                cu.company ? QVariant(m_dice.pick(m_activities)) : QVariant(), "N",
                cu.company ? QVariant() : QVariant(makeCpf(docBase)), cu.company ? QVariant(makeCnpj(docBase)) : QVariant(),
                cu.company ? QVariant() : QVariant(QStringLiteral("%1.%2.%3-%4").arg(m_dice.between(10, 59)).arg(m_dice.between(100, 999)).arg(m_dice.between(100, 999)).arg(m_dice.between(0, 9))),
                cu.company ? QVariant() : QVariant(QStringLiteral("SSP/") + uf),
                cu.company ? QVariant(uf == QLatin1String("SP") ? makeSpStateRegistration(docBase) : QStringLiteral("ISENTO")) : QVariant(),
                cu.company && m_dice.chance(50) ? QVariant(QStringLiteral("%1").arg(m_dice.between(1000000, 9999999))) : QVariant(),
                birth, founded, street, number, text(complement), district, cityName, uf, postal,
                QString::fromLatin1(c.ibge), "Brasil", "1058", landline(c.ddd), mobile(c.ddd), text(email),
                cu.company && m_dice.chance(40) ? QVariant(QStringLiteral("www.") + domain) : QVariant(), contact,
                "A", "S", street, number, text(complement), district, cityName, uf, postal,
                "S", street, number, text(complement), district, cityName, uf, postal,
                cu.company && m_dice.chance(30) ? "B" : "A", cu.company && m_dice.chance(20) ? "R" : "C",
                m_dice.chance(60) ? m_slipMethod : m_dice.pick(m_methods), m_dice.pick(m_terms).id, m_revenueMaintenance,
                QVariant(), m_dice.pick(m_centres), m_dice.pick(m_sellers),
                cu.company ? 5000.0 * m_dice.between(1, 10) : 500.0 * m_dice.between(0, 6),
                monthly ? "S" : "N", monthly ? QVariant(m_dice.pick(std::array<int, 4>{5, 10, 15, 20})) : QVariant(),
                monthly ? QVariant(money(Money::fromCents(m_dice.between(90, 400) * 100))) : QVariant(),
                cu.company ? QVariant() : QVariant(female ? "F" : "M"),
                cu.company ? QVariant() : QVariant(personName(false)), cu.company ? QVariant() : QVariant(personName(true)),
                m_dice.chance(15) ? QVariant(QStringLiteral("Cliente prefere atendimento no período da manhã.")) : QVariant()};
            if (!put(QStringLiteral("CTR_CLIENTES"), columns, values))
                return false;

            // Contacts: companies have one to three, people sometimes one.
            const int contacts = cu.company ? m_dice.between(1, 3) : (m_dice.chance(20) ? 1 : 0);
            for (int k = 0; k < contacts; ++k) {
                const QString person = k == 0 && cu.company ? contact : personName(m_dice.chance(50));
                const QString sector = cu.company ? QString::fromUtf8(m_dice.pick(std::array<const char*, 6>{"Compras", "Financeiro", "Manutenção", "Gerência", "Recepção", "Administração"}))
                                                  : QStringLiteral("Cônjuge");
                if (!put(QStringLiteral("CTR_CLIENTES_CONTATOS"),
                         {"ID_CONTATO", "ID_CLIENTE", "TX_NOME", "TX_SETOR", "TX_COMERCIAL", "TX_CELULAR", "TX_EMAIL",
                          "DT_NASCIMENTO", "TP_IMPRESSAO", "TP_PRINCIPAL"},
                         {next(QStringLiteral("CTR_CLIENTES_CONTATOS")), cu.id, person, sector,
                          landline(c.ddd) + (cu.company ? QStringLiteral(" r. %1").arg(m_dice.between(200, 299)) : QString()),
                          mobile(c.ddd), QString(mailPart(person.section(' ', 0, 0)) + '@' + domain).left(40),
                          m_dice.chance(40) ? QVariant(QDate(m_dice.between(1960, 2000), m_dice.between(1, 12), m_dice.between(1, 28))) : QVariant(),
                          k == 0 ? "S" : "N", k == 0 ? "S" : "N"}))
                    return false;
            }
            // Equipment: most customers have one or more air conditioners on record.
            const int units = m_dice.chance(70) ? m_dice.between(1, cu.company ? 6 : 3) : 0;
            for (int k = 0; k < units; ++k) {
                const int id = next(QStringLiteral("SRV_EQUIPAMENTOS"));
                cu.equipment << id;
                const QDate bought = m_today.addDays(-m_dice.between(30, 2500));
                const QString model = QString::fromUtf8(m_dice.pick(std::array<const char*, 6>{
                    "Split Hi-Wall 9.000 BTUs", "Split Hi-Wall 12.000 BTUs", "Split Hi-Wall 18.000 BTUs",
                    "Split Piso-Teto 36.000 BTUs", "Split Cassete 24.000 BTUs", "Janela 10.000 BTUs"}));
                if (!put(QStringLiteral("SRV_EQUIPAMENTOS"), {"ID_EQUIPAMENTO", "CD_SERIE", "TX_DESCRICAO", "ID_CLIENTE", "DT_COMPRA", "DT_GARANTIA"},
                         {id, QStringLiteral("SN%1%2").arg(bought.year() % 100, 2, 10, QLatin1Char('0')).arg(id, 8, 10, QLatin1Char('0')),
                          model + QStringLiteral(" - ") + QString::fromUtf8(m_dice.pick(std::array<const char*, 5>{"Sala", "Quarto", "Recepção", "Escritório", "Loja"})),
                          cu.id, bought, bought.addYears(1)}))
                    return false;
            }
            // A few trade references and contact history entries.
            if (cu.company && m_dice.chance(25) &&
                !put(QStringLiteral("CTR_CLIENTES_COMERCIAIS"),
                     {"ID_REFERENCIA", "ID_CLIENTE", "TX_EMPRESA", "TX_CONTATO", "TX_TELEFONE", "TX_DESDE", "TX_MEDIA", "TX_FREQUENCIA"},
                     {next(QStringLiteral("CTR_CLIENTES_COMERCIAIS")), cu.id,
                      QString::fromUtf8(m_dice.pick(kSurnames)) + QStringLiteral(" Distribuidora Ltda"), personName(false),
                      landline(c.ddd), QString::number(m_dice.between(2005, 2022)), QStringLiteral("R$ 2.500,00"), QStringLiteral("Mensal")}))
                return false;
            if (m_dice.chance(20) &&
                !put(QStringLiteral("CRM_CLIENTES_HISTORICO"),
                     {"ID_HISTORICO", "ID_CLIENTE", "DT_HISTORICO", "HR_HISTORICO", "ID_ACAO", "ID_FUNCIONARIO", "TX_CONTATO",
                      "TP_SITUACAO", "ID_SITUACAO", "TL_OBSERVACOES", "TP_SELECIONADO"},
                     {next(QStringLiteral("CRM_CLIENTES_HISTORICO")), cu.id, m_today.addDays(-m_dice.between(1, 400)),
                      QStringLiteral("%1:%2").arg(m_dice.between(8, 17), 2, 10, QLatin1Char('0')).arg(m_dice.between(0, 59), 2, 10, QLatin1Char('0')),
                      m_dice.pick(m_actions), m_dice.pick(m_attendants), contact.left(20), "A", m_dice.pick(m_situations),
                      QStringLiteral("Cliente solicitou orçamento de manutenção preventiva."), "S"}))
                return false;
            m_customers.push_back(cu);
        }
        return true;
    }

    // ---------------------------------------------------- quotes, orders, receivables

    Document makeDocument(bool withProducts) {
        Document d;
        const int services = m_dice.between(1, 3);
        for (int k = 0; k < services; ++k) {
            const Service& s = m_dice.pick(m_services);
            Line l;
            l.refId = s.id;
            l.description = s.description;
            l.unit = s.unit;
            l.quantity = s.unit == QLatin1String("H") ? m_dice.between(1, 6) : m_dice.between(1, 3);
            l.unitPrice = s.price;
            l.discount = m_dice.chance(20) ? 10 : 0;
            const Money t = l.unitPrice * l.quantity;
            l.total = t - t * l.discount / 100.0;
            d.servicesSum += l.total;
            d.services << l;
        }
        if (withProducts) {
            const int products = m_dice.between(1, 4);
            for (int k = 0; k < products; ++k) {
                const Product& p = m_dice.pick(m_products);
                Line l;
                l.refId = p.id;
                l.unit = p.unit;
                l.quantity = p.unit == QLatin1String("M") ? m_dice.between(2, 15) : m_dice.between(1, 2);
                l.unitPrice = p.price;
                l.total = l.unitPrice * l.quantity;
                d.productsSum += l.total;
                d.products << l;
            }
        }
        if (m_dice.chance(15)) {
            d.servicesDiscountPct = 5;
            d.servicesDiscount = d.servicesSum * 5 / 100;
        }
        return d;
    }

    bool writeLines(const QString& prefix, const QString& parentColumn, int parentId, const Document& d, bool order) {
        for (const Line& l : d.services) {
            QStringList cols = {"ID_ITEM", parentColumn, "ID_SERVICO", "TX_DESCRICAO", "NR_QUANTIDADE", "TX_UNIDADE", "VL_UNITARIO", "PR_DESCONTO", "VL_TOTAL"};
            QVariantList vals = {next(prefix + QStringLiteral("_SERVICOS")), parentId, l.refId, l.description, l.quantity,
                                 l.unit, money(l.unitPrice), l.discount, money(l.total)};
            if (order) {
                cols << "ID_TECNICO" << "HR_INICIO" << "HR_TERMINO";
                const int start = m_dice.between(8, 15);
                vals << m_dice.pick(m_technicians) << QStringLiteral("%1:00").arg(start, 2, 10, QLatin1Char('0'))
                     << QStringLiteral("%1:30").arg(start + 1, 2, 10, QLatin1Char('0'));
            }
            if (!put(prefix + QStringLiteral("_SERVICOS"), cols, vals))
                return false;
        }
        for (const Line& l : d.products)
            if (!put(prefix + QStringLiteral("_PRODUTOS"),
                     {"ID_ITEM", parentColumn, "ID_PRODUTO", "NR_QUANTIDADE", "TX_UNIDADE", "VL_UNITARIO", "PR_DESCONTO", "VL_TOTAL"},
                     {next(prefix + QStringLiteral("_PRODUTOS")), parentId, l.refId, l.quantity, l.unit, money(l.unitPrice),
                      l.discount, money(l.total)}))
                return false;
        return true;
    }

    QVariantList documentTotals(const Document& d) {
        return {money(d.servicesSum), d.servicesDiscountPct, money(d.servicesDiscount), money(d.servicesSum - d.servicesDiscount),
                money(d.productsSum), 0.0, money(d.productsDiscount), money(d.productsSum - d.productsDiscount), money(d.total())};
    }

    bool writeReceivable(const Receivable& r) {
        const bool paid = r.received;
        return put(QStringLiteral("CTR_RECEBIMENTOS"),
                   {"ID_RECEBIMENTO", "TP_RECEBIMENTO", "TP_LANCAMENTO", "ID_LANCAMENTO", "CD_DEBITO", "CD_CREDITO", "NR_PARCELA",
                    "NR_PARCELAS", "TX_DESCRICAO", "TX_REFERENCIA", "ID_TIPODOCUMENTO", "ID_PRAZORECEBIMENTO", "ID_CONTA_DEBITO",
                    "ID_CONTA_CREDITO", "ID_CONTA_RECEITA", "ID_CENTROCUSTO", "ID_FORMA_CREDITO", "ID_FORMA_DEBITO", "DT_LANCAMENTO",
                    "DT_EMISSAO", "DT_VENCIMENTO", "DT_RECEBIMENTO", "DT_CREDITO", "VL_DOCUMENTO", "VL_RECEBIMENTO",
                    "VL_BOLETO_JUROS", "VL_BOLETO_MULTA", "VL_BOLETO_DESCONTO_DIA", "VL_BOLETO_DESCONTO_FIXO", "VL_BOLETO_TAXA",
                    "TP_COBRANCA", "TP_SITUACAO", "TP_CONFERIDO", "TP_CONTABILIZAR", "TP_CUSTO"},
                   {next(QStringLiteral("CTR_RECEBIMENTOS")), "R", r.launchType, r.launchId, text(r.debitCode), text(r.creditCode),
                    r.instalment, r.instalments, r.description, text(r.reference), r.documentType ? QVariant(r.documentType) : QVariant(),
                    r.termId ? QVariant(r.termId) : QVariant(), r.debitAccount, r.creditAccount ? QVariant(r.creditAccount) : QVariant(),
                    r.revenueAccount ? QVariant(r.revenueAccount) : QVariant(), r.costCentre ? QVariant(r.costCentre) : QVariant(),
                    r.method ? QVariant(r.method) : QVariant(), r.method ? QVariant(r.method) : QVariant(), r.launched, r.issued, r.due,
                    paid ? QVariant(r.due) : QVariant(), paid ? QVariant(r.due) : QVariant(), money(r.amount),
                    paid ? QVariant(money(r.amount)) : QVariant(),
                    r.interest.isZero() ? QVariant() : money(r.interest), r.fine.isZero() ? QVariant() : money(r.fine),
                    r.dayDiscount.isZero() ? QVariant() : money(r.dayDiscount),
                    r.fixedDiscount.isZero() ? QVariant() : money(r.fixedDiscount), r.fee.isZero() ? QVariant() : money(r.fee),
                    r.slip ? "S" : "N", paid ? "B" : "A", "N", "N", "N"});
    }

    Account* receivingAccount(int index) {
        // Mostly bank accounts that number their slips themselves; sometimes cash.
        if (index % 7 == 3)
            return &m_cash[std::size_t(index) % m_cash.size()];
        return &m_banks[std::size_t(index) % m_banks.size()];
    }

    bool quotesAndOrders() {
        const int quoteCount = std::max(12, m_o.customers / 12);
        const int orderCount = std::max(30, m_o.customers / 6);
        QList<QPair<int, Document>> approved; // quote id and its document, by customer index
        QList<int> approvedCustomer;
        for (int i = 1; i <= quoteCount; ++i) {
            const int ci = m_dice.between(0, int(m_customers.size()) - 1);
            const Customer& cu = m_customers[std::size_t(ci)];
            const int id = next(QStringLiteral("SRV_ORCAMENTOS"));
            const Document d = makeDocument(m_dice.chance(60));
            const QDate date = m_today.addDays(-m_dice.between(0, 300));
            const int roll = m_dice.between(1, 100);
            const QString situation = roll <= 35 ? "A" : roll <= 75 ? "P" : roll <= 92 ? "R" : "X";
            const int days = m_dice.between(2, 15);
            QVariantList vals = {id, fiveDigits(i), m_dice.pick(m_centres), situation, cu.id, date, days, date.addDays(days),
                                 m_dice.pick(std::array<int, 3>{10, 15, 30}),
                                 QStringLiteral("Orçamento para %1.").arg(d.services.first().description.toLower())};
            vals << documentTotals(d);
            vals << m_dice.pick(m_terms).id << (m_dice.chance(60) ? m_slipMethod : m_dice.pick(m_methods)) << m_dice.pick(m_sellers)
                 << QStringLiteral("Validade conforme condições. Preços sujeitos a alteração.");
            if (!put(QStringLiteral("SRV_ORCAMENTOS"),
                     {"ID_ORCAMENTO", "CD_ORCAMENTO", "ID_CENTROCUSTO", "TP_SITUACAO", "ID_CLIENTE", "DT_ORCAMENTO", "NR_PRAZO",
                      "DT_ENTREGA", "NR_VALIDADE", "TL_DESCRICAO", "VL_SERVICOS", "PR_SERVICOS_DESCONTO", "VL_SERVICOS_DESCONTO",
                      "VL_SERVICOS_TOTAL", "VL_PRODUTOS", "PR_PRODUTOS_DESCONTO", "VL_PRODUTOS_DESCONTO", "VL_PRODUTOS_TOTAL",
                      "VL_TOTAL", "ID_PRAZORECEBIMENTO", "ID_FORMARECEBIMENTO", "ID_VENDEDOR", "TL_OBSERVACOES"},
                     vals) ||
                !writeLines(QStringLiteral("SRV_ORCAMENTOS"), QStringLiteral("ID_ORCAMENTO"), id, d, false))
                return false;
            if (situation == QLatin1String("P")) {
                approved << qMakePair(id, d);
                approvedCustomer << ci;
            }
        }
        m_lastQuote = quoteCount;

        for (int i = 1; i <= orderCount; ++i) {
            // Orders and invoices share the key counter "SRV_ORDENS".
            const int id = next(QStringLiteral("SRV_ORDENS"));
            int ci;
            int quoteId = 0;
            Document d;
            if (!approved.isEmpty() && m_dice.chance(25)) {
                const int k = m_dice.between(0, int(approved.size()) - 1);
                quoteId = approved.at(k).first;
                d = approved.at(k).second;
                ci = approvedCustomer.at(k);
            } else {
                ci = m_dice.between(0, int(m_customers.size()) - 1);
                d = makeDocument(m_dice.chance(55));
            }
            const Customer& cu = m_customers[std::size_t(ci)];
            const QString code = fiveDigits(i);
            const QDate issued = m_today.addDays(-m_dice.between(0, 360));
            const int roll = m_dice.between(1, 100);
            // Recent orders are still open; older ones are mostly closed.
            const QString situation = issued > m_today.addDays(-20) ? (roll <= 85 ? "A" : "X") : (roll <= 80 ? "E" : roll <= 92 ? "A" : "X");
            const bool closed = situation == QLatin1String("E");
            const QDate finished = closed ? issued.addDays(m_dice.between(0, 10)) : QDate();
            const int equipment = cu.equipment.isEmpty() ? 0 : m_dice.pick(cu.equipment);
            const int warrantyDays = closed && m_dice.chance(60) ? 90 : 0;
            const Term& term = m_terms.at(m_dice.between(0, 5)); // instalment terms ("P")
            const int method = m_dice.chance(55) ? m_slipMethod : m_dice.pick(m_methods);
            const int delivery = m_dice.between(1, 10);
            QVariantList vals = {id, code, quoteId ? QVariant(quoteId) : QVariant(), m_dice.pick(m_centres), cu.id,
                                 equipment ? QVariant(equipment) : QVariant(), m_dice.pick(m_orderTypes), situation,
                                 closed && m_dice.chance(30) ? "T" : "A", "A", issued, finished.isValid() ? QVariant(finished) : QVariant(),
                                 closed && m_dice.chance(70) ? QVariant(finished.addDays(1)) : QVariant(), "N",
                                 closed ? QVariant(QStringLiteral("Serviço executado conforme solicitado. Equipamento testado e funcionando.")) : QVariant(),
                                 warrantyDays ? QVariant(warrantyDays) : QVariant(),
                                 warrantyDays ? QVariant(finished.addDays(warrantyDays)) : QVariant(), delivery,
                                 issued.addDays(delivery), "A",
                                 QStringLiteral("Cliente relata: %1.").arg(m_dice.pick(std::array<const char*, 5>{
                                     "aparelho não gela", "vazamento de água na evaporadora", "ruído na condensadora",
                                     "instalação de aparelho novo", "manutenção preventiva semestral"}))};
            vals << documentTotals(d);
            vals << term.id << method << m_dice.pick(m_sellers) << m_dice.pick(m_attendants)
                 << (m_dice.chance(30) ? QVariant(QStringLiteral("Acesso pela portaria de serviço.")) : QVariant())
                 << issued.addDays(1) << QStringLiteral("%1:00").arg(m_dice.between(8, 16), 2, 10, QLatin1Char('0'));
            if (!put(QStringLiteral("SRV_ORDENS"),
                     {"ID_ORDEMSERVICO", "CD_ORDEMSERVICO", "ID_ORCAMENTO", "ID_CENTROCUSTO", "ID_CLIENTE", "ID_EQUIPAMENTO",
                      "ID_TIPOORDEM", "TP_SITUACAO", "TP_SITUACAO_PRODUTOS", "TP_SITUACAO_SERVICOS", "DT_EMISSAO", "DT_TERMINO",
                      "DT_RETIRADA", "TP_GARANTIA", "TL_SERVICOS", "NR_GARANTIA", "DT_GARANTIA", "NR_PRAZO", "DT_ENTREGA",
                      "TP_TABELA", "TL_DESCRICAO", "VL_SERVICOS", "PR_SERVICOS_DESCONTO", "VL_SERVICOS_DESCONTO",
                      "VL_SERVICOS_TOTAL", "VL_PRODUTOS", "PR_PRODUTOS_DESCONTO", "VL_PRODUTOS_DESCONTO", "VL_PRODUTOS_TOTAL",
                      "VL_TOTAL", "ID_PRAZORECEBIMENTO", "ID_FORMARECEBIMENTO", "ID_VENDEDOR", "ID_ATENDENTE", "TL_OBSERVACOES",
                      "DT_AGENDAMENTO", "HR_AGENDAMENTO"},
                     vals) ||
                !writeLines(QStringLiteral("SRV_ORDENS"), QStringLiteral("ID_ORDEMSERVICO"), id, d, true))
                return false;
            // Closed orders have their receivables, one per instalment of the order's term.
            if (closed && cu.planId) {
                for (const Instalment& in : GenerateInstalments(term.term, d.total(), finished, code)) {
                    Receivable r;
                    r.launchType = kOrderLaunchType;
                    r.launchId = id;
                    r.debitCode = in.CD_DEBITO;
                    r.instalment = in.NR_PARCELA ? QVariant(*in.NR_PARCELA) : QVariant();
                    r.instalments = in.NR_PARCELAS ? QVariant(*in.NR_PARCELAS) : QVariant();
                    r.description = QStringLiteral("Ordem de Serviço nº ") + code;
                    r.termId = term.id;
                    r.debitAccount = cu.planId;
                    r.method = method;
                    r.launched = finished;
                    r.issued = finished;
                    r.due = in.DT_VENCIMENTO;
                    r.amount = in.VL_DOCUMENTO;
                    r.received = r.due < m_today.addDays(-5) && m_dice.chance(85);
                    if (!writeReceivable(r))
                        return false;
                }
            }
        }
        m_lastOrder = orderCount;
        return true;
    }

    bool contracts() {
        for (int i = 1; i <= m_o.contracts && !m_customers.empty(); ++i) {
            const int id = next(QStringLiteral("SRV_CONTRATOS"));
            // Contracts go to companies when there are some.
            const Customer* cu = nullptr;
            for (int tries = 0; tries < 20 && !cu; ++tries) {
                const Customer& c = m_customers[std::size_t(m_dice.between(0, int(m_customers.size()) - 1))];
                if (c.company || tries == 19)
                    cu = &c;
            }
            const QString code = QStringLiteral("CT-%1").arg(i, 4, 10, QLatin1Char('0'));
            const QDate signedOn = QDate(m_today.year(), m_today.month(), 1).addMonths(-m_dice.between(0, 11));
            // Due days include the 31st, so that shorter months show the last-day rule.
            const int dueDay = m_dice.pick(std::array<int, 4>{5, 10, 20, 31});
            const QDate firstMonth = signedOn.addMonths(1);
            const QDate firstDue(firstMonth.year(), firstMonth.month(), std::min(dueDay, firstMonth.daysInMonth()));
            const int months = m_dice.pick(std::array<int, 3>{6, 12, 12});
            const Money monthly = Money::fromCents(m_dice.between(15, 120) * 1000);
            const int roll = m_dice.between(1, 100);
            const QString situation = roll <= 85 ? "A" : roll <= 93 ? "E" : "X";
            Account* receiving = receivingAccount(i);
            const int units = m_dice.between(2, 12);
            const QString description = QStringLiteral("Manutenção preventiva de %1 aparelhos").arg(units);
            const int centre = m_dice.pick(m_centres);
            const int documentType = m_documentTypes.first();
            if (!put(QStringLiteral("SRV_CONTRATOS"),
                     {"ID_CONTRATO", "CD_CONTRATO", "TX_DESCRICAO", "ID_CLIENTE", "ID_VENDEDOR", "DT_CONTRATO", "DT_INICIO",
                      "DT_TERMINO", "TP_SITUACAO", "NR_MESES", "VL_TOTAL", "VL_MENSAL", "DT_VENCIMENTO", "ID_FORMARECEBIMENTO",
                      "ID_PRAZORECEBIMENTO", "ID_CONTA_CREDITO", "ID_CONTA_RECEITA", "ID_CENTROCUSTO", "ID_TIPODOCUMENTO",
                      "TL_CONTRATO", "TL_OBSERVACOES"},
                     {id, code, description, cu->id, m_dice.pick(m_sellers), signedOn, signedOn, signedOn.addMonths(months).addDays(-1),
                      situation, months, money(monthly * months), money(monthly), firstDue, receiving->methodId,
                      m_terms.at(1).id, receiving->planId, m_revenueContracts, centre, documentType,
                      QStringLiteral("CONTRATO DE PRESTAÇÃO DE SERVIÇOS DE MANUTENÇÃO PREVENTIVA\n\n"
                                     "A CONTRATADA realizará visitas mensais de manutenção preventiva nos aparelhos "
                                     "de ar-condicionado da CONTRATANTE, conforme o plano PMOC."),
                      m_dice.chance(30) ? QVariant(QStringLiteral("Visitas às terças-feiras pela manhã.")) : QVariant()}))
                return false;
            const int items = m_dice.between(1, 2);
            for (int k = 0; k < items; ++k) {
                const Service& s = m_services.at(k == 0 ? 3 : 2);
                if (!put(QStringLiteral("SRV_CONTRATOS_SERVICOS"), {"ID_ITEM", "ID_CONTRATO", "ID_SERVICO", "NR_QUANTIDADE", "VL_UNITARIO", "VL_TOTAL"},
                         {next(QStringLiteral("SRV_CONTRATOS_SERVICOS")), id, s.id, double(units), money(s.price), money(s.price * units)}))
                    return false;
            }
            if (situation == QLatin1String("X"))
                continue; // a cancelled contract had its receivables removed
            // The receivables "Lançar Recebimentos" writes: one per month, numbered by the
            // receiving bank account when it numbers its slips and stands for the contract's method.
            const bool numbered = receiving->layout && receiving->automatic && receiving->methodId == m_slipMethod;
            for (int m = 0; m < months; ++m) {
                Receivable r;
                r.launchType = QStringLiteral("SRV");
                r.launchId = id;
                r.debitCode = code;
                r.instalment = m + 1;
                r.instalments = months;
                r.due = addMonthsClamped(firstDue, m);
                r.reference = r.due.toString(QStringLiteral("MM/yyyy"));
                r.description = description + ' ' + r.reference;
                r.debitAccount = cu->planId;
                r.creditAccount = receiving->planId;
                r.revenueAccount = m_revenueContracts;
                r.costCentre = centre;
                r.documentType = documentType;
                r.method = receiving->methodId;
                r.launched = signedOn;
                r.issued = r.due;
                r.amount = monthly;
                r.slip = receiving->layout != nullptr;
                if (numbered)
                    r.creditCode = fiveDigits(++receiving->lastDocument);
                r.interest = monthly * kInterest / 100.0 / 30.0;
                r.fine = monthly * kFine / 100.0;
                r.fixedDiscount = monthly * kFixedDiscount / 100.0;
                r.received = r.due < m_today.addDays(-3) && m_dice.chance(90);
                if (!writeReceivable(r))
                    return false;
            }
        }
        return true;
    }

    // Bank and cash accounts are written last, with the last document number they handed out.
    bool accounts() {
        for (const Account& a : m_cash)
            if (!put(QStringLiteral("CTR_CONTASCAIXA"),
                     {"ID_CONTACAIXA", "TX_DESCRICAO", "ID_PLANOCONTA", "TP_SITUACAO", "VL_SALDO", "DT_SALDO", "TP_DOCUMENTO", "CD_DOCUMENTO"},
                     {a.id, a.description, a.planId, "A", 0.0, m_today, "A", fiveDigits(a.lastDocument)}))
                return false;
        for (const Account& a : m_banks) {
            const BankLayout& l = *a.layout;
            if (!put(QStringLiteral("CTR_CONTASBANCARIAS"),
                     {"ID_CONTABANCARIA", "TX_DESCRICAO", "ID_PLANOCONTA", "TP_SITUACAO", "TP_CONTA", "TX_TITULAR", "TX_BANCO",
                      "CD_BANCO", "CD_BANCO_DV", "CD_AGENCIA", "CD_AGENCIA_DV", "CD_CONTA", "CD_CONTA_DV", "CD_CARTEIRA",
                      "CD_CONVENIO", "TX_GERENTE", "TX_TELEFONE", "TX_EMAIL", "TP_CHEQUE", "ID_FORMARECEBIMENTO", "TP_COBRANCA",
                      "VL_COBRANCA", "CD_DOCUMENTO", "TP_DOCUMENTO", "CD_COBRANCA", "TX_LOCALPAGAMENTO_1", "TX_LOCALPAGAMENTO_2",
                      "VL_SALDO_BANCARIO", "DT_SALDO", "TP_PADRAO", "ID_CENTROCUSTO", "TP_IMPRESSAO_CHEQUES", "TX_CNPJ"},
                     {a.id, a.description, a.planId, "A", "C", kCompanyName, QString::fromUtf8(l.bankName),
                      QString::fromLatin1(l.bank), QString::fromLatin1(l.digit), QString::fromLatin1(l.agency),
                      QString::fromLatin1(l.agencyDigit), QString::fromLatin1(l.account), QString::fromLatin1(l.accountDigit),
                      QString::fromLatin1(l.portfolio), text(QString::fromLatin1(l.agreement)), personName(m_dice.chance(50)),
                      QStringLiteral("(11) 3%1-%2").arg(m_dice.between(100, 999)).arg(m_dice.between(1000, 9999)),
                      QStringLiteral("gerente.ag%1@banco.com.br").arg(QString::fromLatin1(l.agency)), "N", a.methodId,
                      QString::fromLatin1(l.slipForm), a.fee, fiveDigits(a.lastDocument), QString::fromLatin1(l.numbering),
                      QString::fromLatin1(l.layout), QStringLiteral("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"),
                      QStringLiteral("APÓS O VENCIMENTO, SOMENTE NO ") + QString::fromUtf8(l.bankName).toUpper(),
                      0.0, m_today, a.id == m_banks.front().id ? "S" : "N", m_centres.first(), "W", m_companyCnpj}))
                return false;
        }
        return true;
    }

    // The counters continue after the demo rows.
    bool counters() {
        for (auto it = m_counters.cbegin(); it != m_counters.cend(); ++it)
            if (!putPlain(QStringLiteral("SIS_CODIGOS"), {"TX_TABELA", "ID_CODIGO", "DT_ATUALIZACAO"}, {it.key(), it.value(), m_now}))
                return false;
        const QList<std::array<QString, 3>> numbers = {
            {QStringLiteral("CTR_CLIENTES"), QStringLiteral("Clientes"), fiveDigits(m_o.customers)},
            {QStringLiteral("SRV_ORCAMENTOS"), QStringLiteral("Orçamentos de Serviço"), fiveDigits(m_lastQuote)},
            {QStringLiteral("SRV_ORDENS"), QStringLiteral("Ordens de Serviço"), fiveDigits(m_lastOrder)},
            {QStringLiteral("SRV_NOTAS"), QStringLiteral("Notas de Serviço"), fiveDigits(0)},
        };
        for (const auto& n : numbers)
            if (!put(QStringLiteral("SIS_NUMERACAO"), {"TX_TABELA", "TX_DESCRICAO", "CD_NUMERACAO", "TP_AUTOMATICO"},
                     {n[0], n[1], n[2], QStringLiteral("S")}))
                return false;
        return true;
    }

    static inline const QString kCompanyName = QStringLiteral("Friotec Climatização e Serviços Ltda");
    static inline const QString kClientsRoot = QStringLiteral("1.1.03");
    static inline const QString kBanksRoot = QStringLiteral("1.1.02");
    static inline const QString kCashRoot = QStringLiteral("1.1.01");
    static constexpr double kInterest = 0.33;      // % a day
    static constexpr double kFine = 2.0;           // %
    static constexpr double kFixedDiscount = 3.0;  // % up to the due date

    Connection& m_c;
    DemoOptions m_o;
    Dice m_dice;
    QDate m_today;
    QDateTime m_now;
    QString m_failure;
    std::map<QString, std::unique_ptr<Inserter>> m_inserters;
    QMap<QString, int> m_counters;

    QString m_companyCnpj;
    QList<int> m_profiles, m_segments, m_activities, m_actions, m_situations;
    int m_technicianFunction = 0, m_attendantFunction = 0;
    QList<int> m_technicians, m_attendants, m_sellers;
    int m_serviceRevenueGroup = 0, m_salesRevenueGroup = 0;
    int m_revenueInstall = 0, m_revenueMaintenance = 0, m_revenueContracts = 0, m_revenueParts = 0;
    QList<int> m_centres, m_methods, m_documentTypes, m_orderTypes;
    int m_slipMethod = 0;
    QList<Term> m_terms;
    std::vector<Account> m_cash, m_banks;
    QList<Service> m_services;
    QList<Product> m_products;
    std::vector<Customer> m_customers;
    int m_lastQuote = 0, m_lastOrder = 0;
};

} // namespace

bool DemoDatabase::fill(Connection& c, const DemoOptions& o, QString* error) {
    TransactionScope scope(c);
    DemoBuilder builder(c, o);
    const bool built = builder.run();
    if (built && scope.commit())
        return true;
    if (error)
        *error = built ? c.lastError().text() : builder.failure();
    return false;
}
