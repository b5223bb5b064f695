#include "payroll/folhaaberta.h"

#include "db/sqlquery.h"

namespace kelm
{

void exigirFolhaAberta(const QSqlDatabase &db, int codFolha)
{
    const QVariant fechada =
        SqlQuery(db, QStringLiteral(
                         "SELECT coalesce(fechada_folha, 0) FROM tbl_folha WHERE cod_folha = :pCodFolha"))
            .bind(QStringLiteral("pCodFolha"), codFolha)
            .scalar();
    if (!fechada.isValid())
        throw FolhaFechada(QStringLiteral("A folha %1 não existe.").arg(codFolha));
    if (fechada.toInt() != 0)
        throw FolhaFechada(QStringLiteral("A folha %1 está fechada e seus itens não podem ser alterados. "
                                          "Só um administrador pode reabri-la.")
                               .arg(codFolha));
}

} // namespace kelm
