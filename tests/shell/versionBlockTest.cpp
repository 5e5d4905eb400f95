// The version block: carried by an executable, read back from its file, and the placeholders
// of the About dialog's lines filled from it.

#include "platform/ui/versionBlock.h"
#include "platform/ui/elfSection.h"
#include "platform/ui/versionText.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::fillVersionPlaceholders;
using platform::versionBlock;

namespace {

// Four placeholders, one for each dot-separated part of the FileVersion string; the cases below
// show what each part receives.
const QString fileVersionLine =
    QStringLiteral("File Version: {FileVersionA}.{FileVersionB}.{FileVersionC}.{FileVersionD}");

// Builds a block as the parser reads it: the header line, a Translation line, then a [000004b0]
// table of name=value strings. The default translation names that table, so fill finds its
// strings, while another translation lets a test point at a table that is absent.
QByteArray blockText(const QByteArray& fileVersion, const QByteArray& translation = "0000 04b0") {
    return "TESSALY-VERSION 1\n"
           "Translation=" +
           translation +
           "\n"
           "[000004b0]\n"
           "CompanyName=Maker\n"
           "FileDescription=\n"
           "FileVersion=" +
           fileVersion +
           "\n"
           "LegalCopyright=Notice\n";
}

// Parses and fills in one step; a block that fails to parse reaches fillVersionPlaceholders as an
// empty optional.
QString fill(const QString& text, const QByteArray& block) {
    return fillVersionPlaceholders(text, versionBlock::parse(block));
}

struct fileVersionCase {
    const char* fileVersion;
    const char* line;
};

class FileVersionLine : public testing::TestWithParam<fileVersionCase> {};

// Parts fill A to D in order and a missing part stays empty. "1.2.3" leaves D empty, and "1, 0, 0,
// 0" has no dot, so all of it lands in A. Five parts, "1.2.3.4.5", fill A to C and leave D empty
// as well.
TEST_P(FileVersionLine, SplitsTheStringAtDots) {
    EXPECT_EQ(fill(fileVersionLine, blockText(GetParam().fileVersion)),
              QString::fromUtf8(GetParam().line));
}

// gtest parameter names may hold only letters, digits and underscores, so the cases are named by
// index rather than by their version strings.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileVersionLine,
    testing::Values(fileVersionCase{"1.0.0.0", "File Version: 1.0.0.0"},
                    fileVersionCase{"1.2.3", "File Version: 1.2.3."},
                    fileVersionCase{"1.2.3.4.5", "File Version: 1.2.3."},
                    fileVersionCase{"1, 0, 0, 0", "File Version: 1, 0, 0, 0..."},
                    fileVersionCase{"", "File Version: ..."},
                    fileVersionCase{"10.20.30.40", "File Version: 10.20.30.40"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(VersionPlaceholders, NamedStringsAndTextAroundThem) {
    const QByteArray block = blockText("1.0.0.0");
    EXPECT_EQ(fill(QStringLiteral("Company Name: {CompanyName}"), block), u"Company Name: Maker");
    EXPECT_EQ(fill(QStringLiteral("Copyright: {LegalCopyright}"), block), u"Copyright: Notice");
    // FileDescription is present with an empty value, so its placeholder becomes nothing.
    EXPECT_EQ(fill(QStringLiteral("File Description: {FileDescription}"), block),
              u"File Description: ");
    EXPECT_EQ(fill(QStringLiteral("{CompanyName}/{LegalCopyright}!"), block), u"Maker/Notice!");
    // Not a placeholder: digits or punctuation between the braces; copied as it stands.
    EXPECT_EQ(fill(QStringLiteral("{Company1} {a-b} {"), block), u"{Company1} {a-b} {");
    // A name the block does not have, with or without blanks, gives nothing.
    EXPECT_EQ(fill(QStringLiteral("[{Nothing Here}][{}]"), block), u"[][]");
}

TEST(VersionPlaceholders, WhateverCannotBeHadIsEmpty) {
    const QString lines = fileVersionLine + QStringLiteral("|{CompanyName}|{LegalCopyright}");
    // With every placeholder empty, only the literal text is left: the three dots of the version
    // line and the two bars.
    const QString empty = QStringLiteral("File Version: ...||");
    // No block at all.
    EXPECT_EQ(fillVersionPlaceholders(lines, std::nullopt), empty);
    // No translation entry.
    EXPECT_EQ(fill(lines, blockText("1.0.0.0", "")), empty);
    // The first translation names a table the block does not have (the second would).
    EXPECT_EQ(fill(lines, blockText("1.0.0.0", "0409 04e4 0000 04b0")), empty);
    // Not a version block.
    EXPECT_FALSE(versionBlock::parse("CompanyName=Maker\n").has_value());
    // A version 2 header with nothing after it fills the lines as empty, the same as no block at
    // all.
    EXPECT_EQ(fill(lines, "TESSALY-VERSION 2\n"), empty);
}

TEST(VersionBlock, TranslationKeyIsLowerCaseHexOfTheFirstEntry) {
    // The Translation entry is written in upper-case hex, yet it still selects the [040704E4]
    // table over [000004b0], so ProductName reads "Upper". The stored entry equals
    // translation(0x0407, 0x04e4).
    const auto block = versionBlock::parse("TESSALY-VERSION 1\nTranslation=0407 04E4\n"
                                           "[040704E4]\nProductName=Upper\n"
                                           "[000004b0]\nProductName=Other\n");
    ASSERT_TRUE(block);
    ASSERT_EQ(block->translations().size(), 1u);
    EXPECT_EQ(block->translations()[0], versionBlock::translation(0x0407, 0x04e4));
    EXPECT_EQ(block->stringValue(QStringLiteral("ProductName")), u"Upper");
}

TEST(VersionBlock, RunningExecutableCarriesItsOwnBlock) {
    // This test's executable was given a block of its own (see CMakeLists.txt).
    const auto block = versionBlock::ofRunningExecutable();
    ASSERT_TRUE(block);
    EXPECT_EQ(fillVersionPlaceholders(fileVersionLine, block), u"File Version: 4.3.2.1");
    EXPECT_EQ(block->stringValue(QStringLiteral("CompanyName")), u"Fixture Maker «Ünïcode»");
}

#ifdef TESSALY_PROGRAM_FILE
// Compiled only when the build defines TESSALY_PROGRAM_FILE, a file path whose block must hold the
// release values.
TEST(VersionBlock, ProgramBlockHoldsTheReleaseValues) {
    const auto block = versionBlock::fromFile(QStringLiteral(TESSALY_PROGRAM_FILE));
    ASSERT_TRUE(block);
    ASSERT_EQ(block->translations().size(), 1u);
    // translation(0, 1200) is the same pair as "0000 04b0" above, since 0x04b0 is 1200.
    EXPECT_EQ(block->translations()[0], versionBlock::translation(0, 1200));
    EXPECT_EQ(block->stringValue(QStringLiteral("FileVersion")), u"1.0.0.0");
    EXPECT_EQ(block->stringValue(QStringLiteral("FileDescription")), u"");
    EXPECT_EQ(block->stringValue(QStringLiteral("CompanyName")), u"The Tessaly project");
    EXPECT_EQ(block->stringValue(QStringLiteral("LegalCopyright")),
              u"Copyright © 2026 the Tessaly project");
}

// Runs strip on a copy in a temporary directory, so the original file is left untouched; the check
// on exit code 0 needs strip on the PATH. Reading the copy back shows that stripping keeps the
// section holding the block.
TEST(VersionBlock, ProgramBlockSurvivesStripping) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("tessaly"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_PROGRAM_FILE), copy));
    ASSERT_EQ(QProcess::execute(QStringLiteral("strip"), {copy}), 0);
    const auto block = versionBlock::fromFile(copy);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->stringValue(QStringLiteral("FileVersion")), u"1.0.0.0");
}
#endif

