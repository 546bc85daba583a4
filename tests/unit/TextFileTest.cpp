#include "settings/TextFile.h"

#include "settings/ReplacingFile.h"
#include "support/ErrorMessage.h"
#include "unit/UnprivilegedRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

class TextFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const char *name = "list.typ") const
    {
        return m_dir.filePath(QString::fromLatin1(name));
    }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A fatal assertion returns only from this helper: the failure is recorded, but the
        // calling test goes on.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        // ASSERT_TRUE needs a function returning void, so a failed open is only recorded here and
        // the result is then empty.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Hidden ones too: the temporary files of writes are.
    QStringList everyFile() const
    {
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    QTemporaryDir m_dir;
};

struct RoundTripCase
{
    const char *name;
    // Built from a plain literal, which ends at its first zero byte; a case holding \x00 would be
    // cut there.
    QByteArray bytes;
    QString text;
    TextFile::Encoding encoding;
};

TEST_F(TextFileTest, readsAndWritesBackEveryByte)
{
    // One byte that is not valid UTF-8 turns the whole file into Windows-1252: the lone C3 after
    // "ab" reads as U+00C3, and a final E9 makes even the byte order mark three ordinary
    // characters. The literals are split after \xBF because a hex escape would take the c, a and f
    // that follow as more digits.
    const RoundTripCase cases[] = {
        { "empty", "", "", TextFile::Encoding::System },
        { "ASCII with blanks and empty lines", " a \r\n\r\n\tb\nc\r", " a \r\n\r\n\tb\nc\r",
          TextFile::Encoding::System },
        { "UTF-8", "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n\xF0\x9F\x98\x80",
          QStringLiteral("caf\u00E9\r\n\u20AC\r\n\U0001F600"), TextFile::Encoding::System },
        { "Windows-1252", "caf\xE9\r\n", QStringLiteral("caf\u00E9\r\n"),
          TextFile::Encoding::Windows1252 },
        { "Windows-1252 high range", "\x80\x8A\x9F\xA0\xFF",
          QStringLiteral("\u20AC\u0160\u0178\u00A0\u00FF"), TextFile::Encoding::Windows1252 },
        { "Windows-1252 undefined bytes", "\x81\x8D\x8F\x90\x9D\xE9",
          QStringLiteral("\u0081\u008D\u008F\u0090\u009D\u00E9"), TextFile::Encoding::Windows1252 },
        { "UTF-8 cut inside a character", "ab\xC3", QStringLiteral("ab\u00C3"),
          TextFile::Encoding::Windows1252 },
        { "UTF-8 with byte order mark",
          "\xEF\xBB\xBF"
          "caf\xC3\xA9",
          QStringLiteral("caf\u00E9"), TextFile::Encoding::Utf8WithBom },
        { "byte order mark over Windows-1252",
          "\xEF\xBB\xBF"
          "caf\xE9",
          QStringLiteral("\u00EF\u00BB\u00BF"
                         "caf\u00E9"),
          TextFile::Encoding::Windows1252 },
    };
    for (const RoundTripCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path(), c.bytes);
        const std::optional<TextFile::Content> content = TextFile::read(path());
        ASSERT_TRUE(content.has_value());
        EXPECT_EQ(content->text, c.text);
        EXPECT_EQ(content->encoding, c.encoding);

        const QString copy = path("copy.typ");
        // write returns the encoding it really used, so equality here also shows that no fallback
        // took place.
        EXPECT_EQ(TextFile::write(copy, content->text, content->encoding), c.encoding);
        EXPECT_EQ(readBytes(copy), c.bytes);
    }
}

TEST_F(TextFileTest, everyByteSurvivesWindows1252)
{
    QByteArray all;
    // An int counter can reach 256 and end the loop; an unsigned char would wrap from 255 to 0.
    for (int byte = 0; byte < 256; ++byte) {
        all.append(static_cast<char>(byte));
    }
    writeBytes(path(), all);
    const std::optional<TextFile::Content> content = TextFile::read(path());
    ASSERT_TRUE(content.has_value());
    // Byte 80 follows 7F here, a UTF-8 continuation byte without its lead byte, which rules UTF-8
    // out.
    ASSERT_EQ(content->encoding, TextFile::Encoding::Windows1252);
    EXPECT_EQ(content->text.size(), 256);
    TextFile::write(path(), content->text, content->encoding);
    EXPECT_EQ(readBytes(path()), all);
}

