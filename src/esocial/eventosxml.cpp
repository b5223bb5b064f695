#include "esocial/eventosxml.h"

#include <QXmlStreamWriter>

namespace kelm::esocial
{

namespace
{

const QString Leiaute = QStringLiteral("v_S_01_03_00");

class Evento
{
public:
    Evento(const QString &evento, const QString &id)
        : m_xml(&m_bytes)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("eSocial"));
        m_xml.writeDefaultNamespace(
            QStringLiteral("http://www.esocial.gov.br/schema/evt/%1/%2").arg(evento, Leiaute));
        m_xml.writeStartElement(evento);
        m_xml.writeAttribute(QStringLiteral("Id"), id);
    }
    void abre(const QString &nome) { m_xml.writeStartElement(nome); }
    void fecha() { m_xml.writeEndElement(); }
    void campo(const QString &nome, const QString &valor) { m_xml.writeTextElement(nome, valor); }
    void campo(const QString &nome, int valor) { campo(nome, QString::number(valor)); }
    QByteArray fim()
    {
        m_xml.writeEndDocument();
        return m_bytes;
    }

    // ideEvento of the periodic events (S-1200 with indApuracao, S-1210 without).
    void ideEventoPeriodico(const Configuracao &c, const IdentificacaoEvento &ide, const QString &perApur,
                            bool indApuracao)
    {
        abre(QStringLiteral("ideEvento"));
        campo(QStringLiteral("indRetif"), ide.indRetif);
        if (ide.indRetif == 2)
            campo(QStringLiteral("nrRecibo"), ide.nrRecibo);
        if (indApuracao)
            campo(QStringLiteral("indApuracao"), 1); // mensal
        campo(QStringLiteral("perApur"), perApur);
        campo(QStringLiteral("tpAmb"), c.tpAmb);
        campo(QStringLiteral("procEmi"), 1); // aplicativo do empregador
        campo(QStringLiteral("verProc"), c.verProc);
        fecha();
    }
    void ideEmpregador(const Configuracao &c)
    {
        abre(QStringLiteral("ideEmpregador"));
        campo(QStringLiteral("tpInsc"), 1);
        campo(QStringLiteral("nrInsc"), c.nrInsc());
        fecha();
    }

private:
    QByteArray m_bytes;
    QXmlStreamWriter m_xml;
};

} // namespace

QString textoValor(const Money &valor)
{
    return valor.toPlainString(2).replace(u',', u'.');
}

QByteArray xmlS1010(const Configuracao &c, const IdentificacaoEvento &ide, const Rubrica &r,
                    const QString &iniValid, bool alteracao)
{
    Evento e(QStringLiteral("evtTabRubrica"), ide.id);
    e.abre(QStringLiteral("ideEvento"));
    e.campo(QStringLiteral("tpAmb"), c.tpAmb);
    e.campo(QStringLiteral("procEmi"), 1);
    e.campo(QStringLiteral("verProc"), c.verProc);
    e.fecha();
    e.ideEmpregador(c);
    e.abre(QStringLiteral("infoRubrica"));
    e.abre(alteracao ? QStringLiteral("alteracao") : QStringLiteral("inclusao"));
    e.abre(QStringLiteral("ideRubrica"));
    e.campo(QStringLiteral("codRubr"), r.codRubr);
    e.campo(QStringLiteral("ideTabRubr"), r.ideTabRubr);
    e.campo(QStringLiteral("iniValid"), iniValid);
    e.fecha();
    e.abre(QStringLiteral("dadosRubrica"));
    e.campo(QStringLiteral("dscRubr"), r.dscRubr);
    e.campo(QStringLiteral("natRubr"), r.natRubr);
    e.campo(QStringLiteral("tpRubr"), r.tpRubr);
    e.campo(QStringLiteral("codIncCP"), r.codIncCP);
    e.campo(QStringLiteral("codIncIRRF"), r.codIncIRRF);
    e.campo(QStringLiteral("codIncFGTS"), r.codIncFGTS);
    e.fecha();
    e.fecha();
    e.fecha();
    return e.fim();
}

