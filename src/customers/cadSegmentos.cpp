/*
 * Shows the customer segments from the shared tblSegmentos dataset in an editable list, with a
 * "Ferramentas" menu whose single item imports segment descriptions from a text file. The import
 * first leaves any edit in progress on the form's dataset. It then calls the data module's
 * ImportarSegmentos with a callback that drives an optional progress window, and refreshes the
 * dataset afterwards so the new rows appear.
 */
#include "customers/cadSegmentos.h"

#include "customers/dtmAmbrel.h"
#include "db/DatasetModel.h"
#include "forms/DBGrid.h"
#include "forms/Dialogs.h"
#include "forms/WindowRegistry.h"
#include "system/Context.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

TcadSegmentos::TcadSegmentos(Context& context, QWidget* parent)
    : TmstLista(context, QStringLiteral("TcadSegmentos"), parent) {
    setWindowTitle(QStringLiteral("Segmentos"));
    Dataset& d = context.ambrel->tblSegmentos;
    if (!d.isActive())
        d.open();
    setListDataset(&d);
    DatasetModel::Column descricao;
    descricao.field = QStringLiteral("TX_DESCRICAO");
    descricao.title = QStringLiteral("Descrição");
    descricao.width = 60;
    grdLista->datasetModel()->setColumns({descricao});

    mnuPrincipal = new QMenuBar(this);
    QMenu* ferramentas = mnuPrincipal->addMenu(QStringLiteral("Ferramentas"));
    mnuImportarSegmentos = ferramentas->addAction(QStringLiteral("Importar Segmentos"));
    connect(mnuImportarSegmentos, &QAction::triggered, this, &TcadSegmentos::mnuImportarSegmentosClick);
    // The menu bar goes on the window's top layout when that is a vertical box, and otherwise on
    // the client area's layout.
    if (auto* top = qobject_cast<QVBoxLayout*>(layout()))
        top->setMenuBar(mnuPrincipal);
    else
        clientLayout()->setMenuBar(mnuPrincipal);
}

void TcadSegmentos::mnuImportarSegmentosClick() {
    const QString fileName = dialogs().openFileName(QStringLiteral("Importar Segmentos"),
                                                    QStringLiteral("Arquivo Texto (*.txt)"));
    if (fileName.isEmpty())
        return;
    // An edit in progress must be posted first; if checkBrowseMode fails, the import is abandoned.
    if (dtsDB() && dtsDB()->isEditing() && !dtsDB()->checkBrowseMode())
        return;

    // The program's progress window, when this run has one.
    QPointer<QWidget> gauge;
    // The progress window is optional. With no "TfrmGauge" in the registry the import runs without
    // feedback, and the callback skips whichever of the label or bar is missing.
    if (context().windows && context().windows->contains(QStringLiteral("TfrmGauge")))
        gauge = context().windows->create(QStringLiteral("TfrmGauge"), context(), this);
    QLabel* message = gauge ? gauge->findChild<QLabel*>() : nullptr;
    QProgressBar* bar = gauge ? gauge->findChild<QProgressBar*>() : nullptr;
    if (gauge) {
        gauge->setWindowTitle(QStringLiteral("Importação de Segmentos"));
        if (message)
            message->setText(QStringLiteral("Importando Segmentos"));
        gauge->show();
    }
    context().ambrel->ImportarSegmentos(fileName, [&](int position, int maximum, const QString& text) {
        if (bar) {
            bar->setMaximum(maximum);
            bar->setValue(position);
        }
        if (message && position > 0)
            message->setText(text);
        // Lets the progress window repaint between lines while keeping user input out of the event
        // loop during the import.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (gauge) {
        // A window marked delete-on-close frees itself when closed. Any other window is scheduled
        // for deletion here, so the gauge does not outlive the import.
        const bool deletes = gauge->testAttribute(Qt::WA_DeleteOnClose);
        gauge->close();
        if (!deletes && gauge)
            gauge->deleteLater();
    }
    if (dtsDB())
        dtsDB()->refresh();
}
