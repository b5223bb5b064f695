#pragma once

// The organisation's eSocial settings: who declares (CNPJ and legal nature), its tax
// classification, the environment, and the establishment and lotação the payments belong to.
#include "common/kelmerror.h"
#include "session/sessionaudit.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kelm::esocial
{

class ConfiguracaoErro : public KelmError
{
public:
    using KelmError::KelmError;
};

struct Configuracao {
    QString cnpj;             // 14 characters, no punctuation
    QString naturezaJuridica; // "NNN-N"
    QString classTrib;        // two digits (Tabela 08)
    int tpAmb = 2;            // 1 produção, 2 produção restrita
    QString cnpjEstab;        // the establishment; empty: the organisation's CNPJ
    QString codLotacao;       // as registered in S-1020
    QString verProc;          // the application's version in each event
    bool operator==(const Configuracao &) const = default;

    // ideEmpregador/nrInsc: the CNPJ's root of 8, or the full 14 for the natures the layout
    // names (101-5, 104-0, 107-4, 116-3, 134-1).
    QString nrInsc() const;
    QString estabelecimento() const { return cnpjEstab.isEmpty() ? cnpj : cnpjEstab; }
    // What is missing or wrong, one Portuguese sentence each; empty when the settings serve.
    QStringList problemas() const;
};

// The settings rows of tbl_esocial_config (one value per key).
class ConfiguracaoStore
{
public:
    explicit ConfiguracaoStore(QSqlDatabase db, SessionAudit audit = {});

    Configuracao ler() const;
    // Administrators only (the caller checks). Refuses settings with problems; writes them
    // with an audit event naming the fields changed, in one transaction.
    void gravar(const Configuracao &configuracao);

private:
    QSqlDatabase m_db;
    SessionAudit m_audit;
};

// The legal natures whose bodies declare with the full CNPJ.
bool naturezaComCnpjCompleto(const QString &naturezaJuridica);

} // namespace kelm::esocial
