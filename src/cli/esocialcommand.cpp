#include "cli/authentication.h"
#include "cli/command.h"
#include "db/database.h"
#include "esocial/assinatura.h"
#include "esocial/configuracao.h"
#include "esocial/dadospessoais.h"
#include "esocial/esquemas.h"
#include "esocial/geracao.h"
#include "esocial/mapeamento.h"
#include "session/accesspolicy.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace kelm::cli
{

namespace
{

// The environment variable of the certificate's password in unattended runs.
constexpr char CertificatePasswordVariable[] = "KELM_CERTIFICADO_SENHA";

struct OpcaoConfig {
    const char16_t *nome;
    const char16_t *descricao;
    const char16_t *valor;
};

const OpcaoConfig OpcoesConfigurar[] = {
    {u"cnpj", u"CNPJ do órgão (14 algarismos).", u"N"},
    {u"natureza-juridica", u"Natureza jurídica (NNN-N).", u"NNN-N"},
    {u"classificacao-tributaria", u"Classificação tributária (Tabela 08).", u"NN"},
    {u"lotacao", u"Código da lotação tributária (S-1020).", u"CODIGO"},
    {u"ambiente", u"1 produção, 2 produção restrita.", u"1|2"},
    {u"estabelecimento", u"CNPJ do estabelecimento, se não for o do órgão.", u"N"},
    {u"versao-aplicativo", u"Versão do aplicativo informada em cada evento.", u"TEXTO"},
};

QString opt(const char16_t *nome)
{
    return QString::fromUtf16(nome);
}

QString digits(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\D")));
}

void printConfig(const esocial::Configuracao &c, const esocial::Mapeamento &mapeamento)
{
    printOut(QStringLiteral("CNPJ: %1").arg(c.cnpj));
    printOut(QStringLiteral("Natureza jurídica: %1").arg(c.naturezaJuridica));
    printOut(QStringLiteral("Inscrição nos eventos (nrInsc): %1").arg(c.nrInsc()));
    printOut(QStringLiteral("Classificação tributária: %1").arg(c.classTrib));
    printOut(
        QStringLiteral("Ambiente: %1")
            .arg(c.tpAmb == 1 ? QStringLiteral("1 (produção)") : QStringLiteral("2 (produção restrita)")));
    printOut(QStringLiteral("Estabelecimento: %1").arg(c.estabelecimento()));
    printOut(QStringLiteral("Lotação: %1").arg(c.codLotacao));
    printOut(QStringLiteral("Versão do aplicativo: %1").arg(c.verProc));
    printOut(QStringLiteral("\nCategorias (Tabela 01) por tipo de cadastro:"));
    for (const esocial::CategoriaTipo &cat : mapeamento.categorias())
        printOut(QStringLiteral("  %1: %2%3")
                     .arg(cat.tipoCadastro)
                     .arg(cat.codCateg)
                     .arg(cat.declarar ? QString() : QStringLiteral(" (declarado pela folha principal)")));
    printOut(QStringLiteral("\nRubricas:"));
    for (const esocial::Rubrica &r : mapeamento.rubricas())
        printOut(QStringLiteral("  %1: %2 (%3) natureza %4, tipo %5, CP %6, IRRF %7 - %8")
                     .arg(esocial::chaveTipoValor(r.tipo), r.codRubr, r.ideTabRubr)
                     .arg(r.natRubr)
                     .arg(r.tpRubr)
                     .arg(r.codIncCP, r.codIncIRRF, r.dscRubr));
}

int runConfigurar(const Context &context, QStringList arguments)
{
    QCommandLineParser parser;
    for (const OpcaoConfig &o : OpcoesConfigurar)
        parser.addOption({opt(o.nome), opt(o.descricao), opt(o.valor)});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(
            parser, {context.dataFolder, arguments},
            QStringLiteral("Mostra ou grava as configurações do eSocial do órgão e grava os mapeamentos "
                           "padrão que faltarem.\nUso: kelm-cli esocial configurar [--cnpj N "
                           "--natureza-juridica NNN-N --classificacao-tributaria NN --lotacao CODIGO "
                           "--ambiente 1|2] --user ID"),
            exitCode))
        return exitCode;
    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return BadInput;
        esocial::ConfiguracaoStore store(dm.connection(), SessionAudit(dm));
        esocial::Mapeamento mapeamento(dm.connection(), SessionAudit(dm));
        const bool altera = std::any_of(std::begin(OpcoesConfigurar), std::end(OpcoesConfigurar),
                                        [&](const OpcaoConfig &o) { return parser.isSet(opt(o.nome)); });
        if (altera) {
            if (dm.nivelAcessoAtual() != NivelAdministrador) {
                printErr(QStringLiteral("Somente administradores alteram as configurações do eSocial."));
                return Refused;
            }
            esocial::Configuracao c = store.ler();
            if (parser.isSet(QStringLiteral("cnpj")))
                c.cnpj = digits(parser.value(QStringLiteral("cnpj")));
            if (parser.isSet(QStringLiteral("natureza-juridica")))
                c.naturezaJuridica = parser.value(QStringLiteral("natureza-juridica")).trimmed();
            if (parser.isSet(QStringLiteral("classificacao-tributaria")))
                c.classTrib = parser.value(QStringLiteral("classificacao-tributaria")).trimmed();
            if (parser.isSet(QStringLiteral("lotacao")))
                c.codLotacao = parser.value(QStringLiteral("lotacao")).trimmed();
            if (parser.isSet(QStringLiteral("ambiente"))) {
                bool ok = false;
                c.tpAmb = parser.value(QStringLiteral("ambiente")).toInt(&ok);
                if (!ok)
                    c.tpAmb = 0;
            }
            if (parser.isSet(QStringLiteral("estabelecimento")))
                c.cnpjEstab = digits(parser.value(QStringLiteral("estabelecimento")));
            if (parser.isSet(QStringLiteral("versao-aplicativo")))
                c.verProc = parser.value(QStringLiteral("versao-aplicativo")).trimmed();
            if (c.verProc.isEmpty())
                c.verProc = QStringLiteral("KELM %1").arg(QCoreApplication::applicationVersion()).left(20);
            store.gravar(c);
            const int novos = mapeamento.garantirPadroes();
            printOut(QStringLiteral("Configurações do eSocial gravadas."));
            if (novos > 0)
                printOut(QStringLiteral("%1 mapeamentos padrão gravados: confira-os abaixo.").arg(novos));
        }
        printConfig(store.ler(), mapeamento);
    } catch (const KelmError &error) {
        printErr(error.message());
        return Refused;
    }
    return Ok;
}

