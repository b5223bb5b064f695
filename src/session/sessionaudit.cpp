#include "session/sessionaudit.h"

#include "db/sqlquery.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kelm
{

void SessionAudit::record(const QString &evento) const
{
    if (m_dm)
        m_dm->RegistraEvento(evento, m_dm->usuarioAtual());
}

void SessionAudit::recordTogether(const QString &evento, const std::function<void()> &change) const
{
    if (!m_dm) {
        change();
        return;
    }
    Transaction transaction(m_dm->connection());
    record(evento);
    change();
    transaction.commit();
}

QString eventoArquivo(const QString &path)
{
    const QFileInfo file(path);
    return file.fileName() + QStringLiteral(" - pasta ") + QDir::toNativeSeparators(file.absolutePath());
}

QString eventoPessoa(const QString &nome, const QString &cpf)
{
    static const QRegularExpression digitos(QStringLiteral("^(\\d{3})(\\d{3})(\\d{3})(\\d{2})$"));
    const QString guardado = cpf.trimmed();
    const auto partes = digitos.match(guardado);
    const QString mostrado = partes.hasMatch() ? QStringLiteral("%1.%2.%3-%4")
                                                     .arg(partes.captured(1), partes.captured(2),
                                                          partes.captured(3), partes.captured(4))
                                               : guardado;
    // A CPF without a register row still names the record on its own.
    if (nome.trimmed().isEmpty())
        return QStringLiteral("CPF ") + mostrado;
    return nome.trimmed() + QStringLiteral(" - CPF ") + mostrado;
}

QString eventoCampos(const QStringList &campos)
{
    return campos.isEmpty() ? QString() : QStringLiteral(" - campos: ") + campos.join(QStringLiteral(", "));
}

} // namespace kelm
