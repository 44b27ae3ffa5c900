#pragma once
#include "forms/DBNavigator.h"
#include "forms/mstMaster.h"

#include <QPointer>

class DBGrid;
class QLineEdit;
class QTabWidget;

// The registration window: one master record with its details on the page "&Cadastro",
// a search by name on the page "&Procurar", and the ten-button navigator. While the record
// is being edited, moving, adding, deleting, refreshing and closing are refused with the
// pending-changes message; only "Confirmar" and "Cancelar" leave the edit.
class TmstCadastro : public TmstMaster {
    Q_OBJECT
public:
    TmstCadastro(Context& context, const QString& name, QWidget* parent = nullptr);

    // The record dataset (the window's data source dtsDB).
    void setRecordDataset(Dataset* dataset);
    Dataset* dtsDB() const { return m_record; }
    bool isEditing() const;
    // The field the search page looks up as the user types and sorts by (TX_NOME unless set).
    void setSearchField(const QString& field) { m_searchField = field; }

    QTabWidget* pcClientes = nullptr;
    QWidget* TabSheet1 = nullptr; // "&Cadastro": the descendant's fields
    QWidget* TabSheet2 = nullptr; // "&Procurar"
    QLineEdit* edtProcurar = nullptr;
    DBGrid* grdProcurar = nullptr;
    DBNavigator* navPrincipal = nullptr;

    static QString pendingChangesText();

    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    // Runs before each navigator button's own action; false stops the action.
    virtual bool navPrincipalBeforeAction(DBNavigator::Button button);
    // The current record changed: who last wrote it, in status panel 1.
    virtual void dtsDBDataChange();

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void edtProcurarChange(const QString& text);
    void pcClientesChange(int page);
    void showIdentification();

    QPointer<Dataset> m_record;
    QString m_lastSearch;
    quint64 m_readsBeforeOpening = 0;
    bool m_activatedBefore = false;
    QString m_searchField = QStringLiteral("TX_NOME");
};
