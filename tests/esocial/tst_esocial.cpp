// The month's eSocial events built from sheets calculated and closed through the product:
// validated by xmllint against the official schemas, their sums checked against the sheets,
// signed with a certificate made here and verified by xmlsec1, and never generated twice.
#include "../calculo/calculofixture.h"
#include "calculo/calculofolha.h"
#include "calculo/fechamentofolha.h"
#include "clirun.h"
#include "common/registertypes.h"
#include "esocial/assinatura.h"
#include "esocial/configuracao.h"
#include "esocial/geracao.h"
#include "esocial/mapeamento.h"
#include "payroll/tdmfolha.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/sessionaudit.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace kelm;
using namespace kelm::esocial;
using namespace kelm::test;

namespace
{
// Valid check digits: 529.982.247-25 and 111.444.777-35.
const QString CpfAna = QStringLiteral("52998224725");
const QString CpfBia = QStringLiteral("11144477735");
const QString CpfCid = QStringLiteral("39053344705"); // 390.533.447-05

const QString Esquemas = QStringLiteral(KELM_SOURCE_ROOT "/data/esocial/eventos/");

struct Saida {
    int codigo = -1;
    QString texto;
};

Saida rodar(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// Every value of `campo` under the event, in order.
QStringList valores(const QByteArray &xml, const QString &campo)
{
    QStringList found;
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == campo)
            found << r.readElementText();
    return found;
}

// Sum of vrRubr per codRubr in an S-1200.
QMap<QString, Money> somaRubricas(const QByteArray &xml)
{
    QMap<QString, Money> somas;
    QXmlStreamReader r(xml);
    QString rubrica;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QStringLiteral("codRubr"))
            rubrica = r.readElementText();
        else if (r.name() == QStringLiteral("vrRubr"))
            somas[rubrica] += *Money::parseInvariant(r.readElementText());
    }
    return somas;
}

QString esquemaDe(const QByteArray &xml)
{
    for (const QString &e :
         {QStringLiteral("evtRemun"), QStringLiteral("evtPgtos"), QStringLiteral("evtTabRubrica")})
        if (xml.contains(("<" + e).toUtf8()))
            return Esquemas + e + QStringLiteral(".xsd");
    return {};
}

} // namespace

class TestEsocial : public QObject, CalculoFixture
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_p12;
    QString m_cert;

    QString pasta(const QString &nome)
    {
        QDir(m_tmp.path()).mkpath(nome);
        return m_tmp.filePath(nome);
    }

    // A: autônomo 3000,00 with two dependants; B: bolsista 1500,00. March 2024, liquidated
    // 06/03 and paid 08/03.
    void folhaFechada(bool comServidor = false)
    {
        if (comServidor) {
            pessoa(CpfCid, QStringLiteral("CID ROCHA"), TipoCadastro::ServidorSemInssComIr);
            item(m_folha, CpfCid, TipoCadastro::ServidorSemInssComIr, reais("2000"));
        }
        pessoa(CpfAna, QStringLiteral("ANA SOUZA"), TipoCadastro::Autonomo, 2);
        pessoa(CpfBia, QStringLiteral("BIA LIMA"), TipoCadastro::BolsistaIsentoIr);
        execSql(db(), QStringLiteral("UPDATE tbl_cadpessoal SET dtNascto = '1990-05-17'"));
        item(m_folha, CpfAna, TipoCadastro::Autonomo, reais("3000"));
        item(m_folha, CpfBia, TipoCadastro::BolsistaIsentoIr, reais("1500"));
        calcularEFechar(m_folha);
    }

    void calcularEFechar(int folha)
    {
        calculo::CalculoFolha calculo(*m_dm);
        calculo.gravar(calculo.preparar(folha));
        QVERIFY(calculo::FechamentoFolha(*m_dm, m_ui).fechar(folha, {QDate(2024, 3, 8), QDate(2024, 3, 6)}));
    }

    ScriptedInteraction m_ui;

    QMap<QString, QByteArray> lerEventos(const ResultadoGeracao &r)
    {
        QMap<QString, QByteArray> eventos;
        for (const QString &arquivo : r.arquivos) {
            QFile f(arquivo);
            if (!f.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(arquivo));
            eventos.insert(QFileInfo(arquivo).completeBaseName(), f.readAll());
        }
        return eventos;
    }

    Money coluna(const QString &cpf, const QString &nome) { return valor(cpf, nome, m_folha); }

