#include "files/dirfregistros.h"

#include "files/fixedwidth.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace kelm
{

namespace
{

const QString Cnpj = QStringLiteral("76281935000268");
const QString CodigoReceita = QStringLiteral("0588");

constexpr FieldSpec Sequencial{"Sequencial", 8, Fill::ZerosLeft};
constexpr FieldSpec Constante{"Constante", 0, Fill::SpacesRight}; // width set per use
constexpr FieldSpec Cpf{"CPF", 11, Fill::ZerosLeft};
constexpr FieldSpec Nome{"Nome", DirfLeiaute::TamanhoNome, Fill::Cut};
constexpr FieldSpec Valor{"Valor", DirfLeiaute::DigitosValor, Fill::ZerosLeft};
// The layout's two blank areas (8 and 31) are written as one.
constexpr FieldSpec Brancos{"Brancos", 39, Fill::SpacesRight};

FieldSpec constante(const QString &texto)
{
    FieldSpec campo = Constante;
    campo.width = int(texto.size());
    return campo;
}

FixedWidthRecord &addConstante(FixedWidthRecord &record, const QString &texto)
{
    return record.add(constante(texto), texto);
}

QString nomeDoMes(int mes)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(mes);
}

QString dono(const DirfSomaMensal &soma)
{
    return QStringLiteral("%1 (CPF %2)").arg(soma.nome, soma.cpf);
}

// Walks sums ordered by CPF and month, one call of `linha` per CPF with that CPF's
// sums indexed by month (null for a month without payments).
template <typename Linha>
void porCpf(const QList<DirfSomaMensal> &somas, const std::function<void(int)> &progresso, Linha linha)
{
    qsizetype i = 0;
    while (i < somas.size()) {
        const DirfSomaMensal &primeira = somas.at(i);
        std::array<const DirfSomaMensal *, 12> meses{};
        for (; i < somas.size() && somas.at(i).cpf == primeira.cpf; ++i) {
            const int mes = somas.at(i).mes;
            if (mes >= 1 && mes <= 12)
                meses[size_t(mes - 1)] = &somas.at(i);
        }
        linha(primeira, meses);
        if (progresso)
            progresso(int(i));
    }
}

// The record written straight into the file's bytes, for the usual person: every text in
// the range where Windows-1252 and Latin-1 agree and every amount fitting its field.
// Anything else returns false and the record is built field by field, which names the
// value that does not fit.
class Direto
{
public:
    explicit Direto(char *destino)
        : m_destino(destino)
    {
    }

    bool texto(QStringView valor, int largura, Fill preenchimento)
    {
        if (preenchimento == Fill::Cut && valor.size() > largura)
            valor = valor.first(largura);
        if (valor.size() > largura)
            return false;
        const char pad = preenchimento == Fill::ZerosLeft ? '0' : ' ';
        const bool aDireita = preenchimento == Fill::ZerosLeft || preenchimento == Fill::SpacesLeft;
        const qsizetype antes = aDireita ? largura - valor.size() : 0;
        std::fill_n(m_destino, antes, pad);
        char *celula = m_destino + antes;
        for (qsizetype i = 0; i < valor.size(); ++i) {
            const char16_t u = valor[i].unicode();
            if (u > 0xFF || (u >= 0x80 && u < 0xA0))
                return false;
            celula[i] = char(u);
        }
        std::fill_n(celula + valor.size(), largura - antes - valor.size(), pad);
        m_destino += largura;
        return true;
    }

    // The layout's own constants, plain ASCII.
    void constante(QStringView texto)
    {
        for (const QChar c : texto)
            *m_destino++ = char(c.unicode());
    }

    void brancos(int largura)
    {
        std::fill_n(m_destino, largura, ' ');
        m_destino += largura;
    }

    bool valor(const Money &quantia)
    {
        qint64 centavos = quantia.toCents(RoundingMode::TowardZero);
        if (centavos < 0 || centavos > MaiorValor)
            return false;
        for (int i = DirfLeiaute::DigitosValor - 1; i >= 0; --i) {
            m_destino[i] = char('0' + centavos % 10);
            centavos /= 10;
        }
        m_destino += DirfLeiaute::DigitosValor;
        return true;
    }

    void zeros(int campos)
    {
        std::fill_n(m_destino, campos * DirfLeiaute::DigitosValor, '0');
        m_destino += campos * DirfLeiaute::DigitosValor;
    }

private:
    static constexpr qint64 MaiorValor = 999'999'999'999'999;
    char *m_destino;
};

bool tributavelDireto(char *destino, int sequencia, const DirfSomaMensal &pessoa,
                      const std::array<const DirfSomaMensal *, 12> &meses)
{
    Direto registro(destino);
    if (!registro.texto(QString::number(sequencia), Sequencial.width, Sequencial.fill))
        return false;
    registro.constante(u"2");
    registro.constante(Cnpj);
    registro.constante(CodigoReceita);
    registro.constante(u"1"); // natural person
    registro.constante(u"000");
    if (!registro.texto(pessoa.cpf, Cpf.width, Cpf.fill) ||
        !registro.texto(pessoa.nome, Nome.width, Nome.fill))
        return false;
    for (const DirfSomaMensal *soma : meses) {
        if (!soma) {
            registro.zeros(3);
            continue;
        }
        if (!registro.valor(soma->bruto) || !registro.valor(soma->previdencia + soma->inss) ||
            !registro.valor(soma->ir))
            return false;
    }
    registro.zeros(3);
    registro.constante(u"0");
    registro.brancos(Brancos.width);
    registro.constante(u"9");
    return true;
}

bool isentoDireto(char *destino, const DirfSomaMensal &pessoa,
                  const std::array<const DirfSomaMensal *, 12> &meses)
{
    Direto registro(destino);
    if (!registro.texto(pessoa.cpf, Cpf.width, Cpf.fill))
        return false;
    registro.constante(u"|");
    if (!registro.texto(pessoa.nome, Nome.width, Nome.fill))
        return false;
    for (const DirfSomaMensal *soma : meses) {
        registro.constante(u"|");
        if (!soma)
            registro.zeros(1);
        else if (!registro.valor(soma->bruto))
            return false;
    }
    registro.constante(u"*");
    return true;
}

} // namespace

