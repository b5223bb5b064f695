// The save of a person: bank normalisation and check digit first, then the record checks
// in their fixed order, then one statement that writes the row.
#include "common/editconflict.h"
#include "common/interaction.h"
#include "common/registertypes.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "hr/hrdirectory.h"
#include "hr/hrrules.h"
#include "registers/camposcadpessoal.h"
#include "registers/formapagamento.h"
#include "registers/identificadores.h"
#include "registers/sqlcadpessoal.h"
#include "registers/tdmcadpessoal.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"
#include "util/bankdigits.h"
#include "util/conversionerror.h"
#include "util/identifiers.h"
#include "util/text.h"

#include <limits>

namespace kelm
{

ResultadoCadastro TdmCadPessoal::salvar(Pessoa &pessoa, bool novo)
{
    Pessoa gravada = pessoa;
    try {
        if (ResultadoCadastro r = normalizarBanco(gravada); !r.aceito)
            return r;
        if (gravada.tipoCadastro != TipoCadastro::Pensionista) {
            gravada.cpfPagadorPensao = CpfPagadorPensaoVazio;
            gravada.tipoPensao = TipoPensaoVazio;
        }
        if (ResultadoCadastro r = validarRegistro(gravada, novo); !r.aceito)
            return r;
        gravar(gravada, novo);
    } catch (const ConversionError &erro) {
        m_ui.error(erro.message());
        return {false, {}, std::nullopt};
    } catch (const DbError &erro) {
        m_ui.error(erro.message());
        return {false, {}, std::nullopt};
    }
    pessoa = gravada;
    m_ui.information(QStringLiteral("REGISTRO SALVO COM SUCESSO !"));
    return {true, {}, std::nullopt};
}

ResultadoCadastro TdmCadPessoal::normalizarBanco(Pessoa &p)
{
    p.banco = CompletaZerosEsquerda(CadPessoal::Banco.largura, RetiraEspacos(p.banco));
    p.agencia = RetiraZerosEsquerda(RetiraEspacos(p.agencia));
    p.conta = RetiraZerosEsquerda(RetiraEspacos(p.conta));
    p.dvConta = RetiraEspacos(p.dvConta);

    p.formaPagamento = formaPagamentoDoBanco(p.banco);
    if (p.banco == FormaPagamento::BancoSemConta) {
        // A payment order carries no bank data, whatever was typed.
        p.agencia = QStringLiteral("00000");
        p.conta = QStringLiteral("000000000000");
        p.dvConta = QStringLiteral("0");
    }

    const std::optional<QString> esperado = DvContaEsperado(p.banco, p.agencia, p.conta);
    if (esperado && *esperado != p.dvConta.trimmed())
        return recusa(mensagemContaIncorreta(p.banco), CampoDac);
    return {true, {}, std::nullopt};
}

ResultadoCadastro TdmCadPessoal::validarRegistro(Pessoa &p, bool novo)
{
    if (novo) {
        const QString cpf = p.cpf.trimmed();
        if (cpf.size() < 11 || !ValidaCPF(cpf, m_ui))
            return recusa(QStringLiteral("CPF inválido."), CampoCpf);
        if (cpfCadastrado(cpf))
            return recusa(QStringLiteral("CPF já foi cadastrado!"), BotaoCancelar);
        p.cpf = cpf;
    }
    p.cpfIdentificadorUnico = p.cpfIdentificadorUnico.value_or(false);

    const bool pensionista = p.tipoCadastro == TipoCadastro::Pensionista;
    const QString pagador = p.cpfPagadorPensao.trimmed();
    if (pensionista && pagador.size() < 11)
        return recusa(QStringLiteral("Falta número no CPF."), CampoCpfPagadorPensao);
    if (!ValidaCPF(pagador, m_ui))
        return recusa(QStringLiteral("CPF do pagador da pensão é inválido."), CampoCpfPagadorPensao);
    if (pensionista) {
        if (!cpfCadastrado(pagador))
            return recusa(QStringLiteral("O CPF desse pagador de pensão não está cadastrado."),
                          CampoCpfPagadorPensao);
        if (pagador == p.cpf)
            return recusa(QStringLiteral("CPF do pensionista é igual ao do pagador."), CampoCpfPagadorPensao);
        if (p.tipoPensao != TipoPensaoBruto && p.tipoPensao != TipoPensaoLiquido)
            return recusa(QStringLiteral("Você deve escolher o Tipo de Pensão."), CampoTipoPensao);
    }

    // Made on every save, also with the validation off: an unreachable HR stops the write.
    std::optional<HrServidor> servidor;
    try {
        servidor = m_hr.lookup(p.cpf);
    } catch (const HrUnavailable &falha) {
        return recusa(falha.message(), {});
    }
    const bool impedida = m_dm.impedirValidacaoDbRh();

    if (p.nome.trimmed().isEmpty())
        return recusa(QStringLiteral("Você deve digitar um Nome."), CampoNome);
    if (const auto nomeRh = nomeDoRh(servidor, impedida, p.nome)) {
        m_ui.information(mensagemNomeRh(*nomeRh));
        p.nome = *nomeRh;
    }
    p.nome = RetiraAcentos(p.nome.trimmed());
    p.nomeReduz = p.nome.left(CadPessoal::NomeReduzido.largura);

    if (p.tipoCadastro.isEmpty())
        return recusa(QStringLiteral("Você deve selecionar um Tipo de Cadastro."), CampoTipoCadastro);
    if (const auto recusado = recusaSalvarPessoa(novo, servidor.has_value(), impedida, p.tipoCadastro))
        return recusa(*recusado, CampoTipoCadastro);
    if (!novo)
        p.codRegimeServidor = codigoRegimeServidor(p.tipoCadastro, servidor);

    if (!p.auxilioAlimentacao)
        p.auxilioAlimentacao = Money();
    p.rg = p.rg.trimmed();
    if (p.rg.isEmpty())
        return recusa(QStringLiteral("Você deve digitar um RG."), CampoRg);
    p.orgaoRg = p.orgaoRg.trimmed();
    if (p.orgaoRg.isEmpty())
        return recusa(QStringLiteral("Você deve fornecer um Orgão para o RG."), CampoOrgaoRg);
    const QString dependentes = p.numDependentes.trimmed();
    if (dependentes.isEmpty()) {
        p.numDependentes = QStringLiteral("0");
    } else {
        bool inteiro = false;
        const int valor = dependentes.toInt(&inteiro);
        if (!inteiro || valor < std::numeric_limits<qint16>::min() ||
            valor > std::numeric_limits<qint16>::max())
            return recusa(QStringLiteral("O número de dependentes não é válido."), CampoDependentes);
        p.numDependentes = QString::number(valor);
    }

    if (p.formaPagamento.isEmpty())
        return recusa(QStringLiteral("Você deve selecionar uma Forma de Pagamento."), CampoFormaPagamento);
    if (p.banco.isEmpty())
        return recusa(QStringLiteral("Você deve digitar um número de banco."), CampoBanco);
    p.banco = CompletaZerosEsquerda(CadPessoal::Banco.largura, p.banco);
    if (p.agencia.isEmpty())
        return recusa(QStringLiteral("Você deve digitar uma agência."), CampoAgencia);
    p.agencia = CompletaZerosEsquerda(CadPessoal::Agencia.largura, p.agencia);
    if (p.conta.isEmpty())
        return recusa(QStringLiteral("Você deve digitar uma conta."), CampoConta);
    p.conta = CompletaZerosEsquerda(CadPessoal::Conta.largura, p.conta);
    if (p.dvConta.isEmpty())
        return recusa(QStringLiteral("Você deve digitar o DV da conta."), CampoDac);
    p.dvConta = CompletaEspacosDireita(CadPessoal::Dac.largura, p.dvConta);

    if (ResultadoCadastro r = validarNumeroInss(p); !r.aceito)
        return r;

    if (!*p.cpfIdentificadorUnico && p.numDocInss != NumeroInssZerado && !p.numDocInss.trimmed().isEmpty() &&
        outroComNumeroInss(p.numDocInss, p.cpf)) {
        m_ui.error(QStringLiteral("O Documento de INSS fornecido já está cadastrado. Clique em OK para "
                                  "visualizar a redundância."));
        return {false, CampoNumeroInss, DuplicidadeInss{p.numDocInss.trimmed(), p.cpf}};
    }

    // The window caps what is typed; this keeps HR data and the padding within the columns too.
    if (const auto longo = verificaTamanhosPessoa(p))
        return recusa(longo->message, longo->field);
    return {true, {}, std::nullopt};
}

ResultadoCadastro TdmCadPessoal::validarNumeroInss(Pessoa &p)
{
    if (tipoSemNumeroInss(p.tipoCadastro)) {
        p.numDocInss = NumeroInssZerado;
        return {true, {}, std::nullopt};
    }
    if (!tipoComNumeroInssValidado(p.tipoCadastro) || p.cpfIdentificadorUnico.value_or(false))
        return {true, {}, std::nullopt};

    const QString numero = p.numDocInss.trimmed();
    // Left empty the number is not wrong but missing: the message says so.
    if (numero.isEmpty())
        return recusa(MensagemNumeroInssObrigatorio, CampoNumeroInss);
    bool valido = false;
    try {
        valido = numeroInssValidoNaGravacao(numero);
    } catch (const ConversionError &erro) {
        return recusa(erro.message(), CampoNumeroInss);
    }
    if (!valido) {
        m_ui.information(QStringLiteral("Número do Documento do INSS inválido."));
        return {false, CampoNumeroInss, std::nullopt};
    }
    if (numero.isEmpty() || numero == NumeroInssZerado)
        return recusa(QStringLiteral("Você deve digitar um número de documento do INSS válido."),
                      CampoNumeroInss);
    p.numDocInss = numero;
    if (const auto tipo = tipoDocInssDoNumero(numero))
        p.docInss = *tipo;
    return {true, {}, std::nullopt};
}

namespace
{

// The captions of the window's fields whose stored value the save changes; a new name also
// gives the one it replaces.
QString camposAlterados(const Pessoa &antes, const Pessoa &depois)
{
    QStringList campos;
    for (const CampoPessoal *campo : CadPessoal::alteraveis()) {
        if (campo->legenda.isEmpty() || campo->gravado(antes) == campo->gravado(depois))
            continue;
        campos.append(campo == &CadPessoal::Nome
                          ? campo->legenda + QStringLiteral(" (antes ") + antes.nome.trimmed() + u')'
                          : campo->legenda);
    }
    return eventoCampos(campos);
}

} // namespace

void TdmCadPessoal::gravar(const Pessoa &p, bool novo)
{
    Transaction transacao(m_dm.connection());
    QString evento;
    if (novo) {
        inserirPessoa(m_dm.connection(), p);
        evento = QStringLiteral("INCLUSÃO de Pessoa: ") + eventoPessoa(p.nome, p.cpf) + QStringLiteral(" ;");
    } else {
        m_lidas.verify(m_dm.connection(), {p.cpf});
        const std::optional<Pessoa> antes = lerGravada(p.cpf);
        // Another workstation may have deleted the person while it was open here.
        if (!antes || atualizarPessoa(m_dm.connection(), p, CadPessoal::alteraveis()) == 0)
            throw EditConflict(EditConflict::Kind::Deleted);
        evento = QStringLiteral("ALTERAÇÃO de Pessoa: ") + eventoPessoa(p.nome, p.cpf) +
                 camposAlterados(*antes, p) + QStringLiteral(" ;");
    }
    // In the save's transaction: a person whose event cannot be stored is not stored either.
    SessionAudit(m_dm).record(evento);
    m_lidas.remember(m_dm.connection(), {p.cpf});
    transacao.commit();
}

} // namespace kelm
