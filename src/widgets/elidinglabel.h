#pragma once

#include <QLabel>

namespace kelm
{

// A one-line label that gives up its width first: when room is short it shows its text
// shortened in the middle ("/home/…/kelm.db") and the whole text in its tooltip. text()
// keeps the whole text. Used for long paths beside labels that must stay whole.
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace kelm