struct FallbackCase
{
    const char *name;
    QString text;
    TextFile::Encoding asked;
    TextFile::Encoding used;
    QByteArray bytes;
};

TEST_F(TextFileTest, writesUtf8WhenWindows1252CannotHoldTheText)
{
    // U+0080 cannot become byte 80, which Windows-1252 reads as the euro sign, so it goes out in
    // UTF-8 as C2 80. U+0081 differs: its byte is undefined there and stands for itself.
    const FallbackCase cases[] = {
        { "euro sign fits", QStringLiteral("\u20AC5"), TextFile::Encoding::Windows1252,
          TextFile::Encoding::Windows1252,
          "\x80"
          "5" },
        { "CJK does not fit", QStringLiteral("caf\u00E9 \u6F22"), TextFile::Encoding::Windows1252,
          TextFile::Encoding::System, "caf\xC3\xA9 \xE6\xBC\xA2" },
        { "C1 control Windows-1252 defines otherwise", QStringLiteral("\u0080"),
          TextFile::Encoding::Windows1252, TextFile::Encoding::System, "\xC2\x80" },
    };
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextFile::write(path(), c.text, c.asked), c.used);
        EXPECT_EQ(readBytes(path()), c.bytes);
        // read is not told which encoding was used, so the fallback must be recognisable from the
        // bytes alone.
        EXPECT_EQ(TextFile::read(path())->text, c.text);
    }
}

TEST_F(TextFileTest, sizeLimitIsCheckedBeforeReading)
{
    writeBytes(path(), "12345");
    // The limit is inclusive: five bytes pass a limit of 5 and fail one of 4. Too large a file
    // gives an empty optional, not an error.
    EXPECT_TRUE(TextFile::read(path(), 5).has_value());
    EXPECT_FALSE(TextFile::read(path(), 4).has_value());

    // Sparse: a limit checked only after reading would take a gigabyte of memory here.
    QFile huge(path("huge.typ"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(1) << 30));
    huge.close();
    EXPECT_FALSE(TextFile::read(huge.fileName(), 1024).has_value());
}

TEST_F(TextFileTest, unreadableFileRaisesWithItsPath)
{
    const QString folder = path("folder.typ");
    ASSERT_TRUE(QDir().mkdir(folder));
    const std::optional<QString> message = errorMessageOf([&] { TextFile::read(folder); });
    ASSERT_TRUE(message.has_value()) << "no error raised";
    const QString prefix = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". ")
                               .arg(QDir::toNativeSeparators(folder));
    EXPECT_TRUE(message->startsWith(prefix)) << message->toStdString();
    // The message must go on after the prefix with a reason, whose wording is left open.
    EXPECT_GT(message->size(), prefix.size());
}

TEST_F(TextFileTest, fileThatCannotBeCreatedRaisesWithItsPath)
{
    writeBytes(path("plain"), "x");
    ASSERT_TRUE(QDir().mkdir(path("folder.typ")));
    // Three causes: a missing parent folder, a parent that is a plain file, and a target that is
    // itself a folder.
    const QString paths[] = { path("none/list.typ"), path("plain/list.typ"), path("folder.typ") };
    for (const QString &target : paths) {
        SCOPED_TRACE(target.toStdString());
        // When nothing is raised, the substitute text fails the prefix check below and shows up in
        // its output.
        const QString message
            = errorMessageOf([&] {
                  TextFile::write(target, QStringLiteral("a"), TextFile::Encoding::System);
              }).value_or(QStringLiteral("no error raised"));
        const QString prefix = QStringLiteral("Impossible de créer le fichier \"%1\". ")
                                   .arg(QDir::toNativeSeparators(target));
        EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
        EXPECT_GT(message.size(), prefix.size());
    }
    EXPECT_TRUE(QFileInfo(path("folder.typ")).isDir());
}

