#include "db/taxtableseed.h"

#include "db/sqlquery.h"
#include "util/money.h"

#include <QDate>
#include <vector>

namespace kelm
{

namespace
{

Money m(const char *invariant)
{
    return *Money::parseInvariant(QString::fromLatin1(invariant));
}

struct InssOficial {
    const char *vigencia;
    const char *teto;
};

// Contribuinte individual paid by a company: 11 % (Lei 8.212/1991, art. 30 § 4º: 20 % less the
// deduction limited to 9 %), withheld by the company (Lei 10.666/2003, art. 4º); the company's
// own 20 % (Lei 8.212/1991, art. 22, III); ceilings of the January Portarias Interministeriais
// MPS/MF.
const std::vector<InssOficial> &inssOficial()
{
    static const std::vector<InssOficial> rows = {
        {"2024-01-01", "7786.02"}, // Portaria Interministerial MPS/MF nº 2, de 11/01/2024
        {"2025-01-01", "8157.41"}, // Portaria Interministerial MPS/MF nº 6, de 10/01/2025
        {"2026-01-01", "8475.55"}, // Portaria Interministerial MPS/MF nº 13, de 09/01/2026
    };
    return rows;
}

struct FaixaOficial {
    const char *base;
    const char *aliquota;
    const char *deduzir;
};

struct FaixasOficiais {
    const char *vigencia;
    std::vector<FaixaOficial> faixas;
};

// Lei 11.482/2007, art. 1º, as amended: by Lei 14.663/2023 (from May 2023), Lei 14.848/2024
// (from February 2024) and Lei 15.191/2025 (from May 2025, kept in 2026 by Lei 15.270/2025).
const std::vector<FaixasOficiais> &faixasOficiais()
{
    static const std::vector<FaixasOficiais> rows = {
        {"2023-05-01",
         {{"2112.01", "7.5", "158.40"},
          {"2826.66", "15", "370.40"},
          {"3751.06", "22.5", "651.73"},
          {"4664.69", "27.5", "884.96"}}},
        {"2024-02-01",
         {{"2259.21", "7.5", "169.44"},
          {"2826.66", "15", "381.44"},
          {"3751.06", "22.5", "662.77"},
          {"4664.69", "27.5", "896.00"}}},
        {"2025-05-01",
         {{"2428.81", "7.5", "182.16"},
          {"2826.66", "15", "394.16"},
          {"3751.06", "22.5", "675.49"},
          {"4664.69", "27.5", "908.73"}}},
    };
    return rows;
}

struct ParametrosOficiais {
    const char *vigencia;
    const char *valores[6]; // simplified discount, exemption limit, maximum reduction, reduction
                            // limit, constant, percent of the income
};

// Simplified monthly discount: Lei 9.250/1995, art. 4º, III, § 1º (text of Lei 14.663/2023,
// then Lei 14.848/2024 and Lei 15.191/2025); reduction of Lei 15.270/2025 from January 2026.
const std::vector<ParametrosOficiais> &parametrosOficiais()
{
    static const std::vector<ParametrosOficiais> rows = {
        {"2023-05-01", {"528.00", "0", "0", "0", "0", "0"}},
        {"2024-02-01", {"564.80", "0", "0", "0", "0", "0"}},
        {"2025-05-01", {"607.20", "0", "0", "0", "0", "0"}},
        {"2026-01-01", {"607.20", "5000.00", "312.89", "7350.00", "978.62", "13.3145"}},
    };
    return rows;
}

// Dependant deduction: Lei 9.250/1995, art. 4º, III, as amended by Lei 13.149/2015.
constexpr const char *VigenciaDependente = "2015-04-01";
constexpr const char *ValorDependente = "189.59";

QString vigencia(const char *iso)
{
    return QString::fromLatin1(iso) + QStringLiteral(" 00:00:00");
}

QString exibida(const char *iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
}

// A rate without the zeros it does not need: "7,5", "13,3145", "11".
QString taxa(const Money &valor)
{
    QString texto = valor.toPlainString(4);
    while (texto.endsWith(u'0'))
        texto.chop(1);
    if (texto.endsWith(u','))
        texto.chop(1);
    return texto;
}

QList<QList<Money>> linhasDe(const QSqlDatabase &db, const QString &sql, const char *iso, int colunas)
{
    SqlQuery q(db, sql);
    q.bind(QStringLiteral("d"), QString::fromLatin1(iso)).exec();
    QList<QList<Money>> linhas;
    while (q.next()) {
        QList<Money> linha;
        for (int i = 0; i < colunas; ++i)
            linha.append(Money::fromSql(q.value(i)));
        linhas.append(linha);
    }
    return linhas;
}

QString mantida(const QString &tabela, const char *iso, const QString &oficial)
{
    return QStringLiteral("%1 de %2: mantido o que foi cadastrado, que difere do valor oficial (%3)")
        .arg(tabela, exibida(iso), oficial);
}

// Whether the official rows of one validity are still to be written: not when the table holds
// rows of that validity, which are kept (and reported when they differ from the official ones).
bool faltam(const QSqlDatabase &db, const QString &select, const char *iso,
            const QList<QList<Money>> &oficiais, const QString &tabela, const QString &oficial,
            QStringList &changes)
{
    const QList<QList<Money>> atual = linhasDe(db, select, iso, int(oficiais.first().size()));
    if (atual.isEmpty())
        return true;
    if (atual != oficiais)
        changes.append(mantida(tabela, iso, oficial));
    return false;
}

void seedInss(const QSqlDatabase &db, QStringList &changes)
{
    const Money aliquota = Money::fromReais(11);
    const Money encargo = Money::fromReais(20);
    const Money acidente = Money::fromReais(2);
    for (const InssOficial &row : inssOficial()) {
        const Money teto = m(row.teto);
        const QString oficial = QStringLiteral("teto %1, alíquota %2 %, encargo %3 %")
                                    .arg(teto.toString(), taxa(aliquota), taxa(encargo));
        if (!faltam(db,
                    QStringLiteral("SELECT tetoSalarioContribuir, aliquotaRecolher, encargoMerq FROM INSS "
                                   "WHERE substr(dataVigencia, 1, 10) = :d"),
                    row.vigencia, {{teto, aliquota, encargo}}, QStringLiteral("Tabela de INSS"), oficial,
                    changes))
            continue;
        SqlQuery(db,
                 QStringLiteral("INSERT INTO INSS (dataVigencia, tetoSalarioContribuir, aliquotaRecolher, "
                                "encargoMerq, segAcidenteTrab) VALUES (:d, :t, :a, :e, :s)"))
            .bind({{QStringLiteral("d"), vigencia(row.vigencia)},
                   {QStringLiteral("t"), teto.toSql()},
                   {QStringLiteral("a"), aliquota.toSql()},
                   {QStringLiteral("e"), encargo.toSql()},
                   {QStringLiteral("s"), acidente.toSql()}})
            .exec();
        changes.append(
            QStringLiteral("Tabela de INSS de %1 cadastrada: %2").arg(exibida(row.vigencia), oficial));
    }
}

void seedDependente(const QSqlDatabase &db, QStringList &changes)
{
    const Money valor = m(ValorDependente);
    const QString oficial = QStringLiteral("dedução por dependente %1").arg(valor.toString());
    if (!faltam(db, QStringLiteral("SELECT deduzirDependente FROM IR WHERE substr(dataVigencia, 1, 10) = :d"),
                VigenciaDependente, {{valor}}, QStringLiteral("Tabela de IR"), oficial, changes))
        return;
    SqlQuery(db, QStringLiteral("INSERT INTO IR (dataVigencia, deduzirDependente) VALUES (:d, :v)"))
        .bind({{QStringLiteral("d"), vigencia(VigenciaDependente)}, {QStringLiteral("v"), valor.toSql()}})
        .exec();
    changes.append(
        QStringLiteral("Tabela de IR de %1 cadastrada: %2").arg(exibida(VigenciaDependente), oficial));
}

void seedFaixas(const QSqlDatabase &db, QStringList &changes)
{
    for (const FaixasOficiais &grupo : faixasOficiais()) {
        QList<QList<Money>> oficiais;
        QStringList textos;
        for (const FaixaOficial &f : grupo.faixas) {
            oficiais.append({m(f.base), m(f.aliquota), m(f.deduzir)});
            textos.append(QStringLiteral("%1 %2 % %3")
                              .arg(m(f.base).toString(), taxa(m(f.aliquota)), m(f.deduzir).toString()));
        }
        const QString oficial = QStringLiteral("faixas ") + textos.join(QStringLiteral("; "));
        if (!faltam(db,
                    QStringLiteral("SELECT baseCalculo, aliquotaRecolher, deduzirIR FROM FaixaIR "
                                   "WHERE substr(dataVigencia, 1, 10) = :d ORDER BY baseCalculo"),
                    grupo.vigencia, oficiais, QStringLiteral("Faixas do IR"), oficial, changes))
            continue;
        for (const QList<Money> &f : oficiais)
            SqlQuery(db, QStringLiteral("INSERT INTO FaixaIR (dataVigencia, baseCalculo, aliquotaRecolher, "
                                        "deduzirIR) VALUES (:d, :b, :a, :x)"))
                .bind({{QStringLiteral("d"), vigencia(grupo.vigencia)},
                       {QStringLiteral("b"), f[0].toSql()},
                       {QStringLiteral("a"), f[1].toSql()},
                       {QStringLiteral("x"), f[2].toSql()}})
                .exec();
        changes.append(
            QStringLiteral("Faixas do IR de %1 cadastradas: %2").arg(exibida(grupo.vigencia), oficial));
    }
}

void seedParametros(const QSqlDatabase &db, QStringList &changes)
{
    for (const ParametrosOficiais &row : parametrosOficiais()) {
        QList<Money> oficiais;
        for (const char *v : row.valores)
            oficiais.append(m(v));
        QString oficial = QStringLiteral("desconto simplificado %1").arg(oficiais[0].toString());
        if (!oficiais[1].isZero())
            oficial +=
                QStringLiteral(", redução até %1 para rendimentos até %2, de %3 − %4 % do rendimento até %5")
                    .arg(oficiais[2].toString(), oficiais[1].toString(), oficiais[4].toString(),
                         taxa(oficiais[5]), oficiais[3].toString());
        if (!faltam(
                db,
                QStringLiteral("SELECT descontoSimplificado, limiteIsencao, reducaoMaxima, limiteReducao, "
                               "reducaoConstante, reducaoPercentual FROM ParametroIR "
                               "WHERE substr(dataVigencia, 1, 10) = :d"),
                row.vigencia, {oficiais}, QStringLiteral("Parâmetros do IR"), oficial, changes))
            continue;
        SqlQuery(db,
                 QStringLiteral("INSERT INTO ParametroIR (dataVigencia, descontoSimplificado, limiteIsencao, "
                                "reducaoMaxima, limiteReducao, reducaoConstante, reducaoPercentual) "
                                "VALUES (:d, :v0, :v1, :v2, :v3, :v4, :v5)"))
            .bind({{QStringLiteral("d"), vigencia(row.vigencia)},
                   {QStringLiteral("v0"), oficiais[0].toSql()},
                   {QStringLiteral("v1"), oficiais[1].toSql()},
                   {QStringLiteral("v2"), oficiais[2].toSql()},
                   {QStringLiteral("v3"), oficiais[3].toSql()},
                   {QStringLiteral("v4"), oficiais[4].toSql()},
                   {QStringLiteral("v5"), oficiais[5].toSql()}})
            .exec();
        changes.append(
            QStringLiteral("Parâmetros do IR de %1 cadastrados: %2").arg(exibida(row.vigencia), oficial));
    }
}

} // namespace

QStringList seedOfficialTaxTables(const QSqlDatabase &db)
{
    QStringList changes;
    Transaction tx(db);
    seedInss(db, changes);
    seedDependente(db, changes);
    seedFaixas(db, changes);
    seedParametros(db, changes);
    tx.commit();
    return changes;
}

} // namespace kelm
