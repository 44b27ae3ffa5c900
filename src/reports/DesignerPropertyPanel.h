#pragma once
#include "reports/DesignerBandRef.h"

#include <QWidget>

#include <functional>

class DesignerDocument;
class DesignerView;
class Dialogs;
class QPushButton;
class QSpinBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The properties of the selection: what the first selected element has is shown, and a
// change applies to every selected element as one undoable edit. Typing in one box is one
// edit until the box is left. With nothing selected it shows the current band.
class DesignerPropertyPanel : public QWidget {
    Q_OBJECT
public:
    DesignerPropertyPanel(DesignerDocument& doc, DesignerView& view, Dialogs& dialogs,
                          QWidget* parent = nullptr);

    // The fields offered in the field box ("Pipeline.FIELD").
    void setFieldNames(const QStringList& fields);

    // The boxes, for the window's tests.
    QLineEdit* textBox() const { return m_text; }
    QPlainTextEdit* memoBox() const { return m_memo; }
    QComboBox* fieldBox() const { return m_field; }
    QComboBox* formatBox() const { return m_format; }
    QComboBox* fontBox() const { return m_font; }
    QDoubleSpinBox* fontSizeBox() const { return m_fontSize; }
    QCheckBox* boldBox() const { return m_bold; }
    QComboBox* horizontalBox() const { return m_hAlign; }
    QComboBox* verticalBox() const { return m_vAlign; }
    QCheckBox* wordWrapBox() const { return m_wordWrap; }
    QCheckBox* borderBox(int side) const { return m_border[side]; } // left, top, right, bottom
    QLineEdit* colorBox() const { return m_color; }
    QLineEdit* backgroundBox() const { return m_background; }
    QDoubleSpinBox* geometryBox(int i) const { return m_geometry[i]; } // x, y, width, height
    QDoubleSpinBox* bandHeightBox() const { return m_bandHeight; }
    QComboBox* groupFieldBox() const { return m_groupField; }
    QComboBox* pipelineBox() const { return m_pipeline; }
    QComboBox* masterFieldBox() const { return m_masterField; }
    QComboBox* detailFieldBox() const { return m_detailField; }
    QSpinBox* columnsBox() const { return m_columns; }
    QComboBox* pageSizeBox() const { return m_pageSize; }
    QComboBox* orientationBox() const { return m_orientation; }
    QDoubleSpinBox* pageBox(int i) const {
        return m_page[i];
    } // width, height, margins left, top, right, bottom
    QPushButton* imageButton() const { return m_loadImage; }

    void refresh();

private:
    using Change = std::function<void(ReportElement&)>;
    // Applies `change` to the selection; `source` is the box typed in (its edits merge).
    void apply(const QString& text, const Change& change, QObject* source = nullptr);
    void endTyping() { m_typing = nullptr; }
    void changeSection(const QString& text, const std::function<void(ReportTemplate&)>& change);
    void changeBand(const QString& text,
                    const std::function<void(ReportBand&, ReportSection*, ReportGroup*)>& change);
    void setLink(bool master, const QString& field);
    void loadImage();

    DesignerDocument& m_doc;
    DesignerView& m_view;
    Dialogs& m_dialogs;
    bool m_filling = false;
    QObject* m_typing = nullptr;
    int m_session = 0;

    QGroupBox* m_elementGroup;
    QGroupBox* m_bandGroup;
    QLabel* m_kind;
    QLineEdit* m_name;
    QLineEdit* m_text;
    QPlainTextEdit* m_memo; // a memo's fixed text keeps its line breaks
    QComboBox* m_field;
    QComboBox* m_format;
    QComboBox* m_font;
    QDoubleSpinBox* m_fontSize;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QCheckBox* m_underline;
    QComboBox* m_hAlign;
    QComboBox* m_vAlign;
    QCheckBox* m_wordWrap;
    QCheckBox* m_stretch;
    QCheckBox* m_visible;
    QCheckBox* m_border[4];
    QDoubleSpinBox* m_borderWidth;
    QLineEdit* m_color;
    QLineEdit* m_background;
    QDoubleSpinBox* m_penWidth;
    QComboBox* m_calc;
    QComboBox* m_symbology;
    QDoubleSpinBox* m_geometry[4];
    QPushButton* m_loadImage;
    QComboBox* m_imageScale;

    QLabel* m_bandName;
    QDoubleSpinBox* m_bandHeight;
    QComboBox* m_pipeline;
    QComboBox* m_groupField;
    QCheckBox* m_printOnFirstPage;
    QCheckBox* m_newPageAfter;
    QCheckBox* m_groupNewPage;
    QCheckBox* m_groupReprint;
    QComboBox* m_masterField;
    QComboBox* m_detailField;
    QSpinBox* m_columns;
    QDoubleSpinBox* m_columnWidth;
    QDoubleSpinBox* m_columnGap;

    QComboBox* m_pageSize;
    QComboBox* m_orientation;
    QDoubleSpinBox* m_page[6];
};
