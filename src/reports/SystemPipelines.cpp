/*
 * Builds the two report pipelines every template may draw on and hands them to a report's pipeline
 * set. The company pipeline reads the current row of the company table. The system pipeline serves
 * three ten-character text fields, each supplied by a lambda. addTo opens the company table first
 * when it is closed, so the pipeline has a row to show.
 */
#include "reports/SystemPipelines.h"

#include "db/Dataset.h"
#include "system/dtmSistema.h"

#include <QCoreApplication>
#include <QFileInfo>

SystemPipelines::SystemPipelines(TdtmSistema& sistema) : m_dtm(sistema) {
    m_empresa = std::make_unique<DatasetPipeline>(QStringLiteral("Empresa"), sistema.tblEmpresa(),
                                                  DatasetPipeline::Rows::Current);
    m_sistema = std::make_unique<FieldValuePipeline>(QStringLiteral("Sistema"), 99999999);
    // The version lambda keeps a raw pointer to the data module, so that module must outlive this
    // object, as the reference member already requires.
    TdtmSistema* dtm = &sistema;
    m_sistema->addField(
        QStringLiteral("CD_VERSAO"), [dtm] { return QVariant(dtm->ProgramVersion); },
        FieldType::String, 10);
    m_sistema->addField(
        QStringLiteral("TX_MODULO"),
        [] { return QVariant(QFileInfo(QCoreApplication::applicationFilePath()).fileName()); },
        FieldType::String, 10);
    m_sistema->addField(
        QStringLiteral("TX_SISTEMA"), [] { return QVariant(QStringLiteral("Talvoren")); },
        FieldType::String, 10);
}

SystemPipelines::~SystemPipelines() = default;

void SystemPipelines::addTo(ReportPipelines& pipelines) {
    Dataset& empresa = m_dtm.tblEmpresa();
    if (!empresa.isActive()) empresa.open();
    pipelines.addDefault(m_empresa.get());
    pipelines.addDefault(m_sistema.get());
}
