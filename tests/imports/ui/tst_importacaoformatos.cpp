#include "../../registers/tst_cadpessoal_dados.h"
#include "../xlsfixture.h"
#include "clirun.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "imports/importacaoplanilha.h"
#include "imports/ui/tfrmimportarcadastropessoal.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "windowlookup.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QSqlRecord>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

namespace
{

const QString Senha = u"segredo1"_s;

// What a run leaves: the error list and every person as stored, column by column.
struct Efeito {
    QStringList erros;
    QList<QStringList> pessoas;
};

QList<QStringList> pessoasGravadas(TdmPrincipal &dm)
{
    SqlQuery query(dm.connection(), u"SELECT * FROM tbl_cadpessoal ORDER BY cpf_cadpessoal"_s);
    query.exec();
    QList<QStringList> linhas;
    while (query.next()) {
        const QSqlRecord r = query.raw().record();
        QStringList campos;
        for (int i = 0; i < r.count(); ++i)
            campos.append(r.fieldName(i) + u'=' + r.value(i).toString());
        linhas.append(campos);
    }
    return linhas;
}

// The CPFs of fixtures/gerar.py: check digits added to 100000000 + 7919 i.
QString cpf(int i)
{
    return test::cpfValido(QString::number(100000000 + 7919 * i));
}

} // namespace

// The same 20-row workbook saved by LibreOffice as .xls, .xlsx, .ods and .csv gives the same
// error list and writes the same rows, through the window and through kelm-cli.
class TstImportacaoFormatos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mesmoResultado_data();
    void mesmoResultado();

private:
    Efeito pelaJanela(const QString &arquivo);
    Efeito pelaLinhaDeComando(const QString &arquivo, int &codigoSaida, QString &saida);
};

Efeito TstImportacaoFormatos::pelaJanela(const QString &arquivo)
{
    test::TempDataFolder pasta;
    auto dm = pasta.createDatabase();
    dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    LocalHrDirectory rh(dm->connection());
    test::ScriptedInteraction ui;
    TfrmImportarCadastroPessoal janela(*dm, rh, ui);
    janela.show();
    if (!QTest::qWaitForWindowExposed(&janela))
        return {};
    ui.fileAnswers.enqueue(arquivo);
    test::click(&janela, u"Excel"_s);
    auto *tipos = test::fieldNamed<QListWidget>(&janela, NomeListaTipos);
    const auto itens = tipos->findItems(TipoCadastro::BolsistaAmplaCap, Qt::MatchExactly);
    if (itens.isEmpty())
        return {};
    Q_EMIT tipos->itemClicked(itens.constFirst());
    janela.findChild<QCheckBox *>()->setChecked(true);
    ui.confirmAnswers.enqueue(true);
    test::click(&janela, u"Validar / Importar"_s);

    Efeito efeito;
    auto *erros = test::fieldNamed<QListWidget>(&janela, NomeListaErros);
    for (int i = 0; i < erros->count(); ++i)
        efeito.erros.append(erros->item(i)->text());
    efeito.pessoas = pessoasGravadas(*dm);
    return efeito;
}

Efeito TstImportacaoFormatos::pelaLinhaDeComando(const QString &arquivo, int &codigoSaida, QString &saida)
{
    test::TempDataFolder pasta;
    auto dm = pasta.createDatabase();
    storePassword(*dm, u"ADMINISTRADOR"_s, Senha);
    const test::CliRun run =
        test::runKelmCli(pasta.path(),
                         {u"import"_s, u"pessoas"_s, arquivo, u"--tipo"_s, TipoCadastro::BolsistaAmplaCap,
                          u"--confirm"_s, u"--user"_s, u"ADMINISTRADOR"_s},
                         Senha);
    codigoSaida = run.exitCode;
    saida = run.out;
    Efeito efeito;
    efeito.erros = run.out.split(u'\n', Qt::SkipEmptyParts);
    if (!efeito.erros.isEmpty())
        efeito.erros.removeLast(); // the counter
    efeito.pessoas = pessoasGravadas(*dm);
    return efeito;
}

