/*
 * Shows the program's about box by one of two routes. On Windows, show() hands the texts to the
 * shell's own dialog; elsewhere it runs the dialog that create() builds and deletes it once
 * closed. Both routes draw on the same three strings, so a change of wording reaches both.
 */
#include "AboutBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QSysInfo>
#include <QVBoxLayout>
#include <memory>

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#ifdef _MSC_VER
#pragma comment(lib, "shell32.lib")
#endif
#endif

namespace AboutBox {

namespace {

const QString programName = QStringLiteral("Ternisk Flanoir");
const QString systemLine = QStringLiteral("Windows");
const QString copyrightLine = QStringLiteral("Copyright © 2026 Ternisk. Tous droits réservés.");

// The label starts without a parent; the layout passes it to the dialog, which then deletes it.
// Plain text keeps markup characters in a system name from being rendered.
QLabel *addLine(QBoxLayout *layout, const QString &name, const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    return label;
}

} // namespace

QDialog *create(QWidget *owner)
{
    auto *dialog = new QDialog(owner);
    dialog->setWindowTitle(QStringLiteral("À propos de %1").arg(programName));
    dialog->setModal(true);

    auto *layout = new QVBoxLayout(dialog);
    // The dialog follows its contents' size hint and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QLabel *title = addLine(layout, QStringLiteral("titleLine"), systemLine);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);

    auto *body = new QHBoxLayout;
    layout->addLayout(body);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("iconLabel"));
    QStyle *style = dialog->style();
    const int iconSize = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
    icon->setPixmap(style->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, dialog)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    body->addWidget(icon);

    auto *lines = new QVBoxLayout;
    body->addLayout(lines, 1);
    addLine(lines, QStringLiteral("productLine"), QSysInfo::prettyProductName());
    addLine(lines, QStringLiteral("kernelLine"),
            QStringLiteral("%1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion()));
    lines->addSpacing(style->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, dialog) * 2);
    addLine(lines, QStringLiteral("programLine"), programName);
    addLine(lines, QStringLiteral("copyrightLine"), copyrightLine);
    // Takes up spare height below the lines, so they stay level with the top of the icon.
    lines->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    return dialog;
}

void show(QWidget *owner)
{
#ifdef Q_OS_WIN
    // The wide form keeps the accents whatever the ANSI code page of the system.
    const QString app = programName + QLatin1Char('#') + systemLine;
    const QString other = programName + QStringLiteral("\r\n") + copyrightLine;
    HWND window = owner != nullptr ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
    // The shell splits app at the '#': the first part goes to the title bar, the second into the
    // box's text. Both strings are named locals because the UTF-16 pointers must stay valid during
    // the call.
    ShellAboutW(window, reinterpret_cast<const wchar_t *>(app.utf16()),
                reinterpret_cast<const wchar_t *>(other.utf16()), nullptr);
#else
    // An owner would delete the dialog only at its own end, so without this pointer each opening
    // would leave one more hidden dialog behind.
    const std::unique_ptr<QDialog> dialog(create(owner));
    dialog->exec();
#endif
}

} // namespace AboutBox
