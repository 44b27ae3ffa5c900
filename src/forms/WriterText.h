#pragma once
#include <QString>

class Dataset;
class TdtmSistema;

// "Who last wrote this row": the writer's name (cut to `nameLength` characters when given)
// + " - " + the row's DT_ATUALIZACAO, or only the date when the writer no longer exists.
class WriterText {
public:
    static QString of(TdtmSistema& sistema, Dataset& row, int nameLength = -1);
};
