#include "calculo/leiturafolha.h"

#include "calculo/isencaoirtipo.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "util/dates.h"

namespace kelm::calculo
{

namespace
{

// The mark of the last calculation, when the database has the table yet.
QString colunasMarca(const QSqlDatabase &db)
{
    if (temTabela(db, QStringLiteral("ItemCalculado")))
        return QStringLiteral(
            "(SELECT count(*) FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND c.cpf_cadpessoal = "
            "i.cpf_cadpessoal), "
            "(SELECT c.salbruto FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND c.cpf_cadpessoal = "
            "i.cpf_cadpessoal), "
            "(SELECT c.cod_tipocadastro FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND "
            "c.cpf_cadpessoal = i.cpf_cadpessoal), "
            "(SELECT c.descinss FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND c.cpf_cadpessoal = "
            "i.cpf_cadpessoal), "
            "(SELECT c.descir FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND c.cpf_cadpessoal = "
            "i.cpf_cadpessoal), "
            "(SELECT c.descpensao FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND c.cpf_cadpessoal "
            "= "
            "i.cpf_cadpessoal), "
            "(SELECT c.salliq FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND c.cpf_cadpessoal = "
            "i.cpf_cadpessoal), "
            "(SELECT c.dtCalculo FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND c.cpf_cadpessoal = "
            "i.cpf_cadpessoal)");
    return QStringLiteral("0, NULL, NULL, NULL, NULL, NULL, NULL, NULL");
}

struct ItemLido {
    QString cpf;
    QString nome;
    QString tipo;
    Money bruto;
    QVariant inss;
    Money ir;
    Money pensao;
    Money liquido;
    Money descPrev;
    Money descSind;
    Money outros;
    Money faltas;
    int dependentes = 0;
    bool marcado = false;
    Money marcaBruto;
    QString marcaTipo;
    QVariant marcaInss;
    Money marcaIr;
    Money marcaPensao;
    Money marcaLiquido;
    bool calculadoNestaFolha = false; // a copied sheet's marks carry no calculation date
};

QList<ItemLido> leLinhas(const QSqlDatabase &db, int codFolha)
{
    // Only the fixed alternative of colunasMarca() is spliced in; values are bound.
    SqlQuery q(db,
               QStringLiteral("SELECT i.cpf_cadpessoal, p.nome_cadpessoal, i.cod_tipocadastro, "
                              "i.salbruto_itemfolha, i.descinss_itemfolha, i.descir_itemfolha, "
                              "i.descpensao_itemfolha, i.salliq_itemfolha, i.descprev_itemfolha, "
                              "i.descsind_itemfolha, i.outrodesc_itemfolha, i.descfalta_itemfolha, "
                              "p.numdepend_cadpessoal, ") +
                   colunasMarca(db) +
                   QStringLiteral(" FROM tbl_itemfolha i LEFT JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = "
                                  "i.cpf_cadpessoal WHERE i.cod_folha = :f "
                                  "ORDER BY p.nome_cadpessoal, i.cpf_cadpessoal"));
    q.bind(QStringLiteral("f"), codFolha).exec();
    QList<ItemLido> itens;
    while (q.next()) {
        ItemLido it;
        it.cpf = q.value(0).toString();
        it.nome = q.value(1).toString();
        it.tipo = q.value(2).toString();
        it.bruto = Money::fromSql(q.value(3));
        it.inss = q.value(4);
        it.ir = Money::fromSql(q.value(5));
        it.pensao = Money::fromSql(q.value(6));
        it.liquido = Money::fromSql(q.value(7));
        it.descPrev = Money::fromSql(q.value(8));
        it.descSind = Money::fromSql(q.value(9));
        it.outros = Money::fromSql(q.value(10));
        it.faltas = Money::fromSql(q.value(11));
        it.dependentes = q.value(12).toInt();
        it.marcado = q.value(13).toInt() > 0;
        it.marcaBruto = Money::fromSql(q.value(14));
        it.marcaTipo = q.value(15).toString();
        it.marcaInss = q.value(16);
        it.marcaIr = Money::fromSql(q.value(17));
        it.marcaPensao = Money::fromSql(q.value(18));
        it.marcaLiquido = Money::fromSql(q.value(19));
        it.calculadoNestaFolha = !q.value(20).isNull();
        itens.append(it);
    }
    return itens;
}

// Amounts the last calculation did not write were typed elsewhere. A duplicated sheet
// carries its source's marks and amounts with the INSS left empty, so an empty INSS does
// not count as a change.
bool digitadoFora(const ItemLido &it)
{
    if (!it.marcado)
        return !(Money::fromSql(it.inss).isZero() && it.ir.isZero() && it.pensao.isZero() &&
                 it.liquido.isZero());
    if (!it.inss.isNull() && Money::fromSql(it.inss) != Money::fromSql(it.marcaInss))
        return true;
    return it.ir != it.marcaIr || it.pensao != it.marcaPensao || it.liquido != it.marcaLiquido;
}

QString anoMes(const QDate &data)
{
    return data.toString(QStringLiteral("yyyy-MM"));
}

// The gross of the person's items in other sheets paired with this one in Calculo or liquidated
// in the same month, of the types that bear INSS: what the month's ceiling already counted.
void leMesInss(const QSqlDatabase &db, const FolhaParaCalculo &folha, const RegrasTipos &regras,
               LinhaMemoria &linha)
{
    SqlQuery outras(db, QStringLiteral("SELECT cod_tipocadastro, salbruto_itemfolha, descfalta_itemfolha, "
                                       "descinss_itemfolha FROM tbl_itemfolha "
                                       "WHERE cpf_cadpessoal = :c AND cod_folha <> :f AND (cod_folha IN "
                                       "(SELECT codFolhaOutro FROM Calculo WHERE codFolhaCalc = :f) "
                                       "OR substr(dtliquid_folha, 1, 7) = :m)"));
    outras
        .bind({{QStringLiteral("c"), linha.cpf},
               {QStringLiteral("f"), folha.codigo},
               {QStringLiteral("m"), anoMes(folha.liquidacao)}})
        .exec();
    while (outras.next()) {
        const std::optional<RegraTipo> regra = regras.regra(outras.value(0).toString());
        if (!regra || !regra->inss)
            continue;
        const Money bruto = Money::fromSql(outras.value(1)) - Money::fromSql(outras.value(2));
        if (!bruto.isNegative())
            linha.brutoOutrasFolhas += bruto;
        linha.inssOutrasFolhas += Money::fromSql(outras.value(3));
    }
    SqlQuery externos(db, QStringLiteral("SELECT coalesce(sum(valorreceb_recebeextinss), 0), "
                                         "coalesce(sum(descInssExt), 0) FROM tbl_recebextinss "
                                         "WHERE cpf_cadpessoal = :c AND substr(dt_recebextinss, 1, 7) = :m"));
    externos.bind({{QStringLiteral("c"), linha.cpf}, {QStringLiteral("m"), anoMes(folha.liquidacao)}}).exec();
    if (externos.next()) {
        linha.brutoExterno = Money::fromSql(externos.value(0));
        linha.inssExterno = Money::fromSql(externos.value(1));
    }
    linha.entrada.baseInssJaUsadaNoMes = linha.brutoOutrasFolhas + linha.brutoExterno;
}

// The person's items in the other sheets of the same paying source paid in the same month,
// closed or calculated, of the types that bear IR: the month's sum the IR is taken on. A closed
// sheet is paid on its definitive date, an open one on its expected date.
void leMesIr(const QSqlDatabase &db, const FolhaParaCalculo &folha, const RegrasTipos &regras,
             LinhaMemoria &linha)
{
    const QString calculado =
        temTabela(db, QStringLiteral("ItemCalculado"))
            ? QStringLiteral(" OR EXISTS (SELECT 1 FROM ItemCalculado c WHERE c.cod_folha = i.cod_folha AND "
                             "c.cpf_cadpessoal = i.cpf_cadpessoal AND c.dtCalculo IS NOT NULL)")
            : QString();
    // Only the fixed alternative above is spliced in; values are bound.
    SqlQuery q(db, QStringLiteral("SELECT i.cod_folha, i.cod_tipocadastro, i.salbruto_itemfolha, "
                                  "i.descfalta_itemfolha, i.descinss_itemfolha, i.descprev_itemfolha, "
                                  "i.descpensao_itemfolha, i.descir_itemfolha FROM tbl_itemfolha i "
                                  "JOIN tbl_folha f ON f.cod_folha = i.cod_folha "
                                  "WHERE i.cpf_cadpessoal = :c AND i.cod_folha <> :f AND f.cod_pagador = :p "
                                  "AND substr(CASE WHEN f.fechada_folha <> 0 AND f.dtPagDef IS NOT NULL AND "
                                  "f.dtPagDef <> '' THEN f.dtPagDef ELSE f.dtprevpag_folha END, 1, 7) = :m "
                                  "AND (f.fechada_folha <> 0") +
                       calculado + QStringLiteral(") ORDER BY i.cod_folha"));
    q.bind({{QStringLiteral("c"), linha.cpf},
            {QStringLiteral("f"), folha.codigo},
            {QStringLiteral("p"), folha.codPagador},
            {QStringLiteral("m"), anoMes(folha.pagamento)}})
        .exec();
    MesIr &mes = linha.entrada.mesIr;
    while (q.next()) {
        const std::optional<RegraTipo> regra = regras.regra(q.value(1).toString());
        if (!regra || !regra->ir)
            continue;
        linha.folhasDoMes.append(q.value(0).toInt());
        const Money bruto = Money::fromSql(q.value(2)) - Money::fromSql(q.value(3));
        if (!bruto.isNegative())
            mes.bruto += bruto;
        mes.deducoes += Money::fromSql(q.value(4)) + Money::fromSql(q.value(5)) + Money::fromSql(q.value(6));
        mes.irRetido += Money::fromSql(q.value(7));
    }
}

void lePensoes(const QSqlDatabase &db, LinhaMemoria &linha)
{
    SqlQuery q(db, QStringLiteral("SELECT cod_pessoalpensao, cpf_pessoalpensao, nome_pessoalpensao, "
                                  "cod_modcalcpensao, percent_pessoalpensao FROM tbl_pessoalpensao "
                                  "WHERE cpf_cadpessoal = :c ORDER BY cod_pessoalpensao"));
    q.bind(QStringLiteral("c"), linha.cpf).exec();
    while (q.next()) {
        PensaoCalculada p;
        p.codPessoalPensao = q.value(0).toInt();
        p.cpfBeneficiario = q.value(1).toString();
        p.nomeBeneficiario = q.value(2).toString();
        p.codModo = q.value(3).toInt();
        // Mode 1 is "Antes", as the sheet reports name it; any other is "Depois".
        p.pensao = {Money::fromSql(q.value(4)), p.codModo == 1 ? ModoPensao::Antes : ModoPensao::Depois};
        linha.pensoes.append(p);
        linha.entrada.pensoes.append(p.pensao);
    }
}

} // namespace

FolhaParaCalculo leFolhaAberta(const QSqlDatabase &db, int codFolha)
{
    SqlQuery q(
        db, QStringLiteral("SELECT nome_folha, fechada_folha, dtliquid_folha, dtprevpag_folha, cod_pagador "
                           "FROM tbl_folha WHERE cod_folha = :f"));
    q.bind(QStringLiteral("f"), codFolha).exec();
    if (!q.next())
        throw CalculoErro(QStringLiteral("A folha %1 não existe.").arg(codFolha));
    FolhaParaCalculo folha;
    folha.codigo = codFolha;
    folha.nome = q.value(0).toString();
    if (q.value(1).toInt() != 0)
        throw CalculoErro(QStringLiteral("A folha %1 está fechada: reabra-a antes de calcular as retenções.")
                              .arg(codFolha));
    folha.liquidacao = dates::dateFromStorage(q.value(2).toString());
    folha.dtPrevPag = q.value(3).toString();
    folha.codPagador = q.value(4);
    folha.pagamento = dates::dateFromStorage(folha.dtPrevPag);
    if (!folha.liquidacao.isValid())
        throw CalculoErro(
            QStringLiteral("A folha %1 não tem data de liquidação: salve a folha antes de calcular "
                           "as retenções.")
                .arg(codFolha));
    if (!folha.pagamento.isValid())
        folha.pagamento = folha.liquidacao;
    return folha;
}

QList<LinhaMemoria> leItens(const QSqlDatabase &db, const FolhaParaCalculo &folha, bool dispensaIrAte10)
{
    QList<LinhaMemoria> linhas;
    const RegrasTipos regras(db);
    for (const ItemLido &it : leLinhas(db, folha.codigo)) {
        LinhaMemoria linha;
        linha.cpf = it.cpf;
        linha.nome = it.nome;
        linha.tipoCadastro = it.tipo;
        linha.inssGravado = Money::fromSql(it.inss);
        linha.irGravado = it.ir;
        linha.liquidoGravado = it.liquido;
        EntradaItem &e = linha.entrada;
        e.bruto = it.bruto;
        e.descPrevidencia = it.descPrev;
        e.descSindical = it.descSind;
        e.outrosDescontos = it.outros;
        e.descFaltas = it.faltas;
        e.dependentes = it.dependentes;
        const std::optional<RegraTipo> regra = regras.regra(it.tipo);
        if (digitadoFora(it))
            linha.situacao = SituacaoItem::Manual;
        else if (!regra)
            linha.situacao = SituacaoItem::SemRegra;
        else {
            e.regra = *regra;
            e.dispensaIrAte10 = dispensaIrAte10;
            leMesInss(db, folha, regras, linha);
            if (regra->ir)
                leMesIr(db, folha, regras, linha);
            lePensoes(db, linha);
        }
        linhas.append(linha);
    }
    return linhas;
}

void gravaItem(const QSqlDatabase &db, int codFolha, const LinhaMemoria &linha, const QString &agora)
{
    const ResultadoItem &r = linha.resultado;
    Money basePensao;
    if (!linha.pensoes.isEmpty())
        basePensao =
            linha.pensoes.first().pensao.modo == ModoPensao::Antes ? r.basePensaoAntes : r.basePensaoDepois;
    SqlQuery(
        db, QStringLiteral("UPDATE tbl_itemfolha SET descinss_itemfolha = :inss, valorinss_itemfolha = :enc, "
                           "recebextinss_itemfolha = :ext, numdepend_itemfolha = :nd, "
                           "descdepend_itemfolha = :dd, subsir_itemfolha = :bir, descir_itemfolha = :ir, "
                           "descpensao_itemfolha = :pen, subpensao_itemfolha = :bpen, "
                           "salliq_itemfolha = :liq WHERE cod_folha = :f AND cpf_cadpessoal = :c"))
        .bind({{QStringLiteral("inss"), r.inss.valor.toSql()},
               {QStringLiteral("enc"), r.encargoPatronal.toSql()},
               {QStringLiteral("ext"), linha.brutoExterno.toSql()},
               {QStringLiteral("nd"), linha.entrada.dependentes},
               {QStringLiteral("dd"), r.deducaoDependentes.toSql()},
               {QStringLiteral("bir"), r.baseIr.toSql()},
               {QStringLiteral("ir"), r.ir.toSql()},
               {QStringLiteral("pen"), r.totalPensoes.toSql()},
               {QStringLiteral("bpen"), basePensao.toSql()},
               {QStringLiteral("liq"), r.liquido.toSql()},
               {QStringLiteral("f"), codFolha},
               {QStringLiteral("c"), linha.cpf}})
        .exec();

    SqlQuery(db,
             QStringLiteral("DELETE FROM tbl_itemfolhapensao WHERE cod_folha = :f AND cpf_cadpessoal = :c"))
        .bind({{QStringLiteral("f"), codFolha}, {QStringLiteral("c"), linha.cpf}})
        .exec();
    for (const PensaoCalculada &p : linha.pensoes)
        SqlQuery(
            db,
            QStringLiteral(
                "INSERT INTO tbl_itemfolhapensao (cod_folha, cpf_cadpessoal, cod_pessoalpensao, "
                "cpf_pessoalpensao, cod_modcalcpensao, percent_pessoalpensao, valorpensao_itemfolhapensao, "
                "descir_itemfolhapensao, liqpensao_temfolhapensao, subsir_itemfolhapensao, "
                "dtprevpag_itemfolhapensao, cod_formapgto, numbanco_itemfolhapensao, "
                "agencia_itemfolhapensao, conta_itemfolhapensao, dacconta_itemfolhapensao) "
                "SELECT :f, :c, cod_pessoalpensao, cpf_pessoalpensao, cod_modcalcpensao, "
                "percent_pessoalpensao, :v, 0, :v, :v, (SELECT dtprevpag_folha FROM tbl_folha WHERE "
                "cod_folha = :f), cod_formapgto, numbanco_pessoalpensao, numagencia_pessoalpensao, "
                "numconta_pessoalpensao, numdacconta_pessoalpensao FROM tbl_pessoalpensao "
                "WHERE cod_pessoalpensao = :p"))
            .bind({{QStringLiteral("f"), codFolha},
                   {QStringLiteral("c"), linha.cpf},
                   {QStringLiteral("v"), p.valor.toSql()},
                   {QStringLiteral("p"), p.codPessoalPensao}})
            .exec();

    SqlQuery(db, SqlDialect(db).insertOrReplace(
                     QStringLiteral("INSERT INTO ItemCalculado (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                                    "salbruto, descinss, descir, descpensao, salliq, dtCalculo) "
                                    "VALUES (:f, :c, :t, :b, :inss, :ir, :pen, :liq, :d)"),
                     {QStringLiteral("cod_folha"), QStringLiteral("cpf_cadpessoal")},
                     {QStringLiteral("cod_tipocadastro"), QStringLiteral("salbruto"),
                      QStringLiteral("descinss"), QStringLiteral("descir"), QStringLiteral("descpensao"),
                      QStringLiteral("salliq"), QStringLiteral("dtCalculo")}))
        .bind({{QStringLiteral("f"), codFolha},
               {QStringLiteral("c"), linha.cpf},
               {QStringLiteral("t"), linha.tipoCadastro},
               {QStringLiteral("b"), linha.entrada.bruto.toSql()},
               {QStringLiteral("inss"), r.inss.valor.toSql()},
               {QStringLiteral("ir"), r.ir.toSql()},
               {QStringLiteral("pen"), r.totalPensoes.toSql()},
               {QStringLiteral("liq"), r.liquido.toSql()},
               {QStringLiteral("d"), agora}})
        .exec();
}

QStringList itensNaoCalculados(const QSqlDatabase &db, int codFolha)
{
    QStringList pendentes;
    for (const ItemLido &it : leLinhas(db, codFolha)) {
        if (digitadoFora(it))
            continue;
        const bool coberto = it.marcado && it.calculadoNestaFolha && regraDoTipo(it.tipo) &&
                             it.marcaBruto == it.bruto && it.marcaTipo == it.tipo;
        if (!coberto)
            pendentes.append(it.cpf + QStringLiteral(" - ") + it.nome);
    }
    return pendentes;
}

} // namespace kelm::calculo
