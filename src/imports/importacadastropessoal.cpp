#include "imports/importacadastropessoal.h"

#include "common/interaction.h"
#include "common/registertypes.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "hr/hrdirectory.h"
#include "hr/hrrules.h"
#include "imports/importacaoplanilha.h"
#include "registers/estados.h"
#include "registers/identificadores.h"
#include "registers/tdmcadpessoal.h"
#include "registers/tdmcadpessoalregras.h"
#include "session/tdmprincipal.h"
#include "util/bankdigits.h"
#include "util/conversionerror.h"
#include "util/identifiers.h"
#include "util/text.h"

namespace kelm
{

QStringList titulosCadastroPessoal()
{
    return {QStringLiteral("NOME"),
            QStringLiteral("CPF"),
            QStringLiteral("IDENTIDADE"),
            QStringLiteral("ORGAO EXP"),
            QStringLiteral("DDD TEL FIXO"),
            QStringLiteral("TELEFONE FIXO"),
            QStringLiteral("DDD TEL CELULAR"),
            QStringLiteral("TELEFONE CELULAR"),
            QStringLiteral("E-MAIL"),
            QStringLiteral("BANCO"),
            QStringLiteral("AGENCIA SEM DV"),
            QStringLiteral("CONTA"),
            QStringLiteral("DV CONTA"),
            QStringLiteral("INSS"),
            QStringLiteral("LOGRADOURO"),
            QStringLiteral("NUMERO"),
            QStringLiteral("COMPLEMENTO"),
            QStringLiteral("BAIRRO"),
            QStringLiteral("CIDADE"),
            QStringLiteral("UF"),
            QStringLiteral("CEP")};
}

QList<ColunaPlanilha> colunasCadastroPessoal()
{
    QList<ColunaPlanilha> colunas;
    for (const QString &titulo : titulosCadastroPessoal())
        colunas.append({titulo, 0});
    colunas[int(ColunaPessoal::Cpf)].digitos = 11;
    colunas[int(ColunaPessoal::Inss)].digitos = 11;
    colunas[int(ColunaPessoal::AgenciaSemDv)].digitos = 4;
    return colunas;
}

QString confirmacaoImportarCadastroPessoal(const QString &tipo)
{
    return QStringLiteral("FOI SELECIONADO:\r\r-> ") + tipo + QStringLiteral("\r\rDESEJA CONTINUAR?");
}

TdmImportarCadastroPessoal::TdmImportarCadastroPessoal(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui)
    : ImportacaoPlanilha(ui, colunasCadastroPessoal(), SessionAudit(dm))
    , m_dm(dm)
    , m_hr(hr)
{
}

QString TdmImportarCadastroPessoal::destinoNoHistorico() const
{
    return QStringLiteral("Cadastro de Pessoal");
}

void TdmImportarCadastroPessoal::abrir()
{
    m_tipoSelecionado.clear();
    fecharPlanilha();
    for (const QString &tabela : {QStringLiteral("tbl_cadpessoal"), QStringLiteral("tbl_estado")})
        SqlQuery(m_dm.connection(), QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(tabela)).exec();
}

QStringList TdmImportarCadastroPessoal::tiposCadastro() const
{
    return TdmCadPessoal(m_dm, m_hr, m_ui).tiposCadastro();
}

bool TdmImportarCadastroPessoal::selecionarTipo(const QString &tipo)
{
    if (tipo == TipoCadastro::Pensionista) {
        m_ui.information(MensagemPensionistaNaoLiberado);
        return false;
    }
    m_tipoSelecionado = tipo;
    return true;
}

TdmImportarCadastroPessoal::Resultado
TdmImportarCadastroPessoal::executar(bool confirmar, const AoTerminarLinha &aoTerminarLinha)
{
    if (!planilhaAberta()) {
        m_ui.information(MensagemInformeArquivoExcel);
        return {};
    }
    if (m_tipoSelecionado.isEmpty()) {
        m_ui.information(MensagemSelecioneTipoCadastro);
        return {};
    }
    if (!m_ui.confirm(confirmacaoImportarCadastroPessoal(m_tipoSelecionado)))
        return {};
    m_ufsConsultadas.clear();
    m_inssDeOutro.reset();
    Resultado resultado = percorrer(confirmar, aoTerminarLinha);
    m_ufsConsultadas.clear();
    m_inssDeOutro.reset();
    return resultado;
}

bool TdmImportarCadastroPessoal::ufExiste(const QString &uf)
{
    const auto consultada = m_ufsConsultadas.constFind(uf);
    if (consultada != m_ufsConsultadas.cend())
        return *consultada;
    const bool existe = estadoExiste(m_dm.connection(), uf);
    m_ufsConsultadas.insert(uf, existe);
    return existe;
}

QStringList TdmImportarCadastroPessoal::validarLinha(const QStringList &linha)
{
    const auto celula = [&linha](ColunaPessoal coluna) -> const QString & { return linha.at(int(coluna)); };
    const QString &cpfLido = celula(ColunaPessoal::Cpf);
    const QString &nomeLido = celula(ColunaPessoal::Nome);
    QStringList erros;
    const auto erro = [&](const QString &motivo) {
        erros.append(linhaErroImportacao(motivo, cpfLido, nomeLido));
    };

    if (cpfLido.isEmpty()) {
        erro(QStringLiteral("CPF EM BRANCO"));
        return erros;
    }
    // Trimmed, not reduced to digits: a CPF typed with its punctuation is refused.
    const QString cpf = cpfLido.trimmed();
    bool cpfAceito = false;
    if (cpf.size() != 11)
        erro(QStringLiteral("CPF TAMANHO INVÁLIDO"));
    else if (!ValidaCPF(cpf, m_ui))
        erro(QStringLiteral("CPF INVÁLIDO"));
    else
        cpfAceito = true;

    const bool impedida = m_dm.impedirValidacaoDbRh();
    if (cpfAceito && consultaRh(ChamadorRh::ImportarLinha, impedida)) {
        const bool encontrado = m_hr.lookup(cpf).has_value();
        if (const auto recusa = recusaImportarLinha(encontrado, impedida, m_tipoSelecionado))
            erro(*recusa);
    }

    if (NormalizaNome(nomeLido).isEmpty())
        erros.append(linhaErroImportacao(QStringLiteral("NOME EM BRANCO"), cpfLido));
    if (celula(ColunaPessoal::Identidade).trimmed().isEmpty())
        erro(QStringLiteral("IDENTIDADE EM BRANCO"));
    if (celula(ColunaPessoal::OrgaoExp).trimmed().isEmpty())
        erro(QStringLiteral("ÓRGÃO EXPEDIDOR EM BRANCO"));

    // An address is optional, but a state and a street come together.
    const QString uf = NormalizaNome(celula(ColunaPessoal::Uf));
    const bool temLogradouro = !celula(ColunaPessoal::Logradouro).trimmed().isEmpty();
    if (!uf.isEmpty() && temLogradouro) {
        if (!ufExiste(uf))
            erro(QStringLiteral("UF INVÁLIDA"));
    } else if (!uf.isEmpty()) {
        erro(QStringLiteral("LOGRADOURO EM BRANCO"));
    } else if (temLogradouro) {
        erro(QStringLiteral("UF EM BRANCO"));
    }

    // Length, check digit and duplication are separate findings, each with its own line.
    const QString inss = celula(ColunaPessoal::Inss).trimmed();
    if (tipoComNumeroInssValidado(m_tipoSelecionado) && !inss.isEmpty()) {
        if (inss.size() != 11)
            erro(QStringLiteral("INSS TAMANHO INVÁLIDO"));
        if (!ValidaPIS(inss, m_ui))
            erro(QStringLiteral("INSS INVÁLIDO"));
        if (!m_inssDeOutro)
            m_inssDeOutro.emplace(m_dm.connection(),
                                  QStringLiteral("SELECT 1 FROM tbl_cadpessoal WHERE numdocinss_cadpessoal = "
                                                 ":pNumInss AND cpf_cadpessoal <> :pCpf LIMIT 1"));
        m_inssDeOutro->bind(
            {{QStringLiteral("pNumInss"), CompletaZerosEsquerda(11, SoNumerosEVirgula(inss).left(11))},
             {QStringLiteral("pCpf"), CompletaZerosEsquerda(11, SoNumerosEVirgula(cpfLido).left(11))}});
        const bool duplicado = m_inssDeOutro->scalar().isValid();
        m_inssDeOutro->finish(); // no read left open while the row is written
        if (duplicado)
            erro(QStringLiteral("INSS DUPLICADO"));
    }

    const QString &agencia = celula(ColunaPessoal::AgenciaSemDv);
    const QString &conta = celula(ColunaPessoal::Conta);
    const QString dvConta = SoNumerosEVirgula(celula(ColunaPessoal::DvConta));
    if (SoNumerosEVirgula(celula(ColunaPessoal::Banco)).isEmpty())
        erro(QStringLiteral("BANCO EM BRANCO"));
    if (SoNumerosEVirgula(agencia).isEmpty())
        erro(QStringLiteral("AGÊNCIA EM BRANCO"));
    if (SoNumerosEVirgula(conta).isEmpty())
        erro(QStringLiteral("CONTA EM BRANCO"));
    if (dvConta.isEmpty())
        erro(QStringLiteral("DV EM BRANCO"));
    const QString banco =
        CompletaZerosEsquerda(3, RetiraZerosEsquerda(SoNumerosEVirgula(celula(ColunaPessoal::Banco))));
    if (const auto esperado = DvContaEsperado(banco, agencia, conta); esperado && *esperado != dvConta)
        erro(QStringLiteral("CONTA INVÁLIDA"));
    return erros;
}

} // namespace kelm
