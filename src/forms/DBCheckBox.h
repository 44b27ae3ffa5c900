#pragma once
#include <QCheckBox>

class Dataset;
class FieldLink;

// A yes/no flag bound to a field that stores "S" or "N" (anything but "S" reads as no).
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);
    FieldLink& link() const { return *m_link; }

private:
    void load();
    FieldLink* m_link;
};
