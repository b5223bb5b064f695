#include "shell/ui/deferredicon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>

namespace kelm
{

namespace
{

// Stands for a style's standard icon and builds it on first use.
class StandardIconEngine : public QIconEngine
{
public:
    explicit StandardIconEngine(QStyle::StandardPixmap which)
        : m_which(which)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Every style draws these; asking must not build the icon (a tool button asks to size itself).
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("kelm-standard-icon"); }
    QIconEngine *clone() const override
    {
        auto *copy = new StandardIconEngine(m_which);
        copy->m_icon = m_icon;
        copy->m_built = m_built;
        return copy;
    }

private:
    const QIcon &icon()
    {
        if (!m_built) {
            m_icon = QApplication::style()->standardIcon(m_which);
            m_built = true;
        }
        return m_icon;
    }

    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_built = false;
};

} // namespace

QIcon themeIconOrStandard(const QString &name, QStyle::StandardPixmap fallback)
{
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QIcon(new StandardIconEngine(fallback));
}

} // namespace kelm
