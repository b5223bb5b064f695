#include "registers/ui/tfrmcadpessoallista.h"

namespace kelm
{

namespace
{

enum Coluna { ColunaNome, ColunaCpf, ColunaTipo, ColunaMatricula, NumeroColunas };

QString cpfFormatado(const QString &cpf)
{
    if (cpf.size() != 11)
        return cpf;
    return cpf.left(3) + u'.' + cpf.mid(3, 3) + u'.' + cpf.mid(6, 3) + u'-' + cpf.right(2);
}

} // namespace

void ListaPessoasModel::definirPessoas(QList<PessoaNaLista> pessoas)
{
    beginResetModel();
    m_pessoas = std::move(pessoas);
    endResetModel();
}

const PessoaNaLista *ListaPessoasModel::pessoaNaLinha(int linha) const
{
    return linha >= 0 && linha < m_pessoas.size() ? &m_pessoas.at(linha) : nullptr;
}

int ListaPessoasModel::linhaDoCpf(const QString &cpf) const
{
    for (int linha = 0; linha < m_pessoas.size(); ++linha) {
        if (m_pessoas.at(linha).cpf == cpf)
            return linha;
    }
    return -1;
}

int ListaPessoasModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_pessoas.size());
}

int ListaPessoasModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColunas;
}

QVariant ListaPessoasModel::data(const QModelIndex &index, int role) const
{
    const PessoaNaLista *p = pessoaNaLinha(index.row());
    if (!p || role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ColunaNome:
        return p->nome;
    case ColunaCpf:
        return cpfFormatado(p->cpf);
    case ColunaTipo:
        return p->tipoCadastro;
    case ColunaMatricula:
        return p->matricula;
    default:
        return {};
    }
}

QVariant ListaPessoasModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColunaNome:
        return CampoNome;
    case ColunaCpf:
        return CampoCpf;
    case ColunaTipo:
        return CampoTipoCadastro;
    case ColunaMatricula:
        return CampoMatricula;
    default:
        return {};
    }
}

} // namespace kelm