TEST_F(TextFileTest, interruptedWriteLeavesTheOldFileWhole)
{
    writeBytes(path(), "old\r\n");
    {
        // A writer stopped between its temporary file and the rename.
        ReplacingFile interrupted(path());
        ASSERT_TRUE(interrupted.open());
        ASSERT_TRUE(interrupted.write("new text that never made it"));
        EXPECT_EQ(readBytes(path()), "old\r\n");
        EXPECT_EQ(everyFile().size(), 2);
    }
    EXPECT_EQ(readBytes(path()), "old\r\n");
    EXPECT_EQ(everyFile(), QStringList { "list.typ" });

    // A temporary file a crash left behind changes nothing either.
    writeBytes(path(".list.typ.Ab12Cd.tmp"), "half");
    EXPECT_EQ(TextFile::read(path())->text, "old\r\n");
    TextFile::write(path(), QStringLiteral("newer"), TextFile::Encoding::System);
    EXPECT_EQ(readBytes(path()), "newer");
}

TEST_F(TextFileTest, theTemporaryFileIsNamedAfterTheFileAndHidden)
{
    ReplacingFile writing(path());
    ASSERT_TRUE(writing.open());
    const QStringList files = everyFile();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(ReplacingFile::isTemporaryNameOf(files.first(), u"list.typ"))
        << files.first().toStdString();
    EXPECT_FALSE(ReplacingFile::isTemporaryNameOf(files.first(), u"list.ty"));
    EXPECT_TRUE(QFileInfo(path(qPrintable(files.first()))).isHidden());
}

#ifdef Q_OS_UNIX
TEST_F(TextFileTest, aWriteKeepsThePermissionsAndTheLinkOfTheFileItReplaces)
{
    writeBytes(path(), "old");
    ASSERT_TRUE(
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QFile::Permissions ownerAndGroupRead = QFile::permissions(path());
    TextFile::write(path(), QStringLiteral("new"), TextFile::Encoding::System);
    EXPECT_EQ(QFile::permissions(path()), ownerAndGroupRead);

    // A new file gets what the system gives any new file.
    writeBytes(path("plain.typ"), "");
    TextFile::write(path("new.typ"), QStringLiteral("new"), TextFile::Encoding::System);
    EXPECT_EQ(QFile::permissions(path("new.typ")), QFile::permissions(path("plain.typ")));

    ASSERT_TRUE(QFile::link(path(), path("link.typ")));
    TextFile::write(path("link.typ"), QStringLiteral("through the link"),
                    TextFile::Encoding::System);
    EXPECT_TRUE(QFileInfo(path("link.typ")).isSymLink());
    EXPECT_EQ(readBytes(path()), "through the link");
    EXPECT_EQ(QFile::permissions(path()), ownerAndGroupRead);
}

// A file its owner made read-only is not replaced behind its back, though its folder would allow
// it.
TEST_F(TextFileTest, aFileThatMayNotBeWrittenIsNotReplaced)
{
    writeBytes(path(), "old");
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadUser));
    UnprivilegedRun::run(m_dir.path(), [&] {
        EXPECT_EQ(errorMessageOf([&] {
                      TextFile::write(path(), QStringLiteral("new"), TextFile::Encoding::System);
                  }),
                  QStringLiteral("Impossible de créer le fichier \"%1\". Accès refusé")
                      .arg(QDir::toNativeSeparators(path())));
    });
    EXPECT_EQ(readBytes(path()), "old");
    EXPECT_EQ(everyFile(), QStringList { "list.typ" });
}
#endif

#ifdef Q_OS_UNIX
// Lets a file grow to limit bytes only, so writes fail past it as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
        : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = limit;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool isActive() const { return m_active; }

private:
    void (*m_oldHandler)(int);
    rlimit m_old {};
    bool m_active = false;
};

TEST_F(TextFileTest, failedWriteRaisesAndKeepsTheOldFile)
{
    writeBytes(path(), "old\r\n");
    const QString text(4096, u'x');
    {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.isActive());
        EXPECT_EQ(
            errorMessageOf([&] { TextFile::write(path(), text, TextFile::Encoding::System); }),
            QStringLiteral("Erreur d'écriture dans le flux"));
    }
    EXPECT_EQ(readBytes(path()), "old\r\n");
    EXPECT_EQ(everyFile(), QStringList { "list.typ" });
}
#endif

} // namespace
