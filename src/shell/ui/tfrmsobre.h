#pragma once

#include <QDialog>
#include <QString>

namespace kelm
{

// The installation's names shown in the about box.
namespace sobre
{
inline const QString Orgao = QStringLiteral("Órgão Pagador Central de Velmora Arantes (OPCVA)");
inline const QString DiretoriaFinancas = QStringLiteral("Diretoria de Finanças e Pagamentos (DIFIP)");
inline const QString DiretoriaTi = QStringLiteral("Diretoria de Tecnologia da Informação (DITEC)");
// "Versão: " and one blank before the number, as the line has always read.
inline const QString LinhaVersao = QStringLiteral("Versão:  " KELM_VERSION);
// Where the database and its backups are: shown here and in the main window's status bar,
// so that a clerk and a support person find them.
QString linhaPastaDados(const QString &dataFolder);
} // namespace sobre

// The about box: organisation, directorates, version and, when given, the data folder; only
// the title bar's close button.
class TfrmSobre : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSobre(QWidget *parent = nullptr, const QString &dataFolder = QString());
};

} // namespace kelm
