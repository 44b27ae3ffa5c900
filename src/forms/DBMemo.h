#pragma once
#include <QPlainTextEdit>

class Dataset;
class FieldLink;

// A multi-line text bound to a field (memo blobs and long texts). It keeps Enter for line
// breaks. What the column cannot hold (more than its size, a character outside the code
// page) is refused as it is typed or pasted, and the memo shows the field's text again.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);
    FieldLink& link() const { return *m_link; }
    // Everything typed is written at once; nothing is left to hand over.
    Q_INVOKABLE bool commitTyped() { return true; }

private:
    void load();
    FieldLink* m_link;
    bool m_reverting = false;
};
