#pragma once

// The XML of each event KELM writes, from plain values already checked (eventos.h checks
// them). One root <eSocial> in the event's namespace, the event element carrying its Id; the
// signature is appended later.
#include "esocial/configuracao.h"
#include "esocial/mapeamento.h"
#include "util/money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace kelm::esocial
{

struct ValorRubrica {
    TipoValor tipo;
    Money valor;
};

// One closed sheet of a person: a dmDev of the S-1200 and a payment of the S-1210.
struct Demonstrativo {
    int codFolha = 0;
    QString ideDmDev;
    int codCateg = 0;
    QString perApur; // the sheet's competence, AAAA-MM
    QDate dtPgto;    // the definitive payment date
    QList<ValorRubrica> valores;
    Money liquido;
};

// Remuneration the person received elsewhere in the competence (the INSS already withheld
// there is why KELM's own withholding is smaller).
struct OutroEmprego {
    QString nrInsc; // CNPJ (14) or CPF (11) of the other source
    int codCateg = 0;
    Money valor;
};

struct IdentificacaoEvento {
    QString id;
    int indRetif = 1;
    QString nrRecibo; // for indRetif 2
};

struct RemuneracaoTrabalhador {
    QString cpf;
    QString nome;
    QDate nascimento;
    int indMV = 0; // 0: no infoMV
    QList<OutroEmprego> outrosEmpregos;
    QList<Demonstrativo> demonstrativos;
};

QString textoValor(const Money &valor); // "1234.56"

QByteArray xmlS1010(const Configuracao &config, const IdentificacaoEvento &ide, const Rubrica &rubrica,
                    const QString &iniValid, bool alteracao);
QByteArray xmlS1200(const Configuracao &config, const IdentificacaoEvento &ide, const QString &perApur,
                    const RemuneracaoTrabalhador &trabalhador, const QList<Rubrica> &rubricas);
QByteArray xmlS1210(const Configuracao &config, const IdentificacaoEvento &ide, const QString &perApur,
                    const QString &cpf, const QList<Demonstrativo> &pagamentos);

} // namespace kelm::esocial
