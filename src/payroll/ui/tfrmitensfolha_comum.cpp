#include "payroll/ui/tfrmitensfolha_comum.h"

#include "payroll/tdmitemfolha.h"
#include "util/dates.h"
#include "widgets/fieldsupport.h"
#include "widgets/listsetup.h"
#include "widgets/typingguard.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace kelm
{

namespace
{

const QString rotuloNome = QStringLiteral("Nome:");
const QString rotuloCpf = QStringLiteral("CPF:");

QLineEdit *campoSomenteLeitura(const QString &texto, QWidget *parent)
{
    auto *campo = new QLineEdit(texto, parent);
    campo->setReadOnly(true);
    campo->setFocusPolicy(Qt::NoFocus);
    return campo;
}

} // namespace

QWidget *criarCabecalhoFolha(const CabecalhoFolha &folha, QWidget *parent)
{
    auto *cabecalho = new QWidget(parent);
    auto *esquerda = new QFormLayout;
    addCaptionedRow(esquerda, QStringLiteral("Nome da Folha"), campoSomenteLeitura(folha.nome, cabecalho));
    addCaptionedRow(esquerda, QStringLiteral("Código"),
                    campoSomenteLeitura(QString::number(folha.codigo), cabecalho));
    auto *direita = new QFormLayout;
    addCaptionedRow(direita, QStringLiteral("Dt. de Criação"),
                    campoSomenteLeitura(dates::toDisplay(folha.dtCria.date()), cabecalho));
    addCaptionedRow(direita, QStringLiteral("Dt. de Pagamento"),
                    campoSomenteLeitura(dates::toDisplay(folha.dtPrevPag.date()), cabecalho));
    auto *layout = new QHBoxLayout(cabecalho);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(esquerda, 3);
    layout->addLayout(direita, 1);
    return cabecalho;
}

QTableWidget *criarGrade(const QString &nome, const QStringList &colunas, QWidget *parent)
{
    auto *grade = new QTableWidget(0, int(colunas.size()), parent);
    grade->setHorizontalHeaderLabels(colunas);
    grade->setAccessibleName(nome);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    return grade;
}

void preencherLinha(QTableWidget *grade, int linha, const QStringList &celulas)
{
    for (int coluna = 0; coluna < celulas.size(); ++coluna)
        grade->setItem(linha, coluna, new QTableWidgetItem(celulas.at(coluna)));
}

bool selecionarCpf(QTableWidget *grade, const QString &cpf, ListSetup *lista)
{
    for (int linha = 0; linha < grade->rowCount(); ++linha) {
        if (grade->item(linha, 0) && grade->item(linha, 0)->text() == cpf) {
            // The person looked for is shown even when the filter hid them.
            if (grade->isRowHidden(linha) && lista)
                lista->clearFilter();
            if (!grade->isRowHidden(linha)) {
                grade->setCurrentCell(linha, 0);
                grade->scrollToItem(grade->item(linha, 0));
            }
            return true;
        }
    }
    return false;
}

QString cpfAtual(const QTableWidget *grade)
{
    const int linha = grade->currentRow();
    const QTableWidgetItem *item = linha >= 0 && !grade->isRowHidden(linha) ? grade->item(linha, 0) : nullptr;
    return item ? item->text() : QString();
}

void aceitarSomenteValores(QLineEdit *campo)
{
    // Fourteen integer digits always fit a money amount.
    static const QRegularExpression padrao(QStringLiteral("\\d{0,14}(,\\d{0,8})?"));
    campo->setValidator(new QRegularExpressionValidator(padrao, campo));
}

CaixaBuscaItens::CaixaBuscaItens(const QString &nomeAcessivel, const QString &dicaCpf, QWidget *parent)
    : QWidget(parent)
    , m_dicaCpf(dicaCpf)
{
    m_rotulo = new QPushButton(rotuloNome, this);
    m_rotulo->setFlat(true);
    m_rotulo->setAutoDefault(false);
    m_rotulo->setFocusPolicy(Qt::NoFocus);
    connect(m_rotulo, &QPushButton::clicked, this, &CaixaBuscaItens::alternar);

    m_caixa = new QLineEdit(this);
    m_caixa->setAccessibleName(nomeAcessivel);
    m_caixa->installEventFilter(this);
    connect(m_caixa, &QLineEdit::returnPressed, this, [this] { Q_EMIT buscar(m_modo, m_caixa->text()); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rotulo);
    layout->addWidget(m_caixa, 1);
}

void CaixaBuscaItens::alternar()
{
    m_modo = m_modo == Modo::Nome ? Modo::Cpf : Modo::Nome;
    const bool cpf = m_modo == Modo::Cpf;
    m_rotulo->setText(cpf ? rotuloCpf : rotuloNome);
    setEntryMask(m_caixa, cpf ? QStringLiteral("999.999.999-99;_") : QString());
    m_caixa->clear();
    setHint(m_caixa, cpf ? m_dicaCpf : QString());
}

bool CaixaBuscaItens::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_caixa && event->type() == QEvent::FocusOut)
        m_caixa->clear();
    return QWidget::eventFilter(watched, event);
}

} // namespace kelm