void TstImportacaoFormatos::mesmoResultado_data()
{
    QTest::addColumn<QString>("arquivo");
    for (const QString &formato : {u"xlsx"_s, u"xls"_s, u"ods"_s, u"csv"_s})
        QTest::newRow(qPrintable(formato)) << QDir(test::pastaFixtures()).filePath(u"pessoas20."_s + formato);
}

void TstImportacaoFormatos::mesmoResultado()
{
    QFETCH(QString, arquivo);

    // Worked by hand from the rows of fixtures/gerar.py.
    QString cpfRuim = cpf(3);
    cpfRuim[10] = QChar(u'0' + (cpfRuim.at(10).digitValue() + 1) % 10);
    const QString cpfPontuado =
        cpf(4).left(3) + u'.' + cpf(4).mid(3, 3) + u'.' + cpf(4).mid(6, 3) + u'-' + cpf(4).mid(9);
    const auto erro = [](const QString &motivo, const QString &c, const QString &nome) {
        return linhaErroImportacao(motivo, c, nome);
    };
    const QStringList esperados{erro(u"CPF EM BRANCO"_s, QString(), u"Carla Dias"_s),
                                erro(u"CPF INVÁLIDO"_s, cpfRuim, u"Daniel Rocha"_s),
                                erro(u"CPF TAMANHO INVÁLIDO"_s, cpfPontuado, u"Elisa Prado"_s),
                                linhaErroImportacao(u"NOME EM BRANCO"_s, cpf(5)),
                                erro(u"IDENTIDADE EM BRANCO"_s, cpf(6), u"Fábio Nunes"_s),
                                erro(u"ÓRGÃO EXPEDIDOR EM BRANCO"_s, cpf(7), u"Gabriela Reis"_s),
                                erro(u"UF INVÁLIDA"_s, cpf(8), u"Heitor Alves"_s),
                                erro(u"LOGRADOURO EM BRANCO"_s, cpf(9), u"Íris Campos"_s),
                                erro(u"UF EM BRANCO"_s, cpf(10), u"João Pedro"_s),
                                erro(u"BANCO EM BRANCO"_s, cpf(11), u"Karina Melo"_s),
                                erro(u"CONTA EM BRANCO"_s, cpf(11), u"Karina Melo"_s),
                                erro(u"AGÊNCIA EM BRANCO"_s, cpf(12), u"Lucas Torres"_s),
                                erro(u"DV EM BRANCO"_s, cpf(12), u"Lucas Torres"_s),
                                erro(u"IDENTIDADE EM BRANCO"_s, cpf(17), u"Quitéria Luz"_s),
                                erro(u"UF INVÁLIDA"_s, cpf(17), u"Quitéria Luz"_s)};

    const Efeito referencia = pelaJanela(QDir(test::pastaFixtures()).filePath(u"pessoas20.xlsx"_s));
    QCOMPARE(referencia.erros, esperados);
    // Rows 0, 1, 13-16 and 19 are new people; row 18 updates row 0's person.
    QCOMPARE(referencia.pessoas.size(), 7);

    const Efeito janela = pelaJanela(arquivo);
    QCOMPARE(janela.erros, referencia.erros);
    QCOMPARE(janela.pessoas, referencia.pessoas);

    int codigoSaida = -1;
    QString saida;
    const Efeito cli = pelaLinhaDeComando(arquivo, codigoSaida, saida);
    QCOMPARE(codigoSaida, 1);
    QCOMPARE(cli.erros, referencia.erros);
    QVERIFY(saida.endsWith(textoTotalErros(15) + u'\n'));
    QCOMPARE(cli.pessoas, referencia.pessoas);
}

QTEST_MAIN(TstImportacaoFormatos)
#include "tst_importacaoformatos.moc"