TEST(VersionBlock, ExecutableWithoutBlockOrNotAnExecutable) {
    EXPECT_FALSE(versionBlock::fromFile(QStringLiteral(TESSALY_FIXTURE_WITHOUT_BLOCK)));
    EXPECT_FALSE(versionBlock::fromFile(QStringLiteral("/nonexistent/tessaly")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile text(dir.filePath(QStringLiteral("text")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The literal is split so the escape ends at \x7f; written as one string, "\x7fELF" would pull
    // E and F into the hex escape.
    text.write("\x7f"
               "ELF but not really");
    text.close();
    // A file that only begins like an ELF file gives no block rather than an error.
    EXPECT_FALSE(versionBlock::fromFile(text.fileName()));
}

TEST(ElfSection, DamagedFilesGiveNothingAndNeverCrash) {
    QFile fixture(QStringLiteral(TESSALY_FIXTURE_WITH_BLOCK));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray original = fixture.readAll();
    ASSERT_GT(original.size(), 4096);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("damaged"));
    // Each call rewrites the same file with Truncate, so bytes left from a longer earlier write
    // never remain.
    auto readFrom = [&](const QByteArray& bytes) {
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        return platform::readElfSection(path, ".tessaly_version");
    };

    // Cut short anywhere before the section headers: the section cannot be found.
    for (qsizetype size : {qsizetype(0), qsizetype(3), qsizetype(63), qsizetype(64),
                           original.size() / 2, original.size() - 1})
        EXPECT_FALSE(readFrom(original.left(size))) << "size " << size;

    // Random bytes in the header and the section header table: anything but a crash or a
    // read outside the file. A block, when still found, is a real one.
    auto* random = QRandomGenerator::global();
    // 0x28 is where an ELF64 header keeps e_shoff, the file offset of the section header table. It
    // is read in host byte order straight from the buffer.
    const quint64 shoff = *reinterpret_cast<const quint64*>(original.constData() + 0x28);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = original;
        for (int i = 0; i < 4; ++i) {
            // By coin toss, each of the four changes per round lands either in the section header
            // table (from shoff to the end of the file) or in the 64-byte header. The table is
            // chosen only when shoff lies inside the file.
            const bool inTable = random->bounded(2) && shoff < quint64(bytes.size());
            const qsizetype at =
                inTable ? qsizetype(shoff) + random->bounded(int(bytes.size() - qsizetype(shoff)))
                        : random->bounded(64);
            bytes[at] = char(random->bounded(256));
        }
        if (const auto section = readFrom(bytes)) {
            // A section still found despite the damage must stay within 64 KiB.
            EXPECT_LE(section->size(), 64 * 1024);
        }
    }
    // The undamaged copy still gives the block.
    const auto section = readFrom(original);
    ASSERT_TRUE(section);
    // The undamaged copy still yields the section, so the failures above come from the damage.
    EXPECT_TRUE(section->startsWith("TESSALY-VERSION 1\n"));
}

} // namespace
