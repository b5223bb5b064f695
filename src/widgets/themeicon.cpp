#include "widgets/themeicon.h"

#include <QIcon>
#include <QIconEngine>
#include <QPainter>

// The resources are in a static library: registered by hand, once, before the first use.
static void registerIconResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace kelm
{

namespace
{

// Stands for an icon and finds it on first use: looking a name up in the desktop's theme and
// decoding the images is left until a menu or a button is drawn, not paid before the log-in.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(const QString &name)
        : m_name(name)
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
    // KELM draws every name it asks for; asking must not find the icon (a tool button asks to
    // size itself).
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("kelm-deferred-icon"); }
    QIconEngine *clone() const override
    {
        auto *copy = new DeferredIconEngine(m_name);
        copy->m_icon = m_icon;
        copy->m_found = m_found;
        return copy;
    }

private:
    const QIcon &icon()
    {
        if (!m_found) {
            registerIconResources();
            m_icon = QIcon::fromTheme(m_name, QIcon(QStringLiteral(":/kelm/icons/%1.png").arg(m_name)));
            m_found = true;
        }
        return m_icon;
    }

    QString m_name;
    QIcon m_icon;
    bool m_found = false;
};

} // namespace

QIcon themeIcon(const QString &name)
{
    return QIcon(new DeferredIconEngine(name));
}

} // namespace kelm
