#include "imports/tabelaplanilha.h"

#include "util/text.h"

#include <cmath>

namespace kelm
{

namespace
{

const QString PlanilhaDasImportacoes = QStringLiteral("MERQ");

// Row indexes count from 0.
void verificarNumeroLinha(int numero, const QString &planilha)
{
    if (numero >= PlanilhaImportacao::MaximoLinhas)
        throw PlanilhaErro(QStringLiteral("A planilha \"%1\" tem mais de 1.048.576 linhas, o máximo de uma "
                                          "planilha; divida-a em arquivos menores.")
                               .arg(planilha));
}

} // namespace

QString PlanilhaImportacao::chaveTitulo(const QString &titulo)
{
    return RetiraAcentos(titulo.simplified()).toUpper();
}

QString PlanilhaImportacao::textoDaCelula(const CelulaPlanilha &celula, int digitos)
{
    QString texto = celula.texto;
    if (celula.numero && digitos > 0) {
        // A whole number below 10^15 is exact: its digits are the identifier's, less the
        // leading zeros. A fraction or a negative number is no identifier and stays as it shows.
        const double numero = *celula.numero;
        if (std::isfinite(numero) && numero >= 0 && numero == std::trunc(numero) && numero < 1e15)
            texto = CompletaZerosEsquerda(digitos, QString::number(qint64(numero)));
    }
    return texto.left(TamanhoMaximoTexto);
}

int escolherPlanilha(const QStringList &nomes, const QString &desejada, const QString &caminho)
{
    const QString chave = PlanilhaImportacao::chaveTitulo(desejada);
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        if (PlanilhaImportacao::chaveTitulo(nomes.at(i)) == chave)
            return int(i);
    }
    if (nomes.size() == 1)
        return 0;
    QString mensagem =
        QStringLiteral("A planilha \"%1\" não foi encontrada no arquivo \"%2\".").arg(desejada, caminho);
    if (nomes.size() > 1) {
        QStringList citadas;
        for (const QString &nome : nomes)
            citadas.append(u'"' + nome + u'"');
        mensagem +=
            QStringLiteral(" O arquivo tem as planilhas %1; renomeie para %2 a que deve ser importada.")
                .arg(citadas.join(QStringLiteral(", ")), desejada);
    }
    throw PlanilhaErro(mensagem);
}

PlanilhaImportacao::PlanilhaImportacao(const QString &caminho, QList<ColunaPlanilha> colunas)
    : m_caminho(caminho)
    , m_colunas(std::move(colunas))
    , m_leitor(abrirLeitorPlanilha(caminho))
{
    const QStringList nomes = m_leitor->planilhas();
    m_planilha = escolherPlanilha(nomes, PlanilhaDasImportacoes, caminho);
    const QString planilha = nomes.at(m_planilha);
    m_nomePlanilha = planilha;

    LinhaPlanilha titulos;
    m_leitor->ler(m_planilha, [&titulos](int linha, const LinhaPlanilha &celulas) {
        if (linha == 0)
            titulos = celulas;
        return false;
    });
    // The first of two equal titles wins.
    for (const ColunaPlanilha &coluna : std::as_const(m_colunas)) {
        const QString chave = chaveTitulo(coluna.titulo);
        int achada = -1;
        for (const CelulaPlanilha &titulo : std::as_const(titulos)) {
            if (chaveTitulo(titulo.texto) == chave) {
                achada = titulo.coluna;
                break;
            }
        }
        if (achada < 0)
            throw PlanilhaErro(QStringLiteral("A coluna \"%1\" não foi encontrada na planilha \"%2\".")
                                   .arg(coluna.titulo, planilha));
        m_posicoes.append(achada);
    }
}

PlanilhaImportacao::~PlanilhaImportacao() = default;

void PlanilhaImportacao::percorrer(const std::function<bool(const QStringList &)> &aoLer) const
{
    int proxima = 1; // the next row to hand over, below the titles
    bool continuar = true;
    const QStringList vazia(m_colunas.size());
    // Only the cells of the titled columns are made: the others pass by unread.
    const ColunasLidas lidas(m_posicoes);
    m_leitor->ler(
        m_planilha,
        [&](int numero, const LinhaPlanilha &celulas) {
            if (numero < proxima)
                return true;
            verificarNumeroLinha(numero, m_nomePlanilha);
            QStringList linha(m_colunas.size());
            bool algumValor = false;
            for (const CelulaPlanilha &celula : celulas) {
                for (qsizetype i = 0; i < m_posicoes.size(); ++i) {
                    if (m_posicoes.at(i) == celula.coluna) {
                        linha[i] = textoDaCelula(celula, m_colunas.at(i).digitos);
                        algumValor = algumValor || !linha.at(i).isEmpty();
                    }
                }
            }
            if (!algumValor)
                return true;
            // Blank rows between rows with values stay, each as a row of empty cells.
            for (; proxima < numero && continuar; ++proxima)
                continuar = aoLer(vazia);
            if (!continuar)
                return false;
            proxima = numero + 1;
            continuar = aoLer(linha);
            return continuar;
        },
        lidas);
}

int PlanilhaImportacao::contarLinhas() const
{
    // The rows percorrer() hands over: every row from below the titles to the last one with a
    // cell in a column asked for (a cell that holds something always gives a text).
    int total = 0;
    int proxima = 1;
    m_leitor->lerColunas(
        m_planilha,
        [&](int numero, const QList<int> &colunas) {
            if (numero < proxima)
                return true;
            verificarNumeroLinha(numero, m_nomePlanilha);
            for (const int coluna : colunas) {
                if (m_posicoes.contains(coluna)) {
                    total += numero - proxima + 1;
                    proxima = numero + 1;
                    break;
                }
            }
            return true;
        },
        ColunasLidas(m_posicoes));
    return total;
}

} // namespace kelm