QString dirfValor(const Money &valor, const QString &campo, const QString &dono)
{
    const qint64 centavos = valor.toCents(RoundingMode::TowardZero);
    const QString digitos = QString::number(centavos);
    if (centavos < 0)
        throw RecordWidthError(QStringLiteral("O campo \"%1\" de %2 é negativo (%3), e o leiaute da DIRF "
                                              "só aceita valores positivos.")
                                   .arg(campo, dono, valor.toString()));
    if (digitos.size() > DirfLeiaute::DigitosValor)
        throw RecordWidthError(
            QStringLiteral("O campo \"%1\" de %2 tem %3 dígitos, mais que os %4 do leiaute: "
                           "\"%5\".")
                .arg(campo, dono)
                .arg(digitos.size())
                .arg(DirfLeiaute::DigitosValor)
                .arg(digitos));
    return digitos.rightJustified(DirfLeiaute::DigitosValor, QLatin1Char('0'));
}

void dirfGravarTributavel(const QList<DirfSomaMensal> &somas, FixedWidthFile &arquivo,
                          const std::function<void(int)> &progresso)
{
    const QString zeros(DirfLeiaute::DigitosValor, QLatin1Char('0'));
    arquivo.reserve(qsizetype(dirfPessoas(somas)) * (DirfLeiaute::LarguraTributavel + 2));
    int sequencia = 0;
    porCpf(somas, progresso, [&](const DirfSomaMensal &pessoa, const auto &meses) {
        ++sequencia;
        if (arquivo.appendInPlace(DirfLeiaute::LarguraTributavel, [&](char *destino) {
                return tributavelDireto(destino, sequencia, pessoa, meses);
            }))
            return;
        const QString quem = dono(pessoa);
        FixedWidthRecord registro(quem, DirfLeiaute::LarguraTributavel);
        registro.add(Sequencial, QString::number(sequencia));
        addConstante(registro, QStringLiteral("2"));
        addConstante(registro, Cnpj);
        addConstante(registro, CodigoReceita);
        addConstante(registro, QStringLiteral("1")); // natural person
        addConstante(registro, QStringLiteral("000"));
        registro.add(Cpf, pessoa.cpf).add(Nome, pessoa.nome);
        for (int mes = 1; mes <= 12; ++mes) {
            const DirfSomaMensal *soma = meses[size_t(mes - 1)];
            if (!soma) {
                registro.add(Valor, zeros).add(Valor, zeros).add(Valor, zeros);
                continue;
            }
            const QString deMes = QStringLiteral(" de ") + nomeDoMes(mes);
            registro.add(Valor,
                         dirfValor(soma->bruto, QStringLiteral("Rendimento tributável") + deMes, quem));
            registro.add(Valor,
                         dirfValor(soma->previdencia + soma->inss, QStringLiteral("Deduções") + deMes, quem));
            registro.add(Valor, dirfValor(soma->ir, QStringLiteral("Imposto retido") + deMes, quem));
        }
        // Thirteenth salary, which this system never pays.
        registro.add(Valor, zeros).add(Valor, zeros).add(Valor, zeros);
        addConstante(registro, QStringLiteral("0"));
        registro.add(Brancos, QString());
        addConstante(registro, QStringLiteral("9"));
        arquivo.append(registro.text(), quem);
    });
    arquivo.finish();
}

