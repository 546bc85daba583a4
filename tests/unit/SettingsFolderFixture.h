#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary folder whose files the settings' tests write and read back as raw bytes, as other
// programs and people write them.
class SettingsFolderFixture
{
protected:
    QString path(const QString &fileName) const { return m_dir.filePath(fileName); }

    void writeBytes(const QString &fileName, const QByteArray &bytes) const
    {
        QFile file(path(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readBytes(const QString &fileName) const
    {
        QFile file(path(fileName));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        return file.readAll();
    }

    QTemporaryDir m_dir;
};
