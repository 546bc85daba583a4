/*
 * Gives each test its own temporary tree of four folders and a SettingsLocation that sees them as
 * an installed program. The folders start empty, so a test calls writeCfg for each Flanoir.cfg it
 * needs.
 */
#pragma once

#include "settings/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// An installed copy: the user's folder, two administrators' folders and the program's, each with
// its Flanoir.cfg when the test writes one.
class InstalledFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char *folder : { "user", "admin1", "admin2", "program" }) {
            ASSERT_TRUE(QDir(m_root.path()).mkpath(QString::fromLatin1(folder)));
        }
    }

    QString folder(const char *name) const { return m_root.filePath(QString::fromLatin1(name)); }

    void writeCfg(const char *name, const QByteArray &content) const
    {
        QFile file(folder(name) + QStringLiteral("/Flanoir.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    SettingsLocation installed() const
    {
        // The program's folder counts as read-only, and admin1 comes before admin2 in the list.
        return SettingsLocation(folder("program"), folder("user"),
                                SettingsLocation::ProgramFolder::ReadOnly,
                                { folder("admin1"), folder("admin2") });
    }

    // Removes the tree when the fixture is destroyed, so no path from folder() outlives its test.
    QTemporaryDir m_root;
};
