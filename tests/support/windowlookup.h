#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <functional>

namespace kelm::test
{

// The field a person finds by its caption (its accessible name).
template <typename T = QLineEdit> T *fieldNamed(const QWidget *root, const QString &caption)
{
    const auto candidates = root->findChildren<T *>();
    for (T *candidate : candidates) {
        if (candidate->accessibleName() == caption)
            return candidate;
    }
    return nullptr;
}

// The button showing `caption` ("&" accelerators aside); a visible one wins, since pages
// of a window may repeat a caption.
inline QAbstractButton *buttonNamed(const QWidget *root, const QString &caption)
{
    QAbstractButton *hidden = nullptr;
    const auto buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->text().remove(u'&') != caption)
            continue;
        if (button->isVisible())
            return button;
        if (!hidden)
            hidden = button;
    }
    return hidden;
}

inline void click(const QWidget *root, const QString &caption)
{
    QAbstractButton *button = buttonNamed(root, caption);
    QVERIFY2(button, qPrintable(caption));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs `body` on the modal window once the next exec() has shown it.
inline void whenModalShown(std::function<void(QWidget *)> body)
{
    QMetaObject::invokeMethod(
        qApp, [body = std::move(body)] { body(QApplication::activeModalWidget()); }, Qt::QueuedConnection);
}

} // namespace kelm::test
