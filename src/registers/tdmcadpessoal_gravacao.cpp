// The save of a person: bank normalisation and check digit first, then the record checks
// in their fixed order, then one statement that writes the row.
#include "common/interaction.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "hr/hrdirectory.h"
#include "hr/hrrules.h"
#include "registers/formapagamento.h"
#include "registers/identificadores.h"
#include "registers/registerchecks.h"
#include "registers/tdmcadpessoal.h"
#include "session/tdmprincipal.h"
#include "util/bankdigits.h"
#include "util/conversionerror.h"
#include "util/identifiers.h"
#include "util/text.h"

#include <limits>

namespace kelm
{

namespace
{

// Empty texts are stored as NULL, as the old edit controls did.
QVariant textoOuNulo(const QString &texto)
{
    return texto.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(texto);
}

} // namespace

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
    p.banco = CompletaZerosEsquerda(3, RetiraEspacos(p.banco));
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
    p.nomeReduz = p.nome.left(30);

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
    p.banco = CompletaZerosEsquerda(3, p.banco);
    if (p.agencia.isEmpty())
        return recusa(QStringLiteral("Você deve digitar uma agência."), CampoAgencia);
    p.agencia = CompletaZerosEsquerda(5, p.agencia);
    if (p.conta.isEmpty())
        return recusa(QStringLiteral("Você deve digitar uma conta."), CampoConta);
    p.conta = CompletaZerosEsquerda(12, p.conta);
    if (p.dvConta.isEmpty())
        return recusa(QStringLiteral("Você deve digitar o DV da conta."), CampoDac);
    p.dvConta = CompletaEspacosDireita(2, p.dvConta);

    if (ResultadoCadastro r = validarNumeroInss(p); !r.aceito)
        return r;

    if (!*p.cpfIdentificadorUnico && p.numDocInss != NumeroInssZerado && !p.numDocInss.trimmed().isEmpty() &&
        outroComNumeroInss(p.numDocInss, p.cpf)) {
        m_ui.error(QStringLiteral("O Documento de INSS fornecido já está cadastrado. Clique em OK para "
                                  "visualizar a redundância."));
        return {false, CampoNumeroInss, DuplicidadeInss{p.numDocInss.trimmed(), p.cpf}};
    }