int runGerar(const Context &context, QStringList arguments)
{
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("competencia"), QStringLiteral("Competência (AAAA-MM)."), QStringLiteral("AAAA-MM")});
    parser.addOption(
        {QStringLiteral("out"), QStringLiteral("Pasta onde gravar os eventos."), QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("certificado"),
         QStringLiteral("Certificado A1 (PKCS#12) do órgão. A senha vem de %1 ou é pedida no terminal.")
             .arg(QLatin1String(CertificatePasswordVariable)),
         QStringLiteral("ARQ.p12")});
    parser.addOption(
        {QStringLiteral("sem-assinatura"), QStringLiteral("Grava os eventos validados sem assinatura.")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(
            parser, {context.dataFolder, arguments},
            QStringLiteral("Gera os eventos do eSocial da competência (S-1200), dos pagamentos do mês "
                           "(S-1210) e as rubricas (S-1010) de que precisam.\nUso: kelm-cli esocial "
                           "gerar --competencia AAAA-MM --out DIR [--certificado ARQ.p12 | "
                           "--sem-assinatura] --user ID"),
            exitCode))
        return exitCode;
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty() || !QFileInfo(out).isDir()) {
        printErr(out.isEmpty()
                     ? QStringLiteral("Informe a pasta dos eventos com --out DIR.")
                     : QStringLiteral("A pasta \"%1\" não existe.").arg(QDir::toNativeSeparators(out)));
        return Refused;
    }
    const bool semAssinatura = parser.isSet(QStringLiteral("sem-assinatura"));
    const QString arquivoCert = parser.value(QStringLiteral("certificado"));
    if (semAssinatura == !arquivoCert.isEmpty()) {
        printErr(QStringLiteral("Informe --certificado ARQ.p12 para assinar, ou --sem-assinatura."));
        return Refused;
    }
    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return BadInput;
        std::unique_ptr<esocial::Certificado> certificado;
        if (!semAssinatura) {
            QByteArray senha = qgetenv(CertificatePasswordVariable);
            if (!qEnvironmentVariableIsSet(CertificatePasswordVariable)) {
                const auto typed = typedSecret(QStringLiteral("Senha do certificado: "));
                if (!typed) {
                    printErr(QStringLiteral("Informe a senha do certificado em %1 ou num terminal.")
                                 .arg(QLatin1String(CertificatePasswordVariable)));
                    return Refused;
                }
                senha = typed->toUtf8();
            }
            try {
                certificado =
                    std::make_unique<esocial::Certificado>(arquivoCert, senha, dm.AgoraBanco().toUTC());
            } catch (const esocial::AssinaturaErro &error) {
                SessionAudit(dm).record(
                    QStringLiteral("RECUSA do certificado do eSocial: %1 ;").arg(error.message()));
                throw;
            }
            senha.fill('\0');
        }
        const esocial::ResultadoGeracao r =
            esocial::gerarEventos(dm, parser.value(QStringLiteral("competencia")), out, certificado.get());
        printOut(QStringLiteral(
                     "%1 eventos gravados em %2 (%3 S-1010, %4 S-1200, %5 S-1210; %6 retificações), %7.")
                     .arg(r.arquivos.size())
                     .arg(QDir::toNativeSeparators(out))
                     .arg(r.s1010)
                     .arg(r.s1200)
                     .arg(r.s1210)
                     .arg(r.retificacoes)
                     .arg(certificado ? QStringLiteral("assinados") : QStringLiteral("sem assinatura")));
        if (r.semMudanca > 0)
            printOut(QStringLiteral("%1 eventos já gerados sem mudança não foram gerados de novo.")
                         .arg(r.semMudanca));
        printOut(QStringLiteral("Lista: %1").arg(QDir::toNativeSeparators(r.lista)));
        if (!r.folhaPrincipal.isEmpty())
            printOut(QStringLiteral("Valores dos declarados pela folha principal: %1")
                         .arg(QDir::toNativeSeparators(r.folhaPrincipal)));
    } catch (const esocial::GeracaoErro &error) {
        printErr(QStringLiteral("Nenhum evento foi gravado:"));
        for (const QString &p : error.problemas())
            printErr(QStringLiteral("  ") + p);
        return Refused;
    } catch (const KelmError &error) {
        printErr(QStringLiteral("Nenhum evento foi gravado: %1").arg(error.message()));
        return Refused;
    }
    return Ok;
}

