/*
 * Runs one parameterized test over a table of loads that go wrong in part, and checks what the
 * fields show, what a close may save and what ends up on disk. Each case writes three good files,
 * damages at most one, loads through the guard, lets the user change a field, then saves. A part
 * that could not be read shows its defaults, and its file must stay as it was unless the user
 * changed that part.
 */
#include "settings/SettingsGuard.h"

#include "SettingsFolderFixture.h"
#include "core/Defaults.h"
#include "core/OperationError.h"
#include "settings/SettingsLocation.h"
#include "support/FakeSettingsFields.h"
#include "unit/UnprivilegedRun.h"
#include "walk/DelayConversion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using File = SettingsFiles::File;
using Mode = SettingsGuard::Mode;

const QString &typesFile = SettingsFiles::typesFileName;
const QString &excludedFile = SettingsFiles::excludedFileName;
const QString &configFile = SettingsFiles::configFileName;

enum class GuardedFileState {
    Readable,
    // Larger than any list the memo holds; sparse, so the test stays fast.
    Oversize,
    // Nobody may read it.
    NoReadPermission,
};

struct GuardCase
{
    const char *why;
    Mode mode;
    // Empty when no file is damaged, in which case the damage is Readable.
    QString damagedFile;
    GuardedFileState damage;
    // Of the configuration file.
    QByteArray delay;
    // What the user changes before the close; none when empty.
    std::function<void(SettingsFields &)> change;
    // "%1" stands for the damaged file's path.
    QStringList errors;
    // Compared as an ordered list, so the order counts as well as the members. It says what the
    // guard would try to write, even when the write itself then fails.
    QList<File> savedAtClose;
    // Empty when the save must not throw; "%1" is replaced as in the errors.
    QString saveError;
};

const QString tooLargeForTheMemo = QStringLiteral("Le texte dépasse la capacité du mémo");
const QString cannotBeOpened
    = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". Accès refusé");
const QString notAWholeNumber = QStringLiteral("'abc' n'est pas une valeur entière correcte");
const QList<File> allThreeFiles = SettingsFiles::allFiles;

const GuardCase guardCases[] = {
    { "all read: a close writes the three files",
      Mode::Ordinary,
      {},
      GuardedFileState::Readable,
      "3",
      {},
      {},
      allThreeFiles,
      {} },
    { "a types list too large costs only the types",
      Mode::Ordinary,
      typesFile,
      GuardedFileState::Oversize,
      "3",
      {},
      { tooLargeForTheMemo },
      { File::Excluded, File::Config },
      {} },
    { "an excluded list that cannot be opened costs only the excluded prefixes",
      Mode::Ordinary,
      excludedFile,
      GuardedFileState::NoReadPermission,
      "3",
      {},
      { cannotBeOpened },
      { File::Types, File::Config },
      {} },
    { "a configuration file that cannot be opened costs only the base URL and the delay",
      Mode::Ordinary,
      configFile,
      GuardedFileState::NoReadPermission,
      "3",
      {},
      { cannotBeOpened },
      { File::Types, File::Excluded },
      {} },
    { "a page excluded by the user is saved over the list that could not be read",
      Mode::Ordinary,
      excludedFile,
      GuardedFileState::NoReadPermission,
      "3",
      [](SettingsFields &fields) { fields.appendExcludedEntry(QStringLiteral("http://a.fr/")); },
      { cannotBeOpened },
      allThreeFiles,
      {} },
    { "a change to another file's value leaves the unread one alone",
      Mode::Ordinary,
      typesFile,
      GuardedFileState::Oversize,
      "3",
      [](SettingsFields &fields) { fields.setDelayText("4"); },
      { tooLargeForTheMemo },
      { File::Excluded, File::Config },
      {} },
    { "a value changed and changed back is no change",
      Mode::Ordinary,
      typesFile,
      GuardedFileState::Oversize,
      "3",
      [](SettingsFields &fields) {
          // The unread types show the defaults, so putting the defaults back matches what the load
          // left. The guard must compare values here: noting that the field had been touched would
          // let the types file be overwritten.
          fields.setTypesText(QStringLiteral(".asp\r\n"));
          fields.setTypesText(Defaults::allowedTypes);
      },
      { tooLargeForTheMemo },
      { File::Excluded, File::Config },
      {} },
    { "a changed base URL cannot go into a configuration file that cannot be read, which the "
      "write would wipe",
      Mode::Ordinary,
      configFile,
      GuardedFileState::NoReadPermission,
      "3",
      [](SettingsFields &fields) { fields.setBaseUrlText(QStringLiteral("http://a.fr/")); },
      { cannotBeOpened },
      allThreeFiles,
      QStringLiteral("Impossible d'écrire dans %1") },
    { "a delay that is not a whole number is left for the show handler to refuse",
      Mode::Ordinary,
      {},
      GuardedFileState::Readable,
      "abc",
      {},
      {},
      allThreeFiles,
      {} },
    { "the kiosk never saves", Mode::Kiosk, {}, GuardedFileState::Readable, "3", {}, {}, {}, {} },
    { "the kiosk goes on with the defaults of what it cannot read or take",
      Mode::Kiosk,
      excludedFile,
      GuardedFileState::Oversize,
      "abc",
      {},
      { tooLargeForTheMemo, notAWholeNumber },
      {},
      {} },
    { "the kiosk with a configuration file that cannot be opened",
      Mode::Kiosk,
      configFile,
      GuardedFileState::NoReadPermission,
      "abc",
      {},
      { cannotBeOpened },
      {},
      {} },
};

