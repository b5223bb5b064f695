// The write of one imported row: a new person is inserted, a registered CPF is updated. The
// update keeps the name and changes only what the spreadsheet says differently.
#include "db/sqlquery.h"
#include "hr/hrrules.h"
#include "imports/importacadastropessoal.h"
#include "registers/camposcadpessoal.h"
#include "registers/formapagamento.h"
#include "registers/sqlcadpessoal.h"
#include "registers/tdmcadpessoalregras.h"
#include "session/tdmprincipal.h"
#include "util/text.h"

#include <array>
#include <optional>

namespace kelm
{

namespace
{

// The columns an import changes of a registered person: never the name, nor what only the
// personnel window sets.
constexpr std::array ColunasAtualizadas{&CadPessoal::TipoCadastro,
                                        &CadPessoal::Rg,
                                        &CadPessoal::OrgaoRg,
                                        &CadPessoal::Email,
                                        &CadPessoal::Ddd,
                                        &CadPessoal::Telefone,
                                        &CadPessoal::DddCelular,
                                        &CadPessoal::Celular,
                                        &CadPessoal::Banco,
                                        &CadPessoal::Agencia,
                                        &CadPessoal::Conta,
                                        &CadPessoal::Dac,
                                        &CadPessoal::FormaPagamento,
                                        &CadPessoal::NumeroInss,
                                        &CadPessoal::CpfIdentificadorUnico,
                                        &CadPessoal::Endereco,
                                        &CadPessoal::Numero,
                                        &CadPessoal::Complemento,
                                        &CadPessoal::Bairro,
                                        &CadPessoal::Cidade,
                                        &CadPessoal::Uf,
                                        &CadPessoal::Cep};

QString digitos(const QString &texto)
{
    return SoNumerosEVirgula(texto);
}

// The registered person in the columns an import changes (NULL reads as empty).
std::optional<Pessoa> lerPessoa(const QSqlDatabase &db, const QString &cpf)
{
    SqlQuery query(
        db,
        QStringLiteral("SELECT cod_tipocadastro, rg_cadpessoal, orgaorg_cadpessoal, email, ddd_cadpessoal, "
                       "tel1_cadpessoal, dddCelular, numeroCelular, numbanco_cadpessoal, agencia_cadpessoal, "
                       "conta_cadpessoal, dacconta_cadpessoal, cod_formapgto, numdocinss_cadpessoal, "
                       "cpfIdentificadorUnico, end_cadpessoal, numend_cadpessoal, compend_cadpessoal, "
                       "bairroend_cadpessoal, cidadeend_cadpessoal, uf_estado, cepend_cadpessoal "
                       "FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"));
    query.bind(QStringLiteral("pCpf"), cpf).exec();
    if (!query.next())
        return std::nullopt;
    int i = 0;
    const auto texto = [&] { return query.value(i++).toString(); };
    Pessoa p;
    p.cpf = cpf;
    p.tipoCadastro = texto();
    p.rg = texto();
    p.orgaoRg = texto();
    p.email = texto();
    p.ddd = texto();
    p.telefone = texto();
    p.dddCelular = texto();
    p.celular = texto();
    p.banco = texto();
    p.agencia = texto();
    p.conta = texto();
    p.dvConta = texto();
    p.formaPagamento = texto();
    p.numDocInss = texto();
    p.cpfIdentificadorUnico = query.value(i++).toBool();
    p.endereco = texto();
    p.numero = texto();
    p.complemento = texto();
    p.bairro = texto();
    p.cidade = texto();
    p.uf = texto();
    p.cep = texto();
    return p;
}

} // namespace

bool TdmImportarCadastroPessoal::atualizaRegistro(const QStringList &linha) const
{
    // A registered CPF is updated, any other included (see gravarLinha).
    return lerPessoa(m_dm.connection(), linha.at(int(ColunaPessoal::Cpf)).trimmed()).has_value();
}

void TdmImportarCadastroPessoal::gravarLinha(const QStringList &linha)
{
    using namespace CadPessoal;
    const auto celula = [&linha](ColunaPessoal coluna) -> const QString & { return linha.at(int(coluna)); };
    // A cell as the import stores it: cut to what the register's table lets a spreadsheet give.
    const auto corte = [](const QString &valor, const CampoPessoal &campo) {
        return valor.left(campo.larguraImportada());
    };
    const QString cpf = celula(ColunaPessoal::Cpf).trimmed();
    const bool tipoInss = tipoComNumeroInssValidado(m_tipoSelecionado);
    const QString inss = celula(ColunaPessoal::Inss).trimmed();
    const QString nome = NormalizaNome(celula(ColunaPessoal::Nome));
    const QString bancoLido = celula(ColunaPessoal::Banco);
    const QString &agenciaLida = celula(ColunaPessoal::AgenciaSemDv);
    const QString &contaLida = celula(ColunaPessoal::Conta);
    const QString &dvLido = celula(ColunaPessoal::DvConta);
    const QString banco = CompletaZerosEsquerda(Banco.largura, RetiraZerosEsquerda(digitos(bancoLido)));

    // Each row is written on its own: a failure later in the run leaves it written.
    Transaction transacao(m_dm.connection());
    std::optional<Pessoa> guardada = lerPessoa(m_dm.connection(), cpf);
    if (!guardada) {
        Pessoa nova;
        nova.cpf = cpf;
        nova.tipoCadastro = m_tipoSelecionado;
        nova.rg = corte(celula(ColunaPessoal::Identidade).trimmed().toUpper(), Rg);
        nova.orgaoRg = corte(celula(ColunaPessoal::OrgaoExp).trimmed().toUpper(), OrgaoRg);
        nova.nome = corte(nome, Nome);
        nova.nomeReduz = corte(nome, NomeReduzido);
        nova.formaPagamento = formaPagamentoDoBanco(banco);
        nova.banco = CompletaZerosEsquerda(Banco.largura, corte(digitos(bancoLido), Banco));
        nova.agencia = CompletaZerosEsquerda(Agencia.largura, corte(digitos(agenciaLida), Agencia));
        nova.conta = CompletaZerosEsquerda(Conta.largura, corte(digitos(contaLida), Conta));
        nova.dvConta = corte(digitos(dvLido), Dac);
        nova.cpfPagadorPensao = CpfPagadorPensaoVazio;
        nova.tipoPensao = TipoPensaoVazio;
        nova.ramal = QStringLiteral("00000000");
        nova.ddd = corte(digitos(celula(ColunaPessoal::DddTelFixo)), Ddd);
        nova.telefone = corte(digitos(celula(ColunaPessoal::TelefoneFixo)), Telefone);
        nova.dddCelular = corte(digitos(celula(ColunaPessoal::DddTelCelular)), DddCelular);
        nova.celular = corte(digitos(celula(ColunaPessoal::TelefoneCelular)), Celular);
        nova.codRegimeServidor = ehTipoServidor(m_tipoSelecionado.trimmed().toUpper()) ? 1 : 0;
        nova.docInss = 2;
        nova.numDocInss = tipoInss ? inss : NumeroInssZerado;
        nova.cpfIdentificadorUnico = tipoInss && inss.isEmpty();
        nova.email = corte(celula(ColunaPessoal::Email).trimmed(), Email);
        if (!celula(ColunaPessoal::Logradouro).trimmed().isEmpty()) {
            nova.endereco = corte(celula(ColunaPessoal::Logradouro).trimmed(), Endereco);
            nova.numero = corte(celula(ColunaPessoal::Numero).trimmed(), Numero);
            nova.complemento = corte(celula(ColunaPessoal::Complemento).trimmed(), Complemento);
            nova.bairro = corte(NormalizaNome(celula(ColunaPessoal::Bairro)), Bairro);
            nova.cidade = corte(NormalizaNome(celula(ColunaPessoal::Cidade)), Cidade);
            nova.uf = NormalizaNome(celula(ColunaPessoal::Uf));
            nova.cep = corte(digitos(celula(ColunaPessoal::Cep)), Cep);
        }
        inserirPessoa(m_dm.connection(), nova);
        transacao.commit();
        return;
    }

    Pessoa &p = *guardada;
    p.tipoCadastro = m_tipoSelecionado.trimmed().toUpper();

    // A phone changes only when its number of digits does: a number typed with another
    // punctuation or one digit off does not overwrite the one registered.
    const auto telefone = [&celula, &corte](QString &guardado, ColunaPessoal coluna,
                                            const CampoPessoal &campo) {
        const QString lido = digitos(celula(coluna));
        if (lido.size() != digitos(guardado).size())
            guardado = corte(lido, campo);
    };
    telefone(p.ddd, ColunaPessoal::DddTelFixo, Ddd);
    telefone(p.telefone, ColunaPessoal::TelefoneFixo, Telefone);
    telefone(p.dddCelular, ColunaPessoal::DddTelCelular, DddCelular);
    telefone(p.celular, ColunaPessoal::TelefoneCelular, Celular);
    const QString email = celula(ColunaPessoal::Email).trimmed();
    if (email.size() != p.email.trimmed().size())
        p.email = corte(email, Email);

    const auto comoGuardado = [](const QString &lido, const CampoPessoal &campo) {
        return CompletaZerosEsquerda(campo.largura, RetiraEspacos(RetiraZerosEsquerda(lido)));
    };
    const bool mesmoBanco = comoGuardado(bancoLido, Banco) == p.banco &&
                            comoGuardado(agenciaLida, Agencia) == p.agencia &&
                            comoGuardado(contaLida, Conta) == p.conta && RetiraEspacos(dvLido) == p.dvConta;
    if (!mesmoBanco) {
        if (banco == FormaPagamento::BancoSemConta) {
            // A payment order carries no bank data, whatever the spreadsheet says.
            p.formaPagamento = FormaPagamento::OrdemPagamento;
            p.banco = FormaPagamento::BancoSemConta;
            p.agencia = QStringLiteral("00000");
            p.conta = QStringLiteral("000000000000");
            p.dvConta = QStringLiteral("0");
        } else {
            p.formaPagamento = formaPagamentoDoBanco(banco);
            p.banco = banco;
            p.agencia = CompletaZerosEsquerda(Agencia.largura, RetiraZerosEsquerda(digitos(agenciaLida)));
            p.conta = CompletaZerosEsquerda(Conta.largura, RetiraZerosEsquerda(digitos(contaLida)));
            p.dvConta = digitos(dvLido);
        }
    }

    if (!tipoInss) {
        p.numDocInss = NumeroInssZerado;
    } else if (!inss.isEmpty()) {
        p.cpfIdentificadorUnico = false;
        p.numDocInss = inss;
    } else {
        p.cpfIdentificadorUnico = true;
    }

    // Address and identity follow the spreadsheet wherever its cell differs from what is stored.
    const auto seDiferente = [&celula](QString &guardado, ColunaPessoal coluna, const QString &novo) {
        if (celula(coluna) != guardado)
            guardado = novo;
    };
    seDiferente(p.endereco, ColunaPessoal::Logradouro,
                corte(celula(ColunaPessoal::Logradouro).trimmed(), Endereco));
    seDiferente(p.numero, ColunaPessoal::Numero, corte(celula(ColunaPessoal::Numero).trimmed(), Numero));
    seDiferente(p.complemento, ColunaPessoal::Complemento,
                corte(celula(ColunaPessoal::Complemento).trimmed(), Complemento));
    seDiferente(p.bairro, ColunaPessoal::Bairro, corte(NormalizaNome(celula(ColunaPessoal::Bairro)), Bairro));
    seDiferente(p.cidade, ColunaPessoal::Cidade, corte(NormalizaNome(celula(ColunaPessoal::Cidade)), Cidade));
    seDiferente(p.uf, ColunaPessoal::Uf, NormalizaNome(celula(ColunaPessoal::Uf)));
    seDiferente(p.cep, ColunaPessoal::Cep, corte(digitos(celula(ColunaPessoal::Cep)), Cep));
    const QString rg = celula(ColunaPessoal::Identidade).trimmed();
    if (rg != p.rg.trimmed())
        p.rg = corte(rg.toUpper(), Rg);
    const QString orgao = celula(ColunaPessoal::OrgaoExp).trimmed();
    if (orgao != p.orgaoRg.trimmed())
        p.orgaoRg = corte(orgao.toUpper(), OrgaoRg);

    atualizarPessoa(m_dm.connection(), p, ColunasAtualizadas);
    transacao.commit();
}

} // namespace kelm
