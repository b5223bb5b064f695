#pragma once

// Which eSocial worker category each register type is declared under (Tabela 01), whether
// KELM declares it at all, and the sector's rubric for each kind of amount it pays or
// withholds (with its Tabela 03 nature and incidences). The defaults are written once and
// then belong to the administrator.
#include "session/sessionaudit.h"

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

namespace kelm::esocial
{

struct CategoriaTipo {
    QString tipoCadastro;
    int codCateg = 0;
    bool declarar = true; // false: the main payroll declares these people
    bool operator==(const CategoriaTipo &) const = default;
};

// The kinds of amount an item carries.
enum class TipoValor { Bruto, Inss, Ir, Pensao, Faltas, OutrosDescontos, DescSindical, DescPrevidencia };

struct Rubrica {
    TipoValor tipo = TipoValor::Bruto;
    QString codRubr;
    QString ideTabRubr;
    QString dscRubr;
    int natRubr = 0;
    int tpRubr = 1; // 1 vencimento, 2 desconto
    QString codIncCP;
    QString codIncIRRF;
    QString codIncFGTS;
    bool operator==(const Rubrica &) const = default;
};

QList<TipoValor> tiposValor();
QString chaveTipoValor(TipoValor tipo); // the stored key: "BRUTO", "INSS", ...

// The rubric mapped to a kind of amount; a kind with none (a mapping row deleted by hand) is
// refused with its key instead of being read past the list's end.
const Rubrica &rubricaDe(const QList<Rubrica> &rubricas, TipoValor tipo);

// The default category of a register type, and whether it is declared: the organisation's
// own servants are declared by the main payroll.
CategoriaTipo categoriaPadrao(const QString &tipoCadastro);
QList<Rubrica> rubricasPadrao();

class Mapeamento
{
public:
    explicit Mapeamento(QSqlDatabase db, SessionAudit audit = {});

    // Writes the default row of every register type and kind of amount that has none, with
    // one audit event naming how many; returns that number.
    int garantirPadroes();

    QMap<QString, CategoriaTipo> categorias() const;
    QList<Rubrica> rubricas() const;

    void gravarCategoria(const CategoriaTipo &categoria);
    void gravarRubrica(const Rubrica &rubrica);

private:
    QSqlDatabase m_db;
    SessionAudit m_audit;
};

} // namespace kelm::esocial