private Q_SLOTS:
    void initTestCase()
    {
        // A self-made A1 certificate, valid from now for a month.
        const QString key = m_tmp.filePath(QStringLiteral("chave.pem"));
        m_cert = m_tmp.filePath(QStringLiteral("cert.pem"));
        m_p12 = m_tmp.filePath(QStringLiteral("orgao.p12"));
        QCOMPARE(rodar(QStringLiteral("openssl"),
                       {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                        QStringLiteral("-out"), m_cert, QStringLiteral("-days"), QStringLiteral("30"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=ORGAO DE TESTE:11222333000181")})
                     .codigo,
                 0);
        QCOMPARE(rodar(QStringLiteral("openssl"),
                       {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-in"), m_cert,
                        QStringLiteral("-inkey"), key, QStringLiteral("-out"), m_p12,
                        QStringLiteral("-passout"), QStringLiteral("pass:segredo")})
                     .codigo,
                 0);
        QCOMPARE(rodar(QStringLiteral("openssl"),
                       {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-nokeys"),
                        QStringLiteral("-in"), m_cert, QStringLiteral("-out"),
                        m_tmp.filePath(QStringLiteral("semchave.p12")), QStringLiteral("-passout"),
                        QStringLiteral("pass:segredo")})
                     .codigo,
                 0);
    }

    void init()
    {
        abrir();
        const SessionAudit audit(*m_dm);
        ConfiguracaoStore(db(), audit)
            .gravar({QStringLiteral("11222333000181"),
                     QStringLiteral("103-1"),
                     QStringLiteral("85"),
                     2,
                     {},
                     QStringLiteral("LOT01"),
                     QStringLiteral("KELM 1.0")});
        QVERIFY(Mapeamento(db(), audit).garantirPadroes() > 0);
    }
    void cleanup() { fechar(); }

    void configuracaoRecusaCnpjInvalidoENrInscSegueANatureza()
    {
        Configuracao c = ConfiguracaoStore(db()).ler();
        QCOMPARE(c.nrInsc(), QStringLiteral("11222333"));
        c.naturezaJuridica = QStringLiteral("101-5");
        QCOMPARE(c.nrInsc(), QStringLiteral("11222333000181"));
        c.cnpj = QStringLiteral("11222333000182");
        QVERIFY_THROWS_EXCEPTION(ConfiguracaoErro, ConfiguracaoStore(db()).gravar(c));
        QVERIFY(auditRows(*m_dm).join(u'\n').contains(QStringLiteral("configurações do eSocial")));
    }

    // Each event valid for xmllint once signed; S-1200 rubrics equal the sheet's columns and
    // S-1210 nets the sheet's nets; xmlsec1 accepts the signature and refuses a changed byte.
    void geraValidaSomaEAssina()
    {
        folhaFechada();
        const Certificado cert(m_p12, "segredo", QDateTime::currentDateTimeUtc());
        const QString dir = pasta(QStringLiteral("assinados"));
        const ResultadoGeracao r = gerarEventos(*m_dm, QStringLiteral("2024-03"), dir, &cert);
        QCOMPARE(r.s1200, 2);
        QCOMPARE(r.s1210, 2);
        QVERIFY(r.s1010 >= 2); // gross and INSS at least
        const QMap<QString, QByteArray> eventos = lerEventos(r);
        QCOMPARE(eventos.size(), r.s1010 + 4);
        for (auto it = eventos.cbegin(); it != eventos.cend(); ++it) {
            // Id: ID + 1 + root of 8 completed to 14 + AAAAMMDDHHMMSS (the pinned clock) + 5 digits.
            QVERIFY2(
                it.key().startsWith(QStringLiteral("ID111222333000000") + QStringLiteral("20240310090000")),
                qPrintable(it.key()));
            const Saida xmllint =
                rodar(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"), esquemaDe(it.value()),
                       dir + u'/' + it.key() + QStringLiteral(".xml")});
            QVERIFY2(xmllint.codigo == 0, qPrintable(xmllint.texto));
            const Saida xmlsec = rodar(QStringLiteral("xmlsec1"),
                                       {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"),
                                        m_cert, dir + u'/' + it.key() + QStringLiteral(".xml")});
            QVERIFY2(xmlsec.codigo == 0, qPrintable(xmlsec.texto));
        }
        for (auto it = eventos.cbegin(); it != eventos.cend(); ++it) {
            const QByteArray &xml = it.value();
            if (xml.contains("<evtRemun")) {
                const QString cpf = valores(xml, QStringLiteral("cpfTrab")).value(0);
                const QMap<QString, Money> somas = somaRubricas(xml);
                QCOMPARE(somas.value(QStringLiteral("KELM001")),
                         coluna(cpf, QStringLiteral("salbruto_itemfolha")));
                QCOMPARE(somas.value(QStringLiteral("KELM101")),
                         coluna(cpf, QStringLiteral("descinss_itemfolha")));
                QCOMPARE(somas.value(QStringLiteral("KELM102")),
                         coluna(cpf, QStringLiteral("descir_itemfolha")));
                QCOMPARE(valores(xml, QStringLiteral("ideDmDev")),
                         QStringList{QStringLiteral("KELM-FOLHA-%1").arg(m_folha)});
                QCOMPARE(valores(xml, QStringLiteral("dtNascto")), QStringList{QStringLiteral("1990-05-17")});
            } else if (xml.contains("<evtPgtos")) {
                const QString cpf = valores(xml, QStringLiteral("cpfBenef")).value(0);
                QCOMPARE(*Money::parseInvariant(valores(xml, QStringLiteral("vrLiq")).value(0)),
                         coluna(cpf, QStringLiteral("salliq_itemfolha")));
                QCOMPARE(valores(xml, QStringLiteral("dtPgto")), QStringList{QStringLiteral("2024-03-08")});
                QCOMPARE(valores(xml, QStringLiteral("perRef")), QStringList{QStringLiteral("2024-03")});
            }
        }
        // One changed byte in a signed value: the signature no longer holds.
        const QString primeiro = dir + u'/' + eventos.lastKey() + QStringLiteral(".xml");
        QFile f(primeiro);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype pos = bytes.indexOf("<cpf");
        QVERIFY(pos > 0);
        const qsizetype digito = bytes.indexOf('>', pos) + 1;
        bytes[digito] = bytes[digito] == '1' ? '2' : '1';
        f.seek(0);
        f.write(bytes);
        f.close();
        QVERIFY(rodar(QStringLiteral("xmlsec1"),
                      {QStringLiteral("--verify"), QStringLiteral("--pubkey-cert-pem"), m_cert, primeiro})
                    .codigo != 0);
        const QString historico = auditRows(*m_dm).join(u'\n');
        QVERIFY2(historico.contains(QStringLiteral("GERAÇÃO dos eventos do eSocial da competência 2024-03")),
                 qPrintable(historico));
        QCOMPARE(SqlQuery(db(),
                          QStringLiteral("SELECT COUNT(*) FROM tbl_esocial_evento WHERE estado = 'assinado'"))
                     .scalar()
                     .toInt(),
                 eventos.size());
    }

    void certificadoRecusado_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QByteArray>("senha");
        QTest::addColumn<int>("deslocamentoDias");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("senha errada") << QStringLiteral("orgao.p12") << QByteArray("errada") << 0
                                      << QStringLiteral("senha do certificado");
        QTest::newRow("vencido") << QStringLiteral("orgao.p12") << QByteArray("segredo") << 60
                                 << QStringLiteral("venceu em");
        QTest::newRow("ainda não válido") << QStringLiteral("orgao.p12") << QByteArray("segredo") << -2
                                          << QStringLiteral("ainda não é válido");
        QTest::newRow("sem chave privada") << QStringLiteral("semchave.p12") << QByteArray("segredo") << 0
                                           << QStringLiteral("não contém a chave privada");
    }
    void certificadoRecusado()
    {
        QFETCH(QString, arquivo);
        QFETCH(QByteArray, senha);
        QFETCH(int, deslocamentoDias);
        QFETCH(QString, mensagem);
        try {
            Certificado(m_tmp.filePath(arquivo), senha,
                        QDateTime::currentDateTimeUtc().addDays(deslocamentoDias));
            QFAIL("certificate accepted");
        } catch (const AssinaturaErro &erro) {
            QVERIFY2(erro.message().contains(mensagem), qPrintable(erro.message()));
        }
    }

    void pessoaSemDataDeNascimentoENomeadaENadaEGravado()
    {
        folhaFechada();
        execSql(db(), QStringLiteral(
                          "UPDATE tbl_cadpessoal SET dtNascto = NULL WHERE cpf_cadpessoal = '11144477735'"));
        const QString dir = pasta(QStringLiteral("recusa"));
        try {
            gerarEventos(*m_dm, QStringLiteral("2024-03"), dir, nullptr);
            QFAIL("generated without a birth date");
        } catch (const GeracaoErro &erro) {
            QVERIFY2(erro.message().contains(QStringLiteral("BIA LIMA - CPF 111.444.777-35: falta a data de "
                                                            "nascimento")),
                     qPrintable(erro.message()));
        }
        QVERIFY(QDir(dir).isEmpty());
        QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT COUNT(*) FROM tbl_esocial_evento")).scalar().toInt(),
                 0);
    }

    // What only the schema refuses (a name longer than the layout's 70 characters) stops the
    // run, naming the event, the person, the field and the reason in Portuguese.
    void esquemaRecusaNomeaPessoaECampo()
    {
        folhaFechada();
        const QString longo = QStringLiteral("BIA ") + QString(76, u'X'); // 80 characters
        execSql(db(),
                QStringLiteral("UPDATE tbl_cadpessoal SET nome_cadpessoal = '%1' WHERE cpf_cadpessoal = "
                               "'11144477735'")
                    .arg(longo));
        const QString dir = pasta(QStringLiteral("esquema"));
        try {
            gerarEventos(*m_dm, QStringLiteral("2024-03"), dir, nullptr);
            QFAIL("an event the schema refuses was written");
        } catch (const GeracaoErro &erro) {
            QCOMPARE(erro.problemas().size(), 1);
            QVERIFY2(erro.problemas().first() ==
                         (QStringLiteral(
                              "S-1200 de %1 - CPF 111.444.777-35: campo "
                              "evtRemun/ideTrabalhador/infoComplem/nmTrab: o valor tem 80 caracteres; o "
                              "máximo é 70")
                              .arg(longo)),
                     qPrintable(erro.message()));
        }
        QVERIFY(QDir(dir).isEmpty());
    }

    // A servant is declared by the main payroll: no event of KELM, the amounts per CPF and
    // rubric in a file for that payroll.
    void servidorVaiParaAFolhaPrincipal()
    {
        folhaFechada(true);
        const ResultadoGeracao r =
            gerarEventos(*m_dm, QStringLiteral("2024-03"), pasta(QStringLiteral("fp")), nullptr);
        QCOMPARE(r.s1200, 2);
        QCOMPARE(r.s1210, 2);
        for (const QByteArray &xml : lerEventos(r))
            QVERIFY(!xml.contains(CpfCid.toUtf8()));
        QFile f(r.folhaPrincipal);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(linhas.contains(QStringLiteral("%1;CID ROCHA;%2;KELM001;2000.00").arg(CpfCid).arg(m_folha)),
                 qPrintable(linhas.join(u'\n')));
        QVERIFY(std::all_of(linhas.begin() + 1, linhas.end(),
                            [](const QString &l) { return l.startsWith(CpfCid); }));
    }

    // Declared (accepted with a receipt), reopened and changed: a rectification with the
    // receipt, never a second original; unchanged, nothing new at all.
    void folhaReabertaViraRetificacao()
    {
        folhaFechada();
        gerarEventos(*m_dm, QStringLiteral("2024-03"), pasta(QStringLiteral("r1")), nullptr);
        const ResultadoGeracao igual =
            gerarEventos(*m_dm, QStringLiteral("2024-03"), pasta(QStringLiteral("r2")), nullptr);
        QCOMPARE(igual.s1200 + igual.s1210 + igual.s1010, 0);
        QCOMPARE(igual.semMudanca, 4);

        execSql(db(), QStringLiteral("UPDATE tbl_esocial_evento SET estado = 'aceito', recibo = "
                                     "'1.1.0000000000000000' || substr(id_evento, 34, 3)"));
        m_ui.confirmAnswers.enqueue(true);
        QVERIFY(TdmFolha(*m_dm, m_ui).reabrir(m_folha));
        execSql(db(), QStringLiteral(
                          "UPDATE tbl_itemfolha SET salbruto_itemfolha = 32000000 WHERE cpf_cadpessoal = "
                          "'52998224725'"));
        calcularEFechar(m_folha);
        const ResultadoGeracao r =
            gerarEventos(*m_dm, QStringLiteral("2024-03"), pasta(QStringLiteral("r3")), nullptr);
        QCOMPARE(r.s1200, 1);
        QCOMPARE(r.s1210, 1);
        QCOMPARE(r.retificacoes, 2);
        for (const QByteArray &xml : lerEventos(r)) {
            QCOMPARE(valores(xml, QStringLiteral("indRetif")), QStringList{QStringLiteral("2")});
            QCOMPARE(valores(xml, QStringLiteral("nrRecibo")).value(0).left(4), QStringLiteral("1.1."));
        }
        QCOMPARE(SqlQuery(db(), QStringLiteral(
                                    "SELECT COUNT(*) FROM tbl_esocial_evento WHERE tipo_evento = 'S-1200' "
                                    "AND indRetif = 1 AND cpf = '52998224725'"))
                     .scalar()
                     .toInt(),
                 1);
    }

    // The command line end to end: configure from nothing, fill the birth dates, generate
    // unsigned and signed; a wrong certificate password refuses (1), a wrong log-in is 2.
    void linhaDeComando()
    {
        folhaFechada();
        execSql(db(), QStringLiteral("DELETE FROM tbl_esocial_config"));
        execSql(db(), QStringLiteral("DELETE FROM tbl_esocial_rubrica"));
        execSql(db(), QStringLiteral("UPDATE tbl_cadpessoal SET dtNascto = NULL"));
        storePassword(*m_dm, QStringLiteral("ADMINISTRADOR"), QStringLiteral("segredo1"));
        const QString senha = QStringLiteral("segredo1");
        const QStringList user{QStringLiteral("--user"), QStringLiteral("administrador")};
        const auto cli = [&](const QStringList &args, const QString &password) {
            return runKelmCli(m_folder->path(), QStringList{QStringLiteral("esocial")} + args + user,
                              password);
        };
        const QString dir = pasta(QStringLiteral("cli"));
        const QStringList gerar{QStringLiteral("gerar"), QStringLiteral("--competencia"),
                                QStringLiteral("2024-03"), QStringLiteral("--out"), dir};

        CliRun r = cli(gerar + QStringList{QStringLiteral("--sem-assinatura")}, senha);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("configurações do eSocial estão incompletas")),
                 qPrintable(r.err));

        r = cli({QStringLiteral("configurar"), QStringLiteral("--cnpj"), QStringLiteral("11.222.333/0001-81"),
                 QStringLiteral("--natureza-juridica"), QStringLiteral("101-5"),
                 QStringLiteral("--classificacao-tributaria"), QStringLiteral("85"),
                 QStringLiteral("--lotacao"), QStringLiteral("LOT01"), QStringLiteral("--ambiente"),
                 QStringLiteral("2")},
                senha);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        r = cli({QStringLiteral("configurar")}, senha);
        QVERIFY2(r.out.contains(QStringLiteral("Inscrição nos eventos (nrInsc): 11222333000181")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("KELM001")));

        r = cli(gerar + QStringList{QStringLiteral("--sem-assinatura")}, senha);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("ANA SOUZA - CPF 529.982.247-25: falta a data de nascimento")),
                 qPrintable(r.err));
        for (const QString &cpf : {CpfAna, CpfBia}) {
            r = cli({QStringLiteral("pessoa"), cpf, QStringLiteral("--nascimento"),
                     QStringLiteral("17/05/1990"), QStringLiteral("--sexo"), QStringLiteral("f")},
                    senha);
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
        r = cli(gerar + QStringList{QStringLiteral("--sem-assinatura")}, senha);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("2 S-1200, 2 S-1210")), qPrintable(r.out));
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/eventos-2024-03.csv")));

        qputenv("KELM_CERTIFICADO_SENHA", "errada");
        r = cli(gerar + QStringList{QStringLiteral("--certificado"), m_p12}, senha);
        qunsetenv("KELM_CERTIFICADO_SENHA");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("senha do certificado")), qPrintable(r.err));

        r = cli(gerar + QStringList{QStringLiteral("--sem-assinatura")}, QStringLiteral("errada"));
        QCOMPARE(r.exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestEsocial)
#include "tst_esocial.moc"
