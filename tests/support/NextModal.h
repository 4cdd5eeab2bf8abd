#pragma once
// Runs `action` on the modal window that the next exec() opens, inside its
// event loop.
#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

inline void OnNextModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        action(w);
    });
}

// Runs f on the next modal window of type W once it is the active one,
// looking for it every few milliseconds. The timer is returned so that a
// fixture can stop what its test left waiting.
template <typename W>
QTimer* WhenModal(std::function<void(W*)> f)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, f] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            f(w);
        }
    });
    timer->start();
    return timer;
}
