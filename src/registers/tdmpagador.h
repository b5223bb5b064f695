#pragma once

#include "common/fielderror.h"
#include "db/storedrows.h"
#include "session/sessionaudit.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace kelm
{

// Captions of the payer's fields: a refused check names the field by its caption.
namespace CampoPagador
{
inline const QString Cnpj = QStringLiteral("CNPJ");
inline const QString Identificacao = QStringLiteral("Identificação do Pagador");
inline const QString Nome = QStringLiteral("Nome do Pagador");
inline const QString Endereco = QStringLiteral("Endereço");
inline const QString Numero = QStringLiteral("Número");
inline const QString Complemento = QStringLiteral("Complemento");
inline const QString Cidade = QStringLiteral("Cidade");
inline const QString Uf = QStringLiteral("Estado");
inline const QString Cep = QStringLiteral("CEP");
inline const QString Banco = QStringLiteral("Banco");
inline const QString NomeBanco = QStringLiteral("Nome do Banco");
inline const QString Agencia = QStringLiteral("Agência");
inline const QString Conta = QStringLiteral("Conta");
inline const QString Dac = QStringLiteral("DAC");
} // namespace CampoPagador

// One row of tbl_pagador as the window edits it. CNPJ and CEP may carry punctuation
// here; they are stored as digits only.
struct Pagador {
    std::optional<qint64> codigo; // none until the row is written
    QString cnpj;
    QString identificacao;
    QString nome;
    QString endereco;
    QString numero;
    QString complemento;
    QString cidade;
    QString uf;
    QString cep;
    QString banco;
    QString nomeBanco;
    QString agencia;
    QString conta;
    QString dac;
    bool operator==(const Pagador &) const = default;
};

// The payers register: the paying entities whose account the consolidator file pays from.
class TdmPagador
{
public:
    // `audit` records every insert, change and deletion (none by default).
    explicit TdmPagador(QSqlDatabase db, SessionAudit audit = {});

    // Every payer in table order.
    QList<Pagador> listar() const;

    // A new payer starts at BANERJ, bank "029".
    static Pagador novo();

    // The CNPJ check of the field and of the save: a comma, which the check digits cannot
    // read, makes the CNPJ invalid like any other bad digit.
    static bool cnpjValido(const QString &cnpj);
    // The bank as the field leaves it: blanks removed and, when something was typed,
    // left-padded with zeros to three digits.
    static QString bancoAoSair(const QString &banco);
    // "99.999.999/9999-99" from the 14 stored digits; other text as it is.
    static QString cnpjFormatado(const QString &digitos);

    // Cleans the bank fields, checks the account's check digit, then runs the record checks
    // in order. On success the payer is written (a new one gets its code) and `pagador`
    // holds the stored values; on a refusal nothing is written and `pagador` is untouched.
    // Database failures raise DbError.
    std::optional<FieldError> salvar(Pagador &pagador);

    // The record checks alone, in their order, on a payer whose bank fields are already
    // cleaned; branch and account come back padded to 5 and 12 digits.
    std::optional<FieldError> verificar(Pagador &pagador) const;

    // A payer another workstation changed or deleted since listar() read it raises
    // EditConflict from salvar() and excluir(), and nothing is written.
    // Refused with DbError while a payroll sheet is charged to the payer.
    void excluir(qint64 codigo);

private:
    QSqlDatabase m_db;
    SessionAudit m_audit;
    mutable StoredRows m_lidos; // as listar() read them
};

} // namespace kelm
