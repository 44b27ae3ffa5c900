#pragma once
#include "db/Query.h"

#include <QString>

class Dataset;

// What a dataset knows about one of its fields. Data fields come from the statement's
// metadata; calculated and lookup fields are declared by the data module.
struct FieldDef {
    enum class Kind { Data, Calculated, Lookup };

    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;  // characters of text, bytes of numbers and dates
    int scale = 0; // decimals of a NUMERIC held as a scaled integer
    Kind kind = Kind::Data;
    QString relation; // table and column the value comes from (empty for expressions)
    QString column;

    QString displayLabel; // defaults to the name
    QString displayFormat;
    int displayWidth = 0; // characters; 0 lets the view decide
    bool required = false;
    bool readOnly = false;

    // Lookup fields: the text of `lookupResultField` of the row of `lookupDataset` whose
    // `lookupKeyField` equals this dataset's `keyField`.
    QString keyField;
    Dataset* lookupDataset = nullptr;
    QString lookupKeyField;
    QString lookupResultField;

    bool isCalculated() const { return kind == Kind::Calculated; }
    bool isLookup() const { return kind == Kind::Lookup; }
    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
};
