#include "imports/planilhaxls.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <cmath>
#include <freexl.h>

namespace kelm
{

namespace
{

QString descricaoFalha(int codigo, const QString &caminho)
{
    switch (codigo) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("O arquivo \"%1\" não foi encontrado ou não pode ser lido.").arg(caminho);
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("Memória insuficiente para ler o arquivo \"%1\".").arg(caminho);
    default:
        return QStringLiteral("O arquivo \"%1\" não é uma pasta de trabalho do Excel 97-2003 (.xls) "
                              "ou está danificado (código %2).")
            .arg(caminho)
            .arg(codigo);
    }
}

// Dates come as the person reads them, in the system's date format.
QString textoDeData(const char *texto, unsigned char tipo)
{
    const QString iso = QString::fromUtf8(texto);
    switch (tipo) {
    case FREEXL_CELL_DATE:
        if (const QDate data = QDate::fromString(iso, QStringLiteral("yyyy-MM-dd")); data.isValid())
            return data.toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case FREEXL_CELL_DATETIME:
        if (const QDateTime momento = QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            momento.isValid())
            return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        break;
    default:
        break;
    }
    return iso;
}

} // namespace

void PlanilhaXls::Fechar::operator()(const void *handle) const
{
    freexl_close(handle);
}

PlanilhaXls::PlanilhaXls(const QString &caminho)
    : m_caminho(caminho)
{
    const void *handle = nullptr;
    const int codigo = freexl_open(QFile::encodeName(caminho).constData(), &handle);
    if (codigo != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        throw PlanilhaErro(descricaoFalha(codigo, caminho));
    }
    m_handle.reset(handle);

    unsigned int senha = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &senha) == FREEXL_OK && senha == FREEXL_BIFF_OBFUSCATED)
        throw PlanilhaErro(QStringLiteral("O arquivo \"%1\" está protegido por senha.").arg(caminho));
}

PlanilhaXls::~PlanilhaXls() = default;

QStringList PlanilhaXls::planilhas() const
{
    unsigned int quantidade = 0;
    if (freexl_get_info(m_handle.get(), FREEXL_BIFF_SHEET_COUNT, &quantidade) != FREEXL_OK)
        return {};
    QStringList nomes;
    for (unsigned int indice = 0; indice < quantidade; ++indice) {
        const char *nome = nullptr;
        if (freexl_get_worksheet_name(m_handle.get(), static_cast<unsigned short>(indice), &nome) ==
            FREEXL_OK)
            nomes.append(QString::fromUtf8(nome));
        else
            nomes.append(QString());
    }
    return nomes;
}

QString PlanilhaXls::textoDoNumero(double valor)
{
    constexpr double MaiorInteiroExato = 1e15;
    if (std::isfinite(valor) && valor == std::trunc(valor) && std::fabs(valor) < MaiorInteiroExato)
        return QString::number(static_cast<qint64>(valor));
    return QString::number(valor, 'g', 15).replace(u'.', u',');
}

TabelaPlanilha PlanilhaXls::ler(const QString &planilha, const QStringList &colunas) const
{
    const QStringList nomes = planilhas();
    qsizetype indice = -1;
    for (qsizetype i = 0; i < nomes.size() && indice < 0; ++i) {
        if (nomes.at(i).compare(planilha, Qt::CaseInsensitive) == 0)
            indice = i;
    }
    if (indice < 0)
        throw PlanilhaErro(QStringLiteral("A planilha \"%1\" não foi encontrada no arquivo \"%2\".")
                               .arg(planilha, m_caminho));
    if (freexl_select_active_worksheet(m_handle.get(), static_cast<unsigned short>(indice)) != FREEXL_OK)
        throw PlanilhaErro(QStringLiteral("A planilha \"%1\" não pode ser lida.").arg(planilha));

    unsigned int numLinhas = 0;
    unsigned short numColunas = 0;
    if (freexl_worksheet_dimensions(m_handle.get(), &numLinhas, &numColunas) != FREEXL_OK)
        throw PlanilhaErro(QStringLiteral("A planilha \"%1\" não pode ser lida.").arg(planilha));

    const auto celula = [this](unsigned int linha, unsigned short coluna) {
        FreeXL_CellValue valor;
        if (freexl_get_cell_value(m_handle.get(), linha, coluna, &valor) != FREEXL_OK)
            return QString();
        QString texto;
        switch (valor.type) {
        case FREEXL_CELL_INT:
            texto = QString::number(valor.value.int_value);
            break;
        case FREEXL_CELL_DOUBLE:
            texto = textoDoNumero(valor.value.double_value);
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_TIME:
            texto = QString::fromUtf8(valor.value.text_value);
            break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
            texto = textoDeData(valor.value.text_value, valor.type);
            break;
        default:
            break;
        }
        return texto.left(TamanhoMaximoTexto);
    };

    // Titles are looked for in the first row; the first of two equal titles wins.
    QList<unsigned short> posicoes;
    for (const QString &coluna : colunas) {
        int achada = -1;
        for (unsigned short c = 0; c < numColunas && achada < 0; ++c) {
            if (numLinhas > 0 && celula(0, c).trimmed().compare(coluna.trimmed(), Qt::CaseInsensitive) == 0)
                achada = c;
        }
        if (achada < 0)
            throw PlanilhaErro(QStringLiteral("A coluna \"%1\" não foi encontrada na planilha \"%2\".")
                                   .arg(coluna, planilha));
        posicoes.append(static_cast<unsigned short>(achada));
    }

    TabelaPlanilha tabela{colunas, {}};
    qsizetype ultimaComValor = -1;
    for (unsigned int linha = 1; linha < numLinhas; ++linha) {
        QStringList valores;
        valores.reserve(posicoes.size());
        bool algumValor = false;
        for (const unsigned short coluna : std::as_const(posicoes)) {
            valores.append(celula(linha, coluna));
            algumValor = algumValor || !valores.constLast().isEmpty();
        }
        tabela.linhas.append(valores);
        if (algumValor)
            ultimaComValor = tabela.linhas.size() - 1;
    }
    tabela.linhas.resize(ultimaComValor + 1);
    return tabela;
}

} // namespace kelm