QByteArray xmlS1200(const Configuracao &c, const IdentificacaoEvento &ide, const QString &perApur,
                    const RemuneracaoTrabalhador &t, const QList<Rubrica> &rubricas)
{
    Evento e(QStringLiteral("evtRemun"), ide.id);
    e.ideEventoPeriodico(c, ide, perApur, true);
    e.ideEmpregador(c);
    e.abre(QStringLiteral("ideTrabalhador"));
    e.campo(QStringLiteral("cpfTrab"), t.cpf);
    if (t.indMV != 0) {
        e.abre(QStringLiteral("infoMV"));
        e.campo(QStringLiteral("indMV"), t.indMV);
        for (const OutroEmprego &o : t.outrosEmpregos) {
            e.abre(QStringLiteral("remunOutrEmpr"));
            e.campo(QStringLiteral("tpInsc"), o.nrInsc.size() == 11 ? 2 : 1);
            e.campo(QStringLiteral("nrInsc"), o.nrInsc);
            e.campo(QStringLiteral("codCateg"), o.codCateg);
            e.campo(QStringLiteral("vlrRemunOE"), textoValor(o.valor));
            e.fecha();
        }
        e.fecha();
    }
    // No S-2300 is sent for these workers: the complementary identification goes here.
    e.abre(QStringLiteral("infoComplem"));
    e.campo(QStringLiteral("nmTrab"), t.nome);
    e.campo(QStringLiteral("dtNascto"), t.nascimento.toString(Qt::ISODate));
    e.fecha();
    e.fecha();
    for (const Demonstrativo &d : t.demonstrativos) {
        e.abre(QStringLiteral("dmDev"));
        e.campo(QStringLiteral("ideDmDev"), d.ideDmDev);
        e.campo(QStringLiteral("codCateg"), d.codCateg);
        e.abre(QStringLiteral("infoPerApur"));
        e.abre(QStringLiteral("ideEstabLot"));
        e.campo(QStringLiteral("tpInsc"), 1);
        e.campo(QStringLiteral("nrInsc"), c.estabelecimento());
        e.campo(QStringLiteral("codLotacao"), c.codLotacao);
        e.abre(QStringLiteral("remunPerApur"));
        for (const ValorRubrica &v : d.valores) {
            const Rubrica *r = &rubricaDe(rubricas, v.tipo);
            e.abre(QStringLiteral("itensRemun"));
            e.campo(QStringLiteral("codRubr"), r->codRubr);
            e.campo(QStringLiteral("ideTabRubr"), r->ideTabRubr);
            e.campo(QStringLiteral("vrRubr"), textoValor(v.valor));
            e.campo(QStringLiteral("indApurIR"), 0); // normal
            e.fecha();
        }
        e.fecha();
        e.fecha();
        e.fecha();
        e.fecha();
    }
    return e.fim();
}

QByteArray xmlS1210(const Configuracao &c, const IdentificacaoEvento &ide, const QString &perApur,
                    const QString &cpf, const QList<Demonstrativo> &pagamentos)
{
    Evento e(QStringLiteral("evtPgtos"), ide.id);
    e.ideEventoPeriodico(c, ide, perApur, false);
    e.ideEmpregador(c);
    e.abre(QStringLiteral("ideBenef"));
    e.campo(QStringLiteral("cpfBenef"), cpf);
    for (const Demonstrativo &d : pagamentos) {
        e.abre(QStringLiteral("infoPgto"));
        e.campo(QStringLiteral("dtPgto"), d.dtPgto.toString(Qt::ISODate));
        e.campo(QStringLiteral("tpPgto"), 1); // remuneração declarada em S-1200
        e.campo(QStringLiteral("perRef"), d.perApur);
        e.campo(QStringLiteral("ideDmDev"), d.ideDmDev);
        e.campo(QStringLiteral("vrLiq"), textoValor(d.liquido));
        e.fecha();
    }
    e.fecha();
    return e.fim();
}

} // namespace kelm::esocial
