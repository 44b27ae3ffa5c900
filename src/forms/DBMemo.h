#pragma once
#include <QPlainTextEdit>

class Dataset;
class FieldLink;

// A multi-line text bound to a field (memo blobs and long texts). It keeps Enter for line
// breaks.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);
    FieldLink& link() const { return *m_link; }

private:
    void load();
    FieldLink* m_link;
};