// GoogleTest finds this overload by the argument's type and prints the sentence beside the case's
// number.
void PrintTo(const GuardCase &c, std::ostream *out)
{
    *out << c.why;
}

// Also gives the bytes expected at the end when an unread configuration file must be untouched.
QByteArray guardedConfigBytes(const QByteArray &delay)
{
    return "[General]\r\nBaseUrl=http://site.fr/\r\nDelay=" + delay + "\r\n";
}

class SettingsGuardTest : public ::testing::TestWithParam<GuardCase>, public SettingsFolderFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
};

TEST_P(SettingsGuardTest, whatALoadThatPartlyFailedLeavesAndWhatACloseSaves)
{
    const GuardCase &c = GetParam();
    writeBytes(typesFile, ".pdf\r\n");
    writeBytes(excludedFile, "http://site.fr/x\r\n");
    writeBytes(configFile, guardedConfigBytes(c.delay));
    const QString damaged = path(c.damagedFile);
    if (c.damage == GuardedFileState::Oversize) {
        // One byte over the limit, the smallest size that must be refused.
        ASSERT_TRUE(QFile::resize(damaged, SettingsFiles::maxListFileBytes + 1));
    } else if (c.damage == GuardedFileState::NoReadPermission) {
        // The owner keeps the right to write, so the excluded list can still be replaced as a
        // whole without being read. A configuration file is updated from its present content, so
        // the same permission makes its save fail.
        ASSERT_TRUE(QFile::setPermissions(damaged, QFileDevice::WriteOwner));
    }
    const auto fromDefaults = [&](const QString &fileName) { return c.damagedFile == fileName; };
    const QString nativeDamaged = QDir::toNativeSeparators(damaged);

    // Root reads files whatever their permission bits say, so the unreadable cases need an
    // ordinary user's rights.
    UnprivilegedRun::run(m_dir.path(), [&] {
        SettingsLocation location(m_dir.path());
        FakeSettingsFields fields;
        SettingsGuard guard;
        QStringList errors;
        // Failures reach the last callback one at a time and the load goes on, so one run can
        // report several. The delay check's result is dropped: a refusal shows as an exception,
        // which the kiosk reports and the ordinary mode leaves aside.
        guard.load(
            c.mode, location, fields,
            [](const QString &delay) { DelayConversion::toIntervalMs(delay); },
            [&](const OperationError &error) { errors.append(error.message()); });

        QStringList expectedErrors;
        // QString::arg warns when the text has no "%1", hence the test before it.
        for (const QString &error : c.errors) {
            expectedErrors.append(error.contains(u"%1") ? error.arg(nativeDamaged) : error);
        }
        EXPECT_EQ(errors, expectedErrors);
        EXPECT_EQ(fields.m_types, fromDefaults(typesFile) ? Defaults::allowedTypes : ".pdf\r\n");
        EXPECT_EQ(fields.m_excluded,
                  fromDefaults(excludedFile) ? Defaults::excludedPrefixes : "http://site.fr/x\r\n");
        EXPECT_EQ(fields.m_baseUrl,
                  fromDefaults(configFile) ? Defaults::baseUrl : "http://site.fr/");
        // For "abc", the ordinary mode keeps the text as it was read while the kiosk takes the
        // default. When the configuration file itself was not read, the default applies in both
        // modes and "abc" is not reported.
        const QString keptDelay
            = c.mode == Mode::Kiosk && c.delay == "abc" ? Defaults::delay : QString(c.delay);
        EXPECT_EQ(fields.m_delay, fromDefaults(configFile) ? Defaults::delay : keptDelay);

        // Calling an empty std::function would throw. The change has to come after the load, whose
        // values are what the guard compares with.
        if (c.change) {
            c.change(fields);
        }
        EXPECT_EQ(guard.savableFiles(fields), c.savedAtClose);
        QString saveError;
        try {
            guard.save(location, fields);
        } catch (const OperationError &error) {
            saveError = error.message();
        }
        EXPECT_EQ(saveError, c.saveError.isEmpty() ? QString() : c.saveError.arg(nativeDamaged));
    });

    if (c.damagedFile.isEmpty()) {
        return;
    }
    // Read back with the rights of its owner.
    QFile::setPermissions(damaged, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QList<File> saved = c.savedAtClose;
    // Being listed is not enough: with the changed base URL, Config is in the list but the save
    // throws, so written is false and the old bytes are expected.
    const bool written = c.saveError.isEmpty()
        && std::any_of(saved.cbegin(), saved.cend(),
                       [&](File file) { return SettingsFiles::fileName(file) == c.damagedFile; });
    if (c.damage == GuardedFileState::Oversize) {
        // In the table no oversize file is among those saved, so its size must be unchanged;
        // comparing sizes spares reading it.
        EXPECT_EQ(QFileInfo(damaged).size(), SettingsFiles::maxListFileBytes + 1);
    } else if (!written) {
        EXPECT_EQ(readBytes(c.damagedFile),
                  c.damagedFile == excludedFile ? QByteArray("http://site.fr/x\r\n")
                                                : guardedConfigBytes(c.delay));
    } else {
        EXPECT_EQ(readBytes(c.damagedFile),
                  (Defaults::excludedPrefixes + QStringLiteral("http://a.fr/\r\n")).toUtf8());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsGuardTest, ::testing::ValuesIn(guardCases),
                         [](const ::testing::TestParamInfo<GuardCase> &info) {
                             // Test names may not hold spaces or punctuation, so the index is used
                             // and the sentence is left to PrintTo.
                             return "case" + std::to_string(info.index);
                         });

} // namespace
