// The end of a personnel import in its window: the final message says what the run did (a
// check wrote nothing; a confirmed run counts the rows included, updated and left out), and
// it is read over a full progress bar.
#include "../../registers/tst_cadpessoal_dados.h"
#include "../xlsfixture.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "imports/ui/tfrmimportarcadastropessoal.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "windowlookup.h"

#include <QCheckBox>
#include <QListWidget>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

namespace
{

// Records, with every information, where the window's progress bar stood.
class BarraNaMensagem : public test::ScriptedInteraction
{
public:
    QWidget *janela = nullptr;
    QStringList barras; // "valor/máximo" at each information
    void information(const QString &text) override
    {
        ScriptedInteraction::information(text);
        if (const auto *barra = janela ? janela->findChild<QProgressBar *>() : nullptr)
            barras.append(u"%1/%2"_s.arg(barra->value()).arg(barra->maximum()));
    }
};

} // namespace

class TstImportacaoConclusaoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mensagemDizOQueFoiFeito();
};

void TstImportacaoConclusaoWindow::mensagemDizOQueFoiFeito()
{
    test::TempDataFolder pasta;
    auto dm = pasta.createDatabase();
    dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    LocalHrDirectory rh(dm->connection());

    // Maria, Joao without identity, then Maria again: one person included, then updated; one
    // row with an error.
    const QStringList titulos = titulosCadastroPessoal();
    const QVariantList maria{u"Maria da Silva"_s, test::cpfValido(u"529982247"_s), u"MG123"_s, u"SSP"_s, u"31"_s,
                             u"33334444"_s, QVariant(), QVariant(), QVariant(), 756, 1234, 56789, 7, QVariant(),
                             QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    QVariantList joao = maria;
    joao[0] = u"Joao"_s;
    joao[1] = test::cpfValido(u"111444777"_s);
    joao[2] = QVariant();
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"pessoas.xlsx"_s);
    QVERIFY(test::escreverXlsx(caminho, {{u"MERQ"_s, {QVariantList(titulos.cbegin(), titulos.cend()), maria, joao, maria}}}));

    BarraNaMensagem ui;
    TfrmImportarCadastroPessoal janela(*dm, rh, ui);
    ui.janela = &janela;
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    ui.fileAnswers.enqueue(caminho);
    test::click(&janela, u"Excel"_s);
    auto *tipos = test::fieldNamed<QListWidget>(&janela, NomeListaTipos);
    const auto achados = tipos->findItems(TipoCadastro::BolsistaAmplaCap, Qt::MatchExactly);
    QVERIFY(!achados.isEmpty());
    tipos->scrollToItem(achados.first());
    QTest::mouseClick(tipos->viewport(), Qt::LeftButton, {}, tipos->visualItemRect(achados.first()).center());

    ui.confirmAnswers = QQueue<bool>({true, true});
    test::click(&janela, u"Validar / Importar"_s);
    janela.findChild<QCheckBox *>()->setChecked(true);
    test::click(&janela, u"Validar / Importar"_s);

    const QString pergunta = u"FOI SELECIONADO:\r\r-> BOLSISTA AMPLA CAP\r\rDESEJA CONTINUAR?"_s;
    QCOMPARE(ui.texts(), (QStringList{pergunta, u"Verificação concluída: nada foi gravado; 1 erro(s)."_s, pergunta,
                                      u"PROCESSO REALIZADO COM ERROS! 1 incluída(s), 1 atualizada(s), 1 com erro."_s}));
    // Three rows: the bar full under both messages.
    QCOMPARE(ui.barras, (QStringList{u"3/3"_s, u"3/3"_s}));
    QCOMPARE(SqlQuery(dm->connection(), u"SELECT COUNT(*) FROM tbl_cadpessoal"_s).scalar().toInt(), 1);
}

QTEST_MAIN(TstImportacaoConclusaoWindow)
#include "tst_importacaoconclusaowindow.moc"
