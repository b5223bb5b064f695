#pragma once

#include <QDate>
#include <QLineEdit>
#include <functional>

namespace kelm
{

// A date typed as "dd/mm/yyyy" that may be left empty. A date that does not exist becomes
// today when the field is left (or read), as the sheet windows have always done. Without
// `hoje` it stays as typed and reads as invalid, for a field where today would be a wrong guess.
class CampoData : public QLineEdit
{
    Q_OBJECT

public:
    explicit CampoData(std::function<QDate()> hoje, QWidget *parent = nullptr);

    // Invalid when the field is empty (or, without `hoje`, holds a date that does not exist).
    QDate date() const;
    void setDate(const QDate &date);

private:
    void normalizar();

    std::function<QDate()> m_hoje;
};

} // namespace kelm
