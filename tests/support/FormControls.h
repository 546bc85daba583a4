#pragma once

#include <QAction>
#include <QWidget>
#include <gtest/gtest.h>

// A window's controls and commands, found by their object names as the window names them.
template<typename Control = QWidget> Control *control(const QWidget &window, const char *name)
{
    auto *found = window.findChild<Control *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no control named " << name;
    return found;
}

inline QAction *command(const QWidget &window, const char *name)
{
    return control<QAction>(window, name);
}
