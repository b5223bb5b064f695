#include "esocial/mapeamento.h"

#include "common/kelmerror.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"

#include <QStringList>
#include <algorithm>

namespace kelm::esocial
{

namespace
{

void inserirCategoria(const QSqlDatabase &db, const CategoriaTipo &c)
{
    SqlQuery(db, QStringLiteral("INSERT INTO tbl_esocial_categoria (cod_tipocadastro, codCateg, declarar) "
                                "VALUES (:t, :c, :d)"))
        .bind({{QStringLiteral("t"), c.tipoCadastro},
               {QStringLiteral("c"), c.codCateg},
               {QStringLiteral("d"), c.declarar ? 1 : 0}})
        .exec();
}

void inserirRubrica(const QSqlDatabase &db, const Rubrica &r)
{
    SqlQuery(db,
             QStringLiteral("INSERT INTO tbl_esocial_rubrica (tipo_valor, codRubr, ideTabRubr, dscRubr, "
                            "natRubr, tpRubr, codIncCP, codIncIRRF, codIncFGTS) VALUES (:k, :c, :i, :d, :n, "
                            ":t, :cp, :ir, :fg)"))
        .bind({{QStringLiteral("k"), chaveTipoValor(r.tipo)},
               {QStringLiteral("c"), r.codRubr},
               {QStringLiteral("i"), r.ideTabRubr},
               {QStringLiteral("d"), r.dscRubr},
               {QStringLiteral("n"), r.natRubr},
               {QStringLiteral("t"), r.tpRubr},
               {QStringLiteral("cp"), r.codIncCP},
               {QStringLiteral("ir"), r.codIncIRRF},
               {QStringLiteral("fg"), r.codIncFGTS}})
        .exec();
}

void executar(const QSqlDatabase &db, const SessionAudit &audit, const QString &evento,
              const std::function<void()> &mudanca)
{
    if (audit.recording()) {
        audit.recordTogether(evento, mudanca);
        return;
    }
    Transaction tx(db);
    mudanca();
    tx.commit();
}

} // namespace

QList<TipoValor> tiposValor()
{
    return {TipoValor::Bruto,        TipoValor::Inss,           TipoValor::Ir,
            TipoValor::Pensao,       TipoValor::Faltas,         TipoValor::OutrosDescontos,
            TipoValor::DescSindical, TipoValor::DescPrevidencia};
}

const Rubrica &rubricaDe(const QList<Rubrica> &rubricas, TipoValor tipo)
{
    const auto found =
        std::find_if(rubricas.begin(), rubricas.end(), [&](const Rubrica &r) { return r.tipo == tipo; });
    if (found == rubricas.end())
        throw KelmError(
            QStringLiteral("O tipo de valor %1 não tem rubrica do eSocial; confira os mapeamentos.")
                .arg(chaveTipoValor(tipo)));
    return *found;
}

QString chaveTipoValor(TipoValor tipo)
{
    switch (tipo) {
    case TipoValor::Bruto:
        return QStringLiteral("BRUTO");
    case TipoValor::Inss:
        return QStringLiteral("INSS");
    case TipoValor::Ir:
        return QStringLiteral("IR");
    case TipoValor::Pensao:
        return QStringLiteral("PENSAO");
    case TipoValor::Faltas:
        return QStringLiteral("FALTAS");
    case TipoValor::OutrosDescontos:
        return QStringLiteral("OUTROS");
    case TipoValor::DescSindical:
        return QStringLiteral("SINDICAL");
    case TipoValor::DescPrevidencia:
        return QStringLiteral("PREVIDENCIA");
    }
    return {};
}

// Tabela 01 of the layout: 701 contribuinte individual autônomo, 901 estagiário, 902 médico
// residente, 903 bolsista (Lei 8.958/1994), 906 beneficiário de serviço civil voluntário is
// not used. A type not named here is a contribuinte individual (701), the conservative choice
// for a person paid for a service; the administrator confirms or changes it.
CategoriaTipo categoriaPadrao(const QString &tipo)
{
    namespace T = TipoCadastro;
    if (tipo.startsWith(QStringLiteral("SERVIDOR")))
        return {tipo, 301, false}; // servidor público titular de cargo efetivo: the main payroll declares it
    if (tipo == T::ResidenteMedico || tipo == T::ResidenteAreaSaude)
        return {tipo, 902, true};
    if (tipo == T::Estagiario || tipo == T::Internato || tipo == T::ResidenteJuridico)
        return {tipo, 901, true};
    if (tipo.startsWith(QStringLiteral("BOLSISTA")))
        return {tipo, 903, true};
    if (tipo == T::Pensionista)
        return {tipo, 701, false}; // alimony receivers are declared in the payer's S-1210
    return {tipo, 701, true};
}

// Tabela 03 natures: 3501 remuneração por prestação de serviços, 9201 contribuição
// previdenciária, 9203 imposto de renda retido na fonte, 9213 pensão alimentícia, 9207
// faltas, 9231 contribuição sindical, 9219 previdência complementar, 9299 outros descontos.
// Incidences: codIncCP 11 (base mensal), 31 (desconto do segurado); codIncIRRF 11 (rendimento
// tributável mensal), 31 (retenção mensal), 51 (pensão alimentícia), 9 (não rendimento).
QList<Rubrica> rubricasPadrao()
{
    const QString tabela = QStringLiteral("KELM");
    return {
        {TipoValor::Bruto, QStringLiteral("KELM001"), tabela, QStringLiteral("Remuneração bruta"), 3501, 1,
         QStringLiteral("11"), QStringLiteral("11"), QStringLiteral("00")},
        {TipoValor::Inss, QStringLiteral("KELM101"), tabela,
         QStringLiteral("Contribuição previdenciária (INSS)"), 9201, 2, QStringLiteral("31"),
         QStringLiteral("41"), QStringLiteral("00")},
        {TipoValor::Ir, QStringLiteral("KELM102"), tabela, QStringLiteral("Imposto de renda retido na fonte"),
         9203, 2, QStringLiteral("00"), QStringLiteral("31"), QStringLiteral("00")},
        {TipoValor::Pensao, QStringLiteral("KELM103"), tabela, QStringLiteral("Pensão alimentícia"), 9213, 2,
         QStringLiteral("00"), QStringLiteral("51"), QStringLiteral("00")},
        {TipoValor::Faltas, QStringLiteral("KELM104"), tabela, QStringLiteral("Faltas"), 9207, 2,
         QStringLiteral("11"), QStringLiteral("11"), QStringLiteral("00")},
        {TipoValor::OutrosDescontos, QStringLiteral("KELM105"), tabela, QStringLiteral("Outros descontos"),
         9299, 2, QStringLiteral("00"), QStringLiteral("9"), QStringLiteral("00")},
        {TipoValor::DescSindical, QStringLiteral("KELM106"), tabela, QStringLiteral("Contribuição sindical"),
         9231, 2, QStringLiteral("00"), QStringLiteral("9"), QStringLiteral("00")},
        {TipoValor::DescPrevidencia, QStringLiteral("KELM107"), tabela,
         QStringLiteral("Contribuição de previdência própria"), 9219, 2, QStringLiteral("00"),
         QStringLiteral("46"), QStringLiteral("00")},
    };
}

Mapeamento::Mapeamento(QSqlDatabase db, SessionAudit audit)
    : m_db(std::move(db))
    , m_audit(audit)
{
}

int Mapeamento::garantirPadroes()
{
    QList<CategoriaTipo> categoriasNovas;
    SqlQuery tipos(m_db, QStringLiteral("SELECT t.cod_tipocadastro FROM tbl_tipocadastro t WHERE NOT EXISTS "
                                        "(SELECT 1 FROM tbl_esocial_categoria c WHERE c.cod_tipocadastro = "
                                        "t.cod_tipocadastro) ORDER BY t.cod_tipocadastro"));
    tipos.exec();
    while (tipos.next())
        categoriasNovas << categoriaPadrao(tipos.value(0).toString());
    QList<Rubrica> rubricasNovas;
    const QList<Rubrica> gravadas = rubricas();
    for (const Rubrica &r : rubricasPadrao())
        if (std::none_of(gravadas.begin(), gravadas.end(),
                         [&](const Rubrica &g) { return g.tipo == r.tipo; }))
            rubricasNovas << r;
    const int total = int(categoriasNovas.size() + rubricasNovas.size());
    if (total == 0)
        return 0;
    executar(m_db, m_audit,
             QStringLiteral("INCLUSÃO dos mapeamentos padrão do eSocial: %1 tipos de cadastro, %2 rubricas ;")
                 .arg(categoriasNovas.size())
                 .arg(rubricasNovas.size()),
             [&] {
                 for (const CategoriaTipo &c : categoriasNovas)
                     inserirCategoria(m_db, c);
                 for (const Rubrica &r : rubricasNovas)
                     inserirRubrica(m_db, r);
             });
    return total;
}

QMap<QString, CategoriaTipo> Mapeamento::categorias() const
{
    QMap<QString, CategoriaTipo> found;
    SqlQuery query(m_db,
                   QStringLiteral("SELECT cod_tipocadastro, codCateg, declarar FROM tbl_esocial_categoria"));
    query.exec();
    while (query.next())
        found.insert(query.value(0).toString(),
                     {query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt() != 0});
    return found;
}

QList<Rubrica> Mapeamento::rubricas() const
{
    QList<Rubrica> found;
    SqlQuery query(m_db, QStringLiteral("SELECT tipo_valor, codRubr, ideTabRubr, dscRubr, natRubr, tpRubr, "
                                        "codIncCP, codIncIRRF, codIncFGTS FROM tbl_esocial_rubrica"));
    query.exec();
    while (query.next()) {
        const QString chave = query.value(0).toString();
        for (TipoValor tipo : tiposValor())
            if (chaveTipoValor(tipo) == chave)
                found << Rubrica{tipo,
                                 query.value(1).toString(),
                                 query.value(2).toString(),
                                 query.value(3).toString(),
                                 query.value(4).toInt(),
                                 query.value(5).toInt(),
                                 query.value(6).toString(),
                                 query.value(7).toString(),
                                 query.value(8).toString()};
    }
    return found;
}

void Mapeamento::gravarCategoria(const CategoriaTipo &c)
{
    executar(m_db, m_audit,
             QStringLiteral("ALTERAÇÃO da categoria do eSocial do tipo de cadastro %1: %2%3 ;")
                 .arg(c.tipoCadastro)
                 .arg(c.codCateg)
                 .arg(c.declarar ? QString() : QStringLiteral(" (declarado pela folha principal)")),
             [&] {
                 SqlQuery(m_db,
                          QStringLiteral("DELETE FROM tbl_esocial_categoria WHERE cod_tipocadastro = :t"))
                     .bind(QStringLiteral("t"), c.tipoCadastro)
                     .exec();
                 inserirCategoria(m_db, c);
             });
}

void Mapeamento::gravarRubrica(const Rubrica &r)
{
    executar(m_db, m_audit,
             QStringLiteral("ALTERAÇÃO da rubrica do eSocial de %1: %2 natureza %3 ;")
                 .arg(chaveTipoValor(r.tipo), r.codRubr)
                 .arg(r.natRubr),
             [&] {
                 SqlQuery(m_db, QStringLiteral("DELETE FROM tbl_esocial_rubrica WHERE tipo_valor = :k"))
                     .bind(QStringLiteral("k"), chaveTipoValor(r.tipo))
                     .exec();
                 inserirRubrica(m_db, r);
             });
}

} // namespace kelm::esocial