int runPessoa(const Context &context, QStringList arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("CPF"), QStringLiteral("CPF da pessoa cadastrada."));
    parser.addOption(
        {QStringLiteral("nascimento"), QStringLiteral("Data de nascimento."), QStringLiteral("DD/MM/AAAA")});
    parser.addOption({QStringLiteral("sexo"), QStringLiteral("M ou F."), QStringLiteral("M|F")});
    parser.addOption({QStringLiteral("raca-cor"),
                      QStringLiteral("1 branca, 2 preta, 3 parda, 4 amarela, 5 indígena, 6 não informado."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("pais"), QStringLiteral("País de nacionalidade (105 Brasil)."),
                      QStringLiteral("NNN")});
    addAuthenticationOptions(parser);
    int exitCode = Ok;
    if (!parseCommand(
            parser, {context.dataFolder, arguments},
            QStringLiteral("Grava os dados pessoais que os eventos do eSocial exigem.\nUso: kelm-cli "
                           "esocial pessoa CPF [--nascimento DD/MM/AAAA] [--sexo M|F] [--raca-cor N] "
                           "[--pais NNN] --user ID"),
            exitCode))
        return exitCode;
    if (parser.positionalArguments().size() != 1) {
        printErr(QStringLiteral("Informe um CPF."));
        return BadInput;
    }
    esocial::DadosPessoais dados;
    if (parser.isSet(QStringLiteral("nascimento")))
        dados.nascimento =
            QDate::fromString(parser.value(QStringLiteral("nascimento")), QStringLiteral("dd/MM/yyyy"));
    if (parser.isSet(QStringLiteral("sexo")))
        dados.sexo = parser.value(QStringLiteral("sexo")).trimmed().toUpper();
    if (parser.isSet(QStringLiteral("raca-cor")))
        dados.racaCor = parser.value(QStringLiteral("raca-cor")).toInt();
    if (parser.isSet(QStringLiteral("pais")))
        dados.paisNac = parser.value(QStringLiteral("pais")).trimmed();
    try {
        TdmPrincipal dm(Database::open(databaseLocation(context)));
        if (!authenticate(dm, parser, exitCode))
            return BadInput;
        esocial::gravarDadosPessoais(dm.connection(), SessionAudit(dm),
                                     digits(parser.positionalArguments().first()), dados,
                                     dm.AgoraBanco().date());
        printOut(QStringLiteral("Dados pessoais gravados."));
    } catch (const KelmError &error) {
        printErr(error.message());
        return Refused;
    }
    return Ok;
}

} // namespace

int runEsocial(const Context &context)
{
    QStringList arguments = context.arguments;
    // arguments[0] is the command path; the first word after the options' values is the action.
    QString action;
    for (int i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(u'-')) {
            if (i > 1 && (arguments[i - 1] == QStringLiteral("--data-dir") ||
                          arguments[i - 1] == QStringLiteral("--database")))
                continue;
            action = arguments.takeAt(i);
            break;
        }
    }
    if (action == QStringLiteral("configurar"))
        return runConfigurar(context, arguments);
    if (action == QStringLiteral("gerar"))
        return runGerar(context, arguments);
    if (action == QStringLiteral("pessoa"))
        return runPessoa(context, arguments);
    printErr(QStringLiteral(
        "Uso: kelm-cli esocial configurar|gerar|pessoa [opções] (\"kelm-cli esocial gerar --help\")."));
    return BadInput;
}

} // namespace kelm::cli
