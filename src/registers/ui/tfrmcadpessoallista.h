#pragma once

#include "registers/tdmcadpessoal.h"

#include <QAbstractTableModel>
#include <QList>

namespace kelm
{

// The people of the personnel window's list page, in the order the data module gives them.
class ListaPessoasModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void definirPessoas(QList<PessoaNaLista> pessoas);
    const PessoaNaLista *pessoaNaLinha(int linha) const;
    // -1 when nobody has that CPF.
    int linhaDoCpf(const QString &cpf) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<PessoaNaLista> m_pessoas;
};

} // namespace kelm
