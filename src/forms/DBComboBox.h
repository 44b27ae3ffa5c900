#pragma once
#include <QComboBox>
#include <QPair>

class Dataset;
class FieldLink;

// A drop-down list bound to a field that shows a text and stores a code
// ("Manutenção em Veículos" stores "V"). A stored code that is not in the list shows nothing.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    // (text shown, code stored) in list order.
    void setChoices(const QList<QPair<QString, QString>>& choices);
    void bind(Dataset* dataset, const QString& field);
    FieldLink& link() const { return *m_link; }
    void setTag(int tag);
    // Chooses the item showing `text`, as the user would.
    bool choose(const QString& text);

private:
    void load();
    void chosen(int index);
    FieldLink* m_link;
};
