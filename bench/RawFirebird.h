#pragma once
// The floor the benchmarks measure the program against: the Firebird client library used
// directly, as a small program written for one job would use it (one attachment, one
// transaction, statements prepared once, messages read and written in place). No part of
// the program's own database layer is used here.
#include <firebird/Interface.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace raw {

inline Firebird::IMaster* master() { return Firebird::fb_get_master_interface(); }

// A status that throws on failure and is disposed when it goes out of scope.
struct Status : Firebird::ThrowStatusWrapper {
    Status() : Firebird::ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
};

// One attachment (a bare path is the embedded engine, host:path a server) and one
// read-committed transaction.
class Db {
public:
    explicit Db(const std::string& database, const std::string& password = {}) {
        Status st;
        Firebird::IUtil* util = master()->getUtilInterface();
        Firebird::IXpbBuilder* dpb = util->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertInt(&st, isc_dpb_sql_dialect, 1);
        dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
        dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
        if (!password.empty()) dpb->insertString(&st, isc_dpb_password, password.c_str());
        const bool remote = database.find(':') != std::string::npos && database[0] != '/';
        dpb->insertString(&st, isc_dpb_config, remote ? "Providers=Remote" : "Providers=Engine12");
        Firebird::IProvider* provider = master()->getDispatcher();
        att = provider->attachDatabase(&st, database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        provider->release();
        dpb->dispose();
        begin();
    }
    ~Db() {
        Status st;
        try {
            if (tx) tx->rollback(&st);
            att->detach(&st);
        } catch (...) {
        }
    }
    void begin() {
        Status st;
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait};
        tx = att->startTransaction(&st, sizeof tpb, tpb);
    }
    void commit() {
        Status st;
        tx->commit(&st);
        tx = nullptr;
        begin();
    }
    Firebird::IStatement* prepare(const char* sql) {
        Status st;
        return att->prepare(&st, tx, 0, sql, 1, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    }

    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tx = nullptr;
};

// A message layout: where each column's value and null flag sit in the buffer.
struct Layout {
    struct Col {
        unsigned type, length, offset, nullOffset;
        int scale;
    };
    std::vector<Col> cols;
    unsigned size = 0;
    Firebird::IMessageMetadata* meta = nullptr;

    explicit Layout(Firebird::IMessageMetadata* m) : meta(m) {
        Status st;
        const unsigned n = m->getCount(&st);
        for (unsigned i = 0; i < n; ++i)
            cols.push_back({m->getType(&st, i) & ~1u, m->getLength(&st, i), m->getOffset(&st, i),
                            m->getNullOffset(&st, i), m->getScale(&st, i)});
        size = m->getMessageLength(&st);
    }
    ~Layout() { meta->release(); }
    bool isNull(const unsigned char* buf, size_t c) const {
        return *reinterpret_cast<const short*>(buf + cols[c].nullOffset) != 0;
    }
};

// Rows kept as a program written for the job keeps them: arenas of 1 MB filled in turn,
// each row a null bitmap and its non-null values (text as a length and its bytes).
struct PackedRows {
    static constexpr size_t kChunk = 1 << 20;
    std::vector<std::unique_ptr<unsigned char[]>> chunks;
    std::vector<const unsigned char*> starts;
    size_t used = kChunk;
    std::vector<unsigned char> row;

    void append(const Layout& l, const unsigned char* buf) {
        row.clear();
        const size_t bitmap = (l.cols.size() + 7) / 8;
        row.resize(bitmap, 0);
        for (size_t c = 0; c < l.cols.size(); ++c) {
            if (l.isNull(buf, c)) continue;
            row[c / 8] |= uint8_t(1u << (c % 8));
            const auto& col = l.cols[c];
            const unsigned char* v = buf + col.offset;
            if (col.type == SQL_VARYING) {
                const uint16_t len = *reinterpret_cast<const uint16_t*>(v);
                row.insert(row.end(), v, v + 2 + len);
            } else if (col.type == SQL_TEXT) {
                uint16_t len = uint16_t(col.length);
                while (len > 0 && v[len - 1] == ' ') --len;
                const unsigned char* lp = reinterpret_cast<const unsigned char*>(&len);
                row.insert(row.end(), lp, lp + 2);
                row.insert(row.end(), v, v + len);
            } else {
                row.insert(row.end(), v, v + col.length);
            }
        }
        if (used + row.size() > kChunk) {
            chunks.emplace_back(new unsigned char[std::max(kChunk, row.size())]);
            used = 0;
        }
        unsigned char* at = chunks.back().get() + used;
        memcpy(at, row.data(), row.size());
        used += row.size();
        starts.push_back(at);
    }
    size_t size() const { return starts.size(); }
};

} // namespace raw

namespace raw {

// Writes parameter values into an input message laid out by `l`.
struct Params {
    const Layout& l;
    std::vector<unsigned char> buf;
    explicit Params(const Layout& layout) : l(layout), buf(layout.size, 0) {}

    void setNull(size_t c, bool null) { *reinterpret_cast<short*>(buf.data() + l.cols[c].nullOffset) = null ? -1 : 0; }
    void setInt(size_t c, int64_t v) {
        setNull(c, false);
        const auto& col = l.cols[c];
        for (int s = col.scale; s < 0; ++s) v *= 10;
        unsigned char* p = buf.data() + col.offset;
        if (col.type == SQL_DOUBLE) { const double d = double(v); memcpy(p, &d, 8); }
        else if (col.length == 2) { const int16_t x = int16_t(v); memcpy(p, &x, 2); }
        else if (col.length == 4) { const int32_t x = int32_t(v); memcpy(p, &x, 4); }
        else memcpy(p, &v, 8);
    }
    void setDouble(size_t c, double v) {
        const auto& col = l.cols[c];
        if (col.type == SQL_DOUBLE) {
            setNull(c, false);
            memcpy(buf.data() + col.offset, &v, 8);
            return;
        }
        double scaled = v;
        for (int s = col.scale; s < 0; ++s) scaled *= 10;
        setNull(c, false);
        const int64_t n = int64_t(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
        unsigned char* p = buf.data() + col.offset;
        if (col.length == 4) { const int32_t x = int32_t(n); memcpy(p, &x, 4); }
        else memcpy(p, &n, 8);
    }
    void setText(size_t c, const char* text, size_t len) {
        setNull(c, false);
        const auto& col = l.cols[c];
        unsigned char* p = buf.data() + col.offset;
        if (len > col.length) len = col.length;
        if (col.type == SQL_VARYING) {
            const uint16_t n = uint16_t(len);
            memcpy(p, &n, 2);
            memcpy(p + 2, text, len);
        } else {
            memset(p, ' ', col.length);
            memcpy(p, text, len);
        }
    }
    // A date and time (dialect 1 DATE is a timestamp).
    void setTimestamp(size_t c, int y, int m, int d, int msecs) {
        setNull(c, false);
        ISC_TIMESTAMP ts;
        ts.timestamp_date = master()->getUtilInterface()->encodeDate(unsigned(y), unsigned(m), unsigned(d));
        ts.timestamp_time = ISC_TIME(msecs * 10);
        memcpy(buf.data() + l.cols[c].offset, &ts, sizeof ts);
    }
};

} // namespace raw
