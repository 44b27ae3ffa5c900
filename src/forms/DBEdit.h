#pragma once
#include <QLineEdit>

class Dataset;
class FieldLink;

// An edit box bound to a field. Text fields take what is typed at once; numbers and dates
// are written when the box is left (a half-typed "1.2" is not a value yet); they show their
// display format except while the box has the focus. An edit mask
// types its own punctuation and is stored with it ("123.456.789-09"); a mask with nothing
// typed stores NULL.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void bind(Dataset* dataset, const QString& field);
    FieldLink& link() const { return *m_link; }
    // A QLineEdit input mask; the masks below are the program's usual ones.
    void setEditMask(const QString& mask);
    void setTag(int tag);

    static QString maskCPF();       // "###.###.###-##"
    static QString maskCNPJ();      // "##.###.###/####-##", letters allowed in the first twelve
    static QString maskCEP();       // "#####-###"
    static QString maskHour();      // "##:##"
    static QString maskMonthYear(); // "##/####"

    // Writes what is in the box now; false when the value was refused (the box then shows
    // the field's value again). A percentage is typed as it is shown ("2,5%").
    bool updateRecord();
    // The hand-over every button, menu and close asks for first (see TypedInput).
    Q_INVOKABLE bool commitTyped() { return updateRecord(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    void edited(const QString& text);
    QVariant typedValue() const;
    bool writesAtOnce() const;

    FieldLink* m_link;
    bool m_dirty = false;
    bool m_typing = false; // has the focus: shows the value to edit, not the display format
};
