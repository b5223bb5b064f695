#pragma once

#include <QDialog>
#include <QStringList>

namespace kelm
{

// "Duplicando Folha": asked before the copy is made. It says what the copy takes from the
// sheet, from its items and from each person's register, and what starts anew; "OK" makes
// the copy, "Cancelar" (or closing) leaves everything as it was.
class TfrmDuplicFolha : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDuplicFolha(int origem, QWidget *parent = nullptr);

    // The lines of the dialog's account of the copy, one per group of fields.
    static const QStringList &oQueECopiado();
};

} // namespace kelm
