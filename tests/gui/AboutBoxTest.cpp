/*
 * Checks the dialog that AboutBox::create builds and the modal call AboutBox::show wraps around
 * such a box. The first two tests create the dialog and look up its labels by object name to
 * compare texts, order and the OK button. The last one has to look at the box from a timer,
 * because show() returns only once the box is closed.
 */
#include "widgets/AboutBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A missing label gives a text naming it, so the comparison fails with a readable message instead
// of a null pointer.
QString lineText(QDialog &dialog, const char *name)
{
    const auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
    return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

TEST(AboutBox, NamesTheSystemTheProgramAndItsCopyright)
{
    QWidget owner;
    // Declared after owner, so the dialog is deleted first and leaves its parent's list of
    // children. The other way round it would be deleted twice.
    const std::unique_ptr<QDialog> dialog(AboutBox::create(&owner));

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("À propos de Ternisk Flanoir"));
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_EQ(lineText(*dialog, "titleLine"), QStringLiteral("Windows"));
    // Keeps the next comparison from passing with two empty texts.
    ASSERT_FALSE(QSysInfo::prettyProductName().isEmpty());
    EXPECT_EQ(lineText(*dialog, "productLine"), QSysInfo::prettyProductName());
    EXPECT_TRUE(lineText(*dialog, "kernelLine").contains(QSysInfo::kernelType()));
    EXPECT_TRUE(lineText(*dialog, "kernelLine").contains(QSysInfo::kernelVersion()));
    EXPECT_EQ(lineText(*dialog, "programLine"), QStringLiteral("Ternisk Flanoir"));
    EXPECT_EQ(lineText(*dialog, "copyrightLine"),
              QStringLiteral("Copyright © 2026 Ternisk. Tous droits réservés."));
}

TEST(AboutBox, ShowsTheLinesInOrderBesideAnIconWithAnOkButton)
{
    const std::unique_ptr<QDialog> dialog(AboutBox::create(nullptr));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));

    const auto *icon = dialog->findChild<QLabel *>(QStringLiteral("iconLabel"));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(icon->pixmap().isNull());

    // Starts below zero so that a first label at the very top still counts. Equal heights fail, so
    // two lines side by side are not accepted.
    int previousTop = -1;
    for (const char *name :
         { "titleLine", "productLine", "kernelLine", "programLine", "copyrightLine" }) {
        const auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->isVisible()) << name;
        // Measured in the dialog's coordinates, because labels in different containers could not
        // be compared by their own positions.
        const int top = label->mapTo(dialog.get(), QPoint(0, 0)).y();
        EXPECT_GT(top, previousTop) << name;
        previousTop = top;
    }

    const auto *buttons = dialog->findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST(AboutBox, ShowIsModalOverItsOwnerAndReturnsOnceClosed)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "The system draws its own box here.";
#endif
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));

    // Turns null when the box is destroyed, which the last check uses to see that show() leaves no
    // dialog behind.
    QPointer<QWidget> box;
    QString title;
    QWidget *parent = nullptr;
    bool modal = false;
    QTimer closer;
    closer.setInterval(20);
    // Fires every 20 ms inside the event loop of the open box. Until the box is up there is no
    // modal widget and the tick does nothing. The properties are copied before close(), since the
    // box is gone once show() returns.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *shown = QApplication::activeModalWidget()) {
            box = shown;
            title = shown->windowTitle();
            parent = shown->parentWidget();
            modal = shown->isModal();
            shown->close();
        }
    });
    closer.start();
    AboutBox::show(&owner);
    closer.stop();

    EXPECT_EQ(title, QStringLiteral("À propos de Ternisk Flanoir"));
    EXPECT_EQ(parent, &owner);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(box.isNull());
}

} // namespace