void dirfGravarIsento(const QList<DirfSomaMensal> &somas, FixedWidthFile &arquivo,
                      const std::function<void(int)> &progresso)
{
    const QString zeros(DirfLeiaute::DigitosValor, QLatin1Char('0'));
    const QString barra = QStringLiteral("|");
    arquivo.reserve(qsizetype(dirfPessoas(somas)) * (DirfLeiaute::LarguraIsento + 2));
    porCpf(somas, progresso, [&](const DirfSomaMensal &pessoa, const auto &meses) {
        if (arquivo.appendInPlace(DirfLeiaute::LarguraIsento,
                                  [&](char *destino) { return isentoDireto(destino, pessoa, meses); }))
            return;
        const QString quem = dono(pessoa);
        FixedWidthRecord registro(quem, DirfLeiaute::LarguraIsento);
        registro.add(Cpf, pessoa.cpf);
        addConstante(registro, barra);
        registro.add(Nome, pessoa.nome);
        for (int mes = 1; mes <= 12; ++mes) {
            const DirfSomaMensal *soma = meses[size_t(mes - 1)];
            addConstante(registro, barra);
            registro.add(
                Valor,
                soma ? dirfValor(soma->bruto, QStringLiteral("Rendimento isento de ") + nomeDoMes(mes), quem)
                     : zeros);
        }
        addConstante(registro, QStringLiteral("*"));
        arquivo.append(registro.text(), quem);
    });
    arquivo.finish();
}

QByteArray dirfArquivoTributavel(const QList<DirfSomaMensal> &somas)
{
    FixedWidthFile arquivo;
    dirfGravarTributavel(somas, arquivo);
    return arquivo.bytes();
}

QByteArray dirfArquivoIsento(const QList<DirfSomaMensal> &somas)
{
    FixedWidthFile arquivo;
    dirfGravarIsento(somas, arquivo);
    return arquivo.bytes();
}

int dirfPessoas(const QList<DirfSomaMensal> &somas)
{
    int pessoas = 0;
    for (qsizetype i = 0; i < somas.size(); ++i) {
        if (i == 0 || somas.at(i).cpf != somas.at(i - 1).cpf)
            ++pessoas;
    }
    return pessoas;
}

} // namespace kelm