    // The window caps what is typed; this keeps HR data and the padding within the columns too.
    if (const auto longo = verificaTamanhos({{CampoNome, p.nome, 150},
                                             {CampoTipoCadastro, p.tipoCadastro, 50},
                                             {CampoMatricula, p.matricula, 20},
                                             {CampoRg, p.rg, 15},
                                             {CampoOrgaoRg, p.orgaoRg, 20},
                                             {CampoEmail, p.email, 100},
                                             {CampoEndereco, p.endereco, 30},
                                             {CampoNumero, p.numero, 5},
                                             {CampoComplemento, p.complemento, 15},
                                             {CampoBairro, p.bairro, 15},
                                             {CampoCidade, p.cidade, 20},
                                             {CampoCep, p.cep, 8},
                                             {CampoDdd, p.ddd, 3},
                                             {CampoTelefone, p.telefone, 9},
                                             {CampoDddCelular, p.dddCelular, 2},
                                             {CampoCelular, p.celular, 10},
                                             {CampoBanco, p.banco, 3},
                                             {CampoAgencia, p.agencia, 5},
                                             {CampoConta, p.conta, 12},
                                             {CampoDac, p.dvConta, 2},
                                             {CampoNumeroInss, p.numDocInss, 30}}))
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

void TdmCadPessoal::gravar(const Pessoa &p, bool novo)
{
    const QString sql =
        novo
            ? QStringLiteral(
                  "INSERT INTO tbl_cadpessoal (cpf_cadpessoal, nome_cadpessoal, nomereduz_cadpessoal, "
                  "cod_tipocadastro, matric_cadpessoal, codregimeservidor_cadpessoal, rg_cadpessoal, "
                  "orgaorg_cadpessoal, numdepend_cadpessoal, auxilioAlimentacao, email, end_cadpessoal, "
                  "numend_cadpessoal, compend_cadpessoal, bairroend_cadpessoal, cidadeend_cadpessoal, "
                  "uf_estado, "
                  "cepend_cadpessoal, ddd_cadpessoal, tel1_cadpessoal, ramal1_cadpessoal, dddCelular, "
                  "numeroCelular, numbanco_cadpessoal, agencia_cadpessoal, conta_cadpessoal, "
                  "dacconta_cadpessoal, "
                  "cod_formapgto, docinss_cadpessoal, numdocinss_cadpessoal, cpfIdentificadorUnico, "
                  "cpfPagadorPensao, tipoPensao, salbruto_cadpessoal) VALUES (:pCpf, :pNome, :pNomeReduz, "
                  ":pTipo, "
                  ":pMatric, :pRegime, :pRg, :pOrgao, :pDepend, :pAuxilio, :pEmail, :pEnd, :pNumEnd, "
                  ":pCompl, "
                  ":pBairro, :pCidade, :pUf, :pCep, :pDdd, :pTel, :pRamal, :pDddCel, :pCel, :pBanco, "
                  ":pAgencia, "
                  ":pConta, :pDac, :pForma, :pDocInss, :pNumInss, :pUnico, :pPagador, :pTipoPensao, 0)")
            : QStringLiteral(
                  "UPDATE tbl_cadpessoal SET nome_cadpessoal = :pNome, nomereduz_cadpessoal = :pNomeReduz, "
                  "cod_tipocadastro = :pTipo, matric_cadpessoal = :pMatric, codregimeservidor_cadpessoal = "
                  ":pRegime, "
                  "rg_cadpessoal = :pRg, orgaorg_cadpessoal = :pOrgao, numdepend_cadpessoal = :pDepend, "
                  "auxilioAlimentacao = :pAuxilio, email = :pEmail, end_cadpessoal = :pEnd, "
                  "numend_cadpessoal = :pNumEnd, compend_cadpessoal = :pCompl, bairroend_cadpessoal = "
                  ":pBairro, "
                  "cidadeend_cadpessoal = :pCidade, uf_estado = :pUf, cepend_cadpessoal = :pCep, "
                  "ddd_cadpessoal = :pDdd, tel1_cadpessoal = :pTel, ramal1_cadpessoal = :pRamal, "
                  "dddCelular = :pDddCel, numeroCelular = :pCel, numbanco_cadpessoal = :pBanco, "
                  "agencia_cadpessoal = :pAgencia, conta_cadpessoal = :pConta, dacconta_cadpessoal = :pDac, "
                  "cod_formapgto = :pForma, docinss_cadpessoal = :pDocInss, numdocinss_cadpessoal = "
                  ":pNumInss, "
                  "cpfIdentificadorUnico = :pUnico, cpfPagadorPensao = :pPagador, tipoPensao = :pTipoPensao, "
                  "salbruto_cadpessoal = 0 WHERE cpf_cadpessoal = :pCpf");
    SqlQuery query(m_dm.connection(), sql);
    query.bind(
        {{QStringLiteral("pCpf"), p.cpf},
         {QStringLiteral("pNome"), textoOuNulo(p.nome)},
         {QStringLiteral("pNomeReduz"), textoOuNulo(p.nomeReduz)},
         {QStringLiteral("pTipo"), textoOuNulo(p.tipoCadastro)},
         {QStringLiteral("pMatric"), textoOuNulo(p.matricula)},
         {QStringLiteral("pRegime"), p.codRegimeServidor},
         {QStringLiteral("pRg"), textoOuNulo(p.rg)},
         {QStringLiteral("pOrgao"), textoOuNulo(p.orgaoRg)},
         {QStringLiteral("pDepend"), p.numDependentes.toInt()},
         {QStringLiteral("pAuxilio"), p.auxilioAlimentacao.value_or(Money()).toSql()},
         {QStringLiteral("pEmail"), textoOuNulo(p.email)},
         {QStringLiteral("pEnd"), textoOuNulo(p.endereco)},
         {QStringLiteral("pNumEnd"), textoOuNulo(p.numero)},
         {QStringLiteral("pCompl"), textoOuNulo(p.complemento)},
         {QStringLiteral("pBairro"), textoOuNulo(p.bairro)},
         {QStringLiteral("pCidade"), textoOuNulo(p.cidade)},
         {QStringLiteral("pUf"), textoOuNulo(p.uf)},
         {QStringLiteral("pCep"), textoOuNulo(p.cep)},
         {QStringLiteral("pDdd"), textoOuNulo(p.ddd)},
         {QStringLiteral("pTel"), textoOuNulo(p.telefone)},
         {QStringLiteral("pRamal"), textoOuNulo(p.ramal)},
         {QStringLiteral("pDddCel"), textoOuNulo(p.dddCelular)},
         {QStringLiteral("pCel"), textoOuNulo(p.celular)},
         {QStringLiteral("pBanco"), p.banco},
         {QStringLiteral("pAgencia"), p.agencia},
         {QStringLiteral("pConta"), p.conta},
         {QStringLiteral("pDac"), p.dvConta},
         {QStringLiteral("pForma"), p.formaPagamento},
         {QStringLiteral("pDocInss"), p.docInss ? QVariant(*p.docInss) : QVariant(QMetaType(QMetaType::Int))},
         {QStringLiteral("pNumInss"), textoOuNulo(p.numDocInss)},
         {QStringLiteral("pUnico"), p.cpfIdentificadorUnico.value_or(false) ? 1 : 0},
         {QStringLiteral("pPagador"), textoOuNulo(p.cpfPagadorPensao)},
         {QStringLiteral("pTipoPensao"), textoOuNulo(p.tipoPensao)}});
    query.exec();
    // Another workstation may have deleted the person while it was open here.
    if (!novo && query.numRowsAffected() == 0)
        throw DbError(QStringLiteral("A pessoa não está mais cadastrada; ela pode ter sido excluída em outro "
                                     "computador."));
}

} // namespace kelm
