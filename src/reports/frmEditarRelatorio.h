#pragma once
#include "reports/DesignerBandRef.h"
#include "reports/ReportTemplate.h"

#include <QMainWindow>

#include <memory>

class DesignerDocument;
class DesignerPropertyPanel;
class DesignerView;
class Dialogs;
class QAction;
class QLabel;
class ReportPipelines;
class ReportTemplateStore;
class TdtmSistema;

// The report designer: the template of one report, stored in SIS_RELATORIOS under
// `reportName`, edited on a canvas at true scale, with a toolbar of element kinds, the
// bands menu, a property panel, undo and redo. "Salvar" writes the template back to its
// row; closing with unsaved edits asks whether to save them first.
class TfrmEditarRelatorio : public QMainWindow {
    Q_OBJECT
public:
    // `layout` is what the report uses now (as loaded), `builtIn` what "Restaurar padrão"
    // puts back. `data`, when given, feeds the field list and "Mostrar Dados".
    TfrmEditarRelatorio(TdtmSistema& sistema, Dialogs& dialogs, const QString& reportName,
                        const ReportTemplate& layout, const ReportTemplate& builtIn,
                        const ReportPipelines* data = nullptr, QWidget* parent = nullptr);
    ~TfrmEditarRelatorio() override;

    DesignerDocument& document() { return *m_doc; }
    DesignerView& view() { return *m_view; }
    DesignerPropertyPanel& panel() { return *m_panel; }
    // Whether the template was written to the database at least once.
    bool saved() const { return m_saved; }
    bool modified() const;

    // The edits the toolbar and the menus offer.
    bool btnSalvarClick();
    void btnRestaurarClick();
    void addElement(ReportElement::Type type, const DesignerBandRef& band, const QPointF& mm);
    void deleteSelection();
    void copySelection();
    void paste();
    enum class Align { Left, Right, Top, Bottom, HCenter, VCenter };
    void align(Align how);
    void distribute(Qt::Orientation orientation);
    // Turns a band of the current section (or a page band) on or off.
    void setBandEnabled(DesignerBandSlot slot, bool on);
    void addGroup();
    void removeGroup();
    void moveGroup(int by);
    void addSubreport();
    void removeSubreport();
    void moveSubreport(int by);

    QAction* action(const QString& text) const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void updateActions();
    QStringList fieldNames() const;
    QAction* add(QMenu* menu, const QString& text, const QKeySequence& key,
                 std::function<void()> slot);

    TdtmSistema& m_sistema;
    Dialogs& m_dialogs;
    QString m_name;
    ReportTemplate m_builtIn;
    ReportTemplate m_baseline; // the stored template this window started from (or last saved)
    const ReportPipelines* m_data;
    std::unique_ptr<ReportTemplateStore> m_store;
    DesignerDocument* m_doc;
    DesignerView* m_view;
    DesignerPropertyPanel* m_panel;
    QLabel* m_status;
    QList<QAction*> m_actions;
    bool m_saved = false;
};
