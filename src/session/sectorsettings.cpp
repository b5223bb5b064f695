#include "session/sectorsettings.h"

#include "db/sqlquery.h"
#include "session/sessionaudit.h"

#include <QStringList>
#include <optional>

namespace kelm
{

namespace
{

QString eventoSetor(const std::optional<SectorInfo> &antes, const SectorInfo &depois)
{
    if (!antes)
        return QStringLiteral("INCLUSÃO das Informações do Setor: %1 ;").arg(depois.nome);
    QStringList campos;
    if (antes->nome != depois.nome)
        campos.append(QStringLiteral("Nome (antes %1)").arg(antes->nome));
    if (antes->endereco != depois.endereco)
        campos.append(QStringLiteral("Endereço"));
    if (antes->telefone != depois.telefone)
        campos.append(QStringLiteral("Telefone (antes %1)").arg(antes->telefone));
    return QStringLiteral("ALTERAÇÃO das Informações do Setor: %1").arg(depois.nome) + eventoCampos(campos) +
           QStringLiteral(" ;");
}

} // namespace

SectorSettings::SectorSettings(QSqlDatabase db, SessionAudit audit)
    : m_db(std::move(db))
    , m_audit(audit)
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
    SqlQuery stored(m_db,
                    QStringLiteral("SELECT rowid, nome_setor, endereco_setor, telefone_setor FROM tbl_setor\n"
                                   "ORDER BY rowid LIMIT 1"));
    stored.exec();
    QVariant first;
    std::optional<SectorInfo> before;
    if (stored.next()) {
        first = stored.value(0);
        before =
            SectorInfo{stored.value(1).toString(), stored.value(2).toString(), stored.value(3).toString()};
    }
    stored.finish();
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
    m_audit.record(eventoSetor(before, row));
    tx.commit();
}

bool SectorSettings::dispensaIrAte10() const
{
    SqlQuery query(m_db, QStringLiteral("SELECT dispensaIrAte10 FROM tbl_setor ORDER BY rowid LIMIT 1"));
    query.exec();
    return query.next() && query.value(0).toInt() != 0;
}

void SectorSettings::setDispensaIrAte10(bool dispensa)
{
    Transaction tx(m_db);
    SqlQuery stored(m_db, QStringLiteral("SELECT rowid FROM tbl_setor ORDER BY rowid LIMIT 1"));
    stored.exec();
    const QVariant first = stored.next() ? stored.value(0) : QVariant();
    stored.finish();
    if (first.isValid())
        SqlQuery(m_db,
                 QStringLiteral("UPDATE tbl_setor SET dispensaIrAte10 = :pDispensa WHERE rowid = :pRowid"))
            .bind({{QStringLiteral("pDispensa"), dispensa ? 1 : 0}, {QStringLiteral("pRowid"), first}})
            .exec();
    else
        SqlQuery(m_db, QStringLiteral("INSERT INTO tbl_setor (dispensaIrAte10) VALUES (:pDispensa)"))
            .bind(QStringLiteral("pDispensa"), dispensa ? 1 : 0)
            .exec();
    m_audit.record(
        QStringLiteral("ALTERAÇÃO das Informações do Setor: Dispensar retenção de IR até R$ 10,00: %1 ;")
            .arg(dispensa ? QStringLiteral("sim") : QStringLiteral("não")));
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
