#pragma once
#include "forms/DBNavigator.h"
#include "forms/mstMaster.h"

#include <QPointer>

class DBGrid;

// The list window: a table edited directly in a grid with the eight-button navigator.
// Descendants set the dataset and the grid's columns:
//
//   TcadTecnicos::TcadTecnicos(Context& c, QWidget* parent) : TmstLista(c, "TcadTecnicos", parent)
//   {
//       setWindowTitle("Técnicos");
//       setListDataset(&c.kestrel->tblTecnicos);
//       grdLista->datasetModel()->setColumns({{"TX_NOME", "Nome", 40}, ...});
//   }
//
// Status panel 0 counts the rows ("Registros: 1.234"), panel 2 shows who last wrote the
// current row. The window cannot be closed while a row is being edited.
class TmstLista : public TmstMaster {
    Q_OBJECT
public:
    TmstLista(Context& context, const QString& name, QWidget* parent = nullptr);

    void setListDataset(Dataset* dataset);
    Dataset* dtsDB() const { return m_list; }
    bool isEditing() const;

    DBGrid* grdLista = nullptr;
    DBNavigator* navPrincipal = nullptr;

    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    // Runs before each navigator button's own action; false stops the action.
    virtual bool navPrincipalBeforeAction(DBNavigator::Button button);
    // The current row changed: the row count and the last writer in the status bar.
    virtual void dtsDBDataChange();

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    QPointer<Dataset> m_list;
};
