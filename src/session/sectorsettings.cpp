#include "session/sectorsettings.h"

#include "db/sqlquery.h"

namespace kelm
{

SectorSettings::SectorSettings(QSqlDatabase db)
    : m_db(std::move(db))
{
}

SectorInfo SectorSettings::read() const
{
    SqlQuery query(m_db, QStringLiteral("SELECT nome_setor, endereco_setor, telefone_setor FROM tbl_setor\n"
                                        "ORDER BY rowid LIMIT 1"));
    query.exec();
    if (!query.next())
        return {};
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
}

void SectorSettings::write(const SectorInfo &info)
{
    const SectorInfo row = normalise(info);
    // Immediate, so two copies saving into an empty table cannot both insert a row.
    Transaction tx(m_db);
    const QVariant first =
        SqlQuery(m_db, QStringLiteral("SELECT rowid FROM tbl_setor ORDER BY rowid LIMIT 1")).scalar();
    if (first.isValid()) {
        SqlQuery(m_db,
                 QStringLiteral("UPDATE tbl_setor SET nome_setor = :pNome, endereco_setor = :pEndereco,\n"
                                "telefone_setor = :pTelefone WHERE rowid = :pRowid"))
            .bind({{QStringLiteral("pNome"), row.nome},
                   {QStringLiteral("pEndereco"), row.endereco},
                   {QStringLiteral("pTelefone"), row.telefone},
                   {QStringLiteral("pRowid"), first}})
            .exec();
    } else {
        SqlQuery(m_db, QStringLiteral("INSERT INTO tbl_setor (nome_setor, endereco_setor, telefone_setor)\n"
                                      "VALUES (:pNome, :pEndereco, :pTelefone)"))
            .bind({{QStringLiteral("pNome"), row.nome},
                   {QStringLiteral("pEndereco"), row.endereco},
                   {QStringLiteral("pTelefone"), row.telefone}})
            .exec();
    }
    tx.commit();
}

SectorInfo SectorSettings::normalise(const SectorInfo &info)
{
    return {info.nome.toUpper().left(TamanhoNome), info.endereco.toUpper().left(TamanhoEndereco),
            telefoneDigits(info.telefone)};
}

QString SectorSettings::telefoneDigits(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits.left(DigitosTelefone);
}

} // namespace kelm
