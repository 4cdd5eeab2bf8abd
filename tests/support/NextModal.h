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
