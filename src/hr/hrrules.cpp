#include "hr/hrrules.h"

#include "common/registertypes.h"
#include "util/text.h"

namespace kelm
{

bool ehTipoServidor(const QString &tipo)
{
    return tipo == TipoCadastro::ServidorSemInssComIr || tipo == TipoCadastro::ServidorSemInssSemIr;
}

PreenchimentoPessoaRh preenchimentoPessoaRh(const std::optional<HrServidor> &servidor, bool impedirValidacao,
                                            const QString &tipoAtual)
{
    if (impedirValidacao || !servidor)
        return {};
    // The last character of the account is its check digit.
    const QString &conta = servidor->conta;
    DadosPessoaRh dados{servidor->nome,
                        ehTipoServidor(tipoAtual) ? tipoAtual : TipoCadastro::ServidorSemInssComIr,
                        CompletaZerosEsquerda(3, QString::number(servidor->banco)),
                        CompletaZerosEsquerda(3, RetiraPontuacao(QString::number(servidor->agencia))),
                        RetiraPontuacao(conta.left(conta.size() - 1)),
                        RetiraPontuacao(conta.right(1)),
                        RetiraPontuacao(servidor->pisPasep)};
    QString aviso;
    if (!servidor->bancoIlegivel.isEmpty() || !servidor->agenciaIlegivel.isEmpty()) {
        // A code that is not a number would become bank "000", a payment order: the clerk types
        // the bank data instead.
        dados.banco.clear();
        dados.agencia.clear();
        dados.conta.clear();
        dados.dacConta.clear();
        aviso = QStringLiteral("O cadastro da ZVT deste CPF traz %1 que não é um número. Os dados bancários "
                               "não foram copiados: digite o banco, a agência, a conta e o DV.")
                    .arg(!servidor->bancoIlegivel.isEmpty()
                             ? QStringLiteral("o código de banco \"%1\"").arg(servidor->bancoIlegivel)
                             : QStringLiteral("o código de agência \"%1\"").arg(servidor->agenciaIlegivel));
    }
    return {servidor->matricula, servidor->regime, std::move(dados), aviso};
}

bool consultaRh(ChamadorRh chamador, bool impedirValidacao)
{
    switch (chamador) {
    case ChamadorRh::SalvarPessoaExistente:
    case ChamadorRh::SalvarPessoaNova:
        return true;
    case ChamadorRh::AdicionarNaFolha:
    case ChamadorRh::ImportarLinha:
        return !impedirValidacao;
    }
    return true;
}

VereditoServidor regraServidorAtivo(ChamadorRh chamador, bool encontrado, bool impedirValidacao,
                                    const QString &tipo)
{
    const bool servidor = ehTipoServidor(tipo);
    switch (chamador) {
    case ChamadorRh::SalvarPessoaNova:
        return VereditoServidor::Aceito;
    case ChamadorRh::SalvarPessoaExistente:
        // With the switch on nobody counts as an active servant here, so a servant type
        // cannot be saved until the switch is off again.
        if (impedirValidacao || !encontrado)
            return servidor ? VereditoServidor::RecusadoNaoEhServidor : VereditoServidor::Aceito;
        return servidor ? VereditoServidor::Aceito : VereditoServidor::RecusadoEhServidor;
    case ChamadorRh::AdicionarNaFolha:
    case ChamadorRh::ImportarLinha:
        if (impedirValidacao)
            return VereditoServidor::Aceito;
        if (!encontrado)
            return servidor ? VereditoServidor::RecusadoNaoEhServidor : VereditoServidor::Aceito;
        return servidor ? VereditoServidor::Aceito : VereditoServidor::RecusadoEhServidor;
    }
    return VereditoServidor::Aceito;
}

std::optional<QString> recusaSalvarPessoa(bool pessoaNova, bool encontrado, bool impedirValidacao,
                                          const QString &tipo)
{
    const auto chamador = pessoaNova ? ChamadorRh::SalvarPessoaNova : ChamadorRh::SalvarPessoaExistente;
    switch (regraServidorAtivo(chamador, encontrado, impedirValidacao, tipo)) {
    case VereditoServidor::Aceito:
        return std::nullopt;
    case VereditoServidor::RecusadoEhServidor:
        return QStringLiteral("ESSA PESSOA É SERVIDOR ATIVO.\r\n\r\nALTERE O \"TIPO DE CADASTRO\".");
    case VereditoServidor::RecusadoNaoEhServidor:
        return QStringLiteral("ESSA PESSOA NÃO É SERVIDOR ATIVO.\r\n\r\nALTERE O \"TIPO DE CADASTRO\".");
    }
    return std::nullopt;
}

std::optional<QString> recusaAdicionarNaFolha(bool encontrado, bool impedirValidacao, const QString &tipo,
                                              const QString &nome)
{
    QString situacao;
    switch (regraServidorAtivo(ChamadorRh::AdicionarNaFolha, encontrado, impedirValidacao, tipo)) {
    case VereditoServidor::Aceito:
        return std::nullopt;
    case VereditoServidor::RecusadoEhServidor:
        situacao = QStringLiteral("É \"SERVIDOR\" ATIVO NO BANCO DA ZVT.");
        break;
    case VereditoServidor::RecusadoNaoEhServidor:
        situacao = QStringLiteral("NÃO É \"SERVIDOR\" ATIVO NO BANCO DA ZVT.");
        break;
    }
    return QStringLiteral("A PESSOA:  ") + nome + QStringLiteral("\r\n\r\n") + situacao +
           QStringLiteral("\r\n\r\nCORRIJA O \"TIPO DE CADASTRO\" DESSA PESSOA ANTES DE CONTINUAR.");
}

std::optional<QString> recusaImportarLinha(bool encontrado, bool impedirValidacao, const QString &tipo)
{
    // The import compares the selected type as typed in the list: trimmed, in capitals.
    const QString tipoNormalizado = tipo.trimmed().toUpper();
    switch (regraServidorAtivo(ChamadorRh::ImportarLinha, encontrado, impedirValidacao, tipoNormalizado)) {
    case VereditoServidor::Aceito:
        return std::nullopt;
    case VereditoServidor::RecusadoEhServidor:
        return QStringLiteral("ESSA PESSOA É SERVIDOR ATIVO - TIPO DE CADASTRO INVÁLIDO");
    case VereditoServidor::RecusadoNaoEhServidor:
        return QStringLiteral("ESSA PESSOA NÃO É SERVIDOR ATIVO  - TIPO DE CADASTRO INVÁLIDO");
    }
    return std::nullopt;
}

QString mensagemFalhaRhNaFolha(const QString &erro)
{
    return QStringLiteral(
               "PROBLEMA NA CONEXÃO COM O BANCO DE DADOS DA ZVT!\r\rNÃO FOI POSSÍVEL VERIFICAR SE A "
               "PESSOA ESTÁ CADASTRADA NO BANCO DE DADOS DA ZVT!\r\r(") +
           erro + u')';
}

std::optional<QString> nomeDoRh(const std::optional<HrServidor> &servidor, bool impedirValidacao,
                                const QString &nomeDigitado)
{
    if (impedirValidacao || !servidor)
        return std::nullopt;
    if (nomeDigitado.trimmed() == RetiraAcentos(servidor->nome))
        return std::nullopt;
    return servidor->nome;
}

QString mensagemNomeRh(const QString &nomeRh)
{
    return QStringLiteral("Este CPF consta no banco de dados da ZVT com o seguinte nome: '") + nomeRh +
           QStringLiteral(
               "'. Clique em OK para alterar o nome. Para utlizar outro nome altere o cadastro da ZVT.");
}

int codigoRegimeServidor(const QString &tipo, const std::optional<HrServidor> &servidor)
{
    return ehTipoServidor(tipo) && servidor ? servidor->regime : 0;
}

} // namespace kelm
