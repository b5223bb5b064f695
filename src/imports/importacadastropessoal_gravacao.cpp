// The write of one imported row: a new person is inserted, a registered CPF is updated. The
// update keeps the name and changes only what the spreadsheet says differently.
#include "db/sqlquery.h"
#include "hr/hrrules.h"
#include "imports/importacadastropessoal.h"
#include "registers/formapagamento.h"
#include "registers/tdmcadpessoalregras.h"
#include "session/tdmprincipal.h"
#include "util/money.h"
#include "util/text.h"

#include <optional>

namespace kelm
{

namespace
{

// The columns an import writes, as stored (NULL reads as empty).
struct PessoaImportada {
    QString tipoCadastro;
    QString rg;
    QString orgaoRg;
    QString email;
    QString ddd;
    QString telefone;
    QString dddCelular;
    QString celular;
    QString banco;
    QString agencia;
    QString conta;
    QString dvConta;
    QString formaPagamento;
    QString numDocInss;
    bool cpfIdentificadorUnico = false;
    QString endereco;
    QString numero;
    QString complemento;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep;
};

// Empty texts are stored as NULL, as the personnel window stores them.
QVariant textoOuNulo(const QString &texto)
{
    return texto.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(texto);
}

QString digitos(const QString &texto)
{
    return SoNumerosEVirgula(texto);
}

std::optional<PessoaImportada> lerPessoa(const QSqlDatabase &db, const QString &cpf)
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
    PessoaImportada p;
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

void atualizar(const QSqlDatabase &db, const QString &cpf, const PessoaImportada &p)
{
    SqlQuery query(
        db,
        QStringLiteral("UPDATE tbl_cadpessoal SET cod_tipocadastro = :pTipo, rg_cadpessoal = :pRg, "
                       "orgaorg_cadpessoal = :pOrgao, email = :pEmail, ddd_cadpessoal = :pDdd, "
                       "tel1_cadpessoal = :pTel, dddCelular = :pDddCel, numeroCelular = :pCel, "
                       "numbanco_cadpessoal = :pBanco, agencia_cadpessoal = :pAgencia, "
                       "conta_cadpessoal = :pConta, dacconta_cadpessoal = :pDac, cod_formapgto = :pForma, "
                       "numdocinss_cadpessoal = :pNumInss, cpfIdentificadorUnico = :pUnico, "
                       "end_cadpessoal = :pEnd, numend_cadpessoal = :pNumEnd, compend_cadpessoal = :pCompl, "
                       "bairroend_cadpessoal = :pBairro, cidadeend_cadpessoal = :pCidade, uf_estado = :pUf, "
                       "cepend_cadpessoal = :pCep WHERE cpf_cadpessoal = :pCpf"));
    query
        .bind({{QStringLiteral("pCpf"), cpf},
               {QStringLiteral("pTipo"), textoOuNulo(p.tipoCadastro)},
               {QStringLiteral("pRg"), textoOuNulo(p.rg)},
               {QStringLiteral("pOrgao"), textoOuNulo(p.orgaoRg)},
               {QStringLiteral("pEmail"), textoOuNulo(p.email)},
               {QStringLiteral("pDdd"), textoOuNulo(p.ddd)},
               {QStringLiteral("pTel"), textoOuNulo(p.telefone)},
               {QStringLiteral("pDddCel"), textoOuNulo(p.dddCelular)},
               {QStringLiteral("pCel"), textoOuNulo(p.celular)},
               {QStringLiteral("pBanco"), textoOuNulo(p.banco)},
               {QStringLiteral("pAgencia"), textoOuNulo(p.agencia)},
               {QStringLiteral("pConta"), textoOuNulo(p.conta)},
               {QStringLiteral("pDac"), textoOuNulo(p.dvConta)},
               {QStringLiteral("pForma"), textoOuNulo(p.formaPagamento)},
               {QStringLiteral("pNumInss"), textoOuNulo(p.numDocInss)},
               {QStringLiteral("pUnico"), p.cpfIdentificadorUnico ? 1 : 0},
               {QStringLiteral("pEnd"), textoOuNulo(p.endereco)},
               {QStringLiteral("pNumEnd"), textoOuNulo(p.numero)},
               {QStringLiteral("pCompl"), textoOuNulo(p.complemento)},
               {QStringLiteral("pBairro"), textoOuNulo(p.bairro)},
               {QStringLiteral("pCidade"), textoOuNulo(p.cidade)},
               {QStringLiteral("pUf"), textoOuNulo(p.uf)},
               {QStringLiteral("pCep"), textoOuNulo(p.cep)}})
        .exec();
}

} // namespace

void TdmImportarCadastroPessoal::gravarLinha(const QStringList &linha)
{
    const auto celula = [&linha](ColunaPessoal coluna) -> const QString & { return linha.at(int(coluna)); };
    const QString cpf = celula(ColunaPessoal::Cpf).trimmed();
    const bool tipoInss = tipoComNumeroInssValidado(m_tipoSelecionado);
    const QString inss = celula(ColunaPessoal::Inss).trimmed();
    const QString nome = NormalizaNome(celula(ColunaPessoal::Nome));
    const QString bancoLido = celula(ColunaPessoal::Banco);
    const QString &agenciaLida = celula(ColunaPessoal::AgenciaSemDv);
    const QString &contaLida = celula(ColunaPessoal::Conta);
    const QString &dvLido = celula(ColunaPessoal::DvConta);
    const QString banco = CompletaZerosEsquerda(3, RetiraZerosEsquerda(digitos(bancoLido)));

    // Each row is written on its own: a failure later in the run leaves it written.
    Transaction transacao(m_dm.connection());
    std::optional<PessoaImportada> guardada = lerPessoa(m_dm.connection(), cpf);
    if (!guardada) {
        const bool comEndereco = !celula(ColunaPessoal::Logradouro).trimmed().isEmpty();
        const auto seEndereco = [comEndereco](const QString &valor) {
            return comEndereco ? textoOuNulo(valor) : textoOuNulo({});
        };
        const auto telefone = [&celula](ColunaPessoal coluna, int tamanho) {
            return textoOuNulo(digitos(celula(coluna)).left(tamanho));
        };
        const QString numDocInss = tipoInss ? inss : NumeroInssZerado;
        const bool unico = tipoInss && inss.isEmpty();

        SqlQuery query(
            m_dm.connection(),
            QStringLiteral(
                "INSERT INTO tbl_cadpessoal (cpf_cadpessoal, cod_tipocadastro, matric_cadpessoal, "
                "rg_cadpessoal, "
                "orgaorg_cadpessoal, nome_cadpessoal, nomereduz_cadpessoal, cod_formapgto, "
                "numbanco_cadpessoal, "
                "agencia_cadpessoal, conta_cadpessoal, dacconta_cadpessoal, salbruto_cadpessoal, "
                "numdepend_cadpessoal, auxilioAlimentacao, cpfPagadorPensao, tipoPensao, ramal1_cadpessoal, "
                "ddd_cadpessoal, tel1_cadpessoal, dddCelular, numeroCelular, codregimeservidor_cadpessoal, "
                "docinss_cadpessoal, numdocinss_cadpessoal, cpfIdentificadorUnico, email, end_cadpessoal, "
                "numend_cadpessoal, compend_cadpessoal, bairroend_cadpessoal, cidadeend_cadpessoal, "
                "uf_estado, "
                "cepend_cadpessoal) VALUES (:pCpf, :pTipo, NULL, :pRg, :pOrgao, :pNome, :pNomeReduz, "
                ":pForma, "
                ":pBanco, :pAgencia, :pConta, :pDac, 0, 0, :pAuxilio, :pPagador, :pTipoPensao, :pRamal, "
                ":pDdd, "
                ":pTel, :pDddCel, :pCel, :pRegime, 2, :pNumInss, :pUnico, :pEmail, :pEnd, :pNumEnd, :pCompl, "
                ":pBairro, :pCidade, :pUf, :pCep)"));
        query
            .bind({{QStringLiteral("pCpf"), cpf},
                   {QStringLiteral("pTipo"), m_tipoSelecionado},
                   {QStringLiteral("pRg"),
                    textoOuNulo(celula(ColunaPessoal::Identidade).trimmed().toUpper().left(15))},
                   {QStringLiteral("pOrgao"),
                    textoOuNulo(celula(ColunaPessoal::OrgaoExp).trimmed().toUpper().left(20))},
                   {QStringLiteral("pNome"), textoOuNulo(nome.left(150))},
                   {QStringLiteral("pNomeReduz"), textoOuNulo(nome.left(30))},
                   {QStringLiteral("pForma"), formaPagamentoDoBanco(banco)},
                   {QStringLiteral("pBanco"), CompletaZerosEsquerda(3, digitos(bancoLido).left(3))},
                   {QStringLiteral("pAgencia"), CompletaZerosEsquerda(5, digitos(agenciaLida).left(4))},
                   {QStringLiteral("pConta"), CompletaZerosEsquerda(12, digitos(contaLida).left(10))},
                   {QStringLiteral("pDac"), textoOuNulo(digitos(dvLido).left(1))},
                   {QStringLiteral("pAuxilio"), Money().toSql()},
                   {QStringLiteral("pPagador"), CpfPagadorPensaoVazio},
                   {QStringLiteral("pTipoPensao"), TipoPensaoVazio},
                   {QStringLiteral("pRamal"), QStringLiteral("00000000")},
                   {QStringLiteral("pDdd"), telefone(ColunaPessoal::DddTelFixo, 2)},
                   {QStringLiteral("pTel"), telefone(ColunaPessoal::TelefoneFixo, 8)},
                   {QStringLiteral("pDddCel"), telefone(ColunaPessoal::DddTelCelular, 2)},
                   {QStringLiteral("pCel"), telefone(ColunaPessoal::TelefoneCelular, 9)},
                   {QStringLiteral("pRegime"), ehTipoServidor(m_tipoSelecionado.trimmed().toUpper()) ? 1 : 0},
                   {QStringLiteral("pNumInss"), textoOuNulo(numDocInss)},
                   {QStringLiteral("pUnico"), unico ? 1 : 0},
                   {QStringLiteral("pEmail"), textoOuNulo(celula(ColunaPessoal::Email).trimmed().left(100))},
                   {QStringLiteral("pEnd"), seEndereco(celula(ColunaPessoal::Logradouro).trimmed().left(30))},
                   {QStringLiteral("pNumEnd"), seEndereco(celula(ColunaPessoal::Numero).trimmed().left(5))},
                   {QStringLiteral("pCompl"),
                    seEndereco(celula(ColunaPessoal::Complemento).trimmed().left(15))},
                   {QStringLiteral("pBairro"),
                    seEndereco(NormalizaNome(celula(ColunaPessoal::Bairro)).left(15))},
                   {QStringLiteral("pCidade"),
                    seEndereco(NormalizaNome(celula(ColunaPessoal::Cidade)).left(20))},
                   {QStringLiteral("pUf"), seEndereco(NormalizaNome(celula(ColunaPessoal::Uf)))},
                   {QStringLiteral("pCep"), seEndereco(digitos(celula(ColunaPessoal::Cep)).left(8))}})
            .exec();
        transacao.commit();
        return;
    }

    PessoaImportada &p = *guardada;
    p.tipoCadastro = m_tipoSelecionado.trimmed().toUpper();

    // A phone changes only when its number of digits does: a number typed with another
    // punctuation or one digit off does not overwrite the one registered.
    const auto telefone = [&celula](QString &guardado, ColunaPessoal coluna, int tamanho) {
        const QString lido = digitos(celula(coluna));
        if (lido.size() != digitos(guardado).size())
            guardado = lido.left(tamanho);
    };
    telefone(p.ddd, ColunaPessoal::DddTelFixo, 2);
    telefone(p.telefone, ColunaPessoal::TelefoneFixo, 8);
    telefone(p.dddCelular, ColunaPessoal::DddTelCelular, 2);
    telefone(p.celular, ColunaPessoal::TelefoneCelular, 9);
    const QString email = celula(ColunaPessoal::Email).trimmed();
    if (email.size() != p.email.trimmed().size())
        p.email = email.left(100);

    const auto comoGuardado = [](const QString &lido, int tamanho) {
        return CompletaZerosEsquerda(tamanho, RetiraEspacos(RetiraZerosEsquerda(lido)));
    };
    const bool mesmoBanco = comoGuardado(bancoLido, 3) == p.banco &&
                            comoGuardado(agenciaLida, 5) == p.agencia &&
                            comoGuardado(contaLida, 12) == p.conta && RetiraEspacos(dvLido) == p.dvConta;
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
            p.agencia = CompletaZerosEsquerda(5, RetiraZerosEsquerda(digitos(agenciaLida)));
            p.conta = CompletaZerosEsquerda(12, RetiraZerosEsquerda(digitos(contaLida)));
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
    seDiferente(p.endereco, ColunaPessoal::Logradouro, celula(ColunaPessoal::Logradouro).trimmed().left(30));
    seDiferente(p.numero, ColunaPessoal::Numero, celula(ColunaPessoal::Numero).trimmed().left(5));
    seDiferente(p.complemento, ColunaPessoal::Complemento,
                celula(ColunaPessoal::Complemento).trimmed().left(15));
    seDiferente(p.bairro, ColunaPessoal::Bairro, NormalizaNome(celula(ColunaPessoal::Bairro)).left(15));
    seDiferente(p.cidade, ColunaPessoal::Cidade, NormalizaNome(celula(ColunaPessoal::Cidade)).left(20));
    seDiferente(p.uf, ColunaPessoal::Uf, NormalizaNome(celula(ColunaPessoal::Uf)));
    seDiferente(p.cep, ColunaPessoal::Cep, digitos(celula(ColunaPessoal::Cep)).left(8));
    const QString rg = celula(ColunaPessoal::Identidade).trimmed();
    if (rg != p.rg.trimmed())
        p.rg = rg.toUpper().left(15);
    const QString orgao = celula(ColunaPessoal::OrgaoExp).trimmed();
    if (orgao != p.orgaoRg.trimmed())
        p.orgaoRg = orgao.toUpper().left(20);

    atualizar(m_dm.connection(), cpf, p);
    transacao.commit();
}

} // namespace kelm
